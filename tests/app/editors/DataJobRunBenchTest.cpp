// Data jobs run end to end on a bench of simulated drives: the real data
// job window, Start, the scanner, the job engine on the windows' timers and
// the engine stand-in's ISO 9660 sessions. What a run recorded is read back
// the way a user would: the disc put into the reader, its files taken from
// the drive letter's root and compared with the sources; and, when
// libcdio's tools are installed, from outside the program as well.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/BuildImageWindow.h"
#include "app/editors/DataJobWindow.h"
#include "app/editors/DataScanner.h"
#include "app/editors/JobWindowHost.h"
#include "app/engine/JobEngine.h"
#include "app/engine/JobStart.h"
#include "app/shell/EngineStart.h"
#include "app/shell/JobFile.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/Media.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"
#include "platform/qz/QzEngineClient.h"
#include "platform/win/DriveRoots.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

namespace fs = std::filesystem;

constexpr double kTimeScale = 0.01;
constexpr int kRunLimitMs = 120000;
constexpr int kActionRecord = 2;
constexpr int kActionRecordVerify = 4;
// CdRecordType: track at once, the disc left open for another session.
constexpr int kTrackAtOnceOpen = 2;
constexpr int kDiscAtOnceClosed = 3;
constexpr int kImportLastSession = 0;
constexpr char kImageDone[] = "Bewerking met succes voltooid.";

std::string FileBytes(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

std::string RandomBytes(std::size_t count, unsigned seed) {
  std::string bytes(count, '\0');
  std::mt19937 random(seed);
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A name of exactly `characters` characters (not bytes): the ASCII stem,
// "é" up to the length, then the ASCII extension.
std::string NameOfLength(const std::string& stem, std::size_t characters,
                         const std::string& extension = "") {
  std::string name = stem;
  for (std::size_t count = stem.size() + extension.size(); count < characters; ++count)
    name += "\xC3\xA9";
  return name + extension;
}

// The same in ASCII, filled with "X".
std::string AsciiNameOfLength(const std::string& stem, std::size_t characters,
                              const std::string& extension = "") {
  return stem + std::string(characters - stem.size() - extension.size(), 'X') + extension;
}

// What a folder holds, by path relative to it: files with their bytes,
// folders (also empty ones) with a trailing "/" and no bytes.
using Tree = std::map<std::string, std::string>;

Tree TreeOf(const std::string& folder) {
  Tree tree;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = fs::relative(it->path(), folder).string();
    if (it->is_directory())
      tree[relative + "/"] = "";
    else if (it->is_regular_file())
      tree[relative] = FileBytes(it->path().string());
  }
  return tree;
}

// The tree placed under a folder of the disc.
Tree Under(const std::string& discFolder, const Tree& tree) {
  Tree placed{{discFolder + "/", ""}};
  for (const auto& [path, bytes] : tree) placed[discFolder + "/" + path] = bytes;
  return placed;
}

Tree Merged(Tree first, const Tree& second) {
  for (const auto& [path, bytes] : second) first[path] = bytes;
  return first;
}

// One item of an "iso-info -l" listing.
struct ListedItem {
  bool folder = false;
  std::int64_t sector = 0;
  std::int64_t size = 0;
  std::string name;
};

// The items of the listing, "." and ".." left out.
std::vector<ListedItem> ParseListing(const std::string& listing) {
  static const std::regex kItem(
      R"(^  ([d-])\S*.*\[LSN +(\d+)\] +(\d+) \w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d  (.*)$)");
  std::vector<ListedItem> items;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, kItem)) continue;
    if (match[4] == "." || match[4] == "..") continue;
    items.push_back({match[1] == "d", std::stoll(match[2]), std::stoll(match[3]), match[4]});
  }
  return items;
}

std::string BytesAt(const std::string& path, std::int64_t offset, std::int64_t count) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(count), '\0');
  file.seekg(offset);
  file.read(bytes.data(), static_cast<std::streamsize>(count));
  return file ? bytes : std::string("(unreadable)");
}

