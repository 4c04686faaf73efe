#pragma once
// While a phase of a job runs in the engine, each tick asks how the phase
// goes and how each recorder fares, reports recorders that fail and draws
// the job's progress. Where a step ends a job, the job end judges the
// outcome, logs it, cleans up, tells the user and the robot, and starts the
// next queued job.

#include <cstdint>
#include <string>

namespace velto {

// QzRunningStatus while the phase runs.
constexpr std::int32_t kEngineRunning = 80;

// How a recorder stopped with the engine's whole operation is logged (event
// 319): the job engine's "   Taak 1 Fout: ..." or the stream loop's
// "   Taak 1 - Fout: ...".
enum class PhaseLogStyle { Job, Stream };

// One look at the running phase (run states 31 to 33); gives the engine's
// running status, kEngineRunning while the phase goes on.
std::int32_t WatchPhase(int slot, PhaseLogStyle style = PhaseLogStyle::Job);

// The result of a job's run by its outcome and counts.
struct JobResult {
  std::string text;  // "Met succes voltooid", ...
  int event = 0;     // 109, 202, 311, 201, 312
  int runState = 0;  // 1 to 4
};
// A run that ended (outcome 1) with copies still to make did not succeed,
// whatever its earlier rounds made: it was cut short.
JobResult JudgeOutcome(std::int32_t outcome, std::int32_t good, std::int32_t damaged,
                       std::int32_t copiesLeft);
// The finished job's sound (by the settings) or the beep of an aborted one.
void SignalJobResult(const JobResult& result);

// "  <<<<<<< 3 goede schijf/schijven, ... >>>>>>>"
std::string RunSummary(std::int32_t good, std::int32_t damaged, std::int32_t copiesLeft);

}  // namespace velto
