/*
 * Moves discs between a unit's tray, its pile, its manual stack and the bench's shelf, and answers
 * how ready the unit is. All state lives in the BenchState and Unit passed in, and the time comes
 * from the caller. Opening or closing a tray only stamps a time; ReadinessAt and
 * CloseTrayWhenOperatorDoes compare it with the present when they are called. The operator's own
 * closing therefore happens only when somebody asks for it.
 */
#include "Trays.h"

#include <algorithm>

#include "Advance.h"
#include "Faults.h"
#include "SampleDiscs.h"
#include "common/Clock.h"

namespace velto::bench {
namespace {

// Must agree with TakeFromStack on when a disc can be had, or the operator would close the tray on
// nothing.
bool StackHasDisc(const Unit& unit) {
  return !unit.stack.discs.empty() || (unit.stack.blankMedia != 0 && unit.stack.blankCount != 0);
}

// Gives the listed discs first, in order, then blanks; an empty id means that the stack has
// nothing.
std::string TakeFromStack(BenchState& state, Unit& unit) {
  ManualStack& stack = unit.stack;
  if (!stack.discs.empty()) {
    const std::string disc = stack.discs.front();
    stack.discs.erase(stack.discs.begin());
    return disc;
  }
  if (stack.blankMedia == 0 || stack.blankCount == 0) return std::string();
  // A negative count never runs down: 3 gives three blanks, -1 gives them without end.
  if (stack.blankCount > 0) --stack.blankCount;
  const std::string disc = AddBlank(state, stack.blankMedia);
  DetachDisc(state, disc);
  return disc;
}

}  // namespace

// The order of the tests decides the answer: a running activity hides everything else, and an open
// tray reads open even with a disc in it. A closed disc with readyAtMs 5000 gives 71 at 4999 and
// 17 at 5000.
int ReadinessAt(const Unit& unit, std::int64_t nowMs) {
  if (unit.activity.status == kRunning) return kBusy;
  if (HasStateFault(unit, "not-ready")) return kBecomingReady;
  if (unit.tray.open) return kTrayOpen;
  if (unit.tray.disc.empty()) return kTrayEmpty;
  if (nowMs < unit.tray.readyAtMs) return kBecomingReady;
  return kReady;
}

void OpenTray(BenchState& state, Unit& unit, std::int64_t atMs) {
  // A second opening must not renew openedAtMs, or the operator's wait would start again.
  if (unit.tray.open) return;
  unit.tray.open = true;
  unit.tray.openedAtMs = atMs;
  unit.tray.attention = true;
  // In other modes the disc stays in the open tray and is loaded again when it closes.
  if (unit.operatorMode == "swap" && !unit.tray.disc.empty()) {
    unit.pile.push_back(unit.tray.disc);
    unit.tray.disc.clear();
  }
}

void CloseTray(BenchState& state, Unit& unit, std::int64_t atMs) {
  if (!unit.tray.open) return;
  unit.tray.open = false;
  unit.tray.attention = true;
  if (unit.tray.disc.empty() && unit.operatorMode == "swap")
    unit.tray.disc = TakeFromStack(state, unit);
  // Set for an empty tray too, where it has no effect because ReadinessAt tests for a missing disc
  // first.
  unit.tray.readyAtMs = atMs + ScaledMs(kSettleNominalMs);
}

bool CloseTrayWhenOperatorDoes(BenchState& state, Unit& unit, std::int64_t nowMs) {
  if (!unit.tray.open || unit.operatorMode != "swap" || unit.autoCloseMs <= 0) return false;
  if (!unit.tray.disc.empty() || !StackHasDisc(unit)) return false;
  const std::int64_t closeAt =
      unit.tray.openedAtMs + ScaledMs(static_cast<double>(unit.autoCloseMs));
  if (nowMs < closeAt) return false;
  // Closes as of the moment it was due, not of this call: with a tray opened at 1000 and a scaled
  // wait of 2000, a call at 10000 still counts the settling from 3000.
  CloseTray(state, unit, closeAt);
  return true;
}

void InsertDisc(BenchState& state, Unit& unit, const std::string& disc, std::int64_t nowMs) {
  DetachDisc(state, disc);
  if (!unit.tray.disc.empty()) ShelfOf(state).push_back(unit.tray.disc);
  unit.tray.disc = disc;
  // Closed here rather than through CloseTray, which could draw a disc from the stack.
  unit.tray.open = false;
  unit.tray.attention = true;
  unit.tray.readyAtMs = nowMs + ScaledMs(kSettleNominalMs);
}

// Leaves the tray open or closed as it was.
std::string RemoveDisc(BenchState& state, Unit& unit) {
  const std::string disc = unit.tray.disc;
  if (disc.empty()) return disc;
  unit.tray.disc.clear();
  unit.tray.attention = true;
  ShelfOf(state).push_back(disc);
  return disc;
}

ClosedTrayDiscs DiscsInClosedTrays(const BenchState& state) {
  ClosedTrayDiscs discs;
  for (const Unit& unit : state.units)
    if (!unit.tray.open && !unit.tray.disc.empty()) discs.emplace_back(unit.id, unit.tray.disc);
  return discs;
}

// Compares unit and disc together, so a disc moved to another unit counts and a departure does
// not: from (1,a) to (1,b), (2,a) is two arrivals.
int ArrivalsBetween(const ClosedTrayDiscs& before, const ClosedTrayDiscs& after) {
  return static_cast<int>(std::count_if(after.begin(), after.end(), [&](const auto& held) {
    return std::find(before.begin(), before.end(), held) == before.end();
  }));
}

}  // namespace velto::bench
