#pragma once
// The application object and a made-up installation for the report
// program's tests: a data folder, a configuration folder, a desktop, a
// temporary folder for the reports and a machine of fixture files.

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "FakePrinters.h"
#include "FixtureWorld.h"
#include "TempFolder.h"
#include "report/ReportActions.h"

namespace velto::testing {

inline void EnsureReportApplication() {
  static int argc = 1;
  static char name[] = "report-tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// A mail program that keeps what it was given.
class RecordingMailer : public report::Mailer {
public:
  bool Available() override { return available; }
  int Send(const report::MailMessage& message) override {
    sent.push_back(message);
    return result;
  }
  bool available = true;
  int result = 0;
  std::vector<report::MailMessage> sent;
};

class ReportInstallation {
public:
  ReportInstallation() {
    EnsureReportApplication();
    world.FillTypicalMachine();
    std::filesystem::create_directories(folder.File("desktop"));
    std::filesystem::create_directories(folder.File("temp"));
    ::setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    services.sources.root = world.Root();
    services.sources.folders = {folder.File("program/"), data.Folder().Path() + "/"};
    services.sources.version = [](const std::string&) { return std::optional<std::string>(); };
    services.sources.printers = &printers;
    services.sources.diskFolder = folder.Path();
    services.sources.isAdministrator = [] { return false; };
    services.userInfoPath = report::UserInfoPath();
    services.temporaryRoot = folder.File("temp");
    services.mailArchiveFolder = folder.File("kept");
    services.desktopFolder = [this]() -> std::optional<std::string> {
      if (!hasDesktop) return std::nullopt;
      return folder.File("desktop");
    };
    services.mailer = &mailer;
    config.defaultSupportAddress = "help@calvora.example";
  }

  // A robot unit that answers, so no question about a missing unit is asked.
  void ConnectUnit() {
    printers.Add("Media Courier DUO", "USB001", "Media Courier DUO");
    std::string block(90, '\0');
    block[70] = 'I';
    printers.robots["Media Courier DUO"] = {SealedStatus(block), "", ""};
  }

  report::ReportForm Form() const {
    report::ReportForm form;
    form.user.contact.firstName = "Ada";
    form.user.contact.lastName = "Jansen";
    form.user.contact.serialNumber = "0123456789";
    form.user.contact.problem = "Blank discs";
    return form;
  }

  ScopedDataFolder data;
  TempFolder folder;
  FixtureWorld world;
  FakePrinters printers;
  RecordingMailer mailer;
  report::DiagpackConfig config;
  report::ReportServices services;
  bool hasDesktop = true;
};

}  // namespace velto::testing
