#include "JobHooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include "app/shell/EngineStart.h"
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
  return engine && engine->Loaded() ? engine : nullptr;
}

void GoEventsHook(int milliseconds) {
  if (JobExecutionHooks().goEvents) {
    JobExecutionHooks().goEvents(milliseconds);
    return;
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  const std::int64_t realMs = milliseconds > 0 ? ScaledMs(milliseconds) : 0;
  if (realMs <= 0) return;
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < realMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents,
                                    static_cast<int>(realMs - elapsed.elapsed()));
    QThread::msleep(1);
  }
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

void LogJobEvent(int job, int code, const std::string& text) {
  if (JobExecutionHooks().logAdd) JobExecutionHooks().logAdd(job, code, text);
}

}  // namespace velto
