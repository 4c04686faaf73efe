/*
 * Tests the message box at three levels. LayOutMessageBox is checked as plain arithmetic from
 * flags and text size, in twips of 15 to a pixel. frmMyMsgBox is then built directly and worked
 * with keys, clicks and closing. ShowMessage is last, with scripted answers in place of a window
 * or with the real modal box, which timers operate while the call waits. The same flags run
 * through all of them: the low bits choose the button set, others the icon and the button that has
 * the focus first.
 */
#include "app/shell/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ScriptedAnswers.h"
#include "ShellTestApp.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

// The text goes along with the key code, as with a real keyboard, so that small and capital
// letters can both be tried. The widget must still exist after the press has closed its box,
// because the release follows.
void PressKey(QWidget* widget, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

// ---- the button sets and their keys ---------------------------------------

struct KeyCase {
  std::uint32_t flags;
  int key;
  const char* text;
  int result;
};

class MessageBoxKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MessageBoxKeys, AKeyOnTheFocusedButtonGivesItsResult) {
  const KeyCase& c = GetParam();
  frmMyMsgBox box(nullptr, QStringLiteral("Doorgaan?"), c.flags);
  box.show();
  // Asks the box, not the application, which knows a focused widget only while its window is
  // active; a test run can't count on that.
  QWidget* focused = box.focusWidget();
  ASSERT_EQ(focused, box.btnMsg[box.FirstFocus()]);
  PressKey(focused, c.key, QString::fromUtf8(c.text));
  EXPECT_FALSE(box.isVisible());
  // The box can be asked through either spelling, and the two must agree.
  EXPECT_EQ(box.Result(), c.result);
  EXPECT_EQ(box.result(), c.result);
}

// The main Enter key is Key_Return in Qt; Key_Enter is the one on the keypad and has a case of its
// own.
constexpr int Enter = Qt::Key_Return;
constexpr int Esc = Qt::Key_Escape;

// Enter follows the focus but a letter doesn't: set 4 with 0x100 starts on the second button, so
// Enter gives IdNo while J still gives IdYes. Escape gives the set's result for closing, which is
// IdAbort for set 2 and IdOk for the lone OK.
INSTANTIATE_TEST_SUITE_P(
    EverySet, MessageBoxKeys,
    ::testing::Values(
        KeyCase{0, Enter, "\r", IdOk}, KeyCase{0, Esc, "", IdOk},
        KeyCase{0, Qt::Key_Enter, "\r", IdOk}, KeyCase{1, Enter, "\r", IdOk},
        KeyCase{1, Esc, "", IdCancel}, KeyCase{2, Enter, "\r", IdAbort},
        KeyCase{2, Esc, "", IdAbort}, KeyCase{2, Qt::Key_A, "a", IdAbort},
        KeyCase{2, Qt::Key_O, "o", IdRetry}, KeyCase{2, Qt::Key_N, "n", IdIgnore},
        KeyCase{2, Qt::Key_N, "N", IdIgnore}, KeyCase{3, Enter, "\r", IdYes},
        KeyCase{3, Esc, "", IdCancel}, KeyCase{3, Qt::Key_J, "j", IdYes},
        KeyCase{3, Qt::Key_N, "n", IdNo}, KeyCase{4, Enter, "\r", IdYes}, KeyCase{4, Esc, "", IdNo},
        KeyCase{4, Qt::Key_J, "J", IdYes}, KeyCase{4, Qt::Key_N, "n", IdNo},
        KeyCase{5, Enter, "\r", IdRetry}, KeyCase{5, Esc, "", IdCancel},
        KeyCase{5, Qt::Key_O, "o", IdRetry}, KeyCase{6, Enter, "\r", IdCancel},
        KeyCase{6, Esc, "", IdCancel},
        // The focus moves with 0x100 and 0x200, and Enter follows it.
        KeyCase{4 + 32 + 0x100, Enter, "\r", IdNo}, KeyCase{4 + 32 + 0x100, Qt::Key_J, "j", IdYes},
        KeyCase{3 + 0x200, Enter, "\r", IdCancel}, KeyCase{2 + 0x100, Enter, "\r", IdRetry},
        // A third button the set lacks passes the focus on to the first.
        KeyCase{4 + 0x200, Enter, "\r", IdYes}, KeyCase{1 + 0x300, Enter, "\r", IdOk}));

TEST(MessageBoxWindow, ALetterWithoutAButtonChangesNothing) {
  frmMyMsgBox box(nullptr, QStringLiteral("Doorgaan?"), MbYesNo);
  box.show();
  PressKey(box.focusWidget(), Qt::Key_X, QStringLiteral("x"));
  EXPECT_TRUE(box.isVisible());
  // Before any choice the result is already that of closing the box, which is No for this set.
  EXPECT_EQ(box.Result(), IdNo);
  box.close();
}

