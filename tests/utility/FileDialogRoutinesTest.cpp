/*
 * Checks the file and folder dialog routines, with ScriptedAnswers in the place of the user. A
 * test queues its answers in the order the dialogs will ask, calls the routine with a buffer of
 * its own, then compares the returned number, the text in the buffer and the last question asked.
 * The routines remember the folder of the last choice, so the order of the calls within a test
 * matters where starting folders are checked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "TestApplication.h"
#include "utility/QzSub.h"

namespace {

using velto::Answer;
using velto::QuestionKind;
using velto::testing::ScriptedAnswers;

Answer Paths(std::vector<std::string> paths) {
  Answer answer;
  answer.paths = std::move(paths);
  return answer;
}

// Pairs of a label and a pattern, each closed by a bar. The first pattern supplies the extension
// .log that the save tests expect.
constexpr const char* kLogFilter =
    "Logbestand (*.log)|*.log|Tekstbestand (*.txt)|*.txt|Alle bestanden (*.*)|*.*|";

class FileDialogTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { velto::testing::EnsureApplication(); }

  // A caller's buffer with guard bytes after its stated size.
  struct Buffer {
    // Eight '#' characters follow the stated size, so a write past the end changes them and
    // GuardIntact turns false. The starting text and its null must fit within size.
    explicit Buffer(std::size_t size, const std::string& text = {})
        : size(size), bytes(size + 8, '#') {
      std::memcpy(bytes.data(), text.c_str(), text.size() + 1);
    }
    char* data() { return bytes.data(); }
    // Reads up to the first null, so older text behind it does not show.
    std::string Text() const { return bytes.data(); }
    bool GuardIntact() const { return std::string(bytes.end() - 8, bytes.end()) == "########"; }
    std::size_t size;
    std::vector<char> bytes;
  };

  velto::testing::TempFolder folder;
};

TEST_F(FileDialogTest, OpenGivesTheChosenPathAndAsksInThePartsTerms) {
  ScriptedAnswers answers;
  answers.Expect(QuestionKind::OpenFile, "old.qzj", Paths({"/data/job.qzj"}));
  // The text in the buffer goes in as the proposed name, which the question must contain, and is
  // replaced by the chosen path.
  Buffer file(512, "old.qzj");
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 1, nullptr, "Mastering-taak (*.qzj)|*.qzj|", file.data()),
            1);
  EXPECT_EQ(file.Text(), "/data/job.qzj");
  EXPECT_EQ(answers.LastQuestion().filter, "Mastering-taak (*.qzj)|*.qzj|");
  EXPECT_FALSE(answers.LastQuestion().multiSelect);
}

TEST_F(FileDialogTest, SeveralFilesComeAsLinesAndOneAsOneLine) {
  ScriptedAnswers answers;
  answers.Expect(QuestionKind::OpenFile, "", Paths({"/Data/a.wav", "/Data/b.wav", "/Data/c.wav"}))
      .Expect(QuestionKind::OpenFile, "", Paths({"/Data/a.wav"}));
  Buffer list(QZSUB_FILE_LIST_SIZE);
  // Kind 2 returns the number of paths, and every path ends in CR LF, the last one included.
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 2, "Bestanden", "Alle bestanden (*.*)|*.*|", list.data()),
            3);
  EXPECT_EQ(list.Text(), "/Data/a.wav\r\n/Data/b.wav\r\n/Data/c.wav\r\n");
  EXPECT_TRUE(answers.LastQuestion().multiSelect);
  EXPECT_EQ(answers.LastQuestion().title, "Bestanden");
  // The same buffer is used again, so the shorter list must end in its own null for the old lines
  // to disappear.
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 2, nullptr, "Alle bestanden (*.*)|*.*|", list.data()), 1);
  EXPECT_EQ(list.Text(), "/Data/a.wav\r\n");
}

TEST_F(FileDialogTest, PathsThatDoNotFitTheListAreLeftOut) {
  const std::string longPath = "/" + std::string(99998, 'p');  // 100,001 bytes with CR LF
  ScriptedAnswers answers;
  answers.Expect(QuestionKind::OpenFile, "", Paths(std::vector<std::string>(12, longPath)));
  Buffer list(QZSUB_FILE_LIST_SIZE);
  // Only whole lines are written. Nine of the twelve paths take 900,009 bytes; a tenth would bring
  // the text to 1,000,010.
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 2, nullptr, "", list.data()), 9);
  EXPECT_EQ(list.Text().size(), 9u * 100001u);
  EXPECT_TRUE(list.GuardIntact());
}

TEST_F(FileDialogTest, ASaveNameWithoutExtensionGetsTheFiltersFirst) {
  ScriptedAnswers answers;
  answers.ExpectPath(QuestionKind::SaveFile, folder.File("report"))
      .ExpectPath(QuestionKind::SaveFile, folder.File("report.txt"))
      .ExpectPath(QuestionKind::SaveFile, folder.File("notes"));
  Buffer file(QZSUB_FILE_PATH_SIZE);
  // The first pattern of the filter is *.log, so report becomes report.log. In the later calls
  // report.txt already has an extension and stays as it is, and *.* has none to offer, so notes
  // stays bare.
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 5, nullptr, kLogFilter, file.data()), 1);
  EXPECT_EQ(file.Text(), folder.File("report.log"));
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 6, nullptr, kLogFilter, file.data()), 1);
  EXPECT_EQ(file.Text(), folder.File("report.txt"));
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 6, nullptr, "Alle bestanden (*.*)|*.*|", file.data()), 1);
  EXPECT_EQ(file.Text(), folder.File("notes"));
}

TEST_F(FileDialogTest, ReplacingAFileIsAskedAboutOnlyByKindFive) {
  const std::string existing = folder.Write("report.log", "old");
  const std::string other = folder.File("other.log");
  ScriptedAnswers answers;
  // Eight answers serve three calls. The first call uses four: the path, No, the path again and
  // Yes. The call with kind 6 uses one, and the last call uses three: the path, No, and a name
  // that does not exist yet and so needs no confirmation.
  answers.ExpectPath(QuestionKind::SaveFile, existing)
      .ExpectMessage("report.log bestaat al.", 1)  // No: the dialog asks again
      .ExpectPath(QuestionKind::SaveFile, existing)
      .ExpectMessage("Wilt u het bestand vervangen?", 0)  // Yes
      .ExpectPath(QuestionKind::SaveFile, existing)       // kind 6 asks nothing
      .ExpectPath(QuestionKind::SaveFile, existing)
      .ExpectMessage("bestaat al", 1)
      .ExpectPath(QuestionKind::SaveFile, other);
  Buffer file(QZSUB_FILE_PATH_SIZE);
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 5, nullptr, kLogFilter, file.data()), 1);
  EXPECT_EQ(file.Text(), existing);
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 6, nullptr, kLogFilter, file.data()), 1);
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 5, nullptr, kLogFilter, file.data()), 1);
  EXPECT_EQ(file.Text(), other);
}

TEST_F(FileDialogTest, CancelAndOtherKindsLeaveTheTextAlone) {
  ScriptedAnswers answers;
  answers.ExpectCancel(QuestionKind::OpenFile).ExpectCancel(QuestionKind::SaveFile);
  Buffer file(QZSUB_FILE_PATH_SIZE, "proposed.qzj");
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 1, nullptr, kLogFilter, file.data()), 0);
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 5, nullptr, kLogFilter, file.data()), 0);
  // The script is empty by now, so a dialog opened for one of these kinds would fail the test and
  // raise the count above 2.
  for (int kind : {0, 3, 4, 7})
    EXPECT_EQ(GetFilenameForOpenOrSave(0, kind, nullptr, kLogFilter, file.data()), 0) << kind;
  EXPECT_EQ(file.Text(), "proposed.qzj");
  EXPECT_EQ(answers.Asked(), 2);
}

TEST_F(FileDialogTest, APathLongerThanTheBufferIsReportedNotCut) {
  ScriptedAnswers answers;
  // The slash makes this path one character longer than the whole buffer, even before its
  // terminating null.
  answers.ExpectPath(QuestionKind::OpenFile, "/" + std::string(QZSUB_FILE_PATH_SIZE, 'x'));
  Buffer file(QZSUB_FILE_PATH_SIZE, "proposed.qzj");
  // The result -1 keeps a path that is too long apart from a cancelled dialog, which gives 0. In
  // both cases the caller's proposal survives.
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 1, nullptr, kLogFilter, file.data()), -1);
  EXPECT_EQ(file.Text(), "proposed.qzj");
  EXPECT_TRUE(file.GuardIntact());
}

TEST_F(FileDialogTest, FileAndFolderListsWhatExistsAndRemembersTheFolder) {
  const std::string song = folder.Write("music/song.wav", "x");
  const std::string album = folder.File("music");
  ScriptedAnswers answers;
  answers
      .Expect(QuestionKind::OpenFile, "start", Paths({song, album, folder.File("music/gone.wav")}))
      .ExpectCancel(QuestionKind::OpenFile);
  Buffer text(QZSUB_FILE_AND_FOLDER_SIZE, "start");
  EXPECT_EQ(GetFileAndFolder(0, 0, "Toevoegen", "&Toevoegen", text.data()), 2);
  EXPECT_EQ(text.Text(), song + "\r\n" + album + "\r\n");
  EXPECT_EQ(answers.LastQuestion().buttons, std::vector<std::string>{"&Toevoegen"});
  EXPECT_TRUE(answers.LastQuestion().multiSelect);
  // The second dialog starts in the music folder because of the choice before it, not because of
  // the text in the buffer. Cancelling leaves the earlier list in place.
  EXPECT_EQ(GetFileAndFolder(0, 0, nullptr, "OK", text.data()), 0);
  EXPECT_EQ(answers.LastQuestion().initialPath, album);
  EXPECT_EQ(text.Text(), song + "\r\n" + album + "\r\n");
}

TEST_F(FileDialogTest, FileAndFolderKeepsWithinItsBlock) {
  // The file has to exist, since names that do not are left out of the list.
  const std::string name = folder.Write(std::string(200, 'n'), "x");
  ScriptedAnswers answers;
  answers.Expect(QuestionKind::OpenFile, "", Paths(std::vector<std::string>(1000, name)));
  Buffer text(QZSUB_FILE_AND_FOLDER_SIZE);
  // A line is the path with CR LF, and one byte of the block is kept for the null. With lines of
  // 250 bytes, a block of 1,001 bytes would hold 1,000 / 250 = 4 of them.
  const std::size_t line = name.size() + 2;
  EXPECT_EQ(GetFileAndFolder(0, 0, nullptr, "OK", text.data()),
            static_cast<int>((QZSUB_FILE_AND_FOLDER_SIZE - 1) / line));
  EXPECT_TRUE(text.GuardIntact());
}

TEST_F(FileDialogTest, FileDialogsStartAtHomeOrWhereTheLastChoiceWasNeverInTheCurrentFolder) {
  const std::string home = std::getenv("HOME");
  const std::string chosen = folder.Write("jobs/chosen.qzj", "x");
  const std::string proposed = folder.File("jobs/proposed.qzj");
  ScriptedAnswers answers;
  answers.ExpectCancel(QuestionKind::OpenFile)
      .ExpectPath(QuestionKind::OpenFile, chosen)
      .ExpectCancel(QuestionKind::SaveFile)
      .ExpectCancel(QuestionKind::SaveFile)
      .ExpectCancel(QuestionKind::OpenFile);
  // An empty buffer proposes no name, so the expected starting path is the folder with just a
  // slash.
  Buffer file(512, "");
  GetFilenameForOpenOrSave(0, 1, nullptr, kLogFilter, file.data());
  // Nothing chosen yet in this run: the home folder, never the folder the
  // program was started from.
  EXPECT_EQ(answers.LastQuestion().initialPath, home + "/");
  // This choice makes jobs the remembered folder, and also leaves the path of chosen.qzj in file,
  // which the last call of the test passes in again.
  EXPECT_EQ(GetFilenameForOpenOrSave(0, 1, nullptr, kLogFilter, file.data()), 1);
  Buffer name(512, "report.log");
  // A bare name is joined to the remembered folder.
  GetFilenameForOpenOrSave(0, 5, nullptr, kLogFilter, name.data());
  EXPECT_EQ(answers.LastQuestion().initialPath, folder.File("jobs/report.log"));
  // A proposal that is already a full path is taken as it stands and not joined to a folder again.
  Buffer full(512, proposed);
  GetFilenameForOpenOrSave(0, 5, nullptr, kLogFilter, full.data());
  EXPECT_EQ(answers.LastQuestion().initialPath, proposed);
  std::filesystem::remove_all(folder.File("jobs"));
  GetFilenameForOpenOrSave(0, 1, nullptr, kLogFilter, file.data());
  // The last folder has gone: the name is proposed in the home folder.
  EXPECT_EQ(answers.LastQuestion().initialPath, home + "/chosen.qzj");
}

TEST_F(FileDialogTest, TheFolderBrowserStartsWhereItLastEnded) {
  const std::string home = std::getenv("HOME");
  ScriptedAnswers answers;
  // One answer for each of the four calls: a folder, a cancel, a path too long for the buffer, and
  // an empty path.
  answers.ExpectPath(QuestionKind::Folder, folder.Path())
      .ExpectCancel(QuestionKind::Folder)
      .ExpectPath(QuestionKind::Folder, "/" + std::string(QZSUB_FOLDER_SIZE, 'f'))
      .ExpectPath(QuestionKind::Folder, "");
  Buffer chosen(QZSUB_FOLDER_SIZE, "old");
  EXPECT_EQ(ShellGetFolder(0, "Servermap", chosen.data()), 1);
  EXPECT_EQ(answers.LastQuestion().title, "Servermap");
  // No slash follows the home folder here, unlike in the file dialogs, where a file name may come
  // after it.
  EXPECT_EQ(answers.LastQuestion().initialPath, home);  // nothing chosen before
  EXPECT_EQ(chosen.Text(), folder.Path());
  EXPECT_EQ(ShellGetFolder(0, "Servermap", chosen.data()), 0);
  EXPECT_EQ(answers.LastQuestion().initialPath, folder.Path());
  // Of the four calls the first alone brings a new text; the cancel and this failure must leave
  // that folder in the buffer.
  EXPECT_EQ(ShellGetFolder(0, "Servermap", chosen.data()), -1);  // does not fit
  EXPECT_EQ(chosen.Text(), folder.Path());
  EXPECT_TRUE(chosen.GuardIntact());
  // This answer is not a cancel, but without a path it gives the same 0.
  EXPECT_EQ(ShellGetFolder(0, "Servermap", chosen.data()), 0);  // no file-system folder
}

}  // namespace
