// Data jobs run end to end on a bench of simulated drives: the real data
// job window, Start, the scanner, the job engine on the windows' timers and
// the engine stand-in's ISO 9660 sessions. What a run recorded is read back
// the way a user would: the disc put into the reader, its files taken from
// the drive letter's root and compared with the sources; and from outside
// the program as well, with libcdio's iso-info and xorriso.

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
#include <cctype>
#include <cstdlib>
#include <ctime>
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

#include "IsoListing.h"
#include "JobRunBench.h"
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
#include "common/TextCodec.h"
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
using testing::BytesAt;
using testing::ListedItem;
using testing::ParseListing;
using testing::PathsOf;
using testing::ReadTree;
using testing::ToolOutput;
using testing::TreeItem;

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

// When each file of a folder was last written, by path relative to it.
using Times = std::map<std::string, std::int64_t>;

std::int64_t ModifiedAt(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mtim.tv_sec;
}

Times TimesOf(const std::string& folder) {
  Times times;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file())
      times[fs::relative(it->path(), folder).string()] = ModifiedAt(it->path().string());
  }
  return times;
}

// The tree (or its times) placed under a folder of the disc.
template <class Map>
Map Under(const std::string& discFolder, const Map& tree) {
  Map placed;
  placed[discFolder + "/"] = {};
  for (const auto& [path, value] : tree) placed[discFolder + "/" + path] = value;
  return placed;
}

template <class Map>
Map Merged(Map first, const Map& second) {
  for (const auto& [path, value] : second) first[path] = value;
  return first;
}

// Each component of every path as a tree of the disc records it.
template <class Map>
Map Renamed(const Map& tree, const std::function<std::string(const std::string&, bool)>& rename) {
  Map renamed;
  for (const auto& [path, value] : tree) {
    std::string result;
    std::size_t begin = 0;
    while (begin < path.size()) {
      const std::size_t slash = path.find('/', begin);
      const bool file = slash == std::string::npos;
      const std::string component = path.substr(begin, file ? std::string::npos : slash - begin);
      result += rename(component, file) + (file ? "" : "/");
      begin = file ? path.size() : slash + 1;
    }
    renamed[result] = value;
  }
  return renamed;
}

std::string DateOf(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  ::gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%b %d %Y %H:%M:%S", &utc);
  return text;
}

std::vector<std::string> PathsOf(const Tree& tree) {
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : tree) paths.push_back(path);
  return paths;
}

// A tree of the image holds exactly the paths of the tree and, at the
// sectors it gives, each file's bytes.
void ExpectTreeHolds(const std::string& image, const std::vector<TreeItem>& items,
                     const Tree& tree) {
  EXPECT_EQ(PathsOf(items), PathsOf(tree));
  for (const TreeItem& item : items) {
    const auto expected = tree.find(item.path);
    if (item.sector >= 0 && expected != tree.end()) {
      EXPECT_TRUE(BytesAt(image, item.sector * 2048, item.size) == expected->second) << item.path;
    }
  }
}

// The date iso-info lists for each file is the time its source was last
// written. Files are known by their sectors (iso-info cuts long names);
// files that share a sector (empty ones) are left out.
void ExpectDatesHold(const std::string& listing, const std::vector<TreeItem>& items,
                     const Times& times) {
  std::map<std::int64_t, std::vector<std::string>> bySector;
  for (const TreeItem& item : items)
    if (item.sector >= 0) bySector[item.sector].push_back(item.path);
  std::size_t dated = 0;
  for (const ListedItem& listed : ParseListing(listing)) {
    const auto paths = bySector.find(listed.sector);
    if (listed.folder || paths == bySector.end() || paths->second.size() != 1) continue;
    const auto time = times.find(paths->second.front());
    if (time == times.end()) continue;
    EXPECT_EQ(listed.date, DateOf(time->second)) << paths->second.front();
    ++dated;
  }
  EXPECT_GT(dated, 0u) << listing;
}

// The ISO 9660 names of a file system of ISO level 1 or 2: upper case,
// characters beyond ASCII as "_", a file's with its dot and version.
std::string IsoName(const std::string& name, bool file) {
  std::string iso;
  for (std::size_t pos = 0; pos < name.size(); pos += Utf8CharacterLength(name, pos)) {
    const char c = name[pos];
    iso += static_cast<unsigned char>(c) >= 0x80 ? '_' : static_cast<char>(std::toupper(c));
  }
  if (!file) return iso;
  return (iso.find('.') == std::string::npos ? iso + "." : iso) + ";1";
}

// The Joliet names: at most 103 characters (the stand-in's library's limit).
constexpr std::size_t kJolietNameLimit = 103;

bool FitsJolietWhole(const Tree& tree) {
  bool whole = true;
  Renamed(tree, [&](const std::string& name, bool) {
    whole = whole && Utf8CharacterCount(name) <= kJolietNameLimit;
    return name;
  });
  return whole;
}

// The file systems whose disc also carries Joliet names (UDF's long names
// stand there).
bool HasJoliet(int fileSystem) { return fileSystem >= 3; }

