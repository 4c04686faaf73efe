// Saving a job to its file and under a new name, with the save dialog
// answered from a script.

#include "app/editors/JobSave.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <filesystem>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/CopyJobWindow.h"
#include "app/editors/ImageJobWindow.h"
#include "app/shell/JobFile.h"

namespace velto {
namespace {

// The initialiser runs before the first test and registers the application the widgets need; the
// pointer itself is not read, hence the attribute.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

using testing::ScriptedAnswers;

Answer Chosen(const std::string& path) {
  Answer answer;
  answer.paths = {path};
  return answer;
}

// Each test opens a job window, edits it through its controls, saves it by slot number, and then
// compares the job table, the window and the disk.
class JobSave : public testing::JobWindowTest {
protected:
  std::string File(const char* name) { return dataFolder_.Folder().File(name); }
};

TEST_F(JobSave, SaveWritesTheRecordWithTheWindowStateAndClearsTheMark) {
  const std::string path = File("copy.qzj");
  // The job gets its path on opening, so the save needs no dialog and no scripted answer.
  auto& window = OpenJob<frmJobCopy>(JobKindCopy, {}, path);
  window.txtCopies()->setText("12");
  // The state is set on the window and not in the record, so finding it in the file shows that it
  // made the whole way.
  window.SetWindowState(WindowMaximized);
  ASSERT_TRUE(Modified(window.Slot()));
  EXPECT_TRUE(SaveJobFile(window.Slot()));
  EXPECT_FALSE(Modified(window.Slot()));
  EXPECT_EQ(window.windowTitle().toStdString(), "Taak 1 - " + path);
  JobRecord record;
  ASSERT_TRUE(ReadJobFile(path, record));
  EXPECT_EQ(record.Copies, 12);
  EXPECT_EQ(record.WindowState, WindowMaximized);
}

TEST_F(JobSave, AFailedWriteIsShownAndKeepsTheJobModified) {
  // A folder stands where the file should go: the save cannot replace it.
  const std::string path = File("folder.qzj");
  std::filesystem::create_directory(path);
  auto& window = OpenJob<frmJobCopy>(JobKindCopy, {}, path);
  window.txtCopies()->setText("4");
  ScriptedAnswers answers;
  answers.ExpectMessage("Fout tijdens schrijven naar bestand '" + path + "'.", 0);
  EXPECT_FALSE(SaveJobFile(window.Slot()));
  // The mark has to survive a failed write, because closing relies on it to ask about unsaved
  // changes.
  EXPECT_TRUE(Modified(window.Slot()));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(JobSave, SaveAsGivesTheJobItsNewName) {
  auto& window = Open<frmJobImage>(testing::kNewImage);
  const int slot = window.Slot();
  window.txtCopies()->setText("5");
  const std::string path = File("image.qzj");
  ScriptedAnswers answers;
  // A script entry matches on a part of the question's text, so other tests get by with just
  // "Naamloos".
  answers.Expect(QuestionKind::SaveFile, "Beeldtaak Naamloos1", Chosen(path));
  EXPECT_TRUE(SaveJobFileAs(slot));
  EXPECT_EQ(answers.LastQuestion().filter, kJobFileFilter);
  EXPECT_EQ(Jobs().RunState(slot).JobPath, path);
  EXPECT_FALSE(IsFlagSet(Jobs().RunState(slot).Untitled));
  EXPECT_FALSE(Modified(slot));
  EXPECT_EQ(Settings().RecentJobs[0], path);
  // The row in the job list carries the bare file name, while the window title carries the full
  // path.
  EXPECT_EQ(JobListOrder().Row(JobListOrder().IndexOf(slot)).text, "Taak 1 - image.qzj");
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(JobSave, SaveAsRefusesTheNameOfAnotherOpenJob) {
  const std::string taken = File("taken.qzj");
  // OpenJob gives the job its path without writing a file, so the clash below is with an open job
  // and not with something on disk.
  OpenJob<frmJobCopy>(JobKindCopy, {}, taken);
  auto& window = Open<frmJobImage>(testing::kNewImage);
  const int slot = window.Slot();
  window.txtCopies()->setText("5");
  ScriptedAnswers answers;
  // "TAKEN.qzj" and "taken.qzj" count as one name. The refusal ends the save: one message, no
  // second dialog, and the job keeps its untitled name and its mark.
  answers.Expect(QuestionKind::SaveFile, "Naamloos", Chosen(dataFolder_.Folder().File("TAKEN.qzj")))
      .ExpectMessage(kSameNameJobMessage, 0);
  EXPECT_FALSE(SaveJobFileAs(slot));
  EXPECT_TRUE(IsFlagSet(Jobs().RunState(slot).Untitled));
  EXPECT_EQ(Jobs().RunState(slot).JobPath, "Beeldtaak Naamloos1");
  EXPECT_TRUE(Modified(slot));
  EXPECT_FALSE(std::filesystem::exists(File("TAKEN.qzj")));

  answers.ExpectCancel(QuestionKind::SaveFile, "Naamloos");
  EXPECT_FALSE(SaveJobFileAs(slot));
  EXPECT_TRUE(IsFlagSet(Jobs().RunState(slot).Untitled));
}

TEST_F(JobSave, SaveAsTellsNamesApartThatDifferOnlyInBytesThatAreNoUtf8) {
  // Two Windows-1252 names, "\xE9.qzj" and "\xE8.qzj": different files on disk.
  OpenJob<frmJobCopy>(JobKindCopy, {}, File("\xE9.qzj"));
  auto& window = Open<frmJobImage>(testing::kNewImage);
  const std::string other = File("\xE8.qzj");
  ScriptedAnswers answers;
  // A comparison that decoded both names would turn each bad byte into the same replacement
  // character, see one name twice and refuse this save.
  answers.Expect(QuestionKind::SaveFile, "Naamloos", Chosen(other));
  EXPECT_TRUE(SaveJobFileAs(window.Slot()));
  EXPECT_EQ(Jobs().RunState(window.Slot()).JobPath, other);
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(JobSave, SaveAsRefusesTheNameOfAnotherOpenJobInOtherAccentedLetters) {
  OpenJob<frmJobCopy>(JobKindCopy, {}, File("\xC3\xA9t\xC3\xA9.qzj"));  // été
  auto& window = Open<frmJobImage>(testing::kNewImage);
  ScriptedAnswers answers;
  // This is "ÉTÉ" in UTF-8. Folding only the letters A to Z would change the T but leave the bytes
  // C3 89 and C3 A9 different, and the clash would go unseen.
  answers.Expect(QuestionKind::SaveFile, "Naamloos", Chosen(File("\xC3\x89T\xC3\x89.qzj")))
      .ExpectMessage(kSameNameJobMessage, 0);
  EXPECT_FALSE(SaveJobFileAs(window.Slot()));
  EXPECT_TRUE(IsFlagSet(Jobs().RunState(window.Slot()).Untitled));
}

}  // namespace
}  // namespace velto
