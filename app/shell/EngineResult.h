#pragma once
// The one check of a recording-engine result. A negative result is an
// engine error: the user sees its code and the activity log keeps it, for
// the job that made the call or for the program itself (slot 0).

#include <functional>
#include <string>

namespace velto {

// Three blanks and "Taak %1": the head of a job's log lines, so they stand
// out under the program's own.
std::string JobPrefix(int slot);
// "Fout %1 in Qz-engine." with the result.
std::string EngineErrorMessage(int result);
// The log line of an engine error: the job prefix, " - Fout: " and the message.
std::string EngineErrorLogText(int result, int slot);

// Where engine errors are logged (the log window's LogAdd); start-up sets it.
// Without one the error is only shown.
using LogAddFunction = std::function<void(int job, int code, const std::string& message)>;
void SetEngineErrorLog(LogAddFunction logAdd);

// True when the result is 0 or above. Otherwise shows the error (information
// icon), logs it as an engine error for the slot and gives false.
bool CheckEngineResult(int result, int slot = 0);

}  // namespace velto