// An ISO image checked from outside the program, with libcdio's iso-info
// (left out when it is not installed): the image is a file system another
// reader takes, with as many folders as the tree and, at the sectors the
// listing gives, exactly the tree's files. Names are the mount folder's to
// check: the Joliet tree iso-info reads keeps at most 103 characters of a
// name (the stand-in's library's limit).
void ExpectIsoHolds(const std::string& image, const Tree& tree) {
  const QString program = QStandardPaths::findExecutable("iso-info");
  if (program.isEmpty()) return;
  QProcess process;
  process.start(program, {"--no-header", "-l", "-i", QString::fromStdString(image)});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0);
  const std::string listing = process.readAllStandardOutput().toStdString();
  std::vector<std::string> listed;
  std::size_t folders = 0;
  for (const ListedItem& item : ParseListing(listing)) {
    if (item.folder)
      ++folders;
    else
      listed.push_back(BytesAt(image, item.sector * 2048, item.size));
  }
  std::vector<std::string> expected;
  std::size_t expectedFolders = 0;
  for (const auto& [path, bytes] : tree) {
    if (path.ends_with('/'))
      ++expectedFolders;
    else
      expected.push_back(bytes);
  }
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folders, expectedFolders) << listing;
  EXPECT_TRUE(listed == expected) << listed.size() << " files listed, " << expected.size()
                                  << " expected\n"
                                  << listing;
}

struct LoggedEvent {
  int job = 0;
  int code = 0;
  std::string text;
};

