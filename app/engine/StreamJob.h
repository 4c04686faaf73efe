#pragma once
// The stream job's run loop. A publishing robot feeds the job from its input
// bin: a master disc, the blanks to be recorded from it, perhaps another
// master and its blanks, and so on. Each step (TimerStream, on the stream
// window's timer) loads the recorders, tells masters from blanks
// (CheckDiscStream), reads a master into a temporary whole-disc image,
// records the blanks that follow it in rounds with the job's test, record
// and verify passes, has the robot sort the discs, and goes on until the
// bin is empty; then the job ends, or asks for the bin to be refilled, by
// its StreamBinMode. The job engine's rounds (JobEngine.h) are not used;
// the loop shares their run-state codes and their passes (RoundPhases.h).

#include <cstdint>
#include <string>
#include <vector>

#include "JobResults.h"

namespace velto {

// CheckDiscStream's codes.
constexpr int kStreamMaster = 2;
constexpr int kStreamBlank = 1;
constexpr int kStreamNotReady = 0;       // only without the wait flag
constexpr int kStreamNoDisc = -1;        // the robot gave up the load (an empty bin), or no handle
constexpr int kStreamDiscInfoFailed = -2;
constexpr int kStreamRefused = -3;       // a refused media code, or never ready
constexpr int kStreamStopped = -81;      // the job was stopped or closed while it waited

// MasterPosition once the bin is empty: the round under way is the last.
constexpr int kLastRoundPosition = 69;

// Classifies the disc in the recorder (a drive-table index) of the slot's
// stream job. With wait, polls up to 61 times a second apart until the
// drive is ready.
int CheckDiscStream(int slot, int drive, bool wait);

// One step of the slot's stream job, by its run state.
void TimerStream(int slot);

// The temporary whole-disc image a master is read into: "~QzJ<slot>St.dcp"
// in the temporary folder.
std::string StreamMasterImagePath(int slot);
// Deletes the master image of the slot and every "~QzJ<slot>St*.dcp" beside
// it, and no other slot's files.
void DeleteStreamImages(int slot);

// "  <<<<<<< 2 master(s) (5+3 lege schijf/schijven volgden) - 8 goede
// schijf/schijven >>>>>>>": every master's blanks, however many masters.
std::string StreamSummary(const std::vector<std::int32_t>& blanksPerMaster, std::int32_t good,
                          std::int32_t damaged);
// The stream job's result by its outcome and counts.
JobResult JudgeStreamOutcome(std::int32_t outcome, std::int32_t good, std::int32_t damaged);

// Why Start refuses the stream job of the slot ("" when it may start): a
// stream job moves every disc with a robot.
std::string StreamJobRefusal(int slot);

// What the loop keeps of a running stream job, for the job's window and
// its tests.
struct StreamProgress {
  std::int32_t masterPosition = 0;
  std::vector<std::int32_t> blanksPerMaster;  // entry n-1: the blanks recorded from master n
  bool masterIsAudio = false;
};
const StreamProgress& StreamProgressOf(int slot);

}  // namespace velto