TEST(MessageBoxWindow, ClosingTheWindowGivesTheSetsClosedResult) {
  const std::pair<std::uint32_t, int> cases[] = {
      {0, IdOk}, {1, IdCancel}, {2, IdAbort},  {3, IdCancel},
      {4, IdNo}, {5, IdCancel}, {6, IdCancel}, {4 + 32 + 0x100, IdNo}};
  // The last case adds an icon and a moved focus to set 4; neither changes what closing gives.
  for (const auto& [flags, result] : cases) {
    frmMyMsgBox box(nullptr, QStringLiteral("Doorgaan?"), flags);
    box.show();
    box.close();
    EXPECT_FALSE(box.isVisible()) << flags;
    EXPECT_EQ(box.Result(), result) << flags;
  }
}

TEST(MessageBoxWindow, ClickingAButtonGivesItsResult) {
  frmMyMsgBox box(nullptr, QStringLiteral("Opnieuw proberen?"), MbAbortRetryIgnore);
  box.show();
  box.btnMsg[2]->click();
  EXPECT_EQ(box.Result(), IdIgnore);
}

// The order starts at the focused button and wraps round, so a start at the second gives 1, 2, 0.
// The value 0x300 would mean a fourth button, which isn't there, and falls back to the first.
TEST(MessageBoxWindow, TabOrderFollowsTheFocusFlags) {
  const std::pair<std::uint32_t, std::array<int, 3>> cases[] = {
      {MbYesNoCancel, {0, 1, 2}},
      {MbYesNoCancel | MbDefaultButton2, {1, 2, 0}},
      {MbYesNoCancel | MbDefaultButton3, {2, 0, 1}},
      {MbYesNoCancel | 0x300, {0, 1, 2}}};
  for (const auto& [flags, order] : cases) {
    frmMyMsgBox box(nullptr, QStringLiteral("Opslaan?"), flags);
    EXPECT_EQ(box.FirstFocus(), order[0]);
    EXPECT_EQ(box.btnMsg[order[0]]->nextInFocusChain(), box.btnMsg[order[1]]) << flags;
    EXPECT_EQ(box.btnMsg[order[1]]->nextInFocusChain(), box.btnMsg[order[2]]) << flags;
  }
}

TEST(MessageBoxWindow, ShowsTheSetsCaptionsAndOnlyItsButtons) {
  frmMyMsgBox box(nullptr, QStringLiteral("Opslaan?"), MbYesNoCancel);
  EXPECT_EQ(box.btnMsg[0]->text(), QStringLiteral("&Ja"));
  EXPECT_EQ(box.btnMsg[1]->text(), QStringLiteral("&Nee"));
  EXPECT_EQ(box.btnMsg[2]->text(), QStringLiteral("Annuleren"));
  frmMyMsgBox single(nullptr, QStringLiteral("Klaar."), MbOk);
  // This box is never shown, so isVisible would be false for every button. isVisibleTo tells
  // whether the button would appear with the box.
  EXPECT_FALSE(single.btnMsg[1]->isVisibleTo(&single));
  EXPECT_FALSE(single.btnMsg[2]->isVisibleTo(&single));
  EXPECT_EQ(single.windowTitle(), QStringLiteral("VeltoDVD 2.1"));
}

// ---- the fitted size -------------------------------------------------------

TEST(MessageBoxLayout, AOneWordPromptGetsTheSmallestBoxWithACentredButton) {
  // The text is given in pixels and the layout comes in twips. Here 30 x 13 pixels are 450 x 195
  // twips, below the least label size of 3915 x 405, so that size is used. The box becomes 4275 x
  // 1440 and the button stands at (1485, 945).
  const MessageBoxLayout layout = LayOutMessageBox(MbOk, QSize(30, 13));
  EXPECT_EQ(layout.label.left, 180);
  EXPECT_EQ(layout.label.width, 3915);
  EXPECT_EQ(layout.label.height, 405);
  EXPECT_FALSE(layout.showsIcon);
  EXPECT_EQ(layout.clientWidth, 180 + 3915 + 180);
  EXPECT_EQ(layout.clientHeight, 240 + 405 + 300 + 375 + 120);
  ASSERT_EQ(layout.buttonCount, 1);
  EXPECT_EQ(layout.buttons[0].left, (4275 - 1305) / 2);
  EXPECT_EQ(layout.buttons[0].top, layout.clientHeight - 375 - 120);
}

