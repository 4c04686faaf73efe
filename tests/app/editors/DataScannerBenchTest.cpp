// The data-job scanner's build pass against the engine client: what reaches
// the data image, in which order, with which sizes, times and attributes,
// and how a refusal or the user's choice ends the walk. The engine's
// data-image calls are answered by a log in front of the stand-in.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QThread>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "IsoListing.h"
#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/DataScanner.h"
#include "tests/app/engine/ScriptedEngine.h"

namespace velto {
namespace {

// Runs the scanner's build pass on small folder trees and compares, call by call, what it hands to
// the engine. SetUp puts the functions of ImageLog into the scripted engine's client; they write a
// line of text for each image call and answer with success unless a test asks for a refusal. Tests
// add entries to the job record, call ScanJobFiles and read the log. The log is static, because
// the client's entries take no object, so it must be reset between tests. The last two tests
// bypass it by letting the engine hook return a client they loaded themselves.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

namespace fs = std::filesystem;

// SetUp stores this handle in the job's run state, and Answer checks that the image calls bring it
// back.
constexpr std::int32_t kImage = 42;
// A modification time past 2106, so that both halves of it count.
constexpr std::int64_t kModified = (std::int64_t{1} << 32) + 2;

// The engine's data-image calls, written down as they come.
struct ImageLog {
  static inline std::vector<std::string> calls;
  // Kept apart from the calls because source paths contain the temporary folder's name, which the
  // expected lists could not spell out.
  static inline std::vector<std::string> sources;
  static inline int refuseCall = 0;  // 1-based; 0 none
  static inline std::int32_t refusal = QZ_ERR_FILE;
  static inline std::map<std::string, std::int32_t> nameAnswers;
  static inline std::vector<std::pair<std::string, std::int32_t>> nameChecks;

