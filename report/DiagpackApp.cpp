/*
 * Gathers the services the report dialog needs, reads the configuration and runs the dialog until
 * it closes.
 */
#include "DiagpackApp.h"

#include <QDir>

#include "DiagpackSettings.h"
#include "Mailer.h"
#include "ReportDialog.h"
#include "common/DataFolder.h"

namespace velto::report {

int RunDiagpack(const std::string& programFolder) {
  // File names are appended directly, so programFolder must end with a slash; the fallback adds
  // its own.
  const std::string folder = programFolder.empty() ? QDir::currentPath().toStdString() + "/"
                                                   : programFolder;
  XdgEmailMailer mailer;
  ReportServices services;
  services.sources = MachineSources(folder);
  services.userInfoPath = UserInfoPath();
  services.temporaryRoot = QDir::tempPath().toStdString();
  services.mailArchiveFolder = DataPath("SupportReports");
  services.desktopFolder = UserDesktopFolder;
  // Only a pointer is passed on, so mailer is declared before the dialog and outlives it.
  services.mailer = &mailer;

  ReportDialog dialog(ReadDiagpackConfig(folder + "DiagpkConfig.ini"), services);
  dialog.show();
  dialog.Open();
  dialog.exec();
  return 0;
}

}  // namespace velto::report