TEST(MessageBoxLayout, TheLabelTakesTheMeasuredTextBesideTheIcon) {
  const MessageBoxLayout layout = LayOutMessageBox(MbYesNoCancel | MbIconQuestion, QSize(404, 65));
  EXPECT_TRUE(layout.showsIcon);
  EXPECT_EQ(layout.icon.left, 180);
  EXPECT_EQ(layout.icon.top, 180);
  EXPECT_EQ(layout.label.left, 930);
  EXPECT_EQ(layout.label.width, 404 * 15);
  EXPECT_EQ(layout.label.height, 65 * 15);
  EXPECT_EQ(layout.clientWidth, 930 + 6060 + 180);
  // The three buttons and two gaps are 4095 twips wide and are centred as one group. The box is
  // 7170 wide, so the first button starts at 3075 / 2 = 1537 in whole numbers.
  const int group = 3 * 1305 + 2 * 90;
  EXPECT_EQ(layout.buttons[0].left, (layout.clientWidth - group) / 2);
  EXPECT_EQ(layout.buttons[1].left, layout.buttons[0].left + 1305 + 90);
  EXPECT_EQ(layout.buttons[2].left, layout.buttons[1].left + 1305 + 90);
}

TEST(MessageBoxLayout, AnUnknownIconShowsNoPictureAndKeepsTheLabelAside) {
  // The icon bits hold a value without a picture. The label still starts at 930, as beside an
  // icon, and not at 180.
  const MessageBoxLayout layout = LayOutMessageBox(MbOk | 0x50, QSize(10, 10));
  EXPECT_FALSE(layout.showsIcon);
  EXPECT_EQ(layout.label.left, 930);
}

TEST(MessageBoxLayout, TheLoneCancelOfADrivePromptStandsAtTheRight) {
  // 0x86 is set 6, the lone Cancel, with 0x80 added. The button then keeps 120 twips from the
  // right edge.
  const MessageBoxLayout layout = LayOutMessageBox(0x86, QSize(10, 10));
  EXPECT_EQ(layout.buttons[0].left, layout.clientWidth - 1305 - 120);
}

TEST(MessageBoxWindow, TheWindowTakesTheFittedSize) {
  frmMyMsgBox box(nullptr, QStringLiteral("Klaar"), MbOk | MbIconInformation);
  const MessageBoxLayout& layout = box.Layout();
  // Converts the layout to pixels: a button of 1305 x 375 twips becomes 87 x 25.
  EXPECT_EQ(box.size(), QSize(layout.clientWidth / 15, layout.clientHeight / 15));
  EXPECT_EQ(box.lblPrompt->geometry(), QRect(930 / 15, 240 / 15, 3915 / 15, 405 / 15));
  EXPECT_EQ(box.btnMsg[0]->geometry().size(), QSize(87, 25));
  EXPECT_TRUE(box.imgIcon.at(MbIconInformation)->isVisibleTo(&box));
  EXPECT_FALSE(box.imgIcon.at(MbIconStop)->isVisibleTo(&box));

  // 720 characters don't fit on one line, so the text has to wrap and the box grow downwards. The
  // label may be one pixel wider than 404 to leave room for rounding.
  const QString longText = QString(QStringLiteral("woord ")).repeated(120);
  frmMyMsgBox tall(nullptr, longText, MbOk);
  EXPECT_GT(tall.Layout().label.height, 405 * 3);
  EXPECT_LE(tall.lblPrompt->width(), 404 + 1);
  // Below the label there must be room for the gap of 300 twips and the button of 375, which are
  // 20 and 25 pixels.
  EXPECT_GE(tall.height(), tall.lblPrompt->geometry().bottom() + 20 + 25);
}

// ---- ShowMessage through the question seam ---------------------------------

TEST(ShowMessage, AnsweredButtonsGiveTheSetsResults) {
  // The outer index is the set number as it stands in the flags, the inner one the position of the
  // button from the left.
  const std::array<std::vector<int>, 7> results = {{{IdOk},
                                                    {IdOk, IdCancel},
                                                    {IdAbort, IdRetry, IdIgnore},
                                                    {IdYes, IdNo, IdCancel},
                                                    {IdYes, IdNo},
                                                    {IdRetry, IdCancel},
                                                    {IdCancel}}};
  for (std::uint32_t set = 0; set < results.size(); ++set) {
    for (std::size_t button = 0; button < results[set].size(); ++button) {
      testing::ScriptedAnswers answers;
      answers.ExpectMessage("Vraag", static_cast<int>(button));
      EXPECT_EQ(ShowMessage("Vraag", set), results[set][button]) << set << "/" << button;
      EXPECT_EQ(answers.LastQuestion().buttons.size(), results[set].size());
    }
  }
}

