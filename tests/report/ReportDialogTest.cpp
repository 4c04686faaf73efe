/*
 * Drives the report's dialog with mouse and keyboard events, as a customer would, and checks the
 * fields, the saved files, the mail and the about box. The fixture opens a dialog on a made-up
 * installation, whose settings have to be changed before the dialog is opened. Boxes and menus
 * that run their own event loop hold up the click that opens them, so their answers are scripted
 * or put on a timer beforehand. The link tests at the end use the link widget alone; its URL
 * opener is shared by all links, so each test that replaces it puts it back.
 */
#include "report/ReportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EventWait.h"
#include "ReportApplication.h"
#include "ScriptedAnswers.h"
#include "report/AboutDialog.h"
#include "report/HyperLinkStatic.h"
#include "report/SourceFiles.h"

namespace velto::report {
namespace {

using testing::ScriptedAnswers;

// Looks a widget up by type and object name. The EXPECT names the missing child in the test's
// output but does not stop the test.
template <typename T>
T* Child(QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Clicks and types key by key, so that the field's own limits act on the text; setting the text
// directly would get past a validator. The ASSERT ends only this helper.
void TypeInto(QWidget& dialog, const char* name, const QString& text) {
  QWidget* field = dialog.findChild<QWidget*>(name);
  ASSERT_NE(field, nullptr) << name;
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClicks(field, text);
}

class ReportDialogTest : public ::testing::Test {
protected:
  testing::ReportInstallation install;

  // Shows the window first and then calls Open, which may already bring up a message or start the
  // quiet run. A script for such boxes must therefore exist before this method is called.
  std::unique_ptr<ReportDialog> OpenDialog() {
    auto dialog = std::make_unique<ReportDialog>(install.config, install.services);
    dialog->show();
    dialog->Open();
    return dialog;
  }
  std::vector<std::string> Desktop() const {
    return ListFolder(install.folder.File("desktop")).value_or(std::vector<std::string>{});
  }
};

TEST_F(ReportDialogTest, CustomerFillsInTheFormAndSavesTheReport) {
  install.ConnectUnit();
  auto dialog = OpenDialog();
  TypeInto(*dialog, "firstName", "Ada");
  TypeInto(*dialog, "lastName", "Jansen");
  TypeInto(*dialog, "city", "Delft");
  // Only digits, and ten at most, reach the serial number.
  TypeInto(*dialog, "serialNumber", "01234abc567890123");
  TypeInto(*dialog, "problem", "Discs come out blank");
  auto* state = Child<QComboBox>(*dialog, "state");
  state->setFocus();
  // The box starts on its first entry, and each Down key moves one further, so two of them reach
  // AL.
  QTest::keyClick(state, Qt::Key_Down);
  QTest::keyClick(state, Qt::Key_Down);
  EXPECT_EQ(state->currentText(), "AL");
  // Of "01234abc567890123" the letters are refused, which leaves 01234567890123, and the field
  // stops after ten digits: 0123456789.
  EXPECT_EQ(Child<QLineEdit>(*dialog, "serialNumber")->text(), "0123456789");

  // Escape does not close the dialog.
  QTest::keyClick(Child<QLineEdit>(*dialog, "firstName"), Qt::Key_Escape);
  // Sent to a field and to the dialog itself, since a key press can reach the dialog by either
  // way. QDialog would close on it by default.
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());

  {
    ScriptedAnswers answers;
    answers.ExpectMessage("The report has been successfully saved to", 0);
    QTest::mouseClick(Child<QPushButton>(*dialog, "saveButton"), Qt::LeftButton);
  }
  ASSERT_EQ(Desktop().size(), 1u);
  QTest::mouseClick(Child<QPushButton>(*dialog, "cancelButton"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  // Closing by the cancel button gives Rejected even though a report was saved before; saving does
  // not close the dialog outside quiet mode.
  EXPECT_EQ(dialog->result(), QDialog::Rejected);

  // The next run shows what was typed in this one.
  auto next = OpenDialog();
  // The new dialog shares nothing with the first but the installation, so these values come from
  // the user's configuration file that Save wrote.
  EXPECT_EQ(Child<QLineEdit>(*next, "firstName")->text(), "Ada");
  EXPECT_EQ(Child<QLineEdit>(*next, "lastName")->text(), "Jansen");
  EXPECT_EQ(Child<QLineEdit>(*next, "city")->text(), "Delft");
  EXPECT_EQ(Child<QLineEdit>(*next, "serialNumber")->text(), "0123456789");
  EXPECT_EQ(Child<QComboBox>(*next, "state")->currentText(), "AL");
  // The problem is new each time.
  EXPECT_EQ(Child<QPlainTextEdit>(*next, "problem")->toPlainText(), "");
}

TEST_F(ReportDialogTest, WrongSerialNumberIsRefusedWithTheBox) {
  auto dialog = OpenDialog();
  // The field lets a short number through, as it only limits kind and count of characters. The
  // length is checked when the button is pressed, and nothing is saved.
  TypeInto(*dialog, "serialNumber", "12345");
  ScriptedAnswers answers;
  answers.ExpectMessage("An invalid serial number was entered.", 0);
  QTest::mouseClick(Child<QPushButton>(*dialog, "saveButton"), Qt::LeftButton);
  EXPECT_TRUE(Desktop().empty());
}

TEST_F(ReportDialogTest, WithoutAMailProgramEmailIsDisabled) {
  install.mailer.available = false;
  std::unique_ptr<ReportDialog> dialog;
  {
    // The message comes up while the dialog opens, so the script is made before OpenDialog and not
    // before a click.
    ScriptedAnswers answers;
    answers.ExpectMessage("No email program found, email option is disabled", 0);
    dialog = OpenDialog();
  }
  EXPECT_FALSE(Child<QPushButton>(*dialog, "emailButton")->isEnabled());
  EXPECT_TRUE(Child<QPushButton>(*dialog, "saveButton")->isEnabled());
  // Quiet mode asks nothing about mail.
  install.config.quietMode = 2;
  // The mailer is still unavailable here, yet the button stays enabled: quiet mode skips the
  // message and the disabling with it.
  auto quiet = OpenDialog();
  EXPECT_TRUE(Child<QPushButton>(*quiet, "emailButton")->isEnabled());
}

TEST_F(ReportDialogTest, EmailToListFromTheSettingsAndTheRememberedChoice) {
  install.config = ReadDiagpackConfig(install.folder.Write(
      "DiagpkConfig.ini", "[APP]\nEmailTitle1=Europe\nEmail0=eu@calvora.example\n"
                          "EmailTitle3=Americas\nEmail1=us@calvora.example\n"));
  // The title numbers may have gaps: EmailTitle1 and EmailTitle3 become positions 0 and 1. The
  // addresses follow the positions and not the title numbers, so Americas belongs to Email1.
  EXPECT_EQ(install.config.emailTitles, (std::vector<std::string>{"Europe", "Americas"}));
  EXPECT_EQ(install.config.AddressAt(0), "eu@calvora.example");
  EXPECT_EQ(install.config.quietMode, 0);
  // Has to be written before the dialog opens. UserCalvoraEmail=1 is a position counted from zero
  // and so selects the second entry, Americas.
  install.folder.Write("config/Diagpack/CalvoraDiagpk.ini",
                       "[USER]\nUserCalvoraEmail=1\nUserArranger=1\nUserState=2\n");
  auto dialog = OpenDialog();
  auto* emailTo = Child<QComboBox>(*dialog, "emailTo");
  EXPECT_EQ(emailTo->count(), 2);
  EXPECT_EQ(emailTo->currentText(), "Americas");
  EXPECT_TRUE(Child<QCheckBox>(*dialog, "arranger")->isChecked());
  EXPECT_EQ(dialog->Form().emailPosition, 1);
  // Text that was typed over the entry no longer stands for a position, so the form reports -1,
  // and the address is not looked up in the settings.
  emailTo->setEditText("me@example.org");
  EXPECT_EQ(dialog->Form().emailPosition, -1);
}

TEST_F(ReportDialogTest, EmailButtonHandsTheReportToTheMailProgram) {
  install.ConnectUnit();
  auto dialog = OpenDialog();
  TypeInto(*dialog, "firstName", "Ada");
  ScriptedAnswers answers;
  answers.ExpectMessage("The utility will now send this email to help@calvora.example", 0)
      .ExpectMessage("The email has been successfully sent", 0);
  QTest::mouseClick(Child<QPushButton>(*dialog, "emailButton"), Qt::LeftButton);
  ASSERT_EQ(install.mailer.sent.size(), 1u);
  // The last name was left empty, but the blank between the names stays, hence the space at the
  // end.
  EXPECT_EQ(install.mailer.sent[0].subject, "Diagpk Report from Ada ");
  // The dialog has to be usable again once the mail is handed over.
  EXPECT_TRUE(dialog->isEnabled());
}

// The desktop's mail program, stood in for by a script that records what
// it was started with.
TEST_F(ReportDialogTest, EmailReachesTheDesktopsMailProgramAndTheArchiveStays) {
  install.ConnectUnit();
  const std::string record = install.folder.File("xdg-email.arguments");
  // Writes each argument with a null character after it, which keeps the line breaks of the body
  // apart from the borders between arguments. The script ends with status 0, which counts as sent.
  const std::string script = install.folder.Write(
      "bin/xdg-email",
      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record + "'\n");
  ::chmod(script.c_str(), 0755);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (install.folder.File("bin") + ":" + path).c_str(), 1);
  XdgEmailMailer mailer;
  // Set before the dialog is opened, so that both its check for a mail program and the sending use
  // the real mailer. PATH already leads to the script by then.
  install.services.mailer = &mailer;
  auto dialog = OpenDialog();
  TypeInto(*dialog, "firstName", "Ada");
  TypeInto(*dialog, "lastName", "Jansen");
  TypeInto(*dialog, "representative", "Tom");
  {
    ScriptedAnswers answers;
    answers.ExpectMessage("send this email to help@calvora.example", 0)
        .ExpectMessage("The email has been successfully sent", 0);
    QTest::mouseClick(Child<QPushButton>(*dialog, "emailButton"), Qt::LeftButton);
  }
  ::setenv("PATH", path.c_str(), 1);

  std::vector<std::string> arguments;
  const std::string recorded = install.folder.Read("xdg-email.arguments");
  // Splits the record at the null characters: "a\0b\0" gives "a" and "b". Each argument was
  // written with a null after it, so the last one is found as well and no empty piece follows it.
  for (std::size_t start = 0, end; (end = recorded.find('\0', start)) != std::string::npos;
       start = end + 1)
    arguments.push_back(recorded.substr(start, end - start));
  // In order: --utf8, --subject, the subject (2), --body, the body (4), --attach, the archive (6)
  // and the address (7).
  ASSERT_EQ(arguments.size(), 8u);
  EXPECT_EQ(arguments[2], "Diagpk Report from Ada Jansen for Tom");
  EXPECT_EQ(arguments[4].rfind("<FirstName:> Ada\n<LastName:> Jansen\n<Company:> \n", 0), 0u);
  EXPECT_NE(arguments[4].find("\n<Product:> Media Courier DUO\n<DiagpkRep:> Tom\n"),
            std::string::npos);
  EXPECT_EQ(arguments[5], "--attach");
  // The script has long ended by now, and the archive is still readable; a mail program may open
  // it only after xdg-email has returned.
  EXPECT_EQ(::access(arguments[6].c_str(), R_OK), 0);
  EXPECT_EQ(arguments[7], "help@calvora.example");
}

TEST_F(ReportDialogTest, QuietModeSavesAtOnceAndCloses) {
  install.config.quietMode = 1;
  ScriptedAnswers answers;
  // Scripted before the dialog opens, because nobody clicks a button here. No unit is connected,
  // and quiet mode does not ask about it.
  answers.ExpectMessage("successfully saved", 0);
  auto dialog = OpenDialog();
  // The dialog may close only once events are handled, so they are run until it is gone. It ends
  // as Accepted, unlike the cancel button.
  ASSERT_TRUE(testing::RunEventsUntil([&] { return !dialog->isVisible(); }));
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Desktop().size(), 1u);
}

TEST_F(ReportDialogTest, LogoOpensTheAboutBoxWithItsLinks) {
  install.config.webSiteLink = "https://www.calvora.example/";
  install.config.supportLink = "https://www.calvora.example/support";
  auto dialog = OpenDialog();
  std::vector<QString> opened;
  // Records the address instead of starting a browser. Returning true counts as opened, which is
  // what marks the link as visited.
  HyperLinkStatic::SetUrlOpener([&](const QString& url) {
    opened.push_back(url);
    return true;
  });
  QString version;
  bool visited = false;
  // Set before the click, because the about box is modal and the click does not return until it is
  // closed. The timer fires inside the box's own event loop, checks it and closes it.
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About Diagpack");
    // The version and the visited mark are copied out while the box exists; they are compared
    // after it has closed.
    version = about->findChild<QLabel*>("version")->text();
    QTest::mouseClick(about->SupportLink(), Qt::LeftButton);
    visited = about->SupportLink()->IsVisited();
    about->accept();
  });
  QTest::mouseClick(Child<QLabel>(*dialog, "logo"), Qt::LeftButton);
  HyperLinkStatic::SetUrlOpener(nullptr);
  EXPECT_EQ(version, "Version 1.06");
  EXPECT_EQ(opened, std::vector<QString>{"https://www.calvora.example/support"});
  EXPECT_TRUE(visited);
}

