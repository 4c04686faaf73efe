/*
 * Brings the bench state up to a given time when asked; nothing here runs in the background.
 * AdvanceToNow goes through the units, then the robots, and ProgressAt works out how far a running
 * pass has come from its start time, its rate and the sectors copied so far. EndPass then fixes
 * the result in the unit and, where the pass touches it, the disc. Locks, reservations and passes
 * whose process has gone are wound up on the same walk.
 */
#include "Advance.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <mutex>

#include "Faults.h"
#include "AutoLoader.h"
#include "RobotUnit.h"
#include "Trays.h"
#include "common/Clock.h"

namespace velto::bench {
namespace {

int ClockDone(const Activity& a, std::int64_t nowMs) {
  // Without a rate the clock sets no limit, and only the copied data and the pass's own end hold
  // progress back.
  if (a.sectorsPerMs <= 0) return INT_MAX;
  const double elapsed = static_cast<double>(nowMs) - static_cast<double>(a.startMs) -
                        static_cast<double>(a.leadMs);
  if (elapsed <= 0) return 0;
  // At 1.5 sectors per ms, a start of 1000 and a lead of 200, time 1300 gives 100 ms of work and
  // so 150 sectors.
  const double done = std::floor(elapsed * a.sectorsPerMs);
  return done >= INT_MAX ? INT_MAX : static_cast<int>(done);
}

// A pass so slow that it would end past any clock never ends.
std::int64_t EndTime(const Activity& a) {
  if (a.sectorsPerMs <= 0) return a.startMs;
  const double end = static_cast<double>(a.startMs) + static_cast<double>(a.leadMs) +
                     std::ceil(a.total / a.sectorsPerMs) + static_cast<double>(a.closeMs);
  constexpr double kNever = 4e18;  // below the largest 64-bit count
  return end >= kNever ? static_cast<std::int64_t>(kNever) : static_cast<std::int64_t>(end);
}

void ApplyRecording(Disc& disc, const Activity& a) {
  if (a.replaceTracks) {
    disc.tracks.clear();
    disc.upc = a.newUpc;
    disc.cdText = a.newCdText;
    disc.format = a.newFormat;
  }
  disc.tracks.insert(disc.tracks.end(), a.newTracks.begin(), a.newTracks.end());
  disc.state = a.newState;
  disc.sessionOpen = a.sessionOpen;
  disc.damaged = false;
  if (a.newSerial != 0) disc.serial = a.newSerial;
}

// True when a lock or reservation of an ended process is void now.
bool ReleaseOwner(Owner& owner) {
  if (owner.pid == 0 || ProcessAlive(owner.pid)) return false;
  owner = Owner{};
  return true;
}

bool AdvanceUnit(BenchState& state, Unit& unit, std::int64_t nowMs) {
  bool changed = ReleaseOwner(unit.lock);
  // The call stands left of || so that it runs even when changed is already true.
  changed = ReleaseOwner(unit.reservation) || changed;
  changed = CloseTrayWhenOperatorDoes(state, unit, nowMs) || changed;

  Activity& a = unit.activity;
  if (a.status != kRunning) return changed;
  const PassProgress progress = ProgressAt(a, nowMs);
  // An ended pass is settled before its process is looked for, so one that had finished by nowMs
  // keeps its result even if the process has since exited.
  if (progress.ended) {
    EndPass(state, unit, progress.status, progress.done);
  } else if (!ProcessAlive(a.pid)) {
    // The engine that moved the data is gone: the pass stops where it was.
    unit.hasLastError = true;
    unit.lastError = MakeSense(0x2A, progress.done, 0x04, 0x44, 0x00);
    EndPass(state, unit, -10, progress.done);
  } else {
    return changed;
  }
  return true;
}

}  // namespace

PassProgress ProgressAt(const Activity& a, std::int64_t nowMs) {
  PassProgress progress;
  if (a.status != kRunning) {
    progress.done = a.done;
    progress.ended = true;
    progress.status = a.status;
    return progress;
  }
  const int clock = ClockDone(a, nowMs);
  const int limit = a.failAt >= 0 ? a.failAt : a.total;
  // A sector counts once the clock has reached it and its data has been copied, and never past the
  // planned failure or the total.
  progress.done = std::min({clock, a.copied, limit});
  if (a.failAt >= 0) {
    progress.ended = clock >= a.failAt && a.copied >= a.failAt;
    if (progress.ended) progress.status = a.failCode;
  } else {
    // All sectors can be done before the pass ends, as EndTime adds closeMs: with 300 sectors at
    // 1.5 per ms, start 1000, lead 200 and close 50, the end is 1450.
    progress.ended = a.copied >= a.total && nowMs >= EndTime(a);
    if (progress.ended) progress.status = 1;
  }
  return progress;
}

void EndPass(BenchState& state, Unit& unit, int status, int done) {
  Activity& a = unit.activity;
  a.status = status;
  a.done = done;
  if (status < 0 && a.failCode == status && a.failAt >= 0) {
    unit.hasLastError = true;
    unit.lastError = a.failSense;
  }
  const bool changesDisc = a.pass == "erase" || a.pass == "close";
  if (a.pass != "record" && !changesDisc) return;
  Disc* disc = FindDisc(state, a.disc);
  if (!disc) return;
  if (changesDisc) {
    // A failed erase or close leaves the disc as it was.
    if (status == 1) ApplyRecording(*disc, a);
    return;
  }
  if (status == 1) {
    ApplyRecording(*disc, a);
  } else if (status == kRefused && done == 0) {
    return;  // nothing was written
  } else {
    // The disc may be partly written, so it must not pass for a blank again.
    disc->damaged = true;
    if (disc->state == DiscState::kBlank) disc->state = DiscState::kAppendable;
  }
}

bool AdvanceToNow(BenchState& state, std::int64_t nowMs) {
  bool changed = false;
  for (Unit& unit : state.units) changed = AdvanceUnit(state, unit, nowMs) || changed;
  for (Robot& robot : state.robots) {
    changed = AdvanceRobot(state, robot, nowMs) || changed;
    changed = AdvanceAutoLoader(state, robot, nowMs) || changed;
  }
  return changed;
}

bool ProcessAlive(int pid) {
  if (pid <= 0) return false;
  if (pid == OwnProcessId()) return true;
  // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but this
  // process may not signal it.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

int OwnProcessId() {
  static std::atomic<int> cached{0};
  static std::once_flag forks;
  // A forked child inherits the cached number but has an id of its own, so the handler puts the
  // cache back to 0, which makes the code below ask again.
  std::call_once(forks, [] { ::pthread_atfork(nullptr, nullptr, [] { cached = 0; }); });
  int pid = cached.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = static_cast<int>(::getpid());
    cached.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

}  // namespace velto::bench
