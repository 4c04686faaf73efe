// frmFileVerify: a recorded disc compared with the job's sources, on a
// "disc" that is a folder of the test's own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/FileVerifyWindow.h"
#include "app/shell/DriveTable.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

// Builds a table entry; letter 0 stands for a drive without a letter.
DriveInfo Drive(char letter, const std::string& name) {
  DriveInfo drive;
  drive.Letter = letter;
  drive.Host = 1;
  drive.Name = name;
  return drive;
}

// Gives each test a data job, three drives and two temporary folders, one playing the disc and one
// holding the job's sources. Tests fill the folders, add the entry that ties them together, then
// run the window and read its list, counters and messages.
class FileVerifyWindowTest : public testing::JobWindowTest {
protected:
  void SetUp() override {
    JobWindowTest::SetUp();
    slot_ = AllocateJobSlot();
    Jobs().Record(slot_).Kind = JobKindData;
    Drives().Add(Drive(0, "LUMIRA DVD-ROM"), KindReader);
    // The two recorders share a name and differ in their letter. The lower-case 'e' also lets the
    // tests see that the window works with "E:".
    Drives().Add(Drive('e', "OPTIVEX DVR-2216A"), KindDvdR);
    Drives().Add(Drive('F', "OPTIVEX DVR-2216A"), KindDvdR);
  }

  // A window whose drives read the test's disc folder.
  std::unique_ptr<frmFileVerify> Window() {
    auto window = std::make_unique<frmFileVerify>(slot_);
    // Stands in for the lookup of a drive's root and notes each letter asked for. It captures the
    // fixture, so the window must not outlive the test.
    window->driveRoot = [this](char letter) {
      letters_.push_back(letter);
      return disc_.Path() + "/";
    };
    return window;
  }

  // A file recorded on the disc and its source, as a folder entry holds them.
  void Recorded(const std::string& name, const std::string& onDisc, const std::string& source) {
    // Both copies get the same relative path, which is how the comparison pairs them. A test that
    // needs a file missing from the disc writes to sources_ directly.
    disc_.Write("data/" + name, onDisc);
    sources_.Write("data/" + name, source);
  }
  void AddDataEntry() {
    // One row holds the path on the disc, then the source pattern, each closed by a bar, and ends
    // in CRLF. EntryCount has to match the number of rows.
    Jobs().Record(slot_).EntryList = "/data/*.*|" + sources_.File("data") + "/*.*|\r\n";
    Jobs().Record(slot_).EntryCount = 1;
  }

  // Joins both columns as "path = result", so one comparison covers the order, the paths and the
  // texts.
  std::vector<std::string> Listed(const frmFileVerify& window) {
    std::vector<std::string> rows;
    for (int row = 0; row < window.lvwFiles->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = window.lvwFiles->topLevelItem(row);
      rows.push_back(item->text(0).toStdString() + " = " + item->text(1).toStdString());
    }
    return rows;
  }

  testing::TempFolder disc_;
  testing::TempFolder sources_;
  std::vector<char> letters_;
  int slot_ = 0;
};

TEST_F(FileVerifyWindowTest, OffersTheDrivesWithALetterAndSelectsTheLastRecorder) {
  // Table entry 2 is expected at list index 1, because the reader without a letter is not offered
  // and the later drives move up one place.
  Settings().LastRecorders = DriveDisplayName(Drives()[2]);
  auto window = Window();
  EXPECT_EQ(window->windowTitle().toStdString(), "Verificatieprogramma voor bestandssysteem");
  ASSERT_EQ(window->cmbDrives->count(), 2);
  EXPECT_EQ(window->cmbDrives->itemText(0).toStdString(), DriveDisplayName(Drives()[1]));
  EXPECT_EQ(window->cmbDrives->currentIndex(), 1);
  EXPECT_TRUE(window->chkStopat100->isChecked());
  EXPECT_TRUE(window->btnVerify->isEnabled());
  EXPECT_EQ(window->btnClose->text().toStdString(), "Sluiten");

  Drives().Clear();
  // A second window is built because the drives were cleared after the first had filled its list.
  frmFileVerify empty(slot_);
  EXPECT_FALSE(empty.btnVerify->isEnabled()) << "nothing to verify against";
}