TEST_F(ReportDialogTest, WindowMenuOffersTheAboutBox) {
  auto dialog = OpenDialog();
  bool aboutShown = false;
  // The menu holds up the event that opens it, so it has to be operated from a timer.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* about = menu->findChild<QAction*>("aboutAction");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), "&About Diagpack...");
    // A second timer is needed for the same reason: the Return key below opens the modal about box
    // and comes back only when that has been closed.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
      aboutShown = box != nullptr;
      if (box) box->accept();
    });
    menu->setActiveAction(about);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  // Carries the position both within the dialog and on the screen, since a menu is placed by
  // screen coordinates.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dialog->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(dialog.get(), &event);
  EXPECT_TRUE(aboutShown);
}

TEST(HyperLinkTest, ColoursFollowHoverAndVisit) {
  testing::EnsureReportApplication();
  HyperLinkStatic link;
  link.SetUrl("https://www.calvora.example/");
  EXPECT_EQ(link.text(), "https://www.calvora.example/");
  EXPECT_EQ(link.toolTip(), "https://www.calvora.example/");
  EXPECT_EQ(link.TextColor(), HyperLinkStatic::kLinkColor);
  link.show();
  // Sent straight to the widget, so the test does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&link, &enter);
  EXPECT_TRUE(link.font().underline());
  EXPECT_EQ(link.TextColor(), HyperLinkStatic::kHoverColor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&link, &leave);
  EXPECT_FALSE(link.font().underline());
  HyperLinkStatic::SetUrlOpener([](const QString&) { return true; });
  QTest::mouseClick(&link, Qt::LeftButton);
  HyperLinkStatic::SetUrlOpener(nullptr);
  // The visited colour replaces the link colour after a click that succeeded.
  EXPECT_EQ(link.TextColor(), HyperLinkStatic::kVisitedColor);
}

