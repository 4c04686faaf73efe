/*
 * Drives the options dialog as a user would: a test prepares the global settings, shows
 * frmOptions, changes controls and clicks OK or Cancel, then looks at the page shown and at what
 * Settings() holds. The OK checks run from a table of cases; the other tests cover the password
 * prompt, the tabs of an edition, locale texts, the link technology frame and keyboard navigation.
 * Settings, run state and services are shared by the whole process, so the fixture resets them
 * before each test. Answers to modal windows must be arranged before the action that opens them.
 */
#include "app/shell/OptionsDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <string>

#include "EventWait.h"
#include "ModalWait.h"
#include "ScriptedAnswers.h"
#include "ShellTestApp.h"
#include "TempFolder.h"
#include "app/shell/AppSettings.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/PasswordDialog.h"
#include "common/AtomicFile.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

class OptionsDialogTest : public ::testing::Test {
protected:
  // The order matters: the defaults are applied to blank settings first, and the temporary folder
  // and the empty password are set afterwards so that the defaults cannot replace them. Resetting
  // the run state also forgets an unlocked restriction page and the tab remembered by an earlier
  // test.
  void SetUp() override {
    Settings() = AppSettings();
    ApplySettingsDefaults(Settings(), Edition(), folder_.Path());
    Settings().TempFolder = folder_.Path();
    Settings().Password.clear();
    OptionsState() = OptionsRunState();
    OptionsDialogServices() = OptionsServices();
  }
  // A test may install a lambda that refers to its own local variables, as the one counting calls
  // does. Dropping the services here keeps such a lambda from outliving them.
  void TearDown() override { OptionsDialogServices() = OptionsServices(); }

  static void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }

  // Types into the password box of the prompt that shows and presses OK.
  static void AnswerPasswordWith(const QString& first, const QString& second = QString()) {
    // Only arranges the answer, so it has to be called before the step that opens the prompt. Both
    // texts are captured by value because the lambda runs after this method has returned.
    testing::OnNextModal<frmPassword>([first, second](frmPassword& prompt) {
      QTest::keyClicks(prompt.txtPassword, first);
      // The confirmation box shows when a password is set but not when one is verified, so the
      // second text goes unused in the latter case.
      if (prompt.txtConfirm->isVisible()) QTest::keyClicks(prompt.txtConfirm, second);
      QTest::mouseClick(prompt.cmdOK, Qt::LeftButton);
    });
  }

  testing::TempFolder folder_;
  testing::ScriptedAnswers answers_;
};

// One case of the OK checks: what the user enters, then either the
// message and the page shown, or what the settings hold.
struct OkCase {
  const char* name;
  // Runs when the dialog is already shown and before OK is clicked; it may also check what the
  // dialog shows at first.
  std::function<void(frmOptions&)> enter;
  const char* refusal;  // part of the message; nullptr when stored
  // Read only for a refused case; the stored cases put 0 here.
  int page;
  // Called only when refusal is nullptr, so the refused cases can leave it empty.
  std::function<bool()> stored;
};

// GoogleTest finds this by its name and argument type and uses it to print the parameter, which
// would otherwise appear as raw bytes.
void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }

class OkChecks : public OptionsDialogTest, public ::testing::WithParamInterface<OkCase> {};

// Clicks the option as a user would, but sets the text directly: QLineEdit::setText is not held
// back by a validator, so a value outside the range still reaches the check behind OK.
void Automatic(frmOptions& d, const char* seconds) {
  d.SelectPage(kPageJobRound);
  QTest::mouseClick(d.optRoundStartAutomatic, Qt::LeftButton);
  d.txtCloseSeconds->setText(seconds);
}

// Index 2 of the option buttons is stored as BlankSizeMode 2, the mode in which the minimum of
// 5000 sectors is tested.
void FixedBlank(frmOptions& d, const char* sectors) {
  d.optBlankSize[2]->setChecked(true);
  d.txtBlankSize->setText(sectors);
}

void Codes(frmOptions& d, const char* text) { d.txtRestrictOSJ->setPlainText(text); }

