// frmCheckNames: the findings of the name check, for information or as the
// choice to record without them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/CheckNamesWindow.h"
#include "app/editors/DataScanner.h"
#include "app/shell/MainLayout.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

// Each finding is a path, a bar, a negative code, another bar and CR LF. The four codes differ, so
// every row must get its own text.
const std::string kFindings = "/music/" + std::string(107, 'l') +
                              "|-1|\r\n"
                              "/music/a?b.txt|-4|\r\n"
                              "/home/u/music/secret.txt|-10|\r\n"
                              "/home/u/gone/*.*|-11|\r\n";

// The row is the position shown, so after a sort the same number can mean another finding. It must
// exist, because topLevelItem returns null outside the list.
std::string Cell(const QTreeWidget* list, int row, int column) {
  return list->topLevelItem(row)->text(column).toStdString();
}

// Must be called before the blocking ShowCheckNames: the zero timer fires only once an event loop
// runs, which is then the one of the open window. The action is captured by value because this
// function has returned by then. Only visible windows are handled, so others that a test built but
// never showed are left alone.
void WhenShown(std::function<void(frmCheckNames&)> action) {
  QTimer::singleShot(0, [action] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<frmCheckNames*>(widget); window && window->isVisible())
        action(*window);
    }
  });
}

TEST(CheckNamesWindow, ListsEveryFindingWithTheTextOfItsCode) {
  frmCheckNames window(ScanCheck, kFindings);
  EXPECT_EQ(window.windowTitle().toStdString(), "Resultaten bestandsnamen controleren");
  // Stops the test on a wrong count, since the cells read below would otherwise dereference
  // missing rows.
  ASSERT_EQ(window.lvwFiles->topLevelItemCount(), 4);
  EXPECT_EQ(Cell(window.lvwFiles, 1, 0), "/music/a?b.txt");
  EXPECT_EQ(Cell(window.lvwFiles, 0, 1), "Ongeldige lengte bestandsnaam");
  EXPECT_EQ(Cell(window.lvwFiles, 1, 1), "Ongeldig teken in bestandsnaam");
  EXPECT_EQ(Cell(window.lvwFiles, 2, 1), "Niet leesbaar");
  EXPECT_EQ(Cell(window.lvwFiles, 3, 1), "Gegeven niet gevonden");
  EXPECT_EQ(window.lvwFiles->headerItem()->text(0).toStdString(),
            "Bestandsnamen op schijf of bron invoeren");
  EXPECT_EQ(window.sbrCheckNames->currentMessage().toStdString(), "4 object(en)");
}

TEST(CheckNamesWindow, TheCheckOnlyInformsWhileARecordingOffersTheChoice) {
  frmCheckNames check(ScanCheck, kFindings);
  // isHidden reports whether the widget itself was hidden, so it works before the window is shown;
  // isVisible would be false for every child.
  EXPECT_TRUE(check.btnCancel->isHidden());
  EXPECT_TRUE(check.lblWarning->isHidden());
  EXPECT_TRUE(check.btnOK->isDefault());

  frmCheckNames recording(ScanBuild, kFindings);
  EXPECT_FALSE(recording.btnCancel->isHidden());
  EXPECT_EQ(recording.lblWarning->text().toStdString(),
            "Als u op OK klikt en doorgaat, worden deze bestanden niet opgenomen.");
  EXPECT_FALSE(recording.lblWarning->isHidden());
  EXPECT_TRUE(recording.btnCancel->isDefault()) << "Enter must not record without the files";
  recording.show();
  QApplication::processEvents();
  EXPECT_EQ(recording.focusWidget(), recording.btnCancel);
  EXPECT_EQ(recording.btnCancel->nextInFocusChain(), recording.btnOK);
}