TEST_F(FileVerifyWindowTest, EachComparisonResultHasItsText) {
  Recorded("same.txt", "gelijk", "gelijk");
  Recorded("first.txt", "Xbc", "abc");
  Recorded("size.txt", "abc", "abcd");
  Recorded("empty.txt", "", "");
  sources_.Write("data/only-in-job.txt", "job");
  auto window = Window();
  // Starting the run by hand, without the button, lets the files be compared one at a time and the
  // state in between be looked at.
  window->StartRun();
  EXPECT_EQ(window->Drive(), "E:");
  EXPECT_EQ(window->btnClose->text().toStdString(), "Stoppen");
  EXPECT_FALSE(window->btnVerify->isEnabled());
  for (const char* name : {"same.txt", "first.txt", "size.txt", "empty.txt", "only-in-job.txt"}) {
    // The return value is 1 for equal, differing and missing files alike, so the outcome has to be
    // read from the list and the counters.
    EXPECT_EQ(window->VerifyFile(std::string("/data/") + name, sources_.File("data/") + name), 1);
  }
  EXPECT_EQ(window->lblDest->text().toStdString(), "E:/data/only-in-job.txt");
  EXPECT_EQ(window->lblSource->text().toStdString(), sources_.File("data/only-in-job.txt"));
  // Byte positions count from 1, so "Xbc" against "abc" differs at byte 1. "abc" against "abcd"
  // reports the size, not a position. Equal files, the empty pair included, get no row.
  EXPECT_EQ(Listed(*window), (std::vector<std::string>{
                                 "E:/data/first.txt = Verschil bij byte 1",
                                 "E:/data/size.txt = Grootte wijkt af",
                                 "E:/data/only-in-job.txt = Bestand niet gevonden",
                             }));
  // The missing file counts both as compared and as differing.
  EXPECT_EQ(window->FilesCompared(), 5);
  EXPECT_EQ(window->FilesDiffering(), 3);
  window->EndRun();
  EXPECT_EQ(window->btnClose->text().toStdString(), "Sluiten");
  EXPECT_TRUE(window->lblDest->text().isEmpty());
  // Negative results are read or open failures, while a positive one is the position of the first
  // difference.
  EXPECT_EQ(VerifyResultText(-1), "Fout tijdens lezen");
  EXPECT_EQ(VerifyResultText(-2), "Fout tijdens lezen bron");
  EXPECT_EQ(VerifyResultText(-5), "Fout tijdens openen bron");
  EXPECT_EQ(VerifyResultText(70000), "Verschil bij byte 70000");
}

TEST_F(FileVerifyWindowTest, ARunWalksTheJobAndTellsTheOutcome) {
  Recorded("a.txt", "a", "a");
  Recorded("sub/b.txt", "b", "b");
  AddDataEntry();
  auto window = Window();
  {
    testing::ScriptedAnswers answers;
    // The number is the index of the button the script presses, here the first.
    answers.ExpectMessage("Bewerking met succes voltooid.", 0);
    window->btnVerify->click();
  }
  // The root is asked for once for the whole run, not once per file, and with the letter in upper
  // case.
  EXPECT_EQ(letters_, std::vector<char>{'E'});
  EXPECT_EQ(window->FilesCompared(), 2);
  EXPECT_TRUE(Listed(*window).empty());

  // "B" has the same length as the "b" on the disc, so the contents have to be compared to find
  // the difference.
  sources_.Write("data/sub/b.txt", "B");
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("1 bestand(en) niet correct bij verifiëren.", 0);
  window->btnVerify->click();
  EXPECT_EQ(Listed(*window), std::vector<std::string>{"E:/data/sub/b.txt = Verschil bij byte 1"});
  EXPECT_TRUE(window->btnVerify->isEnabled());
  EXPECT_TRUE(window->cmbDrives->isEnabled());
}

TEST_F(FileVerifyWindowTest, TheDiscIsReadUnderTheDriveLettersRootFolder) {
  // Without a bench of its own the data folder's bench holds the roots.
  const char* bench = std::getenv("VELTODVD_BENCH");
  // The value is copied before the variable is removed, as the pointer from getenv may no longer
  // be valid after that.
  const std::string savedBench = bench ? bench : "";
  ::unsetenv("VELTODVD_BENCH");
  const testing::TempFolder& data = dataFolder_.Folder();
  data.Write("bench/mount/E/data/a.txt", "a");
  sources_.Write("data/a.txt", "a");
  AddDataEntry();
  // Built directly, because Window() would replace the drive lookup this test is about.
  frmFileVerify window(slot_);
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Bewerking met succes voltooid.", 0);
  window.btnVerify->click();
  EXPECT_EQ(window.FilesCompared(), 1);
  // Puts the variable back for later tests. The checks above are EXPECTs, which carry on after a
  // failure, so this line is still reached; a failing ASSERT would skip it.
  if (bench) ::setenv("VELTODVD_BENCH", savedBench.c_str(), 1);
}

