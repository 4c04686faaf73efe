/*
 * Keeps one host for the whole process and routes engine and dialog calls through it.
 */
#include "JobWindowHost.h"

#include <QDialog>

#include "app/engine/JobHooks.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {

JobWindowHost& JobWindowServices() {
  static JobWindowHost host;
  return host;
}

qz::QzEngineClient* JobEngine() {
  if (!JobWindowServices().engine) return RecordingEngine();
  qz::QzEngineClient* engine = JobWindowServices().engine();
  // An engine that is present but not loaded counts as none here.
  return engine && engine->Loaded() ? engine : nullptr;
}

int RunJobDialog(QDialog& dialog) {
  if (JobWindowServices().runDialog) return JobWindowServices().runDialog(dialog);
  return dialog.exec();
}

}  // namespace velto
