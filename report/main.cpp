// Diagpack, the support-report program.

#include <QApplication>

#include "DiagpackApp.h"
#include "common/VersionResource.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  application.setApplicationName("Diagpack");
  // applicationDirPath needs the application object created above, and its result has no closing
  // slash.
  return velto::report::RunDiagpack(QCoreApplication::applicationDirPath().toStdString() + "/");
}
