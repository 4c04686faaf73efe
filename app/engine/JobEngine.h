#pragma once
// The job engine: every job but a stream job runs as a state machine of its
// slot, stepped by its window's timer (JobEngineTick). One call does one
// step and either re-arms the timer with the next step's interval or leaves
// it off. Everything runs on the user-interface thread; waits inside a step
// let messages run (GoEventsHook), so other jobs step meanwhile, and a step
// switches its own timer off before it waits so it never re-enters itself.
//
// Rounds: one round records one disc in each recorder taking part; its
// phases (test, record, verify) follow from the job's action. How a phase
// is handed to the engine for each kind is RecordingSetup.h; how a phase is
// watched and how a job ends is JobResults.h; disc waits and disposal are
// BlankDiscs.h and DiscDisposal.h.

#include <cstdint>
#include <string>

#include "app/shell/EngineResult.h"  // JobPrefix, the head of a job's log lines

namespace velto {

// One step of the slot's run (the job window's timer event).
void JobEngineTick(int slot);

// "Directe kopieertaak", ..., "Servertaak"; "" for another kind.
std::string JobTypeName(int slot);
std::string JobKindName(std::int32_t kind);
// The seconds a run of the slot's job should take, rounded to 15.
std::int32_t EstimateRecordTime(int slot);
// Deletes the slot's temporary files ("~QzJ" + slot + a letter, ".tmp" and
// ".dcp") in the temporary folder, and no other slot's; errors are ignored.
void DeleteJobTempFiles(int slot);
// True when the result is 0 or above; otherwise shows text and gives false.
bool CheckResultMessage(int result, const std::string& text);

// The slot's window timer: on with the nominal interval (scaled by the
// clock), or off. Nothing happens for a slot without a window or timer.
void SetJobTimer(int slot, int intervalMs);
// The timer as the hand-over to a step that stops it before anything else:
// it fires once, after the nominal interval scaled with no floor, so a
// clock that makes the wait nothing takes the step at the event loop's
// next pass.
void SetJobStepTimer(int slot, int intervalMs);
void StopJobTimer(int slot);
// A progress text on the slot's progress bar: the text on a cleared bar; a
// colour other than 0 becomes the bar colour of the phases that follow.
void ShowJobProgressText(int slot, std::uint32_t colour, const std::string& text);

// The state all jobs share.
struct JobEngineShared {
  // Progress shows sector counts as playing times (set by the last job
  // started), else as sizes.
  bool progressShowsTimes = false;
  // The engine's done count last drawn.
  std::int32_t progressLastDone = 0;
  // The program runs in debug mode: a successful job's result shows the
  // estimated and the real time.
  bool debugMode = false;
};
JobEngineShared& JobEngineState();

// The event (349 or 350) that refuses a job of the kind with the action on
// a blank of the disc type, given the source's format, session count and
// disc type; 0 when the blank suits the job.
int IncompatibleBlankEvent(std::int32_t kind, std::int32_t action, std::int32_t discType,
                           std::int32_t sourceFormat, std::int32_t sourceSessions,
                           std::int32_t sourceDiscType);

// What the confirmation window shows for the slot's job: its window's speed
// and action texts, the speed, the blank and the estimate.
struct SpeedConfirmation;
SpeedConfirmation SpeedConfirmationOf(int slot);

// Hands the slot to the job end with the outcome (kNoOutcome: none).
void EndJob(int slot, std::int32_t outcome);
// The round start: from the start step, from run state 12 and after the
// source read of a copy via the hard disk.
void StartRound(int slot);

}  // namespace velto