// Limits are tested in pairs on either side: 4 and 61 seconds are refused while 5 and 60 are
// stored, and 4999 sectors are refused while 5000 are stored. The code cases also fix the stored
// form: each code ends in CR LF, outer blanks and empty lines are dropped, and a list without
// codes becomes an empty string.
const OkCase kOkCases[] = {
    {"Seconds4", [](frmOptions& d) { Automatic(d, "4"); }, "tussen 5 en 60 seconden", 7, nullptr},
    {"Seconds5", [](frmOptions& d) { Automatic(d, "5"); }, nullptr, 0,
     [] { return Settings().TrayCloseSeconds == 5; }},
    {"Seconds60", [](frmOptions& d) { Automatic(d, "60"); }, nullptr, 0,
     [] { return Settings().TrayCloseSeconds == 60; }},
    {"Seconds61", [](frmOptions& d) { Automatic(d, "61"); }, "tussen 5 en 60 seconden", 7, nullptr},
    {"ManualHolds30", [](frmOptions& d) { EXPECT_EQ(d.txtCloseSeconds->text(), "30"); }, nullptr, 0,
     [] { return Settings().TrayCloseSeconds == 0; }},
    {"Blank4999", [](frmOptions& d) { FixedBlank(d, "4999"); },
     "De lege schijf mag niet minder dan 5000 sectoren groot zijn.", 6, nullptr},
    {"Blank5000", [](frmOptions& d) { FixedBlank(d, "5000"); }, nullptr, 0,
     [] { return Settings().BlankSizeMode == 2 && Settings().BlankSizeSectors == 5000; }},
    {"SmallBlankWithExactSize",
     [](frmOptions& d) {
       // The same 4999 that is refused under option 2 is accepted and stored here, because the
       // minimum does not apply under option 0.
       d.optBlankSize[0]->setChecked(true);
       d.txtBlankSize->setText("4999");
     },
     nullptr, 0,
     [] { return Settings().BlankSizeMode == 0 && Settings().BlankSizeSectors == 4999; }},
    {"NegativeOverburn",
     [](frmOptions& d) {
       d.optBlankSize[1]->setChecked(true);
       d.txtOverburnSize->setText("-5");
     },
     "De overburn-waarde moet tussen 0 en 9999999 sectoren liggen.", 6, nullptr},
    {"OverburnBeyondSevenDigits",
     [](frmOptions& d) {
       d.optBlankSize[1]->setChecked(true);
       // Three characters long, yet as a number it is 9,000,000,000 and far above 9999999, so a
       // limit on the length of the text alone would let it through.
       d.txtOverburnSize->setText("9e9");
     },
     "De overburn-waarde", 6, nullptr},
    {"Overburn",
     [](frmOptions& d) {
       d.optBlankSize[1]->setChecked(true);
       d.txtOverburnSize->setText("9000");
     },
     nullptr, 0, [] { return Settings().OverburnSectors == 9000; }},
    {"TwoGoodCodes", [](frmOptions& d) { Codes(d, "972701\n972702"); }, nullptr, 0,
     [] { return Settings().AcceptedOsjCodes == "972701\r\n972702\r\n"; }},
    {"FiveDigits", [](frmOptions& d) { Codes(d, "97270"); },
     "De OSJ-codes van de schijf zijn ongeldig.", 9, nullptr},
    {"BeginsWith96", [](frmOptions& d) { Codes(d, "962701"); }, "OSJ-codes", 9, nullptr},
    {"BlankInside", [](frmOptions& d) { Codes(d, "97 701"); }, "OSJ-codes", 9, nullptr},
    {"TrailingEmptyLines", [](frmOptions& d) { Codes(d, "  972701\n\n\n"); }, nullptr, 0,
     [] { return Settings().AcceptedOsjCodes == "972701\r\n"; }},
    {"NoCodes", [](frmOptions& d) { Codes(d, "\n"); }, nullptr, 0,
     [] { return Settings().AcceptedOsjCodes.empty(); }},
};

