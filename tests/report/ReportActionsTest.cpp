/*
 * Runs the Save and Email actions of the report against a made-up installation and checks what
 * they leave behind: the archive, the stored contact data, the mail handed over and the emptied
 * temporary folder. Each test first sets up the installation (unit, desktop, settings), then
 * scripts the message boxes it expects with their answers, and only then runs the action, since
 * the boxes come up while the action runs. In these scripts answer 0 lets the action go on and 1
 * stops it. The last tests check the mail text and the command line of the desktop's mail program
 * without the installation.
 */
#include "report/ReportActions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ReportApplication.h"
#include "ScriptedAnswers.h"
#include "platform/win/Profile.h"
#include "report/SourceFiles.h"

namespace velto::report {
namespace {

using testing::ScriptedAnswers;

// A folder that cannot be listed counts as empty here, so a check for "no files" also holds when
// the folder was never made.
std::vector<std::string> FilesIn(const std::string& folder) {
  return ListFolder(folder).value_or(std::vector<std::string>{});
}

class ReportActionsTest : public ::testing::Test {
protected:
  testing::ReportInstallation install;
  // Builds a new object on every call, so changes a test makes to the configuration or services
  // between two calls take effect in the second.
  ReportActions Actions() { return ReportActions(install.config, install.services); }
};

TEST_F(ReportActionsTest, SaveLeavesAnArchiveOnTheDesktopAndNoReportBehind) {
  install.ConnectUnit();
  ScriptedAnswers answers;
  // Only the start of the file name is expected, because the rest holds the date and time of the
  // run.
  answers.ExpectMessage("The report has been successfully saved to " +
                            install.folder.File("desktop/CalvoraRpt_"),
                        0);
  const auto archive = Actions().Save(install.Form());
  ASSERT_TRUE(archive);
  EXPECT_EQ(FilesIn(install.folder.File("desktop")).size(), 1u);
  // The last ".zip" has to begin four characters before the end, which makes it the ending of the
  // name.
  EXPECT_EQ(archive->rfind(".zip"), archive->size() - 4);
  // The report's private folder is gone with the report.
  EXPECT_TRUE(FilesIn(install.folder.File("temp")).empty());
}

TEST_F(ReportActionsTest, SerialNumberIsEmptyOrTenDigits) {
  // Nine and eleven digits fall on either side of the one accepted length. The last two cases have
  // ten characters, but a letter or a leading space among them, so counting characters alone would
  // not do.
  const std::pair<const char*, bool> cases[] = {
      {"", true}, {"0123456789", true}, {"012345678", false}, {"01234567890", false},
      {"01234x6789", false}, {" 123456789", false}};
  for (const auto& [serial, accepted] : cases) EXPECT_EQ(IsAcceptedSerialNumber(serial), accepted) << serial;
}

TEST_F(ReportActionsTest, SaveWithoutSerialNumberForTheUnitsThatHaveNone) {
  install.ConnectUnit();
  testing::ReportInstallation& in = install;
  auto form = in.Form();
  // An empty number passes without a question even outside quiet mode; only a number that was
  // entered has to have ten digits.
  form.user.contact.serialNumber = "";
  ScriptedAnswers answers;
  answers.ExpectMessage("successfully saved", 0);
  EXPECT_TRUE(Actions().Save(form));
}

TEST_F(ReportActionsTest, NineDigitsAreRefusedUnlessQuiet) {
  auto form = install.Form();
  form.user.contact.serialNumber = "012345678";
  {
    // This script is closed before the quiet part below starts one of its own. Both actions stop
    // at the serial number, so neither the question about the missing unit nor the one about
    // sending is scripted.
    ScriptedAnswers answers;
    answers.ExpectMessage("The serial number needs to be a ten digit number", 0);
    EXPECT_FALSE(Actions().Save(form));
    answers.ExpectMessage("located on the back of the duplicator", 0);
    EXPECT_FALSE(Actions().Email(form));
  }
  EXPECT_TRUE(FilesIn(install.folder.File("desktop")).empty());
  // Quiet mode lifts the check for Save only. Email refuses the same nine digits with the same
  // box, so the two actions have to keep their own conditions.
  install.config.quietMode = 2;
  ScriptedAnswers answers;
  answers.ExpectMessage("successfully saved", 0);
  EXPECT_TRUE(Actions().Save(form));
  answers.ExpectMessage("located on the back of the duplicator", 0);
  EXPECT_FALSE(Actions().Email(form));
}

TEST_F(ReportActionsTest, MissingUnitIsAskedAbout) {
  {
    ScriptedAnswers answers;
    // No unit was connected, so the printer list is empty and the question comes up. Answer 1 ends
    // Save before anything reaches the desktop.
    answers.ExpectMessage("A Media Courier was not detected, is this expected?", 1);
    EXPECT_FALSE(Actions().Save(install.Form()));
    EXPECT_TRUE(FilesIn(install.folder.File("desktop")).empty());
  }
  ScriptedAnswers answers;
  // Answer 0 accepts the missing unit and the report is saved after all. The stored arranger value
  // stays "0": agreeing to the question does not tick the box for the customer.
  answers.ExpectMessage("A Media Courier was not detected", 0).ExpectMessage("successfully", 0);
  EXPECT_TRUE(Actions().Save(install.Form()));
  EXPECT_EQ(win::ReadProfileString(install.services.userInfoPath, "USER", "UserArranger"), "0");
}

TEST_F(ReportActionsTest, ArrangerCustomersAreNotAskedAndNoUnitIsLookedFor) {
  auto form = install.Form();
  // With the box ticked the missing unit is no surprise, so the script holds the success message
  // alone although no unit is connected.
  form.user.arranger = true;
  ScriptedAnswers answers;
  answers.ExpectMessage("successfully saved", 0);
  EXPECT_TRUE(Actions().Save(form));
  EXPECT_EQ(install.printers.statusReads, 0);
  EXPECT_EQ(win::ReadProfileString(install.services.userInfoPath, "USER", "UserArranger"), "1");
}

TEST_F(ReportActionsTest, QuietRunKeepsTheArrangerBoxAsItWas) {
  // No unit is connected here either, but in quiet mode the question is left out. The stored value
  // has to remain "0", or the next run would open with the arranger box ticked.
  install.config.quietMode = 1;
  ScriptedAnswers answers;
  answers.ExpectMessage("successfully saved", 0);
  EXPECT_TRUE(Actions().Save(install.Form()));
  EXPECT_EQ(win::ReadProfileString(install.services.userInfoPath, "USER", "UserArranger"), "0");
  EXPECT_FALSE(ReadUserInfo(install.services.userInfoPath).arranger);
}

TEST_F(ReportActionsTest, WithoutADesktopTheUserChoosesAFolder) {
  install.ConnectUnit();
  install.hasDesktop = false;
  {
    ScriptedAnswers answers;
    // There are two ways to back out: declining the message itself, or accepting it and then
    // cancelling the folder choice. Both make Save return nothing.
    answers.ExpectMessage("Please choose a path to save the report to.", 1);
    EXPECT_FALSE(Actions().Save(install.Form()));
    answers.ExpectMessage("Please choose a path", 0).ExpectCancel(QuestionKind::Folder);
    EXPECT_FALSE(Actions().Save(install.Form()));
  }
  const std::string chosen = install.folder.File("chosen");
  // Writing a file is a short way to have the chosen folder exist.
  install.folder.Write("chosen/.keep", "");
  ScriptedAnswers answers;
  // The archive does not go straight into the chosen folder but into a CalvoraDiagpkReport folder
  // below it, as the expected message shows.
  answers.ExpectMessage("Please choose a path", 0)
      .ExpectPath(QuestionKind::Folder, chosen)
      .ExpectMessage("successfully saved to " + chosen + "/CalvoraDiagpkReport/CalvoraRpt_", 0);
  EXPECT_TRUE(Actions().Save(install.Form()));
}

TEST_F(ReportActionsTest, ContactDataIsKeptInTheUsersOwnConfiguration) {
  install.ConnectUnit();
  auto form = install.Form();
  form.user.contact.city = "Delft";
  // The state is stored as its position in the list, not as text, so the number 5 has to come back
  // unchanged.
  form.user.stateIndex = 5;
  ScriptedAnswers answers;
  answers.ExpectMessage("successfully", 0);
  Actions().Save(form);
  // The installation points XDG_CONFIG_HOME at its own "config" folder before it asks for this
  // path, which keeps the tests away from the real user's settings.
  EXPECT_EQ(install.services.userInfoPath, install.folder.File("config/Diagpack/CalvoraDiagpk.ini"));
  struct stat info {};
  ASSERT_EQ(::stat(install.folder.File("config/Diagpack").c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions. 0700 gives the owner full access
  // and everybody else none, as the folder holds contact data.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const UserInfo read = ReadUserInfo(install.services.userInfoPath);
  EXPECT_EQ(read.contact.firstName, "Ada");
  EXPECT_EQ(read.contact.city, "Delft");
  EXPECT_EQ(read.contact.serialNumber, "0123456789");
  EXPECT_EQ(read.stateIndex, 5);
}

// Adds a connected unit and one mail address to the installation. The titles are set by hand
// because the settings file is not read as a whole here, while the address comes from the file at
// config.path: position 0 in the titles belongs to Email0.
class EmailTest : public ReportActionsTest {
protected:
  EmailTest() {
    install.ConnectUnit();
    install.config.path = install.folder.Write(
        "DiagpkConfig.ini", "[APP]\nEmailTitle1=Europe\nEmail0=eu@calvora.example\n");
    install.config.emailTitles = {"Europe"};
  }
};

TEST_F(EmailTest, MailCarriesSubjectBodyAndTheArchiveWhichIsKept) {
  auto form = install.Form();
  form.user.contact.representative = "Tom";
  form.user.contact.company = "Pers BV";
  form.user.stateIndex = 5;  // CA
  form.emailPosition = 0;
  ScriptedAnswers answers;
  answers.ExpectMessage("The utility will now send this email to eu@calvora.example, are you sure", 0)
      .ExpectMessage("The email has been successfully sent", 0);
  EXPECT_TRUE(Actions().Email(form));
  ASSERT_EQ(install.mailer.sent.size(), 1u);
  const MailMessage& mail = install.mailer.sent[0];
  // Position 0 was chosen, so Email0 of the settings file is used and not the default support
  // address.
  EXPECT_EQ(mail.recipients, std::vector<std::string>{"eu@calvora.example"});
  EXPECT_EQ(mail.subject, "Diagpk Report from Ada Jansen for Tom");
  // Empty fields keep their line with nothing after the label, as <Email:> and <Address:> show.
  // The state is written as its text, CA, although the form carries only the number 5.
  EXPECT_EQ(mail.body,
            "<FirstName:> Ada\n<LastName:> Jansen\n<Company:> Pers BV\n<Email:> \n<Address:> \n"
            "<City:> \n<State:> CA\n<PostalCode:> \n<Country:> \n<SerialNumber:> 0123456789\n"
            "<ProblemDescription:> Blank discs\n<Product:> Media Courier DUO\n<DiagpkRep:> Tom\n");
  ASSERT_EQ(mail.attachments.size(), 1u);
  // The mail program reads the archive after it was handed over: it stays.
  EXPECT_EQ(mail.attachments[0].rfind(install.folder.File("kept/CalvoraRpt_"), 0), 0u);
  EXPECT_EQ(::access(mail.attachments[0].c_str(), R_OK), 0);
  // The closing message names the full path, so the customer can find the archive that stays on
  // his disk.
  EXPECT_NE(answers.LastQuestion().text.find(mail.attachments[0]), std::string::npos);
  EXPECT_TRUE(FilesIn(install.folder.File("temp")).empty());
}

TEST_F(EmailTest, TypedAddressFallsBackToTheDefaultSupportAddress) {
  auto form = install.Form();
  // Position -1 stands for text typed by hand instead of an entry of the list. No address was
  // typed, so the default one is used.
  form.emailPosition = -1;
  ScriptedAnswers answers;
  answers.ExpectMessage("send this email to help@calvora.example,", 1);
  // Answer 1 declines the sending: the mailer is not called, and the report's folder is removed
  // all the same.
  EXPECT_FALSE(Actions().Email(form));
  EXPECT_TRUE(install.mailer.sent.empty());
  EXPECT_TRUE(FilesIn(install.folder.File("temp")).empty());
}

TEST_F(EmailTest, FailedHandOverNamesTheAddressAndTheKeptArchive) {
  // The mailer returns this number as its result, and it has to show up in the error text. Zero is
  // the value that counts as sent.
  install.mailer.result = 3;
  auto form = install.Form();
  form.emailPosition = 0;
  ScriptedAnswers answers;
  // Three boxes in a row: the confirmation, the error with its number, and the advice to send the
  // report by hand.
  answers.ExpectMessage("send this email", 0)
      .ExpectMessage("Unable to send email (Error 3)", 0)
      .ExpectMessage("The email could not be sent, please save the report and manually email it "
                     "to eu@calvora.example",
                     0);
  EXPECT_FALSE(Actions().Email(form));
  // The archive stays after a failed hand-over, exactly one, and the last message gives its full
  // path so that it can still be mailed.
  const auto kept = FilesIn(install.folder.File("kept"));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(answers.LastQuestion().text.find(install.folder.File("kept/") + kept[0]),
            std::string::npos);
}

// The report holds the customer's contact data: while it exists it lies in a
// folder only he can read.
TEST_F(EmailTest, ReportLiesInAPrivateFolderWhileTheMailIsMade) {
  // Looks into the temporary root at the moment the mail is handed over. Before and after the
  // action there is nothing to see there, so the permissions can only be checked from inside Send.
  class InspectingMailer : public Mailer {
  public:
    explicit InspectingMailer(std::string root) : root_(std::move(root)) {}
    bool Available() override { return true; }
    int Send(const MailMessage&) override {
      for (const std::string& name : ListFolder(root_).value_or(std::vector<std::string>{})) {
        struct stat info {};
        ::stat((root_ + "/" + name).c_str(), &info);
        // The mask leaves the permission bits alone, so the value can be compared with 0700
        // directly.
        modes.push_back(info.st_mode & 0777);
      }
      return 0;
    }
    std::vector<unsigned> modes;

  private:
    std::string root_;
  } mailer(install.services.temporaryRoot);
  install.services.mailer = &mailer;
  ScriptedAnswers answers;
  answers.ExpectMessage("send this email", 0).ExpectMessage("successfully sent", 0);
  Actions().Email(install.Form());
  // One entry means that the report's folder still exists during Send and is the only thing in the
  // root; 0700 means that other users cannot enter it.
  EXPECT_EQ(mailer.modes, std::vector<unsigned>{0700});
}

TEST(MailTextTest, SubjectWithoutRepresentative) {
  ContactData contact;
  contact.firstName = "Ada";
  contact.lastName = "Jansen";
  // Without a representative the subject ends after the name, with no dangling "for", and the body
  // leaves the <DiagpkRep:> line out altogether instead of leaving it empty.
  EXPECT_EQ(MailSubject(contact), "Diagpk Report from Ada Jansen");
  EXPECT_EQ(MailBody(contact, "").find("<DiagpkRep:>"), std::string::npos);
}

// Every text has to be one argument of its own, passed as it stands. The semicolon, the $(...),
// the quotes and the blank in the path would change the command if they were joined into a line
// for a shell. The address comes last, without an option before it.
TEST(XdgEmailTest, ArgumentsKeepEveryTextWhole) {
  MailMessage message;
  message.subject = "Diagpk Report from A; rm -rf ~ B";
  message.body = "<FirstName:> $(reboot)\n<LastName:> 'quoted'\n";
  message.recipients = {"eu@calvora.example"};
  message.attachments = {"/home/a b/CalvoraRpt_1.zip"};
  EXPECT_EQ(XdgEmailMailer::Arguments(message),
            (std::vector<std::string>{"--utf8", "--subject", message.subject, "--body",
                                      message.body, "--attach", "/home/a b/CalvoraRpt_1.zip",
                                      "eu@calvora.example"}));
}

TEST(XdgEmailTest, TheDesktopsMailProgramReceivesTheArguments) {
  testing::EnsureReportApplication();
  const testing::TempFolder folder;
  const std::string record = folder.File("arguments");
  const std::string script = folder.Write(
      "bin/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record +
                           "'\nexit 4\n");
  ::chmod(script.c_str(), 0755);
  // The script's folder is put in front of the old PATH, so it is found before an installed
  // xdg-email while printf and the shell still work. The old value is put back after the call for
  // the tests that follow.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (folder.File("bin") + ":" + path).c_str(), 1);
  XdgEmailMailer mailer;
  MailMessage message;
  message.subject = "S";
  message.body = "line 1\nline 2\n";
  message.recipients = {"x@calvora.example"};
  message.attachments = {"/tmp/a.zip"};
  EXPECT_TRUE(mailer.Available());
  EXPECT_EQ(mailer.Send(message), 4);
  ::setenv("PATH", path.c_str(), 1);
  const char expected[] =
      "--utf8\0--subject\0S\0--body\0line 1\nline 2\n\0--attach\0/tmp/a.zip\0x@calvora.example\0";
  // The expected text contains null characters, so its length has to be given; without it the
  // string would end after "--utf8". The 1 taken off is the null that the compiler adds to the
  // literal.
  EXPECT_EQ(folder.Read("arguments"), std::string(expected, sizeof expected - 1));
}

}  // namespace
}  // namespace velto::report
