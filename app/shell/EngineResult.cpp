/*
 * Turns a negative engine result into a message box and a log line, and passes the verdict back to
 * the caller.
 */
#include "EngineResult.h"

#include "LogEventCodes.h"
#include "MessageBox.h"
#include "MessageButtons.h"
#include "TextTemplates.h"

namespace velto {
namespace {

LogAddFunction& ErrorLog() {
  static LogAddFunction log;
  return log;
}

}  // namespace

std::string JobPrefix(int slot) { return "   " + FormatText("Taak %1", slot); }

std::string EngineErrorMessage(int result) { return FormatText("Fout %1 in Qz-engine.", result); }

std::string EngineErrorLogText(int result, int slot) {
  // Result -5 for slot 2 gives "   Taak 2 - Fout: Fout -5 in Qz-engine.".
  return JobPrefix(slot) + " - " + "Fout" + ": " + EngineErrorMessage(result);
}

void SetEngineErrorLog(LogAddFunction logAdd) { ErrorLog() = std::move(logAdd); }

bool CheckEngineResult(int result, int slot) {
  if (result >= 0) return true;
  ShowMessage(EngineErrorMessage(result), MbIconInformation);
  // An empty std::function throws when called, hence the test.
  if (ErrorLog()) ErrorLog()(slot, LogEngineError, EngineErrorLogText(result, slot));
  return false;
}

}  // namespace velto
