// The destination dialog of a data job's entries: the buttons' proposals,
// OK's corrections and refusals, and the dialog itself offscreen.

#include "app/editors/ModifyFolderDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <map>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/engine/JobHooks.h"
#include "app/shell/AppSettings.h"

namespace velto {
namespace {

// Tests the destination dialog in three layers: the paths ProposeDestinations derives from a
// source, the corrections and refusals of CheckDestination, and the frmModifyFolder window with
// its fields and buttons. CheckDestination receives its disk lookup as a function, so the rule
// tests answer from a map and need no files. The window tests click the buttons without running
// the dialog modally, then read the result, the destination, the entries and the drop policy kept
// in Settings(). The constant registers the application object those windows need.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

using testing::ScriptedAnswers;

TEST(ModifyFolderProposals, FolderAndFileSources) {
  // The root proposal drops the folders above and keeps only the contents mark, the partial one
  // keeps the last folder, and the full one keeps the whole path.
  const DestinationProposals folder = ProposeDestinations("/home/u/music/*.*");
  EXPECT_EQ(folder.root, "/*.*");
  EXPECT_EQ(folder.partial, "/music/*.*");
  EXPECT_TRUE(folder.partialEnabled);
  EXPECT_EQ(folder.full, "/home/u/music/*.*");
  EXPECT_TRUE(folder.fullEnabled);

  // For a file the root proposal is its bare name; with no folder of its own to keep, the partial
  // proposal is switched off.
  const DestinationProposals file = ProposeDestinations("/home/u/a.txt");
  EXPECT_EQ(file.root, "/a.txt");
  EXPECT_FALSE(file.partialEnabled);
  EXPECT_EQ(file.full, "/home/u/a.txt");

  // A folder right under the root: its partial path is its full path.
  EXPECT_FALSE(ProposeDestinations("/music/*.*").partialEnabled);
}

class DestinationRules : public ::testing::Test {
protected:
  DestinationCheck Check(int count, const std::string& destination, const std::string& entries) {
    return CheckDestination(count, destination, entries, [this](const std::string& path) {
      const auto found = existing.find(path);
      return found == existing.end() ? PathOnDisk::Missing : found->second;
    });
  }
  std::map<std::string, PathOnDisk> existing = {{"/home/u/music", PathOnDisk::Folder},
                                                {"/home/u/a.txt", PathOnDisk::File}};
};

TEST_F(DestinationRules, CorrectionsOfTheDestination) {
  const struct {
    const char* destination;
    const char* source;
    const char* corrected;
    bool changed;
  } cases[] = {
      {"/Muziek/*.*", "/home/u/music/*.*", "/Muziek/*.*", false},
      {"  Muziek  ", "/home/u/music/*.*", "/Muziek/*.*", true},
      {"/Muziek/", "/home/u/music/*.*", "/Muziek/*.*", true},
      {"/Muziek/*", "/home/u/music/*.*", "/Muziek/*.*", true},
      {"//Muziek//Oud", "/home/u/music/*.*", "/Muziek/Oud/*.*", true},
      {"/", "/home/u/music/*.*", "/*.*", true},
      {"/", "/home/u/a.txt", "/a.txt", true},
      {"/Brieven/", "/home/u/a.txt", "/Brieven/a.txt", true},
      {"brief.txt", "/home/u/a.txt", "/brief.txt", true},
  };
  for (const auto& c : cases) {
    // Entries are passed as lines, each ended by a carriage return and line feed, even when there
    // is just one.
    const DestinationCheck check = Check(1, c.destination, std::string(c.source) + "\r\n");
    EXPECT_EQ(check.refusal, DestinationRefusal::None) << c.destination;
    EXPECT_EQ(check.destination, c.corrected) << c.destination;
    EXPECT_EQ(check.corrected, c.changed) << c.destination;
  }
}

TEST_F(DestinationRules, RefusalsKeepTheDialogOpen) {
  // The destination is acceptable here, so the refusal can only come from the source, which the
  // map does not hold.
  const DestinationCheck gone = Check(1, "/a.txt", "/home/u/gone.txt\r\n");
  EXPECT_EQ(gone.refusal, DestinationRefusal::BadSource);
  EXPECT_EQ(gone.message, "Ongeldige map- of bestandsnaam.");

  for (const char* bad :
       {"/a:b.txt", "/a*b.txt", "/a?.txt", "/\"a\".txt", "/<a>.txt", "/a|b.txt", "/a\\b.txt"}) {
    // The source exists in the map, which leaves the one forbidden character in the destination as
    // the reason for refusal.
    const DestinationCheck check = Check(1, bad, "/home/u/a.txt\r\n");
    EXPECT_EQ(check.refusal, DestinationRefusal::BadCharacters) << bad;
    EXPECT_EQ(check.message,
              "Een map- of bestandsnaam mag geen van de volgende tekens bevatten: \r\n\r\n   "
              "\\ : * ? \" < > |");
  }
  // A folder's own "/*.*" is no forbidden character.
  EXPECT_EQ(Check(1, "/Muziek/*.*", "/home/u/music/*.*\r\n").refusal, DestinationRefusal::None);
  EXPECT_EQ(Check(1, "/M?ziek/*.*", "/home/u/music/*.*\r\n").refusal,
            DestinationRefusal::BadCharacters);
}

TEST_F(DestinationRules, TheOneSourceMayBeCorrected) {
  // Doubled separators go, and a folder named without its contents gets them.
  const DestinationCheck check = Check(1, "/Muziek/*.*", "/home//u/music\r\n");
  EXPECT_EQ(check.refusal, DestinationRefusal::None);
  if (check.refusal == DestinationRefusal::None) {
    EXPECT_EQ(check.entries, "/home/u/music/*.*\r\n");
    EXPECT_TRUE(check.corrected);
  }
  // A source with a comma is checked whole.
  existing["/home/u/a,b.txt"] = PathOnDisk::File;
  EXPECT_EQ(Check(1, "/x.txt", "/home/u/a,b.txt\r\n").refusal, DestinationRefusal::None);
  // A source the list cannot hold is refused.
  existing["/home/u/a|b.txt"] = PathOnDisk::File;
  // The file exists in the map, so this is a different refusal from the one for a missing source.
  EXPECT_EQ(Check(1, "/x.txt", "/home/u/a|b.txt\r\n").refusal, DestinationRefusal::RefusedSource);
  // Several entries: their sources are not checked here (they are listed).
  EXPECT_EQ(Check(2, "/Docs/x.txt", "/gone/a.txt\r\n/gone/b.txt\r\n").refusal,
            DestinationRefusal::None);
}

class ModifyFolderWindow : public testing::JobWindowTest {
protected:
  // The base resets the hooks, so the pause can be replaced only after it has run. The music
  // folder is really created, because a single entry's source is checked; the /h paths used with
  // two entries need not exist.
  void SetUp() override {
    JobWindowTest::SetUp();
    // The pause that shows a correction needs no real time here.
    JobExecutionHooks().goEvents = [](int) {};
    music_ = temp_.Path() + "/music";
    std::filesystem::create_directories(music_);
  }
  testing::TempFolder temp_;
  std::string music_;
};

TEST_F(ModifyFolderWindow, WhileAddingTheOptionsChooseTheDropPolicy) {
  // As the checks below show, 2 stands for asking each time and 1 for putting entries under their
  // full path.
  Settings().DropMode = 2;
  frmModifyFolder dialog(kModifyWhileAdding, 1, "/music/*.*", music_ + "/*.*\r\n");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Bestemming op schijf wijzigen");
  EXPECT_FALSE(dialog.optKeepAsking->isHidden());
  EXPECT_TRUE(dialog.optKeepAsking->isChecked());
  EXPECT_FALSE(dialog.txtEntries->isReadOnly()) << "one entry can be corrected";
  // Each button overwrites the destination field with its proposal, so the later click on Root
  // decides what OK accepts.
  dialog.btnFullPath->click();
  EXPECT_EQ(dialog.txtFolder->text().toStdString(), music_ + "/*.*");
  dialog.btnRoot->click();
  EXPECT_EQ(dialog.txtFolder->text().toStdString(), "/*.*");
  dialog.optNoAskPutFullPath->setChecked(true);
  dialog.cmdOK->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Destination(), "/*.*");
  EXPECT_EQ(dialog.Entries(), music_ + "/*.*\r\n");
  EXPECT_EQ(Settings().DropMode, 1);
}

TEST_F(ModifyFolderWindow, ChangingEntriesHidesTheOptionsAndRefusesBadNames) {
  Settings().DropMode = 2;
  frmModifyFolder dialog(kModifyExistingEntries, 2, "/a.txt", "/h/a.txt\r\n/h/b.txt\r\n");
  EXPECT_TRUE(dialog.optNoAskPutRoot->isHidden());
  EXPECT_FALSE(dialog.optNoAskPutRoot->isEnabled());
  EXPECT_TRUE(dialog.txtEntries->isReadOnly()) << "several entries are only listed";
  EXPECT_FALSE(dialog.btnPartialPath->isEnabled()) << "a file has no partial path";
  dialog.txtFolder->setText("/Do:cs/x.txt");
  {
    // The scripted answer lives only around the refused click, and the second OK below has to get
    // by without a message.
    ScriptedAnswers answers;
    answers.ExpectMessage("mag geen van de volgende tekens bevatten", 0);
    dialog.cmdOK->click();
  }
  // A dialog's result starts out as Rejected, so this shows only that OK did not accept; that the
  // dialog is still usable is shown by correcting the field and clicking again.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  dialog.txtFolder->setText("Docs/x.txt");
  dialog.cmdOK->click();
  EXPECT_EQ(dialog.Destination(), "/Docs/x.txt");
  EXPECT_EQ(dialog.txtFolder->text().toStdString(), "/Docs/x.txt") << "the correction is shown";
  EXPECT_EQ(Settings().DropMode, 2) << "changing entries never changes the policy";
}

TEST_F(ModifyFolderWindow, CancelGivesNoDestination) {
  frmModifyFolder dialog(kModifyExistingEntries, 1, "/music/*.*", music_ + "/*.*\r\n");
  dialog.cmdCancel->click();
  // The dialog was opened with a destination already filled in; after Cancel it must not be handed
  // back to the caller.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.Destination(), "");
}

}  // namespace
}  // namespace velto