TEST(CheckNamesWindow, AListCutShortIsMarkedInTheStatusBar) {
  // One entry takes 1 + 90 + 6 = 97 characters. With the limit of 10,000, 103 entries reach 9991
  // and a 104th ends the loop at 10088, past the limit.
  std::string findings;
  while (findings.size() <= kBadNamesLimit) findings += "/" + std::string(90, 'x') + "|-1|\r\n";
  frmCheckNames window(ScanCheck, findings);
  const int count = window.lvwFiles->topLevelItemCount();
  EXPECT_EQ(window.sbrCheckNames->currentMessage().toStdString(),
            std::to_string(count) + " object(en) ...");

  // The ending "|-1|\r\n" has 6 characters, so this text is exactly as long as the limit. One more
  // character, the "z" below, brings the dots.
  const std::string exact = std::string(kBadNamesLimit - 6, 'y') + "|-1|\r\n";
  EXPECT_EQ(CheckNamesStatusText(1, exact), "1 object(en)") << "10,000 characters are complete";
  EXPECT_EQ(CheckNamesStatusText(1, "z" + exact), "1 object(en) ...");
}

// The result is 0 until OK is pressed, so closing the window by any other way counts as
// cancelling.
TEST(CheckNamesWindow, OkGoesOnAndEverythingElseCancels) {
  frmCheckNames ok(ScanBuild, kFindings);
  EXPECT_EQ(ok.Result(), 0);
  ok.btnOK->click();
  EXPECT_EQ(ok.Result(), 1);

  frmCheckNames cancelled(ScanBuild, kFindings);
  cancelled.btnCancel->click();
  EXPECT_EQ(cancelled.Result(), 0);

  WhenShown([](frmCheckNames& window) { window.close(); });
  EXPECT_EQ(ShowCheckNames(ScanBuild, kFindings, nullptr), 0);
  WhenShown([](frmCheckNames& window) { window.btnOK->click(); });
  EXPECT_EQ(ShowCheckNames(ScanBuild, kFindings, nullptr), 1);
  WhenShown([](frmCheckNames& window) { window.btnCancel->click(); });
  EXPECT_EQ(ShowCheckNames(ScanBuild, kFindings, nullptr), 0);
}

TEST(CheckNamesWindow, IsAQuestionATestCanAnswer) {
  testing::ScriptedAnswers answers;
  // The numbers are button indexes and run opposite to the results: button 0 is OK and returns 1,
  // button 1 is Annuleren and returns 0.
  answers.ExpectMessage("/music/a?b.txt|-4|", 0).ExpectMessage("secret.txt", 1);
  EXPECT_EQ(ShowCheckNames(ScanBuild, kFindings, nullptr), 1);
  EXPECT_EQ(answers.LastQuestion().title, "Resultaten bestandsnamen controleren");
  EXPECT_EQ(ShowCheckNames(ScanBuild, kFindings, nullptr), 0);
  EXPECT_EQ(answers.LastQuestion().buttons, (std::vector<std::string>{"OK", "Annuleren"}));
  EXPECT_EQ(answers.LastQuestion().defaultButton, 1);
}

TEST(CheckNamesWindow, AColumnClickSortsAndASecondClickTurnsTheOrder) {
  frmCheckNames window(ScanCheck, kFindings);
  // A first click sorts ascending and a repeated one descending. The click on column 0 afterwards
  // starts ascending again, which puts the /home paths before /music.
  window.lvwFiles_ColumnClick(1);
  EXPECT_EQ(Cell(window.lvwFiles, 0, 1), "Gegeven niet gevonden");
  window.lvwFiles_ColumnClick(1);
  EXPECT_EQ(Cell(window.lvwFiles, 0, 1), "Ongeldige lengte bestandsnaam");
  window.lvwFiles_ColumnClick(0);
  EXPECT_EQ(Cell(window.lvwFiles, 0, 0), "/home/u/gone/*.*");
}

TEST(CheckNamesWindow, TheFirstColumnTakesTheWidthTheSecondLeaves) {
  frmCheckNames window(ScanCheck, kFindings);
  window.resize(900, 500);
  window.show();
  // Lets the pending show and resize events take effect before the widths are measured.
  QApplication::processEvents();
  const int second = window.lvwFiles->columnWidth(1);
  EXPECT_EQ(window.lvwFiles->columnWidth(0),
            window.lvwFiles->width() - second - TwipsToPixels(400));
}

}  // namespace
}  // namespace velto