TEST(ShowMessage, ACancelledAnswerGivesTheResultOfClosingTheBox) {
  const std::pair<std::uint32_t, int> cases[] = {
      {MbOk, IdOk}, {MbAbortRetryIgnore, IdAbort}, {MbYesNo, IdNo}, {MbYesNoCancel, IdCancel}};
  for (const auto& [flags, result] : cases) {
    testing::ScriptedAnswers answers;
    answers.ExpectCancel(QuestionKind::Message);
    EXPECT_EQ(ShowMessage("Vraag", flags), result);
  }
}

TEST(ShowMessage, TheQuestionCarriesTextCaptionsAndTheFirstFocus) {
  testing::ScriptedAnswers answers;
  // The scripted answer picks the third button while the focus is on the second, so a mix-up of
  // the answer with the default would be seen.
  answers.ExpectMessage("opslaan", 2);
  EXPECT_EQ(ShowMessage("Wilt u het opslaan?", MbYesNoCancel | MbIconQuestion | MbDefaultButton2),
            IdCancel);
  const Question& question = answers.LastQuestion();
  EXPECT_EQ(question.title, "VeltoDVD 2.1");
  EXPECT_EQ(question.text, "Wilt u het opslaan?");
  // The captions in a question have no ampersand, unlike the texts on the buttons of the real box.
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"Ja", "Nee", "Annuleren"}));
  EXPECT_EQ(question.defaultButton, 1);
  EXPECT_FALSE(MessageBoxOpen());
}

// A request while a box is up gets the plain box, and the open box keeps its own result.
TEST(ShowMessage, ARequestWhileABoxIsUpGetsThePlainBox) {
  int innerResult = 0;
  bool innerWasPlainBox = false;
  bool outerUntouched = false;
  // ShowMessage doesn't return until its box is closed, so whatever must happen meanwhile is set
  // up before the call. The same goes for the inner timer, which answers the second box.
  QTimer::singleShot(0, [&] {
    auto* outer = qobject_cast<frmMyMsgBox*>(QApplication::activeModalWidget());
    ASSERT_NE(outer, nullptr);
    ASSERT_TRUE(MessageBoxOpen());
    QTimer::singleShot(0, [&] {
      auto* plain = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      innerWasPlainBox = plain != nullptr;
      if (!plain) return;
      for (QAbstractButton* button : plain->buttons())
        if (button->text() == QStringLiteral("Nee")) button->click();
    });
    innerResult = ShowMessage("Tussendoor?", MbYesNo);
    // IdCancel is what the outer box gives when closed without a choice, so it shows that the
    // inner No didn't reach it. It is read before the click that ends the outer box.
    outerUntouched = outer->isVisible() && outer->Result() == IdCancel && MessageBoxOpen();
    outer->btnMsg[0]->click();
  });
  EXPECT_EQ(ShowMessage("Buitenste", MbOkCancel), IdOk);
  EXPECT_TRUE(innerWasPlainBox);
  EXPECT_EQ(innerResult, IdNo);
  EXPECT_TRUE(outerUntouched);
  EXPECT_FALSE(MessageBoxOpen());
}

TEST(ShowMessage, TheRealBoxGoesOverTheHostsOwner) {
  QWidget owner;
  QWidget* seenOwner = nullptr;
  int opened = 0;
  int closed = 0;
  // The host gives the owner window and is told when a box opens and closes. These functions refer
  // to local variables of this test.
  SetMessageBoxHost(
      {[&] { return &owner; }, [&](QWidget*) { ++opened; }, [&](QWidget*) { ++closed; }});
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<frmMyMsgBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seenOwner = box->parentWidget();
    PressKey(box->focusWidget(), Qt::Key_N, QStringLiteral("n"));
  });
  EXPECT_EQ(ShowMessage("Doorgaan?", MbYesNo), IdNo);
  // Must be reset before the test ends, or a later message would call functions whose variables
  // are gone.
  SetMessageBoxHost({});
  EXPECT_EQ(seenOwner, &owner);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
}

TEST(MessageButtons, AcceleratorLetters) {
  EXPECT_EQ(AcceleratorLetter("&Ja"), QStringLiteral("J"));
  EXPECT_EQ(AcceleratorLetter("Op&nieuw"), QStringLiteral("n"));
  EXPECT_EQ(AcceleratorLetter("Annuleren"), QString());
  // An ampersand at the end has no letter after it, so the result is empty, as it is without an
  // ampersand.
  EXPECT_EQ(AcceleratorLetter("Fout&"), QString());
  // Flags beyond the seven sets still give a box that can be closed.
  EXPECT_EQ(ButtonSetOf(9).count, 1);
  EXPECT_EQ(ButtonSetOf(9).buttons[0].result, IdOk);
}

}  // namespace
}  // namespace velto
