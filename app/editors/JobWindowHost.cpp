#include "JobWindowHost.h"

#include <QDialog>

#include "app/shell/EngineStart.h"

namespace velto {

JobWindowHost& JobWindowServices() {
  static JobWindowHost host;
  return host;
}

qz::QzEngineClient* JobEngine() {
  qz::QzEngineClient* engine =
      JobWindowServices().engine ? JobWindowServices().engine() : &ProgramEngine();
  return engine && engine->Loaded() ? engine : nullptr;
}

int RunJobDialog(QDialog& dialog) {
  if (JobWindowServices().runDialog) return JobWindowServices().runDialog(dialog);
  return dialog.exec();
}

}  // namespace velto