TEST_P(OkChecks, RefuseOnTheirPageOrStore) {
  const OkCase& c = GetParam();
  // With 0 stored, the seconds box still shows 30, and OK without a change must store 0 again; the
  // case ManualHolds30 rests on this value.
  Settings().TrayCloseSeconds = 0;
  Settings().AcceptedOsjCodes.clear();
  Settings().OverburnSectors = 0;
  // Copied after the three fields above have been set, so that a refused case is compared with
  // exactly what the dialog started from.
  const AppSettings before = Settings();
  frmOptions dialog;
  dialog.show();
  c.enter(dialog);
  // Arranged before the click, because the message comes up while the click is still being
  // handled.
  if (c.refusal) answers_.ExpectMessage(c.refusal, 0);
  QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
  if (c.refusal) {
    EXPECT_EQ(dialog.CurrentPage(), c.page);
    // QDialog::Rejected is 0 too, so this alone cannot tell an open dialog from a cancelled one;
    // the check that it is not hidden settles that.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_FALSE(dialog.isHidden()) << "the dialog stays open";
    // Nothing is stored until every check passes.
    EXPECT_EQ(Settings().TrayCloseSeconds, before.TrayCloseSeconds);
    EXPECT_EQ(Settings().BlankSizeMode, before.BlankSizeMode);
    EXPECT_EQ(Settings().AcceptedOsjCodes, before.AcceptedOsjCodes);
  } else {
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(c.stored());
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs each to be
// unique, so a new case must be named accordingly.
INSTANTIATE_TEST_SUITE_P(Cases, OkChecks, ::testing::ValuesIn(kOkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsDialogTest, AnUnwritableTempFolderIsRefusedFirstWithTheFocusOnIt) {
  frmOptions dialog;
  dialog.show();
  dialog.activateWindow();
  // The folder is never created, so the path points to nothing.
  dialog.txtTemp->setText(QString::fromStdString(folder_.File("missing")));
  Automatic(dialog, "4");  // also wrong, but checked later
  answers_.ExpectMessage("De tijdelijke map is ongeldig.", 0);
  QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
  EXPECT_EQ(dialog.CurrentPage(), kPageTemporary);
  // Asks the dialog for its own focus child, which does not depend on the window being the active
  // one as QApplication::focusWidget() does.
  EXPECT_EQ(dialog.focusWidget(), dialog.txtTemp);
}

TEST_F(OptionsDialogTest, APasswordSetInLowerCaseOpensTheRestrictionPageInCapitals) {
  {
    frmOptions dialog;
    dialog.show();
    dialog.SelectPage(kPageRestriction);  // no password yet: the page opens
    // The page appears through the event loop, so the test waits for it instead of looking
    // straight after SelectPage.
    ASSERT_TRUE(testing::RunEventsUntil([&] { return dialog.fraRestriction->isVisible(); }));
    EXPECT_EQ(dialog.lblPsw->text(), "(No password)");
    EXPECT_FALSE(dialog.btnRemovePsw->isEnabled());
    // The two entries differ in case and still count as equal; further down, the same password
    // typed in capitals opens the page.
    AnswerPasswordWith("geheim", "GeHeim");
    QTest::mouseClick(dialog.btnSetEditPsw, Qt::LeftButton);
    EXPECT_EQ(dialog.lblPsw->text(), "(Password)");
    EXPECT_TRUE(dialog.btnRemovePsw->isEnabled());
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
  }
  // The settings file holds a digest, never the password.
  const std::string file = folder_.File("VeltoDVD.iii");
  ASSERT_TRUE(SaveSettingsTo(file, Settings()));
  std::string bytes;
  ReadWholeFile(file, bytes);
  EXPECT_EQ(bytes.find("GEHEIM"), std::string::npos);
  EXPECT_EQ(bytes.find("geheim"), std::string::npos);
  // An empty password would also pass the two searches above, so this makes sure that one was
  // really stored.
  EXPECT_FALSE(Settings().Password.empty());

  // Setting a password locks the page again for this run.
  frmOptions dialog;
  dialog.show();
  // One answer is arranged for the two visits below.
  AnswerPasswordWith("GEHEIM");
  dialog.SelectPage(kPageRestriction);
  ASSERT_TRUE(testing::RunEventsUntil([&] { return dialog.fraRestriction->isVisible(); }));
  EXPECT_TRUE(OptionsState().unlocked);
  // Asked once per run: the next visit does not ask.
  dialog.SelectPage(kPageGeneral);
  dialog.SelectPage(kPageRestriction);
  ASSERT_TRUE(testing::RunEventsUntil([&] { return dialog.fraRestriction->isVisible(); }));
}

TEST_F(OptionsDialogTest, AWrongPasswordOnlyBeepsAndCancellingReturnsToTheFirstTab) {
  Settings().Password = "";
  std::string stored;
  {
    frmPassword set(PasswordMode::Set, stored);
    QTest::keyClicks(set.txtPassword, "abc");
    QTest::keyClicks(set.txtConfirm, "abd");
    QTest::mouseClick(set.cmdOK, Qt::LeftButton);
    // The beep is counted by the prompt, so the test can check it without any sound.
    EXPECT_EQ(set.Beeps(), 1);
    EXPECT_TRUE(stored.empty()) << "differing entries set nothing";
  }
  Settings().Password = "pbkdf2-sha256$1000$c2FsdA==$" + std::string(44, 'A');
  {
    frmPassword verify(PasswordMode::Verify, Settings().Password);
    // A child of a hidden window never counts as visible, so without this call the next check
    // would pass in either mode.
    verify.show();
    EXPECT_FALSE(verify.txtConfirm->isVisible());
    QTest::keyClicks(verify.txtPassword, "wrong");
    QTest::mouseClick(verify.cmdOK, Qt::LeftButton);
    EXPECT_EQ(verify.Beeps(), 1);
    EXPECT_TRUE(verify.isVisible()) << "the prompt stays";
    EXPECT_EQ(verify.result(), 0);
  }
  frmOptions dialog;
  dialog.show();
  // The prompt runs its own event loop inside the steps below, so the click on Cancel has to be
  // lined up first.
  testing::OnNextModal<frmPassword>(
      [](frmPassword& prompt) { QTest::mouseClick(prompt.cmdCancel, Qt::LeftButton); });
  dialog.SelectPage(kPageRestriction);
  ASSERT_TRUE(testing::RunEventsUntil([&] { return dialog.CurrentPage() == kPageGeneral; }));
  EXPECT_FALSE(dialog.fraRestriction->isVisible());
  EXPECT_FALSE(OptionsState().unlocked);
}

TEST_F(OptionsDialogTest, RemovingThePasswordHoldsEvenWhenTheDialogIsCancelled) {
  std::string stored;
  Settings().Password = "x";  // any stored form: the page is open in this run
  // With the page already unlocked no prompt is expected, and therefore no answer is arranged.
  OptionsState().unlocked = true;
  frmOptions dialog;
  dialog.show();
  dialog.SelectPage(kPageRestriction);
  ASSERT_TRUE(testing::RunEventsUntil([&] { return dialog.fraRestriction->isVisible(); }));
  // Removal acts on Settings() itself and not on a value kept until OK, which is why Cancel does
  // not bring the password back.
  QTest::mouseClick(dialog.btnRemovePsw, Qt::LeftButton);
  EXPECT_EQ(dialog.lblPsw->text(), "(No password)");
  QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
  EXPECT_TRUE(Settings().Password.empty());
}

TEST_F(OptionsDialogTest, TheBasicPackageKeepsFiveTabs) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_PROPACKAGE"] = "0";
  // The changed table holds for as long as this object lives, so it has to exist before the dialog
  // builds its tabs.
  ScopedEditionForTesting basic(table);
  frmOptions dialog;
  ASSERT_EQ(dialog.TabCount(), 5);
  std::vector<QString> captions;
  for (int tab = 0; tab < dialog.TabCount(); ++tab)
    captions.push_back(dialog.tbsOptions->tabText(tab));
  EXPECT_EQ(captions, (std::vector<QString>{"Algemeen", "Beeld", "Gegevensschijf", "Tijdelijk",
                                            "Blanco grootte"}));
  // A caller's preset names the tab by its caption, whatever its position.
  EXPECT_EQ(TabPositionOfPage(kPageTemporary), 4);
  // Positions count from 1: "Tijdelijk" is captions[3] and has position 4. That leaves 0 for a
  // page without a tab in this edition.
  EXPECT_EQ(TabPositionOfPage(kPageRestriction), 0);
}

TEST_F(OptionsDialogTest, CacheEntriesNameTheirSizeInTheUsersLocale) {
  // A default-constructed QLocale takes the current default, so this keeps it for the last line of
  // the test.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  frmOptions dialog;
  EXPECT_EQ(dialog.cmbCache->itemText(0), "32   (1.2MB)");
  // Both entries fit 37.5 KB a buffer: 32 buffers make 1200 KB, or 1.17 MB, shown as 1.2, and 2048
  // make 76800 KB, exactly 75 MB.
  EXPECT_EQ(dialog.cmbCache->itemText(dialog.cmbCache->count() - 1), "2048   (75.0MB)");
  QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
  EXPECT_EQ(CacheEntryText(32), "32   (1,2MB)");
  QLocale::setDefault(previous);
}

TEST_F(OptionsDialogTest, TheLinkTechnologyFrameNamesWhatTheDrivesHave) {
  EXPECT_EQ(LinkTechnologyCaption({}), "");
  // Each entry holds the bits of one drive and can carry several, so two entries with three bits
  // between them give three names joined by slashes.
  EXPECT_EQ(LinkTechnologyCaption({0x8000, 0x2000 | 0x200000}),
            "BURN-Proof/SuperLink/BUR Protection");
  {
    frmOptions dialog;
    dialog.show();
    EXPECT_FALSE(dialog.fraBurnProof->isVisible());
  }
  // Has to be in place before the next dialog is built and shown, as that dialog decides on its
  // frame from this answer.
  OptionsDialogServices().linkTechs = [] { return std::vector<std::int32_t>{0x4000}; };
  Settings().BurnProofMode = 1;
  // Starts at 1 so that the 0 at the end can only come from the dialog.
  Settings().CheckReadSpeed = 1;
  frmOptions dialog;
  dialog.show();
  EXPECT_TRUE(dialog.fraBurnProof->isVisible());
  EXPECT_EQ(dialog.fraBurnProof->title(), "JustLink");
  // A protected recorder needs no read speed test, even when cancelled.
  QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
  EXPECT_EQ(Settings().CheckReadSpeed, 0);
}

TEST_F(OptionsDialogTest, CtrlTabGoesRoundTheTabs) {
  frmOptions dialog;
  dialog.show();
  dialog.activateWindow();
  // QApplication::focusWidget() returns null while no window of the program is active, and the key
  // clicks below need a real widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.SelectPage(kPageAdvanced);
  dialog.cmbCache->setFocus();
  QTest::keyClick(dialog.cmbCache, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(dialog.CurrentPage(), kPageRestriction);
  // The focus widget is looked up afresh for each key, since changing the tab can move the focus.
  // Restriction is the last tab, so this step wraps round to the first.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(dialog.CurrentPage(), kPageGeneral);
  // Qt reports Shift+Tab as Key_Backtab, so going backwards is sent as that key with both
  // modifiers.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                  Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(dialog.CurrentPage(), kPageRestriction);
}

TEST_F(OptionsDialogTest, OkStoresTheControlsAndAppliesThemAtOnce) {
  int applied = 0;
  OptionsDialogServices().applyAtOnce = [&] {
    ++applied;
    // Checked inside the callback because only there can the order be seen: the new value 0 must
    // already have replaced the -1 set below.
    EXPECT_EQ(Settings().GridLines, 0) << "applied after storing";
  };
  Settings().GridLines = -1;
  frmOptions dialog;
  dialog.show();
  dialog.SelectPage(kPageView);
  ASSERT_TRUE(dialog.chkLogGrid->isChecked());
  // The box is wider than its caption; the click goes on the box.
  QTest::mouseClick(dialog.chkLogGrid, Qt::LeftButton, {},
                    QPoint(8, dialog.chkLogGrid->height() / 2));
  ASSERT_FALSE(dialog.chkLogGrid->isChecked());
  // Button 1 of this group stands for a limit of 500, as the check after OK shows.
  dialog.optLog[1]->setChecked(true);
  dialog.cmbCache->setCurrentIndex(0);
  dialog.SelectPage(kPageBlankSize);
  QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
  // Also proves that the callback ran at all; otherwise its inner check would never have been
  // made.
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(Settings().LogLimit, 500);
  EXPECT_EQ(Settings().CacheBuffers, 32);
  // The tab shown is remembered for the next opening.
  EXPECT_EQ(OptionsState().page, TabPositionOfPage(kPageBlankSize));
  frmOptions again;
  EXPECT_EQ(again.CurrentPage(), kPageBlankSize);
}

}  // namespace
}  // namespace velto
