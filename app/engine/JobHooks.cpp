/*
 * Connects job execution to the parts around it through one shared table of callbacks, and lets
 * events run while a job step waits. The table is read at each call, so a hook set later takes
 * effect from then on. Without a hook the engine falls back to the program's own and the waits to
 * the Qt loop. Events handled during a wait can close a job, so callers look theirs up again
 * afterwards.
 */
#include "JobHooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>

#include "app/shell/AppSettings.h"
#include "app/shell/EngineStart.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "common/Clock.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {

JobHooks& JobExecutionHooks() {
  static JobHooks hooks;
  return hooks;
}

qz::QzEngineClient* RecordingEngine() {
  qz::QzEngineClient* engine =
      JobExecutionHooks().engine ? JobExecutionHooks().engine() : &ProgramEngine();
  // An engine that exists but is not loaded is reported as nullptr, so callers need only one test.
  return engine && engine->Loaded() ? engine : nullptr;
}

namespace {

// Runs the Qt event loop once, then for the real milliseconds given.
void RunEventsForRealMs(std::int64_t realMs) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (realMs <= 0) return;
  QElapsedTimer elapsed;
  elapsed.start();
  // processEvents returns as soon as nothing is pending, so the short sleep keeps the loop from
  // using a full processor core.
  while (elapsed.elapsed() < realMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents,
                                    static_cast<int>(realMs - elapsed.elapsed()));
    QThread::msleep(1);
  }
}

}  // namespace

void GoEventsHook(int milliseconds) {
  if (JobExecutionHooks().goEvents) {
    JobExecutionHooks().goEvents(milliseconds);
    return;
  }
  RunEventsForRealMs(milliseconds > 0 ? ScaledMs(milliseconds) : 0);
}

void GoEventsPollHook(int milliseconds) {
  if (JobExecutionHooks().goEvents) {
    JobExecutionHooks().goEvents(milliseconds);
    return;
  }
  // If 5 nominal milliseconds scale to 0, this still waits 1, where GoEventsHook would return
  // after one pass.
  RunEventsForRealMs(milliseconds > 0 ? std::max<std::int64_t>(1, ScaledMs(milliseconds)) : 0);
}

void RefreshJobCommandsHook(int slot, int mode) {
  if (JobExecutionHooks().refreshJobCommands) JobExecutionHooks().refreshJobCommands(slot, mode);
}

ProgressBox* JobProgressBox(int slot, ProgressBox* windowBox) {
  const auto& wizardBox = JobExecutionHooks().wizardProgressBox;
  if (WizardIsActive() && wizardBox)
    if (ProgressBox* box = wizardBox(slot)) return box;
  return windowBox;
}

bool WizardIsActive() {
  return JobExecutionHooks().wizardActive && JobExecutionHooks().wizardActive();
}

bool ShowOptionsPageHook(const std::string& page) {
  return JobExecutionHooks().showOptionsPage && JobExecutionHooks().showOptionsPage(page);
}

bool OfferTempFolderOptions(std::int64_t neededKB) {
  const int answer = ShowMessage(
      FormatText3("Er is onvoldoende vrije ruimte beschikbaar in map '%1' voor de tijdelijke "
                  "bestanden; %2 is vereist.%n%nMaak de vereiste ruimte vrij op de huidige "
                  "tijdelijke vaste schijf of ga naar de opties en wijzig de locatie van de "
                  "tijdelijke map in een ander station waarop voldoende vrije ruimte beschikbaar "
                  "is.%n%nWilt u nu naar de opties gaan?",
                  Settings().TempFolder, FormatKB(neededKB), ""),
      MbIconQuestion | MbOkCancel);
  // Cancel ends the test before the options open; with OK, the page's own answer decides.
  return answer == IdOk && ShowOptionsPageHook("Tijdelijk");
}

void LogJobEvent(int job, int code, const std::string& text) {
  if (JobExecutionHooks().logAdd) JobExecutionHooks().logAdd(job, code, text);
}

}  // namespace velto