TEST_F(FileVerifyWindowTest, TheRunEndsAtTheHundredthDifferenceWhileTheLimitIsTicked) {
  // Both contents are four bytes long, so all 105 pairs differ in content and not in size.
  for (int i = 0; i < 105; ++i) Recorded(std::to_string(1000 + i) + ".txt", "disc", "job!");
  AddDataEntry();
  auto window = Window();
  {
    testing::ScriptedAnswers answers;
    answers.ExpectMessage("100 bestand(en) niet correct bij verifiëren.", 0);
    window->btnVerify->click();
  }
  EXPECT_EQ(window->lvwFiles->topLevelItemCount(), 100);
  EXPECT_EQ(window->FilesCompared(), 100);

  window->chkStopat100->setChecked(false);
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("105 bestand(en) niet correct bij verifiëren.", 0);
  window->btnVerify->click();
  // 105 rows and not 205 shows that a new run clears the list of the run before.
  EXPECT_EQ(window->lvwFiles->topLevelItemCount(), 105);
}

TEST_F(FileVerifyWindowTest, ADiscThatIsNotReadyIsAskedForAgain) {
  // Nothing is written to the disc folder here, and the window treats that as a drive that is not
  // ready.
  AddDataEntry();
  auto window = Window();
  testing::ScriptedAnswers answers;
  // The first answer is "Opnieuw", which brings the same question back; the second is "Annuleren",
  // which ends the run before a file is compared.
  answers.ExpectMessage("Het station E: is niet gereed.", 0)
      .ExpectMessage("Het station E: is niet gereed.", 1);
  window->btnVerify->click();
  EXPECT_EQ(answers.LastQuestion().buttons, (std::vector<std::string>{"Opnieuw", "Annuleren"}));
  EXPECT_EQ(window->FilesCompared(), 0);
  EXPECT_FALSE(window->Running());
}

TEST_F(FileVerifyWindowTest, StopEndsTheRunAndKeepsTheWindow) {
  for (int i = 0; i < 5; ++i) Recorded(std::to_string(i) + ".txt", "disc", "job!");
  AddDataEntry();
  auto window = Window();
  window->show();
  frmFileVerify* shown = window.get();
  // The hook is called while the run is busy, which lets the test press the button in the middle
  // of it. At that moment the button reads "Stoppen", so the click ends the run and leaves the
  // window open.
  JobExecutionHooks().goEvents = [shown](int) {
    if (shown->FilesCompared() == 2) shown->btnClose->click();
  };
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Bewerking afgebroken door gebruiker.", 0);
  window->btnVerify->click();
  EXPECT_EQ(window->FilesCompared(), 2);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->btnClose->text().toStdString(), "Sluiten");
}

TEST_F(FileVerifyWindowTest, ClosingDuringARunWaitsForItsEnd) {
  for (int i = 0; i < 5; ++i) Recorded(std::to_string(i) + ".txt", "same", "same");
  AddDataEntry();
  auto window = Window();
  window->show();
  frmFileVerify* shown = window.get();
  bool visibleAfterClose = false;
  JobExecutionHooks().goEvents = [&](int) {
    // The close is tried after the first file. The visibility check keeps a later call from
    // closing a window that is already hidden.
    if (shown->FilesCompared() != 1 || !shown->isVisible()) return;
    shown->close();
    visibleAfterClose = shown->isVisible();
  };
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Bewerking afgebroken door gebruiker.", 0);
  window->btnVerify->click();
  EXPECT_TRUE(visibleAfterClose) << "the close waits for the run";
  // The window has gone once the run is over, without a second close.
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->FilesCompared(), 1);

  // Without a run in progress the same button closes the window at once.
  frmFileVerify idle(slot_);
  idle.show();
  idle.btnClose->click();
  EXPECT_FALSE(idle.isVisible());
}

}  // namespace
}  // namespace velto
