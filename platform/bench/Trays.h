#pragma once
// Trays and the simulated operator. A disc put in settles before the unit
// reads ready. A unit whose operator mode is "swap" is served by hand: when
// its tray opens the operator takes the disc out (onto the unit's pile), and
// an emptied tray receives the next disc of the unit's manual stack when it
// closes; with autoCloseMs set the operator also closes a tray that waits
// open for that long while the stack has a disc to give.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BenchModel.h"

namespace velto::bench {

// Nominal time a disc needs after the tray closed before the unit reads it.
constexpr double kSettleNominalMs = 3000;

// Readiness codes of a unit, as the engine's readiness question answers them.
constexpr int kReady = 17;
constexpr int kBecomingReady = 71;
constexpr int kAskAgain = 82;
// The tray is closed and holds no disc: a drive waiting for one keeps
// answering this, and whoever waits long opens its tray for the operator.
constexpr int kTrayEmpty = 70;
constexpr int kTrayOpen = 58;
constexpr int kBusy = 73;

// The readiness of a unit at a time, without the one-off 82 after a medium change.
int ReadinessAt(const Unit& unit, std::int64_t nowMs);

void OpenTray(BenchState& state, Unit& unit, std::int64_t atMs);
void CloseTray(BenchState& state, Unit& unit, std::int64_t atMs);
// True when the operator closed it.
bool CloseTrayWhenOperatorDoes(BenchState& state, Unit& unit, std::int64_t nowMs);

// Puts a disc into the unit and closes the tray; a disc already there goes to the shelf.
void InsertDisc(BenchState& state, Unit& unit, const std::string& disc, std::int64_t nowMs);
// Takes the unit's disc out onto the shelf; returns its id ("" when the tray was empty).
std::string RemoveDisc(BenchState& state, Unit& unit);

// Each unit with a disc in its closed tray: the unit's id and the disc.
using ClosedTrayDiscs = std::vector<std::pair<int, std::string>>;
ClosedTrayDiscs DiscsInClosedTrays(const BenchState& state);
// The discs in closed trays now that were not there (in that unit) before:
// the media that arrived, as a desktop counts them.
int ArrivalsBetween(const ClosedTrayDiscs& before, const ClosedTrayDiscs& after);

}  // namespace velto::bench