  // Clearing the calls also restarts the numbering that refuseCall relies on. The refusal code
  // keeps its value.
  static void Reset() {
    calls.clear();
    sources.clear();
    refuseCall = 0;
    nameAnswers.clear();
    nameChecks.clear();
  }
  // Puts the low half first: the shared modification time, 2^32 + 2, reads "2/1", and no time
  // reads "0/0".
  static std::string Time(std::int32_t low, std::int32_t high) {
    return std::to_string(low) + "/" + std::to_string(high);
  }
  // The call is written down before the comparison, so the size is its own 1-based number and a
  // refused call still appears as the last line of the log.
  static std::int32_t Answer(std::int32_t image, std::string call) {
    EXPECT_EQ(image, kImage);
    calls.push_back(std::move(call));
    return static_cast<int>(calls.size()) == refuseCall ? refusal : QZ_OK;
  }
  static std::int32_t AddFolder(std::int32_t image, const char* discPath, std::int32_t attributes,
                                std::int32_t timeLow, std::int32_t timeHigh) {
    return Answer(image, std::string("folder ") + discPath + " " + std::to_string(attributes) +
                             " " + Time(timeLow, timeHigh));
  }
  // The size is a signed 32-bit number here, so a file one byte below 4 GiB is logged with size
  // -1.
  static std::int32_t AddFile(std::int32_t image, const char* discPath, const char* source,
                              std::int32_t attributes, std::int32_t size, std::int32_t timeLow,
                              std::int32_t timeHigh) {
    sources.push_back(source);
    return Answer(image, std::string("file ") + discPath + " " + std::to_string(attributes) + " " +
                             std::to_string(size) + " " + Time(timeLow, timeHigh));
  }
  static std::int32_t AddFile64(std::int32_t image, const char* discPath, const char* source,
                                std::int32_t attributes, std::int32_t sizeLow,
                                std::int32_t sizeHigh, std::int32_t timeLow, std::int32_t timeHigh,
                                std::int32_t reserved) {
    EXPECT_EQ(reserved, 0);
    sources.push_back(source);
    return Answer(image, std::string("file64 ") + discPath + " " + std::to_string(attributes) +
                             " " + std::to_string(sizeLow) + "/" + std::to_string(sizeHigh) + " " +
                             Time(timeLow, timeHigh));
  }
  // Name checks go into a list of their own, so they do not shift the call numbers that refuseCall
  // and the abort count use. Names without a scripted answer are accepted.
  static std::int32_t CheckIsoName(const char* name, std::int32_t level, std::int32_t reserved1,
                                   std::int32_t reserved2) {
    EXPECT_EQ(reserved1, 0);
    EXPECT_EQ(reserved2, 0);
    nameChecks.emplace_back(name, level);
    const auto answer = nameAnswers.find(name);
    return answer == nameAnswers.end() ? QZ_OK : answer->second;
  }
};

// Puts the log in front of the client's data-image calls.
void InstallImageLog(qz::QzEngineClient& client) {
  client.QzAddFolder = &ImageLog::AddFolder;
  client.QzAddFile = &ImageLog::AddFile;
  client.QzAddFile64 = &ImageLog::AddFile64;
  client.QzCheckIsoName = &ImageLog::CheckIsoName;
}

// Sets access and modification time alike, and for a link the link's own. The temporary folder's
// file system must be able to hold seconds beyond 32 bits. A failed assertion leaves this helper
// but not the test that called it.
void SetModified(const std::string& path) {
  const timespec times[2] = {{kModified, 0}, {kModified, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class DataScannerBench : public testing::JobWindowTest {
protected:
  void SetUp() override {
    JobWindowTest::SetUp();
    ImageLog::Reset();
    testing::ScriptedEngine::Install();
    // The log goes in after the scripted engine, since it replaces four entries of that client.
    InstallImageLog(testing::ScriptedEngine::client);
    slot_ = AllocateJobSlot();
    Jobs().Record(slot_).Kind = JobKindData;
    // File system 3 allows names of up to 106 characters, which the test on bad names builds on.
    Jobs().Record(slot_).CdFileSystem = 3;
    Jobs().RunState(slot_).ImageHandle = kImage;
    Settings().CheckReadable = -1;
    // The walk calls this hook while it runs. Several image calls may pass between two of these
    // moments, so the test is "at least" and not "exactly" the wanted number.
    JobExecutionHooks().goEvents = [this](int) {
      if (abortAfterCalls_ != 0 && static_cast<int>(ImageLog::calls.size()) >= abortAfterCalls_)
        Jobs().RunState(slot_).AbortRequested = FlagOn;
    };
  }

  // An entry is a line with the disc path and the source, each closed by a bar. The count is kept
  // beside the text and has to rise with it.
  void AddEntry(const std::string& discPath, const std::string& source) {
    Jobs().Record(slot_).EntryList += discPath + "|" + source + "|\r\n";
    ++Jobs().Record(slot_).EntryCount;
  }

  // The tree of most tests, every item with the same time.
  void MakeTree() {
    tree_.Write("music/a.mp3", "aaa");
    tree_.Write("music/sub/b.txt", "bb");
    tree_.Write("music/sub/deeper/c.txt", "c");
    fs::create_directories(tree_.File("music/empty"));
    tree_.Write("letters/brief.txt", "Beste");
    // Times are set after all files are written, because creating a file changes the time of its
    // folder. The folder music is not in the list: it reaches the image through the entry's disc
    // path, and such folders carry no time.
    for (const char* path : {"music/a.mp3", "music/sub/b.txt", "music/sub/deeper/c.txt",
                             "music/sub/deeper", "music/sub", "music/empty", "letters/brief.txt"})
      SetModified(tree_.File(path));
    AddEntry("/music/*.*", tree_.File("music") + "/*.*");
    // The file is called brief.txt on the hard disk and a.txt on the disc, so a mix-up of the two
    // names would show.
    AddEntry("/Brief/a.txt", tree_.File("letters/brief.txt"));
  }

  testing::TempFolder tree_;
  int slot_ = 0;
  int abortAfterCalls_ = 0;
};

// Folders as the walk meets them; a folder's files together at its end,
// last name first, which the image library takes at once whatever their number.
TEST_F(DataScannerBench, EveryFolderAndFileReachesTheImageInOrderWithItsTime) {
  MakeTree();
  // A second file directly in music makes the order within a folder visible: b.mp3 has to come
  // before a.mp3.
  tree_.Write("music/b.mp3", "bbbb");
  SetModified(tree_.File("music/b.mp3"));
  testing::ScriptedAnswers answers;
  EXPECT_TRUE(ScanJobFiles(slot_, ScanBuild));
  // Folders carry attribute 16 and files 32, followed for files by the size in bytes. Folders
  // named by an entry's disc path have time 0/0, those found on the hard disk have their own, 2/1.
  // A folder's subfolders are finished before its own files are sent.
  EXPECT_EQ(ImageLog::calls, (std::vector<std::string>{
                                 "folder / 16 0/0",
                                 "folder /music/ 16 0/0",
                                 "folder /music/empty/ 16 2/1",
                                 "folder /music/sub/ 16 2/1",
                                 "folder /music/sub/deeper/ 16 2/1",
                                 "file /music/sub/deeper/c.txt 32 1 2/1",
                                 "file /music/sub/b.txt 32 2 2/1",
                                 "file /music/b.mp3 32 4 2/1",
                                 "file /music/a.mp3 32 3 2/1",
                                 "folder /Brief/ 16 0/0",
                                 "file /Brief/a.txt 32 5 2/1",
                             }));
  EXPECT_EQ(ImageLog::sources.back(), tree_.File("letters/brief.txt"));
}

TEST_F(DataScannerBench, WithTheMasteringDateEveryItemGetsTimeNought) {
  MakeTree();
  Jobs().Record(slot_).FileDates = 1;
  testing::ScriptedAnswers answers;
  EXPECT_TRUE(ScanJobFiles(slot_, ScanBuild));
  // The blank in front matters: without it a time such as "10/0/0" or a low half ending in 0 could
  // pass as nought.
  for (const std::string& call : ImageLog::calls) EXPECT_TRUE(call.ends_with(" 0/0")) << call;
}

TEST_F(DataScannerBench, AttributesFollowTheFileItself) {
  const std::string locked = tree_.Write("docs/locked.txt", "l");
  ::chmod(locked.c_str(), 0444);
  tree_.Write("docs/.htaccess", "h");  // a leading dot is no attribute on Linux
  // These files carry the moment of writing, so the mastering date is chosen to get times the list
  // below can state.
  Jobs().Record(slot_).FileDates = 1;
  AddEntry("/docs/*.*", tree_.File("docs") + "/*.*");
  testing::ScriptedAnswers answers;
  EXPECT_TRUE(ScanJobFiles(slot_, ScanBuild));
  // A file nobody may write gets 32 + 1 = 33. The dot file sorts first by name and is therefore
  // sent last.
  EXPECT_EQ(ImageLog::calls, (std::vector<std::string>{"folder / 16 0/0", "folder /docs/ 16 0/0",
                                                       "file /docs/locked.txt 33 1 0/0",
                                                       "file /docs/.htaccess 32 1 0/0"}));
}

TEST_F(DataScannerBench, FilesOfFourGigabytesAndMoreTakeThe64BitCall) {
  const std::int64_t fourGiB = std::int64_t{1} << 32;
  for (const auto& [name, size] : std::vector<std::pair<std::string, std::int64_t>>{
           {"a-below.iso", fourGiB - 1}, {"b-exact.iso", fourGiB}, {"c-above.iso", fourGiB + 5}}) {
    const std::string path = tree_.Write("big/" + name, "");
    fs::resize_file(path, static_cast<std::uintmax_t>(size));  // sparse: no disc space used
  }
  Jobs().Record(slot_).FileDates = 1;
  AddEntry("/big/*.*", tree_.File("big") + "/*.*");
  testing::ScriptedAnswers answers;
  EXPECT_TRUE(ScanJobFiles(slot_, ScanBuild));
  // The limit lies at exactly 2^32 bytes. One byte less still fits the 32-bit call and appears as
  // -1 when read as signed; 2^32 itself splits into low 0 and high 1, and five bytes more into 5
  // and 1.
  EXPECT_EQ(ImageLog::calls,
            (std::vector<std::string>{
                "folder / 16 0/0", "folder /big/ 16 0/0", "file64 /big/c-above.iso 32 5/1 0/0",
                "file64 /big/b-exact.iso 32 0/1 0/0", "file /big/a-below.iso 32 -1 0/0"}));
}

TEST_F(DataScannerBench, ARefusalIsReportedAndEndsTheWalk) {
  MakeTree();
  // Five folders go first: the root, music, empty, sub and deeper.
  ImageLog::refuseCall = 6;  // the first file
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Fout -22 in Qz-engine.", 0);
  // An outcome is put in beforehand so that the check below proves the refusal clears it.
  Jobs().RunState(slot_).HeldOutcome = kOutcomeAbortedByUser;
  EXPECT_FALSE(ScanJobFiles(slot_, ScanBuild));
  // The refused call is the sixth and the last; nothing may follow it.
  EXPECT_EQ(ImageLog::calls.size(), 6u);
  EXPECT_EQ(ImageLog::calls.back().rfind("file ", 0), 0u) << ImageLog::calls.back();
  EXPECT_EQ(Jobs().RunState(slot_).HeldOutcome, kNoOutcome)
      << "the recording ends with errors, not as stopped by the user";

  ImageLog::Reset();
  // Has to be set after Reset, which puts it back to 0 and starts counting from 1 again.
  ImageLog::refuseCall = 1;  // the root
  answers.ExpectMessage("Fout -22 in Qz-engine.", 0);
  EXPECT_FALSE(ScanJobFiles(slot_, ScanBuild));
  EXPECT_EQ(ImageLog::calls.size(), 1u);
}

TEST_F(DataScannerBench, BadNamesAreLeftOutWhenTheUserGoesOnAndCancelTheRecordingOtherwise) {
  MakeTree();
  // With its extension the name has 111 characters, over the 106 that file system 3 takes.
  const std::string longName = std::string(107, 'n') + ".mp3";
  tree_.Write("music/" + longName, "long");
  testing::ScriptedAnswers answers;
  // The 0 picks the first button, OK, which goes on without the listed names; the 1 further down
  // picks Annuleren.
  answers.ExpectMessage("/music/" + longName + "|-1|", 0);
  EXPECT_TRUE(ScanJobFiles(slot_, ScanBuild));
  EXPECT_EQ(answers.LastQuestion().buttons, (std::vector<std::string>{"OK", "Annuleren"}));
  for (const std::string& call : ImageLog::calls)
    EXPECT_EQ(call.find(longName), std::string::npos) << call;
  // The same number the tree gives without the long name: six folders and four files, the root
  // included.
  EXPECT_EQ(ImageLog::calls.size(), 10u);

  answers.ExpectMessage("/music/" + longName + "|-1|", 1);
  EXPECT_FALSE(ScanJobFiles(slot_, ScanBuild)) << "the recording is cancelled";
}

TEST_F(DataScannerBench, StopEndsTheBuildWithFalse) {
  MakeTree();
  abortAfterCalls_ = 4;
  testing::ScriptedAnswers answers;
  EXPECT_FALSE(ScanJobFiles(slot_, ScanBuild));
  // Where the walk stops depends on when it next looks at the flag, so the test asks for fewer
  // calls than the full ten and not for an exact count.
  EXPECT_LT(ImageLog::calls.size(), 10u);
}

TEST_F(DataScannerBench, IsoLevelsAskTheEngineAndTranslateItsAnswer) {
  ImageLog::nameAnswers = {{"TOOLONGNAME.TXT", QZ_ERR_NAME_LENGTH},
                           {"bad name.txt", QZ_ERR_NAME_CHARACTER},
                           {"ODD.TXT", QZ_ERR_ARGUMENT}};
  // File system 0 asks the engine with level 1 and file system 1 with level 1024, as the recorded
  // checks below show. Two of the engine's codes are translated into the scanner's own; the rest
  // count as no objection.
  EXPECT_EQ(CheckNameForFileSystem(0, "TOOLONGNAME.TXT"), kBadNameLength);
  EXPECT_EQ(CheckNameForFileSystem(0, "bad name.txt"), kBadNameCharacter);
  EXPECT_EQ(CheckNameForFileSystem(1, "ODD.TXT"), 0) << "any other answer is valid";
  EXPECT_EQ(CheckNameForFileSystem(1, "GOOD.TXT"), 0);
  EXPECT_EQ(
      ImageLog::nameChecks,
      (std::vector<std::pair<std::string, std::int32_t>>{
          {"TOOLONGNAME.TXT", 1}, {"bad name.txt", 1}, {"ODD.TXT", 1024}, {"GOOD.TXT", 1024}}));
  ImageLog::nameChecks.clear();
  // A bar would break the lines of the entry list, so the name is refused before the engine is
  // asked.
  EXPECT_EQ(CheckNameForFileSystem(0, "a|b"), kBadNameCharacter);
  EXPECT_TRUE(ImageLog::nameChecks.empty()) << "no engine can record such a name";
}

TEST_F(DataScannerBench, TheEnginesOwnIsoRulesReachTheNameCheck) {
  // Static, because the hook returns its address and a function without captures can still reach
  // it; the client must also outlive the test body for as long as the hook is in place.
  static qz::QzEngineClient engine;
  std::string error;
  ASSERT_TRUE(engine.Load(std::string(), &error)) << error;
  JobExecutionHooks().engine = [] { return &engine; };
  EXPECT_EQ(CheckNameForFileSystem(0, "README.TXT"), 0);
  // Nine characters before the dot, where ISO level 1 allows eight.
  EXPECT_EQ(CheckNameForFileSystem(0, "LONGNAME1.TXT"), kBadNameLength);
  EXPECT_EQ(CheckNameForFileSystem(0, "readme.txt"), 0) << "recorded in upper case";
  EXPECT_EQ(CheckNameForFileSystem(0, "read-me.txt"), kBadNameCharacter);
  EXPECT_EQ(CheckNameForFileSystem(1, "read-me.txt"), 0) << "a character DOS takes";
  EXPECT_EQ(CheckNameForFileSystem(1, "read me.txt"), kBadNameCharacter);
  EXPECT_EQ(CheckNameForFileSystem(1, std::string(31, 'A')), 0);
  EXPECT_EQ(CheckNameForFileSystem(1, std::string(32, 'A')), kBadNameLength);
}

TEST_F(DataScannerBench, TheEngineStandInTakesEverythingTheBuildHandsIt) {
  ::setenv("VELTODVD_BENCH", dataFolder_.Folder().File("bench").c_str(), 1);
  static qz::QzEngineClient engine;
  std::string error;
  ASSERT_TRUE(engine.Load(std::string(), &error)) << error;
  ASSERT_EQ(engine.QzEngineStart(1), QZ_OK);
  JobExecutionHooks().engine = [] { return &engine; };
  MakeTree();
  AddEntry("/Brief/b.txt", tree_.File("music/sub/b.txt"));  // "/Brief/" a second time
  // The image's own files lie in a folder the job records.
  JobRunState& state = Jobs().RunState(slot_);
  state.TempDbPath = tree_.File("music/~QzJ1DB.tmp");
  state.TempCaPath = tree_.File("music/~QzJ1CA.tmp");
  // Filled with zeros because string::copy adds no terminator. The paths must therefore be shorter
  // than QZ_PATH_SIZE.
  std::vector<char> tree(QZ_PATH_SIZE, '\0');
  std::vector<char> catalog(QZ_PATH_SIZE, '\0');
  state.TempDbPath.copy(tree.data(), state.TempDbPath.size());
  state.TempCaPath.copy(catalog.data(), state.TempCaPath.size());
  const std::int32_t handle = engine.QzOpenHandle();
  ASSERT_GE(handle, 0);
  // Replaces the handle from SetUp, so that the scan fills an image the engine really opened.
  // Negative handles are errors.
  state.ImageHandle = engine.QzNewDataImage(handle, 0, 0, tree.data(), catalog.data());
  ASSERT_GE(state.ImageHandle, 0);

  testing::ScriptedAnswers answers;  // a refusal would show its code
  EXPECT_TRUE(ScanJobFiles(slot_, ScanBuild));

  // What the image holds: the tree, without the image's own scratch files.
  const std::string iso = tree_.File("image.iso");
  std::vector<char> file(QZ_PATH_SIZE, '\0');
  iso.copy(file.data(), iso.size());
  char label[40] = "SCAN", text[40] = "";
  ASSERT_GE(engine.QzSaveDataImageTrack(handle, state.ImageHandle, file.data(), 0, label, text,
                                        text, text, 40),
            0);
  // The engine answers 80 while the track is being written. The loop waits up to 12000 times 5 ms,
  // a minute, and a job still running after that fails the check for QZ_OK.
  std::int32_t running = 80;
  for (int poll = 0; poll < 12000 && running == 80; ++poll) {
    std::int32_t done = 0, total = 0;
    running = engine.QzRunningStatus(handle, 0, &done, &total);
    if (running == 80) QThread::msleep(5);
  }
  EXPECT_EQ(running, QZ_OK);
  // Reading the written image back shows that folders, renamed files and the empty folder arrived
  // and that the two scratch files in music did not. The image file lies beside the recorded
  // folders, so it is no part of the scan.
  EXPECT_EQ(testing::PathsOf(testing::ReadTree(iso, "any")),
            (std::vector<std::string>{
                "Brief/", "Brief/a.txt", "Brief/b.txt", "music/", "music/a.mp3", "music/empty/",
                "music/sub/", "music/sub/b.txt", "music/sub/deeper/", "music/sub/deeper/c.txt"}));
  // The image was made on the handle, so it is closed first.
  engine.QzCloseImage(Jobs().RunState(slot_).ImageHandle);
  engine.QzCloseHandle(handle);
}

}  // namespace
}  // namespace velto