TEST(HyperLinkTest, OnlyWebLinksAreOpenedAndFailuresAreExplained) {
  testing::EnsureReportApplication();
  int calls = 0;
  HyperLinkStatic::SetUrlOpener([&](const QString&) {
    ++calls;
    return false;
  });
  // Other schemes are turned down with 5 before the opener is reached, which the call count of 0
  // confirms. An http address does reach it, and its false becomes 31.
  EXPECT_EQ(HyperLinkStatic::OpenUrl("file:///etc/passwd"), 5);
  EXPECT_EQ(HyperLinkStatic::OpenUrl("javascript:alert(1)"), 5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(HyperLinkStatic::OpenUrl("http://www.calvora.example/"), 31);
  HyperLinkStatic link;
  link.SetUrl("https://www.calvora.example/");
  link.show();
  {
    ScriptedAnswers answers;
    // The opener still fails, so the click ends in the explaining box, and the link must not take
    // on the visited state.
    answers.ExpectMessage("Unable to open hyperlink:\n\nThere is no application associated", 0);
    QTest::mouseClick(&link, Qt::LeftButton);
  }
  HyperLinkStatic::SetUrlOpener(nullptr);
  EXPECT_FALSE(link.IsVisited());
  EXPECT_EQ(LinkErrorText(26), "Unable to open hyperlink:\n\nA sharing violation occurred. ");
  // A code without a text of its own still gives a message, with the number in it.
  EXPECT_EQ(LinkErrorText(77), "Unable to open hyperlink:\n\nUnknown Error (77) occurred.");
}

}  // namespace
}  // namespace velto::report