class DataJobsRunOnTheBench : public testing::JobWindowTest {
protected:
  void SetUp() override {
    JobWindowTest::SetUp();
    benchFolder_ = dataFolder_.Folder().File("bench");
    ::setenv("VELTODVD_BENCH", benchFolder_.c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    std::string error;
    ASSERT_TRUE(engine_.Load(std::string(), &error)) << error;
    EngineStartHost host;
    host.debugMode = true;
    host.letEventsRun = [](int) {};
    ASSERT_TRUE(InitEngineAndScanBuses(engine_, Drives(), false, host));
    JobWindowServices().engine = [this] { return &engine_; };
    JobExecutionHooks().engine = [this] { return &engine_; };
    JobWindowServices().jobEngineTick = JobEngineTick;
    InstallJobEngineHooks();
    JobExecutionHooks().logAdd = [this](int job, int code, const std::string& text) {
      events_.push_back({job, code, text});
    };
    tempFolder_ = dataFolder_.Folder().File("temp");
    fs::create_directories(tempFolder_);
    AppSettings& settings = Settings();
    settings.TempFolder = tempFolder_;
    settings.ShowConfirmation = 0;
    settings.ShowResultBox = 0;
    settings.PauseAfterRound = 0;
    settings.RoundEndTrays = 1;
    settings.TrayCloseSeconds = 0;
    settings.CheckReadSpeed = 0;
    settings.CountOnlyGoodDiscs = 0;
    recorder1_ = Drives().IndexOfUnit(bench::kDefaultRecorder1);
    recorder2_ = Drives().IndexOfUnit(bench::kDefaultRecorder2);
    reader_ = Drives().IndexOfUnit(bench::kDefaultReader);
    ASSERT_GE(recorder1_, 0);
    ASSERT_GE(recorder2_, 0);
    ASSERT_GE(reader_, 0);
    // CDs, so that the job's CD file system is the one recorded.
    ChangeBench([](bench::BenchState& state) {
      for (int id : {bench::kDefaultRecorder1, bench::kDefaultRecorder2}) {
        bench::Unit* recorder = bench::FindUnit(state, id);
        recorder->stack.blankMedia = bench::kCdR;
        bench::InsertDisc(state, *recorder, bench::AddBlank(state, bench::kCdR),
                          Clock::Instance().NowMs());
      }
    });
    writtenBefore_ = WrittenDiscIds();
  }

  void TearDown() override {
    JobWindowTest::TearDown();
    EndEngine(engine_, Drives());
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  // Lets the job windows' timers run until the job has ended (or, refused
  // at Start, never began).
  JobRunStateCode RunUntilEnded(int slot, int limitMs = kRunLimitMs) {
    const std::int64_t until = Clock::Instance().NowMs() + limitMs;
    while (Clock::Instance().NowMs() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      const JobRunStateCode code = Jobs().RunState(slot).RunState;
      if (code <= JobRunStateCode::AbortedByUser) return code;
      QThread::msleep(1);
    }
    return Jobs().RunState(slot).RunState;
  }

  // A data job of the entries ("disc path|source|" lines) on the recorders.
  frmJobData& OpenDataJob(const std::vector<std::pair<std::string, std::string>>& entries,
                          std::vector<int> recorders, int copies, int action,
                          const std::function<void(JobRecord&)>& more = {}) {
    return OpenJob<frmJobData>(JobKindData, [&](JobRecord& record) {
      for (const auto& [discPath, source] : entries) {
        record.EntryList += discPath + "|" + source + "|\r\n";
        ++record.EntryCount;
      }
      record.VolumeLabel = "ARCHIEF";
      record.CdRecordType = kDiscAtOnceClosed;
      record.RecorderCount = static_cast<std::int32_t>(recorders.size());
      for (std::size_t i = 0; i < recorders.size(); ++i) record.Recorders[i] = recorders[i];
      record.Copies = copies;
      record.Action = action;
      record.VerifyEvery = 0;
      if (more) more(record);
    });
  }

  void ChangeBench(const std::function<void(bench::BenchState&)>& change) {
    std::string error;
    ASSERT_TRUE(bench::Bench(benchFolder_).Update(change, &error)) << error;
  }

  std::set<std::string> WrittenDiscIds() {
    std::set<std::string> ids;
    bench::Bench(benchFolder_).Read([&](const bench::BenchState& state) {
      for (const auto& [id, disc] : bench::AllDiscs(state))
        if (!disc.tracks.empty()) ids.insert(id);
    });
    return ids;
  }

  // The discs first written since the test began (damaged ones apart).
  std::vector<bench::Disc> RecordedDiscs() {
    std::vector<bench::Disc> discs;
    bench::Bench(benchFolder_).Read([&](const bench::BenchState& state) {
      for (const auto& [id, disc] : bench::AllDiscs(state)) {
        if (!writtenBefore_.contains(id) && !disc.tracks.empty() && !disc.damaged)
          discs.push_back(disc);
      }
    });
    return discs;
  }

  bench::Disc DiscNamed(const std::string& id) {
    bench::Disc found;
    bench::Bench(benchFolder_).Read([&](const bench::BenchState& state) {
      if (const bench::Disc* disc = bench::FindDisc(state, id)) found = *disc;
    });
    return found;
  }

  // The disc put into the reader: the files its drive letter's root shows.
  // The reader is emptied first, so that nothing shown comes from the disc
  // before.
  Tree FilesOnDisc(const std::string& disc) {
    const std::string root = DriveRootFolder(static_cast<char>(Drives()[reader_].Letter));
    EXPECT_FALSE(root.empty());
    ChangeBench([&](bench::BenchState& state) {
      bench::RemoveDisc(state, *bench::FindUnit(state, bench::kDefaultReader));
    });
    EXPECT_TRUE(TreeOf(root).empty());
    ChangeBench([&](bench::BenchState& state) {
      bench::Unit* reader = bench::FindUnit(state, bench::kDefaultReader);
      bench::InsertDisc(state, *reader, disc, Clock::Instance().NowMs());
    });
    return TreeOf(root);
  }

  // The data of a disc that was recorded in one session from sector 0: an
  // ISO image as a tool outside the program reads one.
  std::string SingleSessionImage(const bench::Disc& disc) {
    EXPECT_EQ(disc.tracks.size(), 1u);
    EXPECT_EQ(disc.tracks.front().start, 0);
    return bench::Bench(benchFolder_).TrackPath(disc.id, disc.tracks.front());
  }

  // Puts a disc back into the recorder, as an operator would.
  void PutIntoRecorder(int unitId, const std::string& disc) {
    ChangeBench([&](bench::BenchState& state) {
      bench::InsertDisc(state, *bench::FindUnit(state, unitId), disc, Clock::Instance().NowMs());
    });
  }

  std::vector<int> Codes(int slot) const {
    std::vector<int> codes;
    for (const LoggedEvent& event : events_)
      if (event.job == slot) codes.push_back(event.code);
    return codes;
  }
  bool Logged(int slot, int code) const {
    const std::vector<int> codes = Codes(slot);
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  std::vector<std::string> LoggedTexts(int slot, int code) const {
    std::vector<std::string> texts;
    for (const LoggedEvent& event : events_)
      if (event.job == slot && event.code == code) texts.push_back(event.text);
    return texts;
  }
  static std::string ResultText(JobWindowBase& window) {
    return window.lblStatus()->text().toStdString();
  }

  testing::TempFolder sources_;
  testing::ScriptedAnswers answers_;
  qz::QzEngineClient engine_;
  std::string benchFolder_;
  std::string tempFolder_;
  std::vector<LoggedEvent> events_;
  std::set<std::string> writtenBefore_;
  int recorder1_ = -1;
  int recorder2_ = -1;
  int reader_ = -1;
};

// A tree of nested folders whose every name is as long as the file system
// allows (`folderLength` for folders, where ISO level 1 takes no extension),
// with an empty file and an empty folder.
Tree WriteTreeAtLimit(const testing::TempFolder& folder, const std::string& root,
                      std::size_t length, bool ascii, std::size_t folderLength = 0) {
  const auto name = [&](const std::string& stem, const std::string& extension) {
    const std::size_t characters = extension.empty() && folderLength ? folderLength : length;
    return ascii ? AsciiNameOfLength(stem, characters, extension)
                 : NameOfLength(stem, characters, extension);
  };
  const std::string outer = name("MAP1", "");
  const std::string inner = name("MAP2", "");
  folder.Write(root + "/" + outer + "/" + name("DOC1", ".TXT"), RandomBytes(70000, 1));
  folder.Write(root + "/" + outer + "/" + inner + "/" + name("DOC2", ".BIN"), RandomBytes(5000, 2));
  folder.Write(root + "/" + outer + "/" + inner + "/" + name("LEEG", ".TXT"), "");
  folder.Write(root + "/" + name("DOC3", ".TXT"), "Beste lezer,\r\n");
  fs::create_directories(folder.File(root + "/" + name("MAP3", "")));
  return TreeOf(folder.File(root));
}

TEST_F(DataJobsRunOnTheBench,
       ThreeCopiesOnTwoRecordersHoldEveryFileOfTheTreeUnderJolietsLongestNames) {
  constexpr std::size_t kJolietLimit = 106;
  const Tree tree = WriteTreeAtLimit(sources_, "bron", kJolietLimit, false);
  const std::string single = NameOfLength("los", kJolietLimit, ".txt");
  sources_.Write(single, "los bestand");
  auto& window = OpenDataJob(
      {{"/Archief/*.*", sources_.File("bron") + "/*.*"}, {"/Los/" + single, sources_.File(single)}},
      {recorder1_, recorder2_}, 3, kActionRecordVerify,
      [](JobRecord& record) { record.CdFileSystem = 3; });
  const Tree expected =
      Merged(Under("Archief", tree), Tree{{"Los/", ""}, {"Los/" + single, "los bestand"}});

  StartJob(window.Slot());
  EXPECT_EQ(RunUntilEnded(window.Slot()), JobRunStateCode::Succeeded) << ResultText(window);
  EXPECT_NE(ResultText(window).find("Met succes voltooid"), std::string::npos);
  const JobRunState& state = Jobs().RunState(window.Slot());
  EXPECT_EQ(state.GoodCount, 3);
  EXPECT_EQ(state.DamagedCount, 0);
  EXPECT_TRUE(state.BadNames.empty()) << state.BadNames;
  // Two rounds (2 + 1 recorders), each recorded and verified.
  const std::vector<int> codes = Codes(window.Slot());
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 107), 2);

  const std::vector<bench::Disc> discs = RecordedDiscs();
  ASSERT_EQ(discs.size(), 3u);
  for (const bench::Disc& disc : discs) {
    SCOPED_TRACE(disc.id);
    EXPECT_EQ(FilesOnDisc(disc.id), expected);
    ExpectIsoHolds(SingleSessionImage(disc), expected);
  }
  EXPECT_TRUE(fs::is_empty(tempFolder_)) << "the image's scratch files are gone";
}

// The other file systems, each at its own limit, on one recorder. ISO
// levels 1 and 2 take upper-case ASCII names only, and 212 characters fit
// the 255 bytes of a name on Linux only in ASCII.
struct FileSystemLimit {
  int fileSystem;
  std::size_t length;
  bool ascii;
  std::size_t folderLength = 0;  // 0: the same
};

void PrintTo(const FileSystemLimit& limit, std::ostream* out) {
  *out << "file system " << limit.fileSystem << ", " << limit.length << " characters";
}

class FileSystemLimits : public DataJobsRunOnTheBench,
                         public ::testing::WithParamInterface<FileSystemLimit> {};

TEST_P(FileSystemLimits, NamesAtTheLimitAreRecordedWhole) {
  const FileSystemLimit limit = GetParam();
  const Tree tree =
      WriteTreeAtLimit(sources_, "bron", limit.length, limit.ascii, limit.folderLength);
  auto& window =
      OpenDataJob({{"/DATA/*.*", sources_.File("bron") + "/*.*"}}, {recorder1_}, 1, kActionRecord,
                  [&](JobRecord& record) { record.CdFileSystem = limit.fileSystem; });
  StartJob(window.Slot());
  EXPECT_EQ(RunUntilEnded(window.Slot()), JobRunStateCode::Succeeded) << ResultText(window);
  const std::vector<bench::Disc> discs = RecordedDiscs();
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_EQ(FilesOnDisc(discs.front().id), Under("DATA", tree));
  ExpectIsoHolds(SingleSessionImage(discs.front()), Under("DATA", tree));
}

INSTANTIATE_TEST_SUITE_P(EachFileSystem, FileSystemLimits,
                         ::testing::Values(FileSystemLimit{0, 12, true, 8},
                                           FileSystemLimit{1, 31, true},
                                           FileSystemLimit{2, 212, true},
                                           FileSystemLimit{4, 128, false},
                                           FileSystemLimit{5, 106, false}),
                         [](const ::testing::TestParamInfo<FileSystemLimit>& info) {
                           return "FileSystem" + std::to_string(info.param.fileSystem);
                         });

TEST_F(DataJobsRunOnTheBench, ASecondJobAppendsASessionThatShowsTheFilesOfBoth) {
  sources_.Write("sessie1/brief.txt", "oude brief");
  sources_.Write("sessie1/foto's/zee.jpg", RandomBytes(30000, 3));
  sources_.Write("sessie2/brief.txt", "nieuwe brief");
  sources_.Write("sessie2/lijsten/boeken.txt", "boeken");
  // The first session's letter is older than the one that replaces it.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, sources_.File("sessie1/brief.txt").c_str(), old, 0), 0);
  const auto openSession = [&](const std::string& folder) -> frmJobData& {
    return OpenDataJob({{"/Data/*.*", sources_.File(folder) + "/*.*"}}, {recorder1_}, 1,
                       kActionRecord, [](JobRecord& record) {
                         record.CdRecordType = kTrackAtOnceOpen;
                         record.MultiSession = kImportLastSession;
                       });
  };

  auto& first = openSession("sessie1");
  StartJob(first.Slot());
  ASSERT_EQ(RunUntilEnded(first.Slot()), JobRunStateCode::Succeeded) << ResultText(first);
  const std::vector<bench::Disc> discs = RecordedDiscs();
  ASSERT_EQ(discs.size(), 1u);
  const std::string disc = discs.front().id;
  EXPECT_EQ(discs.front().state, bench::DiscState::kAppendable);
  const Tree firstSession = Under("Data", TreeOf(sources_.File("sessie1")));
  EXPECT_EQ(FilesOnDisc(disc), firstSession);

  PutIntoRecorder(bench::kDefaultRecorder1, disc);
  auto& second = openSession("sessie2");
  StartJob(second.Slot());
  ASSERT_EQ(RunUntilEnded(second.Slot()), JobRunStateCode::Succeeded) << ResultText(second);
  EXPECT_EQ(RecordedDiscs().size(), 1u) << "the session went onto the same disc";
  const bench::Disc appended = DiscNamed(disc);
  ASSERT_EQ(appended.tracks.size(), 2u);
  EXPECT_EQ(appended.tracks[0].session, 1);
  EXPECT_EQ(appended.tracks[1].session, 2);
  EXPECT_EQ(appended.state, bench::DiscState::kAppendable);
  // The newest session holds both, the newer letter in place of the older.
  const Tree both = Merged(firstSession, Under("Data", TreeOf(sources_.File("sessie2"))));
  EXPECT_EQ(both.at("Data/brief.txt"), "nieuwe brief");
  EXPECT_EQ(FilesOnDisc(disc), both);
}

TEST_F(DataJobsRunOnTheBench, TheNameCheckListsANameTooLongForIsoLevel2LongNames) {
  const std::string atLimit = AsciiNameOfLength("GOED", 212, ".TXT");
  const std::string tooLong = AsciiNameOfLength("LANG", 213, ".TXT");
  sources_.Write("namen/" + atLimit, "past precies");
  sources_.Write("namen/" + tooLong, "een teken te veel");
  auto& window = OpenDataJob({{"/Namen/*.*", sources_.File("namen") + "/*.*"}}, {recorder1_}, 1,
                             kActionRecord, [](JobRecord& record) { record.CdFileSystem = 2; });
  const std::string finding = "/Namen/" + tooLong + "|-1|";

  answers_.ExpectMessage(finding, 0);
  window.Command_CheckNames();
  EXPECT_EQ(Jobs().RunState(window.Slot()).BadNames, finding + "\r\n");
  EXPECT_EQ(answers_.LastQuestion().title, "Resultaten bestandsnamen controleren");
  EXPECT_EQ(answers_.LastQuestion().buttons, (std::vector<std::string>{"OK"}));

  // Start checks the names again and keeps the job from running.
  answers_.ExpectMessage(finding, 0);
  StartJob(window.Slot());
  EXPECT_EQ(Jobs().RunState(window.Slot()).RunState, JobRunStateCode::Idle);
  EXPECT_TRUE(RecordedDiscs().empty());
}

TEST_F(DataJobsRunOnTheBench, TheImageBuilderWritesAnIsoOfTheJobWhoseFilesAreTheSources) {
  const Tree tree = WriteTreeAtLimit(sources_, "bron", 64, false);
  auto& window =
      OpenDataJob({{"/Beeld/*.*", sources_.File("bron") + "/*.*"}}, {recorder1_}, 1, kActionRecord);
  JobWindowServices().runDialog = [](QDialog& dialog) {
    if (auto* type = dynamic_cast<frmBuildImageType*>(&dialog)) {
      type->optCD->setChecked(true);
      type->btnOK->click();
      return type->Result();
    }
    return dialog.exec();
  };
  const std::string jobFile = dataFolder_.Folder().File("beeld.vjb");
  ASSERT_TRUE(WriteJobFile(jobFile, Jobs().Record(window.Slot())));
  const std::string jobBytes = FileBytes(jobFile);
  const std::string iso = dataFolder_.Folder().File("beeld.iso");
  answers_.ExpectPath(QuestionKind::SaveFile, iso);
  answers_.ExpectMessage(kImageDone, 0);
  EXPECT_EQ(BuildDataImage(window.Slot(), BuildTrackImage), BuildTrackImage);
  ASSERT_TRUE(fs::exists(iso));
  const Tree expected = Under("Beeld", tree);
  ExpectIsoHolds(iso, expected);

  // Pressed onto a disc, the image shows the sources in the reader.
  std::string disc;
  std::string error;
  bench::Bench bench(benchFolder_);
  ASSERT_TRUE(bench.Update(
      [&](bench::BenchState& state) {
        disc = bench::AddIsoDisc(bench, state, iso, 0, false, &error);
      },
      &error));
  ASSERT_FALSE(disc.empty()) << error;
  EXPECT_EQ(FilesOnDisc(disc), expected);
  EXPECT_TRUE(fs::is_empty(tempFolder_)) << "the image's scratch files are gone";

  // The build left the job as it was: unchanged, and it records as well.
  ASSERT_TRUE(WriteJobFile(jobFile, Jobs().Record(window.Slot())));
  EXPECT_EQ(FileBytes(jobFile), jobBytes);
  EXPECT_EQ(Jobs().RunState(window.Slot()).ImageHandle, 0);
  StartJob(window.Slot());
  EXPECT_EQ(RunUntilEnded(window.Slot()), JobRunStateCode::Succeeded) << ResultText(window);
  const std::vector<bench::Disc> recorded = RecordedDiscs();
  ASSERT_EQ(recorded.size(), 2u) << "the pressed disc and the recorded one";
  for (const bench::Disc& written : recorded) EXPECT_EQ(FilesOnDisc(written.id), expected);
}

TEST_F(DataJobsRunOnTheBench, ASourceThatVanishesBeforeTheRecordingFailsOnlyItsOwnJob) {
  sources_.Write("werk/a.txt", "eerste");
  sources_.Write("werk/sub/b.bin", RandomBytes(40000, 4));
  const std::string vanishing = sources_.Write("werk/weg.txt", "verdwijnt");
  sources_.Write("ander/c.txt", "andere taak");
  const Tree workBefore = TreeOf(sources_.File("werk"));
  auto& failing = OpenDataJob({{"/Werk/*.*", sources_.File("werk") + "/*.*"}},
                              {recorder1_, recorder2_}, 2, kActionRecordVerify);
  auto& other = OpenDataJob({{"/Ander/*.*", sources_.File("ander") + "/*.*"}}, {recorder2_}, 1,
                            kActionRecordVerify);
  // Both jobs saved, as opened from their files.
  const std::string jobFile = dataFolder_.Folder().File("werk.vjb");
  ASSERT_TRUE(WriteJobFile(jobFile, Jobs().Record(failing.Slot())));
  Jobs().RunState(failing.Slot()).JobPath = jobFile;
  const std::string jobBytes = FileBytes(jobFile);
  const std::string otherFile = dataFolder_.Folder().File("ander.vjb");
  ASSERT_TRUE(WriteJobFile(otherFile, Jobs().Record(other.Slot())));
  Jobs().RunState(other.Slot()).JobPath = otherFile;
  const std::string otherBytes = FileBytes(otherFile);

  // The file goes after Start has checked it and the image was filled,
  // before the recording reads it.
  const std::string away = sources_.File("weg-elders.txt");
  const auto scan = JobExecutionHooks().scanJobFiles;
  bool vanish = true;
  JobExecutionHooks().scanJobFiles = [&, scan](int slot, int pass) {
    const bool scanned = scan(slot, pass);
    if (vanish && slot == failing.Slot() && pass == ScanBuild) {
      fs::rename(vanishing, away);
      vanish = false;
    }
    return scanned;
  };
  StartJob(failing.Slot());
  StartJob(other.Slot());
  EXPECT_EQ(Jobs().RunState(other.Slot()).RunState, JobRunStateCode::Queued);
  EXPECT_EQ(RunUntilEnded(failing.Slot()), JobRunStateCode::AbortedWithErrors)
      << ResultText(failing);
  EXPECT_NE(ResultText(failing).find("Afgebroken met fouten"), std::string::npos);
  // Each recorder stops for the unreadable source, however the engine's
  // unit and operation statuses came in.
  const std::vector<std::string> stops = LoggedTexts(failing.Slot(), 320);
  EXPECT_EQ(stops.size(), 2u) << "both recorders stop";
  for (const std::string& text : stops)
    EXPECT_NE(text.find("gestopt vanwege leesfout"), std::string::npos) << text;
  EXPECT_FALSE(Logged(failing.Slot(), 305));
  EXPECT_TRUE(Logged(failing.Slot(), 312));
  EXPECT_EQ(Jobs().RunState(failing.Slot()).GoodCount, 0);

  // The queued job then runs as if nothing happened.
  EXPECT_EQ(RunUntilEnded(other.Slot()), JobRunStateCode::Succeeded) << ResultText(other);
  const std::vector<bench::Disc> discs = RecordedDiscs();
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_EQ(FilesOnDisc(discs.front().id), Under("Ander", TreeOf(sources_.File("ander"))));

  // Nothing of either job or of the other sources was lost: the files are
  // as saved, and so is what the jobs hold.
  EXPECT_EQ(FileBytes(jobFile), jobBytes);
  EXPECT_EQ(FileBytes(otherFile), otherBytes);
  const std::string saved = dataFolder_.Folder().File("again.vjb");
  ASSERT_TRUE(WriteJobFile(saved, Jobs().Record(failing.Slot())));
  EXPECT_EQ(FileBytes(saved), jobBytes);
  ASSERT_TRUE(WriteJobFile(saved, Jobs().Record(other.Slot())));
  EXPECT_EQ(FileBytes(saved), otherBytes);
  Tree workAfter = TreeOf(sources_.File("werk"));
  workAfter["weg.txt"] = FileBytes(away);
  EXPECT_EQ(workAfter, workBefore);
  EXPECT_TRUE(fs::is_empty(tempFolder_));

  // With its file back the job records.
  fs::rename(away, vanishing);
  StartJob(failing.Slot());
  EXPECT_EQ(RunUntilEnded(failing.Slot()), JobRunStateCode::Succeeded) << ResultText(failing);
  EXPECT_EQ(Jobs().RunState(failing.Slot()).GoodCount, 2);
}

}  // namespace
}  // namespace velto
