/*
 * Carries out the dialog's two actions, saving the report as an archive and mailing it. Both check
 * the serial number, store the customer's data, settle the question of an undetected unit, write
 * the report into a private temporary folder and pack it from there. Save packs into the desktop
 * or a chosen folder and can run unattended; Email asks for consent, packs into a lasting folder
 * and passes the archive to the mailer. WriteReport gets outcome_, which the packing step then
 * uses, so writing has to come first.
 */
#include "ReportActions.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "Boxes.h"
#include "ReportArchive.h"
#include "RoboticInformation.h"
#include "SourceFiles.h"
#include "common/Clock.h"

namespace velto::report {
namespace {

constexpr const char* kProgramName = "Diagpack";
constexpr const char* kReportFolderName = "CalvoraDiagpkReport";
constexpr const char* kReportFileName = "CalvoraDiagpkReport.txt";
constexpr const char* kMailReportFileName = "CalvoraDiagpack.txt";
// An unattended (quiet) run never waits long for a user who is not there.
constexpr int kUnattendedBoxMs = 10000;

// Qt stacks override cursors, so each one set needs exactly one restore. The destructor gives it
// on every way out of the scope.
class WaitCursor {
public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A folder only this user can read, removed with what it holds when the
// report step ends: the report may hold his contact data.
class PrivateFolder {
public:
  explicit PrivateFolder(const std::string& root) {
    std::string pattern = (root.empty() ? QDir::tempPath().toStdString() : root) + "/diagpack-XXXXXX";
    // mkdtemp replaces the X characters in place and makes the folder with access for its owner
    // alone. On failure path_ stays empty, which Made() reports.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PrivateFolder() {
    if (path_.empty()) return;
    // Removes the files directly in the folder. rmdir takes just an empty folder, so code that
    // puts a subfolder here must remove it itself.
    for (const std::string& name : ListFolder(path_).value_or(std::vector<std::string>{}))
      ::unlink((path_ + "/" + name).c_str());
    ::rmdir(path_.c_str());
  }
  bool Made() const { return !path_.empty(); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

Box ErrorBox(std::string text) {
  Box box;
  box.title = "Error";
  box.text = std::move(text);
  box.icon = BoxIcon::Error;
  return box;
}

Box InformationBox(std::string title, std::string text) {
  Box box;
  box.title = std::move(title);
  box.text = std::move(text);
  return box;
}

// The contact data with the chosen state's text.
ContactData ContactOf(const ReportForm& form) {
  ContactData contact = form.user.contact;
  const auto& states = StateList();
  const int index = form.user.stateIndex;
  // The range check keeps a stray number in the user file from indexing past the list. Index 5
  // gives CA; the blank entry 0 and an index out of range both give an empty state.
  contact.state = index >= 0 && index < static_cast<int>(states.size()) ? Trimmed(states[index]) : "";
  return contact;
}

bool MakeFolder(const std::string& path) {
  // A path that already exists counts as success, so later runs can reuse the folder. Just the
  // last level is made; its parent must exist.
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder passes too.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// The number is optional, but one that is given must be exactly ten digits: 1234567890 passes,
// while nine digits or a space among them fail.
bool IsAcceptedSerialNumber(const std::string& serial) {
  if (serial.empty()) return true;
  return serial.size() == 10 && serial.find_first_not_of("0123456789") == std::string::npos;
}

std::string MailSubject(const ContactData& contact) {
  const std::string first = CutText(contact.firstName, 99);
  const std::string last = CutText(contact.lastName, 99);
  const std::string representative = CutText(contact.representative, 99);
  // Names A and B give "Diagpk Report from A B"; a representative C adds " for C".
  if (representative.empty())
    return Format("Diagpk Report from %s %s", first.c_str(), last.c_str());
  return Format("Diagpk Report from %s %s for %s", first.c_str(), last.c_str(),
                representative.c_str());
}

std::string MailBody(const ContactData& contact, const std::string& product) {
  // Makes one tagged line per field and cuts the value to 99 characters unless told otherwise; the
  // problem description gets 1999.
  const auto line = [](const char* tag, const std::string& value, std::size_t maxChars = 99) {
    return Format("%s %s\n", tag, CutText(value, maxChars).c_str());
  };
  std::string body;
  body += line("<FirstName:>", contact.firstName);
  body += line("<LastName:>", contact.lastName);
  body += line("<Company:>", contact.company);
  body += line("<Email:>", contact.email);
  body += line("<Address:>", contact.address);
  body += line("<City:>", contact.city);
  body += line("<State:>", Trimmed(contact.state));
  body += line("<PostalCode:>", contact.postalCode);
  body += line("<Country:>", contact.country);
  body += line("<SerialNumber:>", contact.serialNumber);
  body += line("<ProblemDescription:>", contact.problem, 1999);
  body += line("<Product:>", product);
  // This tag is left out altogether when there is no representative, whereas the other fields keep
  // their line even when empty.
  if (!contact.representative.empty()) body += line("<DiagpkRep:>", contact.representative);
  return body;
}

std::optional<std::string> UserDesktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // The location Qt reports need not exist on disk. Without a folder there, SaveFolder asks the
  // user for one.
  if (desktop.isEmpty() || !IsFolder(desktop.toStdString())) return std::nullopt;
  return desktop.toStdString();
}

ReportActions::ReportActions(const DiagpackConfig& config, ReportServices services,
                             QWidget* parent)
    : config_(config), services_(std::move(services)), parent_(parent) {}

int ReportActions::Show(Box box, int closeAfterMs) {
  // The box is a copy, so setting the time here leaves the caller's box alone.
  box.closeAfterMs = closeAfterMs;
  return ShowBox(box, parent_);
}

bool ReportActions::IsUnitConnected() {
  // Without a printer channel no unit can be detected, which leads to the warning below unless the
  // choice is ticked or the run is quiet.
  if (!services_.sources.printers) return false;
  RoboticQueries robots(*services_.sources.printers);
  return robots.IsUnitConnected();
}

// Returns true when the report may go on: the Arranger choice is ticked, the run is quiet, a unit
// answers, or the user accepts going on without one. The first two cases skip the query
// altogether.
bool ReportActions::ConfirmRobotsOrGoOn(const ReportForm& form, bool quiet) {
  // The box is remembered as the customer left it: an unattended run that
  // skips the question must not tick it for every later run, which would
  // then leave the robots out of the report.
  SaveArrangerChoice(services_.userInfoPath, form.user.arranger);
  if (form.user.arranger || quiet) return true;
  bool connected = false;
  {
    // The inner scope restores the normal cursor before the warning appears.
    WaitCursor asking;
    connected = IsUnitConnected();
  }
  if (connected) return true;
  Box warning = YesNoBox(
      "Warning",
      "A Media Courier was not detected, is this expected?  If this is expected click \"Yes\" to "
      "continue without collecting the Media Courier information.  Otherwise, click \"No\", "
      "connect and power the unit (wait until it finishes initializing) and run this "
      "application again.",
      BoxIcon::Warning);
  // Closing the warning counts as No, as YesNoBox sets that as its close answer.
  return Show(warning) == kYes;
}

std::optional<std::string> ReportActions::SaveFolder(int closeAfterMs) {
  const auto desktop = services_.desktopFolder ? services_.desktopFolder() : std::nullopt;
  // A desktop is used as it is, without a subfolder. The named report folder is made just under a
  // path the user picks.
  if (desktop) return desktop;
  Box ask;
  ask.title = kProgramName;
  ask.text = std::string("Please choose a path to save the report to.  The report and all "
                         "corresponding files will be saved in a folder named \"") +
             kReportFolderName + "\" at this path";
  ask.buttons = {"OK", "Cancel"};
  // Index 1 is Cancel. In an unattended run the box closes after its time and the save ends here,
  // so the folder chooser, which has no timeout, is not opened.
  ask.closeAnswer = 1;
  if (Show(ask, closeAfterMs) != kOk) return std::nullopt;
  const auto chosen = ChooseFolder("Choose a folder", parent_);
  if (!chosen) return std::nullopt;
  const std::string folder = *chosen + "/" + kReportFolderName;
  if (!MakeFolder(folder)) return std::nullopt;
  return folder;
}

// Returns the archive's path, or nothing when the user stops or a step fails.
std::optional<std::string> ReportActions::Save(const ReportForm& form) {
  const bool quiet = config_.quietMode != 0;
  const int closeAfterMs = quiet ? kUnattendedBoxMs : 0;
  // A quiet run skips this check, as nobody is there to correct the number.
  if (!quiet && !IsAcceptedSerialNumber(form.user.contact.serialNumber)) {
    Show(ErrorBox("An invalid serial number was entered. The serial number needs to be a ten "
                  "digit number. Please reenter the serial number and try again"));
    return std::nullopt;
  }
  // Stored before the robot question, so what the customer typed is kept even if he stops there.
  SaveUserInfo(services_.userInfoPath, form.user);
  if (!ConfirmRobotsOrGoOn(form, quiet)) return std::nullopt;
  const auto folder = SaveFolder(closeAfterMs);
  if (!folder) return std::nullopt;

  // Held in an optional so that reset() can end it before the result box, while an early return
  // would still restore the cursor.
  std::optional<WaitCursor> waiting(std::in_place);
  // Lives until the function returns, because the report inside must still exist when the archive
  // is packed.
  const PrivateFolder work(services_.temporaryRoot);
  const std::string report = work.File(kReportFileName);
  const std::string archive = *folder + "/" + MakeArchiveName(Clock::Instance().NowMs());
  // The chain stops at the first failure: no report is written without the folder, and nothing is
  // packed without a complete report.
  const bool saved =
      work.Made() &&
      WriteReport(report, ContactOf(form), form.user.arranger, services_.sources, outcome_) &&
      PackReportArchive(archive, ReportArchiveEntries(report, outcome_, services_.sources.folders,
                                                      QDir::tempPath().toStdString()));
  waiting.reset();
  if (!saved) {
    Box failed = InformationBox("Save Unsuccessful", "The report was NOT saved.");
    failed.icon = BoxIcon::Error;
    Show(failed, closeAfterMs);
    return std::nullopt;
  }
  Show(InformationBox("Save Successful",
                      Format("The report has been successfully saved to %s.", archive.c_str())),
       closeAfterMs);
  return archive;
}

std::string ReportActions::ChooseAddress(int position) const {
  const std::string address = config_.AddressAt(position);
  // An empty entry and a position outside 0 to 9 both lead to the default support address.
  return address.empty() ? config_.defaultSupportAddress : address;
}

// Returns true just when the mailer reports 0. A No to either question gives false without an
// error box.
bool ReportActions::Email(const ReportForm& form) {
  if (!IsAcceptedSerialNumber(form.user.contact.serialNumber)) {
    Show(ErrorBox("An invalid serial number was entered. The serial number is a ten digit number "
                  "located on the back of the duplicator. Please reenter the serial number and "
                  "try again"));
    return false;
  }
  SaveUserInfo(services_.userInfoPath, form.user);
  // Passing false means that mailing never skips the question for the sake of quiet mode; a ticked
  // Arranger choice still does.
  if (!ConfirmRobotsOrGoOn(form, false)) return false;

  std::optional<WaitCursor> waiting(std::in_place);
  const PrivateFolder work(services_.temporaryRoot);
  const std::string report = work.File(kMailReportFileName);
  const bool written =
      work.Made() &&
      WriteReport(report, ContactOf(form), form.user.arranger, services_.sources, outcome_);
  waiting.reset();
  if (!written) {
    Show(ErrorBox("The report could not be generated."));
    return false;
  }

  const std::string address = ChooseAddress(form.emailPosition);
  Box confirm = YesNoBox(kProgramName, Format("The utility will now send this email to %s, are "
                                              "you sure you want to continue?",
                                              address.c_str()));
  // Asked before packing, so a No leaves no archive behind, and the temporary report goes with its
  // folder.
  if (Show(confirm) != kYes) return false;

  // The mail program reads the attachment after xdg-email has returned, and
  // nobody tells when it has sent the mail, so the archive stays where the
  // customer can find it again.
  MakeFolder(services_.mailArchiveFolder);
  const std::string archive =
      services_.mailArchiveFolder + "/" + MakeArchiveName(Clock::Instance().NowMs());
  // Reads the report from the private folder, which stays in scope until the function ends.
  if (!PackReportArchive(archive, ReportArchiveEntries(report, outcome_, services_.sources.folders,
                                                       QDir::tempPath().toStdString()))) {
    Show(ErrorBox("The report could not be generated."));
    return false;
  }

  MailMessage message;
  message.recipients = {address};
  message.subject = MailSubject(form.user.contact);
  message.attachments = {archive};
  // The body needs ContactOf, since the form holds the state just as an index. The subject uses
  // names alone and takes the form's contact directly.
  message.body = MailBody(ContactOf(form), outcome_.product);
  int result = -1;
  {
    WaitCursor sending;
    // Without a mailer the result is -1, the value XdgEmailMailer also gives when it cannot start,
    // so both end in the failure boxes.
    result = services_.mailer ? services_.mailer->Send(message) : -1;
  }
  // Added to the success box and to the last failure box, so the customer can find the archive and
  // attach it by hand.
  const std::string kept = Format("\n\nThe report archive is kept at %s.", archive.c_str());
  if (result == 0) {
    Show(InformationBox("Email Successful", "The email has been successfully sent" + kept));
    return true;
  }
  // Failure shows two boxes in turn: first the code, then the address to write to.
  Show(ErrorBox(Format("Unable to send email (Error %i)", result)));
  Box failed = InformationBox(
      "Email Failed", Format("The email could not be sent, please save the report and manually "
                             "email it to %s",
                             address.c_str()) +
                          kept);
  failed.icon = BoxIcon::Error;
  Show(failed);
  return false;
}

}  // namespace velto::report
