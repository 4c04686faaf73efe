#include "app/shell/LogWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "ScriptedAnswers.h"
#include "ShellTestApp.h"
#include "TempFolder.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/LogEventCodes.h"
#include "app/shell/MessageBox.h"
#include "common/AtomicFile.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

class LogWindowTest : public ::testing::Test {
protected:
  LogWindowTest() : window(log) {
    window.LogAdd(0, LogProgramStarted, "gestart");
    window.LogAdd(1, LogJobStarted, "taak 1");
    window.LogAdd(1, LogRoundStarted, "ronde 1");
  }
  int ViewRow() const { return window.lvwLog->selectionModel()->currentIndex().row(); }

  testing::ScopedDataFolder data;
  ActivityLog log;
  frmLog window;
};

TEST_F(LogWindowTest, TheListShowsTheLogAndFollowsItsSelection) {
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VeltoDVD 2.1 Log"));
  EXPECT_EQ(window.lvwLog->model()->rowCount(), 3);
  EXPECT_EQ(ViewRow(), 2);  // the newest entry is selected
  window.lvwLog->selectionModel()->setCurrentIndex(
      log.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(log.Selected(), 0);
  window.LogAdd(0, LogUserNote, "notitie");
  EXPECT_EQ(log.At(1).message, "notitie");
  EXPECT_EQ(ViewRow(), 1);
}

// The edition's title is the one caption of the log window and of every
// plain message, whatever edition the program is built as.
TEST(EditionTitle, CaptionsTheLogWindowAndTheMessages) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_TITLE"] = "Brander 7";
  ScopedEditionForTesting edition(table);
  ActivityLog log;
  frmLog window(log);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Brander 7 Log"));
  EXPECT_EQ(frmMyMsgBox(nullptr, QStringLiteral("Klaar."), MbOk).windowTitle(),
            QStringLiteral("Brander 7"));
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Klaar", 0);
  ShowMessage("Klaar.", MbOk);
  EXPECT_EQ(answers.LastQuestion().title, "Brander 7");
}

TEST_F(LogWindowTest, ANoteIsLoggedBelowTheSelectionInOneLine) {
  window.lvwLog->selectionModel()->setCurrentIndex(
      log.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  testing::ScriptedAnswers answers;
  Answer note;
  note.text = "schijf 3 vervangen\r\ndoor nieuwe spindel";
  answers.Expect(QuestionKind::Text, "Gebruikersnotitie", note);
  window.LogNote();
  ASSERT_EQ(log.Count(), 4);
  EXPECT_EQ(log.At(1).message, "Gebruikersnotitie - schijf 3 vervangen door nieuwe spindel");
  EXPECT_EQ(log.At(1).head.substr(0, 7), " 401 - ");
  EXPECT_EQ(log.At(1).job, 0);
  EXPECT_EQ(answers.LastQuestion().title, "Gebruikersnotitie naar activiteitenlogboek");
}

TEST_F(LogWindowTest, ACancelledNoteLogsNothing) {
  testing::ScriptedAnswers answers;
  answers.ExpectCancel(QuestionKind::Text);
  window.LogNote();
  EXPECT_EQ(log.Count(), 3);
}

TEST_F(LogWindowTest, ClearingAsksFirstWithNoAsTheDefault) {
  {
    testing::ScriptedAnswers answers;
    answers.ExpectMessage("loggevens wilt verwijderen", 1);
    window.LogClear();
    EXPECT_EQ(log.Count(), 3);
    EXPECT_EQ(answers.LastQuestion().defaultButton, 1);
    EXPECT_EQ(answers.LastQuestion().buttons, (std::vector<std::string>{"Ja", "Nee"}));
  }
  const std::string path = LogFilePath();
  window.LogSave(path);
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("loggevens wilt verwijderen", 0);
  window.LogClear();
  EXPECT_EQ(log.Count(), 0);
  ActivityLog saved;
  EXPECT_EQ(saved.Load(path), 3);  // the file keeps them until the next save
}

TEST_F(LogWindowTest, SaveAsWritesTheChosenFileAndCancelWritesNothing) {
  const std::string path = data.Folder().File("kopie.log");
  {
    testing::ScriptedAnswers answers;
    answers.ExpectCancel(QuestionKind::SaveFile);
    window.LogSaveAs();
  }
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(path, bytes));
  testing::ScriptedAnswers answers;
  answers.ExpectPath(QuestionKind::SaveFile, path + std::string(1, '\0') + "rest");
  window.LogSaveAs();
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, log.Text());
  EXPECT_EQ(answers.LastQuestion().filter,
            "Logbestand (*.log)|*.log|Tekstbestand (*.txt)|*.txt|Alle bestanden (*.*)|*.*|");
}

