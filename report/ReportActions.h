#pragma once
// What Save Report and Email Report do, step by step, apart from the
// dialog's widgets: the checks, the questions, the report, the archive and
// the mail.

#include <functional>
#include <optional>
#include <string>

#include "DiagpackSettings.h"
#include "Mailer.h"
#include "ReportWriter.h"

class QWidget;

namespace velto::report {

struct ReportForm {
  UserInfo user;             // the contact fields, the state position, the Arranger box
  int emailPosition = -1;    // the Email To entry chosen; -1 when a text was typed
};

struct ReportServices {
  ReportSources sources;
  std::string userInfoPath;
  // Where the report's private folder is made for each report.
  std::string temporaryRoot;
  // Where the archives handed to the mail program stay.
  std::string mailArchiveFolder;
  // The user's desktop folder, when he has one.
  std::function<std::optional<std::string>()> desktopFolder;
  Mailer* mailer = nullptr;
};

// Empty (a unit without a serial number on its back) or exactly ten digits.
bool IsAcceptedSerialNumber(const std::string& serial);

std::string MailSubject(const ContactData& contact);
std::string MailBody(const ContactData& contact, const std::string& product);

class ReportActions {
public:
  ReportActions(const DiagpackConfig& config, ReportServices services, QWidget* parent = nullptr);

  // The archive's path when it was saved.
  std::optional<std::string> Save(const ReportForm& form);
  // True when the mail program took the mail.
  bool Email(const ReportForm& form);

  bool IsUnitConnected();
  const ReportOutcome& Outcome() const { return outcome_; }

private:
  bool ConfirmRobotsOrGoOn(const ReportForm& form, bool quiet);
  std::optional<std::string> SaveFolder(int closeAfterMs);
  std::string ChooseAddress(int position) const;
  int Show(struct Box box, int closeAfterMs = 0);

  const DiagpackConfig& config_;
  ReportServices services_;
  QWidget* parent_;
  ReportOutcome outcome_;
};

// The user's desktop folder when it exists.
std::optional<std::string> UserDesktopFolder();

}  // namespace velto::report