// An ISO image checked from outside the program, tree by tree: the Rock
// Ridge names (as Linux reads them) hold the whole tree as it is, with each
// file's bytes and date; the Joliet names (as Windows reads them) are there
// exactly when the file system asks for them and hold the tree too (names
// longer than 103 characters shortened); the ISO 9660 names hold as many
// folders and files, under the tree's names in upper case where ISO level 1
// or 2 is the file system.
void ExpectIsoHolds(const std::string& image, const Tree& tree, const Times& times,
                    int fileSystem) {
  SCOPED_TRACE("image " + image);
  const QString input = QString::fromStdString(image);
  const std::vector<TreeItem> rockRidge = ReadTree(image, "any");
  ExpectTreeHolds(image, rockRidge, tree);
  ExpectDatesHold(ToolOutput("iso-info", {"--no-header", "-l", "--no-joliet", "-i", input}),
                  rockRidge, times);

  const std::string joliet =
      ToolOutput("iso-info", {"--no-header", "-l", "--no-rock-ridge", "-i", input});
  if (HasJoliet(fileSystem)) {
    EXPECT_NE(joliet.find("Joliet Level"), std::string::npos) << joliet;
    const std::vector<TreeItem> jolietTree = ReadTree(image, "norock");
    if (FitsJolietWhole(tree)) {
      ExpectTreeHolds(image, jolietTree, tree);
      ExpectDatesHold(joliet, jolietTree, times);
    } else {
      EXPECT_EQ(jolietTree.size(), tree.size());
    }
  } else {
    EXPECT_NE(joliet.find("No Joliet extensions"), std::string::npos) << joliet;
  }

  const std::vector<TreeItem> iso = ReadTree(image, "ecma119");
  if (fileSystem <= 1)
    EXPECT_EQ(PathsOf(iso), PathsOf(Renamed(tree, IsoName)));
  else
    EXPECT_EQ(iso.size(), tree.size());
}

class DataJobsRunOnTheBench : public testing::JobRunBenchTest {
protected:
  void SetUp() override {
    JobRunBenchTest::SetUp();
    // CDs, so that the job's CD file system is the one recorded.
    LoadBlankCds();
    writtenBefore_ = WrittenDiscIds();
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

  std::vector<std::string> LoggedTexts(int slot, int code) const {
    std::vector<std::string> texts;
    for (const LoggedEvent& event : events_)
      if (event.job == slot && event.code == code) texts.push_back(event.text);
    return texts;
  }

  testing::TempFolder sources_;
  testing::ScriptedAnswers answers_;
  std::set<std::string> writtenBefore_;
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
  const Times times = Merged(Under("Archief", TimesOf(sources_.File("bron"))),
                             Times{{"Los/" + single, ModifiedAt(sources_.File(single))}});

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
    ExpectIsoHolds(SingleSessionImage(disc), expected, times, 3);
  }
  EXPECT_TRUE(fs::is_empty(tempFolder_)) << "the image's scratch files are gone";
}

// The other file systems, each at its own limit, on one recorder. The ISO
// levels get upper-case ASCII names here, and 212 characters fit the 255
// bytes of a name on Linux only in ASCII.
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
  ExpectIsoHolds(SingleSessionImage(discs.front()), Under("DATA", tree),
                 Under("DATA", TimesOf(sources_.File("bron"))), limit.fileSystem);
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

// Names as users give them: the ISO levels record lower case in upper case
// and level 2 the characters DOS takes; a name beginning with "." is in
// every tree; Joliet is written only where the file system asks for it.
struct NamedFiles {
  int fileSystem;
  std::vector<std::string> files;
};

void PrintTo(const NamedFiles& named, std::ostream* out) {
  *out << "file system " << named.fileSystem;
}

class NamesAsUsersGiveThem : public DataJobsRunOnTheBench,
                             public ::testing::WithParamInterface<NamedFiles> {};

TEST_P(NamesAsUsersGiveThem, AreRecordedInEveryTreeOfTheDisc) {
  const NamedFiles named = GetParam();
  for (const std::string& file : named.files) sources_.Write("bron/" + file, "inhoud van " + file);
  const Tree tree = TreeOf(sources_.File("bron"));
  auto& window =
      OpenDataJob({{"/DATA/*.*", sources_.File("bron") + "/*.*"}}, {recorder1_}, 1, kActionRecord,
                  [&](JobRecord& record) { record.CdFileSystem = named.fileSystem; });
  StartJob(window.Slot());
  EXPECT_EQ(RunUntilEnded(window.Slot()), JobRunStateCode::Succeeded) << ResultText(window);
  EXPECT_TRUE(Jobs().RunState(window.Slot()).BadNames.empty())
      << Jobs().RunState(window.Slot()).BadNames;
  const std::vector<bench::Disc> discs = RecordedDiscs();
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_EQ(FilesOnDisc(discs.front().id), Under("DATA", tree));
  ExpectIsoHolds(SingleSessionImage(discs.front()), Under("DATA", tree),
                 Under("DATA", TimesOf(sources_.File("bron"))), named.fileSystem);
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, NamesAsUsersGiveThem,
    ::testing::Values(
        NamedFiles{0, {"Reports/readme.txt", "Reports/Jan_2024.doc", "Reports/sub/notes"}},
        NamedFiles{1,
                   {"Reports/Jaar-2024(1).txt", "Reports/caf\xC3\xA9.txt", "Reports/{oud}~1.bak"}},
        NamedFiles{3, {".htaccess", ".git/config", "Reports/readme.txt"}}),
    [](const ::testing::TestParamInfo<NamedFiles>& info) {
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
  ExpectIsoHolds(iso, expected, Under("Beeld", TimesOf(sources_.File("bron"))),
                 Jobs().Record(window.Slot()).CdFileSystem);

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