TEST_F(LogWindowTest, CopyPutsTheFileFormatOnTheClipboard) {
  window.LogCopy();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), log.Text());
}

TEST_F(LogWindowTest, TheUsersCloseOnlyHidesTheWindowAndUnloadSaves) {
  int showLogCommands = 0;
  window.SetShowLogCommand([&] {
    ++showLogCommands;
    window.hide();
  });
  window.show();
  window.close();
  EXPECT_EQ(showLogCommands, 1);
  EXPECT_TRUE(window.isHidden());

  window.setGeometry(30, 40, 500, 300);
  const WindowPlace place = window.Unload();
  EXPECT_EQ(place, (WindowPlace{30 * 15, 40 * 15, 500 * 15, 300 * 15}));
  ActivityLog saved;
  EXPECT_EQ(saved.Load(LogFilePath()), 3);
}

TEST_F(LogWindowTest, LoadAppendsTheFile) {
  window.LogSave(LogFilePath());
  window.LogLoad(LogFilePath());
  EXPECT_EQ(log.Count(), 6);
}

TEST(LogWindowPlace, AStoredPlaceOffTheScreenCentresTheWindow) {
  const QRect screen(0, 0, 1024, 768);
  const QRect work(0, 0, 1024, 740);
  const QRect centred((1024 - 540) / 2, (740 - 310) / 2, 540, 310);
  EXPECT_EQ(LogWindowGeometry({696969, 0, 8100, 4650}, screen, work), centred);
  EXPECT_EQ(LogWindowGeometry({1500, 768 * 15 - 359, 8100, 4650}, screen, work), centred);
  EXPECT_EQ(LogWindowGeometry({1500, 768 * 15 - 360, 8100, 4650}, screen, work),
            QRect(100, 768 - 24, 540, 310));
  EXPECT_EQ(LogWindowGeometry({1500, 3000, 9000, 6000}, screen, work), QRect(100, 200, 600, 400));
}

TEST(LogNoteWindow, OkWaitsForTextAndHandsItBack) {
  frmLogNote note;
  EXPECT_EQ(note.windowTitle(), QStringLiteral("Gebruikersnotitie naar activiteitenlogboek"));
  EXPECT_EQ(note.lblNote->text(), QStringLiteral("Gebruikers&notitie:"));
  EXPECT_FALSE(note.btnOK->isEnabled());
  note.txtNote->setPlainText(QStringLiteral("regel"));
  EXPECT_TRUE(note.btnOK->isEnabled());
  note.btnOK->click();
  EXPECT_EQ(note.Note(), "regel");

  frmLogNote cancelled;
  cancelled.txtNote->setPlainText(QStringLiteral("regel"));
  cancelled.btnCancel->click();
  EXPECT_EQ(cancelled.Note(), "");
}

TEST(LogNoteWindow, TheRealDialogAnswersTheNoteQuestion) {
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<frmLogNote*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->txtNote->setPlainText(QStringLiteral("handmatig"));
    dialog->btnOK->click();
  });
  EXPECT_EQ(AskLogNote(nullptr), "handmatig");
}

}  // namespace
}  // namespace velto
