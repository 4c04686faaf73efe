/*
 * Builds data images through the engine's calls, records them on a bench disc or saves them to a
 * file, and compares the result with what went in. A test makes an image, adds files and folders
 * to it, starts a recording or a save, and waits for its end, because those calls return as soon
 * as the work has begun. Results are read back through the unit's mount folder, from the saved
 * bytes and, where it is installed, with iso-info. Images made by NewImage are remembered and
 * closed in TearDown.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "DataImage.h"
#include "EngineTestBench.h"
#include "platform/bench/Advance.h"
#include "platform/bench/DiscLayout.h"
#include "platform/bench/ImageFile.h"
#include "platform/bench/Media.h"
#include "platform/bench/MountFolders.h"

namespace velto::testing {
namespace {

constexpr int kRecorder = 1002;       // E:, a DVD recorder holding a blank
constexpr int kOtherRecorder = 1003;  // F:
// Serves both for making an image and for writing it. Leaving out the VIDEO_TS layout lets any
// tree be written as plain files.
constexpr int kMode = QZ_MODE_ISO_LEVEL2 | QZ_MODE_JOLIET | QZ_MODE_NO_VIDEO_TS;
constexpr int kRecord = QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE;
// Leaves the disc open, so that a second session can be added to it.
constexpr int kRecordOpen = QZ_FLAG_TRACK_AT_ONCE | QZ_FLAG_LEAVE_OPEN;

// A name of exactly `length` bytes ending in ".BIN".
std::string NameOfLength(std::size_t length) {
  // For 31 this gives "N31_", filled with x to 27 characters, plus the four of ".BIN". The number
  // at the start keeps names of different lengths apart. The length must be at least 4, since the
  // subtraction is unsigned.
  std::string name = "N" + std::to_string(length) + "_";
  name.resize(length - 4, 'x');
  return name + ".BIN";
}

// Makes repeatable bytes that depend on the seed's length and first character. For "31" the first
// byte is 0 + 14 + 51 = 65, the letter A. Size 0 gives an empty file.
std::string Content(const std::string& seed, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] =
        static_cast<char>((i * 131 + seed.size() * 7 + static_cast<unsigned char>(seed[0])) & 0xFF);
  return bytes;
}

std::string CommandOutput(const std::string& command) {
  std::string output;
  // The pointer closes the pipe with pclose on every way out. If the command cannot be started the
  // output is empty.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return output;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe.get()))
    output.append(buffer, got);
  return output;
}

// The shell's command -v exits with 0 when the program is found.
bool HasIsoInfo() { return std::system("command -v iso-info >/dev/null 2>&1") == 0; }

// Sets the times of access and of change alike to whole seconds, so that tests can decide which
// source is the newer one.
void SetSourceTime(const std::string& path, std::int64_t seconds) {
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Adds image handling to the engine bench: sources are written under src in the temporary folder,
// and helpers start recordings and saves and look at the disc afterwards.
class DataImageTest : public EngineTest {
protected:
  void TearDown() override {
    // The images go first, while the handle they were made with is still open; the base class
    // closes it.
    for (const int image : images_) QzCloseImage(image);
    EngineTest::TearDown();
  }

  int NewImage(int mode = kMode) {
    const int image = QzNewDataImage(handle_, mode, 0, nullptr, nullptr);
    EXPECT_GE(image, 1);
    images_.push_back(image);
    return image;
  }

  std::string Source(const std::string& name, const std::string& bytes) {
    return folder_.Write("src/" + name, bytes);
  }

  // Adds a file made from `bytes` at a disc path.
  void Add(int image, const std::string& discPath, const std::string& bytes, int attributes = 32,
           std::int64_t time = 0) {
    // Numbered source names keep two files with the same name on the disc from sharing one source.
    const std::string source = Source(std::to_string(sources_++), bytes);
    ASSERT_EQ(QzAddFile(image, discPath.c_str(), source.c_str(), attributes,
                        static_cast<int32_t>(bytes.size()), static_cast<int32_t>(time), 0),
              QZ_OK)
        << discPath;
  }

  // Saves the image under a name of the folder with one of the save calls,
  // to its end; the file's path.
  using SaveCall = int32_t (*)(int32_t, int32_t, char*, int32_t, char*, char*, char*, char*,
                               int32_t);
  // Starts the save and waits for its end, so the caller can read the file at once. The call takes
  // writable buffers, so path and texts are arrays here; copying one byte less than the size keeps
  // the closing zero.
  std::string Save(int image, const std::string& name, int mode, SaveCall save) {
    char path[QZ_PATH_SIZE] = {};
    folder_.File(name).copy(path, QZ_PATH_SIZE - 1);
    char text[8] = "";
    EXPECT_GE(save(handle_, image, path, mode, text, text, text, text, 8), 0);
    EXPECT_EQ(WaitForEnd(handle_), QZ_OK);
    return folder_.File(name);
  }

  // Returns what starting the recording gave. The outcome has to be fetched with WaitForEnd and
  // UnitStatus.
  int Record(int image, int flags, int unit = kRecorder, int mode = kMode) {
    const int32_t units[] = {unit};
    return QzWriteDataImage(handle_, 1, units, QZ_SPEED_MAX, flags, 0, image, mode, "VELTO_LABEL",
                            "Publisher", "Preparer", "VeltoDVD test");
  }

  // Every file (with its bytes) and folder (as "<folder>") under the unit's mount folder.
  std::map<std::string, std::string> Mounted(char letter) const {
    namespace fs = std::filesystem;
    const std::string root = bench::MountFolder(folder_.File("bench"), letter);
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string relative = "/" + fs::relative(entry.path(), root).string();
      found[relative] = entry.is_directory()
                            ? "<folder>"
                            : folder_.Read(entry.path().string().substr(folder_.Path().size() + 1));
    }
    return found;
  }

  // Tracks count from 0. The path stays empty when the unit has no disc or the disc has no such
  // track.
  std::string TrackFile(int unit, std::size_t track) {
    std::string path;
    Change([&](bench::BenchState& state) {
      const bench::Disc* disc = bench::FindDisc(state, bench::FindUnit(state, unit)->tray.disc);
      if (disc && track < disc->tracks.size())
        path = Bench().TrackPath(disc->id, disc->tracks[track]);
    });
    return path;
  }

  // Gives the number of tracks or, in its place, the engine's error code, which one test compares
  // against directly.
  int Tracks(int unit) {
    int tracks = 0;
    const int result = QzDiscInfo(handle_, unit, 0, nullptr, nullptr, &tracks, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    return result == QZ_OK ? tracks : result;
  }

  std::vector<int> images_;
  int sources_ = 0;
};

// The engine maps names to the file system: lower case is recorded in upper
// case, level 2 takes the characters DOS takes; only what the file system
// cannot hold is refused.
TEST(IsoNameTest, LevelsOneAndTwoTakeWhatTheirFileSystemCanHold) {
  struct Case {
    const char* name;
    int level;
    int result;
  };
  // Level 1 takes 8 characters and an extension of 3; 1024 stands for level 2 and takes 31
  // characters with the dot. The 26 letters, a 0 and ".TXT" make exactly 31, and one more digit is
  // refused. Some names differ by level: "NAME-1.TXT" fails at level 1 and passes at 1024.
  const Case cases[] = {
      {"README.TXT", 1, QZ_OK},
      {"ABCDEFGH.TXT", 1, QZ_OK},
      {"ABCDEFGHI.TXT", 1, QZ_ERR_NAME_LENGTH},
      {"ABCDEFGH.TEXT", 1, QZ_ERR_NAME_LENGTH},
      {"NOEXT", 1, QZ_OK},
      {"", 1, QZ_ERR_NAME_LENGTH},
      {"readme.txt", 1, QZ_OK},
      {"Reports", 1, QZ_OK},
      {"MY FILE.TXT", 1, QZ_ERR_NAME_CHARACTER},
      {"NAME-1.TXT", 1, QZ_ERR_NAME_CHARACTER},
      {"A.B.C", 1, QZ_ERR_NAME_CHARACTER},
      {"CAF\xC3\x89.TXT", 1, QZ_ERR_NAME_CHARACTER},
      {".", 1, QZ_ERR_NAME_CHARACTER},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0.TXT", 1024, QZ_OK},  // 31 characters
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01.TXT", 1024, QZ_ERR_NAME_LENGTH},
      {"LONG_NAME_WITHOUT_DOT", 1024, QZ_OK},
      {"Long_Name.txt", 1024, QZ_OK},
      {"NAME-1.TXT", 1024, QZ_OK},
      {"Jaar-2024(1)!#$%&'@^`{}~.txt", 1024, QZ_OK},
      {"caf\xC3\xA9.txt", 1024, QZ_OK},  // in the OEM code page
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt", 1,
       QZ_ERR_NAME_CHARACTER},
      {"my file.txt", 1024, QZ_ERR_NAME_CHARACTER},
      {"a+b.txt", 1024, QZ_ERR_NAME_CHARACTER},
      {"a,b;c.txt", 1024, QZ_ERR_NAME_CHARACTER},
      {"a[1].txt", 1024, QZ_ERR_NAME_CHARACTER},
      {"a.b.c", 1024, QZ_ERR_NAME_CHARACTER},
      {"\xE2\x82\xAC.txt", 1024, QZ_ERR_NAME_CHARACTER},  // no OEM character
      {"\xFF.txt", 1024, QZ_ERR_NAME_CHARACTER},          // no UTF-8
      {"README.TXT", 3, QZ_ERR_ARGUMENT},
  };
  // Length is judged before characters: at level 1 eight of "é" are refused for the character,
  // while nine, further down, are refused for the length.
  for (const Case& c : cases) EXPECT_EQ(QzCheckIsoName(c.name, c.level, 0, 0), c.result) << c.name;
  EXPECT_EQ(QzCheckIsoName(nullptr, 1, 0, 0), QZ_ERR_ARGUMENT);
  // Lengths count characters: eight of "é" and an extension fit level 1's length.
  EXPECT_EQ(
      QzCheckIsoName("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt",
                     1, 0, 0),
      QZ_ERR_NAME_LENGTH);
}

TEST_F(DataImageTest, RecordedTreeReadsBackFileByFile) {
  const int image = NewImage();
  // A fixed time in the past, so the check of the mounted file cannot pass by way of the present
  // time.
  const std::int64_t fileTime = 1600000000;
  // The name lengths run up to 255 bytes and the sizes include 0, 1 and exactly one sector of
  // 2048.
  const std::map<std::string, std::string> files = {
      {"/ROOT.TXT", "the root"},
      {"/Folder One/Sub/" + NameOfLength(31), Content("31", 70000)},
      {"/Folder One/Sub/Deeper/" + NameOfLength(64), Content("64", 2048)},
      {"/Folder One/" + NameOfLength(103), Content("103", 5000)},
      {"/Folder Two/" + NameOfLength(255), Content("255", 1)},
      {"/Folder Two/Grüße aus Köln.txt", "utf-8"},
      {"/Folder Two/empty.txt", ""},
  };
  ASSERT_EQ(QzAddFolder(image, "/", 16, 0, 0), QZ_OK);
  // A folder with nothing in it has to be added by name, and it must still appear on the disc.
  ASSERT_EQ(QzAddFolder(image, "/Empty/", 16, 0, 0), QZ_OK);
  for (const auto& [path, bytes] : files) Add(image, path, bytes, 32, fileTime);
  Add(image, "/Folder Two/hidden.txt", "hidden", QZ_ATTRIBUTE_HIDDEN);

  ASSERT_GE(Record(image, kRecord), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  ASSERT_EQ(UnitStatus(kRecorder), QZ_OK);

  std::map<std::string, std::string> expected = files;
  // Apart from "/Empty" none of these folders was added: the engine makes them from the paths of
  // the files.
  for (const char* folder :
       {"/Empty", "/Folder One", "/Folder One/Sub", "/Folder One/Sub/Deeper", "/Folder Two"})
    expected[folder] = "<folder>";
  expected["/Folder Two/hidden.txt"] = "hidden";
  EXPECT_EQ(Mounted('E'), expected);
  const std::string mount = bench::MountFolder(folder_.File("bench"), 'E');
  struct stat info {};
  ASSERT_EQ(::stat((mount + "ROOT.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, fileTime);
  ASSERT_EQ(::stat((mount + "Folder Two/hidden.txt").c_str(), &info), 0);
  // A range of two minutes, because the exact moment of mastering is not known to the test.
  EXPECT_NEAR(static_cast<double>(info.st_mtime), Clock::Instance().NowMs() / 1000.0, 120)
      << "time 0 is the mastering time";

  // The verify pass makes the same tree again and finds every sector equal.
  ASSERT_GE(Record(image, QZ_FLAG_VERIFY | QZ_FLAG_IMAGE_BUILT), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_EQ(UnitStatus(kRecorder), QZ_OK);

  // Comes after the engine's own reading, so a machine without iso-info still runs all the checks
  // above.
  if (!HasIsoInfo())
    GTEST_SKIP() << "iso-info (libcdio-utils) is missing: the outside reading is left out";
  const std::string listing = CommandOutput("iso-info -l '" + TrackFile(kRecorder, 0) + "' 2>&1");
  EXPECT_NE(listing.find("VELTO_LABEL"), std::string::npos) << listing;
  // The name of 255 bytes is left out here; it is checked through the mount folder alone.
  for (const std::size_t length : {31, 64, 103})
    EXPECT_NE(listing.find(NameOfLength(length)), std::string::npos) << length << "\n" << listing;
  EXPECT_NE(listing.find("Grüße aus Köln.txt"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("hidden.txt"), std::string::npos) << "a hidden file has no Joliet name";
}

TEST_F(DataImageTest, SecondSessionShowsTheFilesOfBoth) {
  const int first = NewImage();
  Add(first, "/first/keep.txt", "kept from session 1");
  const std::string updated = Source("update-old", "old contents");
  // Has to follow the writing of the source, which would otherwise set the present time again.
  SetSourceTime(updated, 1500000000);
  // Its disc time is its own, which a newer source then beats.
  ASSERT_EQ(QzAddFile(first, "/first/update.txt", updated.c_str(), 32, 12, 1500000000, 0), QZ_OK);
  ASSERT_GE(Record(first, kRecordOpen), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  ASSERT_EQ(Tracks(kRecorder), 2) << "one session and the empty track";

  const int second = NewImage(kMode | QZ_MODE_REPLACE_NEWER);
  // With two tracks the index is 0, the session just recorded; the empty track behind it is not
  // counted. The import comes before the new files are added, so that each of them meets the one
  // already at its path.
  ASSERT_EQ(QzImportSession(handle_, second, kRecorder, kMode, Tracks(kRecorder) - 2), QZ_OK);
  Add(second, "/second/new.txt", "added in session 2");
  const std::string newer = Source("update-new", "new contents");
  SetSourceTime(newer, 1600000000);
  // This source, at 1600000000, is newer than the 1500000000 recorded for the path, so it takes
  // the old file's place.
  ASSERT_EQ(QzAddFile(second, "/first/update.txt", newer.c_str(), 32, 12, 0, 0), QZ_OK);
  const std::string older = Source("keep-older", "must not replace");
  SetSourceTime(older, 1000000000);
  // The source is older than the file on the disc, which therefore stays. The call still returns
  // QZ_OK, so only the mounted tree shows which file was kept.
  ASSERT_EQ(QzAddFile(second, "/first/keep.txt", older.c_str(), 32, 16, 0, 0), QZ_OK);

  // The new session points into the old one: it fits no other disc.
  const int32_t other[] = {kOtherRecorder};
  ASSERT_GE(QzWriteDataImage(handle_, 1, other, QZ_SPEED_MAX, kRecordOpen, 0, second, kMode, "L",
                             "", "", ""),
            0);
  // The operation as a whole ends with QZ_OK; the refusal stands in the status of the unit.
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_EQ(UnitStatus(kOtherRecorder), QZ_ERR_NOT_WRITABLE);
  int format = 0;
  ASSERT_EQ(QzDiscInfo(handle_, kOtherRecorder, 0, &format, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr),
            QZ_OK);
  EXPECT_EQ(format, bench::kFormatBlank) << "a refused recording leaves the blank as it was";

  ASSERT_GE(Record(second, kRecordOpen), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  ASSERT_EQ(UnitStatus(kRecorder), QZ_OK);
  // The second session takes one more track, and an empty track again follows for the next.
  EXPECT_EQ(Tracks(kRecorder), 3);
  const std::map<std::string, std::string> expected = {
      {"/first", "<folder>"},
      {"/first/keep.txt", "kept from session 1"},
      {"/first/update.txt", "new contents"},
      {"/second", "<folder>"},
      {"/second/new.txt", "added in session 2"},
  };
  EXPECT_EQ(Mounted('E'), expected);

  ASSERT_GE(Record(second, QZ_FLAG_VERIFY | QZ_FLAG_IMAGE_BUILT), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_EQ(UnitStatus(kRecorder), QZ_OK) << "the appended session is made the same way again";
}

TEST_F(DataImageTest, SourceThatVanishedBeforeRecordingFailsIt) {
  const int image = NewImage();
  Add(image, "/stays.txt", "here");
  const std::string leaving = Source("leaving", Content("gone", 10000));
  ASSERT_EQ(QzAddFile(image, "/leaves.txt", leaving.c_str(), 32, 10000, 0, 0), QZ_OK);
  // Removed after it was added, because adding looks at the source but its bytes are read when the
  // image is made.
  ASSERT_EQ(::unlink(leaving.c_str()), 0);

  ASSERT_GE(Record(image, kRecord), 0);
  EXPECT_EQ(WaitForEnd(handle_), QZ_ERR_SOURCE_UNREADABLE);
  EXPECT_EQ(UnitStatus(kRecorder), QZ_ERR_SOURCE_UNREADABLE);
  // Tracks hands on the error code here, since a disc whose recording broke off can no longer be
  // read.
  EXPECT_EQ(Tracks(kRecorder), QZ_ERR_UNREADABLE_DISC) << "the recording broke off";

  const std::string file = folder_.File("out.iso");
  char path[QZ_PATH_SIZE] = {};
  file.copy(path, file.size());
  char label[40] = "L", text[40] = "";
  // The same missing source also stops a save to a file, and what had been written is removed.
  ASSERT_GE(QzSaveDataImageTrack(handle_, image, path, kMode, label, text, text, text, 40), 0);
  EXPECT_EQ(WaitForEnd(handle_), QZ_ERR_SOURCE_UNREADABLE);
  EXPECT_FALSE(std::filesystem::exists(file)) << "no half image is left";
}

TEST_F(DataImageTest, SavedTrackAndDiscImagesHoldTheSameFileSystem) {
  const int image = NewImage();
  Add(image, "/Docs/Report 2024.txt", Content("report", 9000));
  Add(image, "/Docs/NOTES.TXT", "notes");
  char iso[QZ_PATH_SIZE] = {};
  folder_.File("data.iso").copy(iso, QZ_PATH_SIZE - 1);
  char label[40] = "SAVED", publisher[40] = "P", preparer[40] = "Q", application[40] = "A";
  ASSERT_GE(
      QzSaveDataImageTrack(handle_, image, iso, kMode, label, publisher, preparer, application, 40),
      0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  int done = 0, total = 0;
  // The counts can still be asked for after the end. They are in sectors, so total times 2048 must
  // be the size of the file.
  EXPECT_EQ(QzRunningStatus(handle_, 0, &done, &total), QZ_OK);
  const auto isoSize = std::filesystem::file_size(iso);
  EXPECT_EQ(static_cast<std::uintmax_t>(total) * 2048, isoSize);
  EXPECT_EQ(done, total);
  EXPECT_STREQ(label, "SAVED") << "the texts come back as they were";

  char dcp[QZ_PATH_SIZE] = {};
  folder_.File("data.dcp").copy(dcp, QZ_PATH_SIZE - 1);
  ASSERT_GE(
      QzSaveDataImageDisc(handle_, image, dcp, kMode, label, publisher, preparer, application, 40),
      0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  bench::ImageLayout layout;
  // The packed image describes itself: one track as long as the saved track image, and the offset
  // at which its data begins.
  ASSERT_EQ(bench::DescribeImage(dcp, layout), 1);
  ASSERT_TRUE(layout.packed);
  ASSERT_EQ(layout.disc.tracks.size(), 1u);
  EXPECT_EQ(layout.disc.tracks[0].length, total);
  EXPECT_EQ(layout.disc.mediaType, bench::kCdR) << "the smallest medium that holds it";
  const std::string whole = folder_.Read("data.dcp");
  // Everything from that offset to the end must equal the track image. Comparing inside
  // EXPECT_TRUE keeps a failure from printing thousands of binary bytes.
  EXPECT_TRUE(whole.substr(static_cast<std::size_t>(layout.offsets[0])) == folder_.Read("data.iso"))
      << "one tree, the same bytes";

  if (!HasIsoInfo()) GTEST_SKIP() << "iso-info (libcdio-utils) is missing";
  const std::string listing = CommandOutput(std::string("iso-info -l '") + iso + "' 2>&1");
  EXPECT_NE(listing.find("Report 2024.txt"), std::string::npos) << listing;
  EXPECT_NE(listing.find("NOTES.TXT"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SAVED"), std::string::npos) << listing;
}

// Whether the ISO image holds a Joliet volume descriptor: a supplementary
// descriptor (type 2) whose escape sequence names UCS-2.
bool HasJolietDescriptor(const std::string& bytes) {
  // In ISO 9660 the volume descriptors start at sector 16, one to a sector. The bound admits whole
  // sectors only, so a file that is too short gives false.
  for (std::size_t sector = 16; (sector + 1) * 2048 <= bytes.size(); ++sector) {
    const std::string descriptor = bytes.substr(sector * 2048, 2048);
    // Stops at a sector without the standard's mark or at the terminator, whose type is 255.
    if (descriptor.compare(1, 5, "CD001") != 0 || descriptor[0] == '\xFF') break;
    // Joliet's escape sequences share their first two characters and differ in the third, which
    // gives the level, so two are enough.
    if (descriptor[0] == 2 && descriptor.compare(88, 2, "%/") == 0) return true;
  }
  return false;
}

TEST_F(DataImageTest, JolietNamesAreWrittenOnlyWhereTheWriteModeAsksForThem) {
  // Made with Joliet in its own mode, so the cases without it prove that the mode of the save
  // decides.
  const int image = NewImage();
  Add(image, "/Docs/Report.txt", "report");
  // The last case asks for UDF and not for Joliet, yet the Joliet names are written with it.
  const struct {
    int mode;
    bool joliet;
  } cases[] = {{QZ_MODE_ISO_LEVEL1, false},
               {QZ_MODE_ISO_LEVEL2, false},
               {QZ_MODE_LONG_NAMES, false},
               {QZ_MODE_ISO_LEVEL2 | QZ_MODE_JOLIET, true},
               {QZ_MODE_ISO_LEVEL1 | QZ_MODE_UDF, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Save(image, "joliet.iso", c.mode, &QzSaveDataImageTrack);
    EXPECT_EQ(HasJolietDescriptor(folder_.Read("joliet.iso")), c.joliet);
  }
}

TEST_F(DataImageTest, AWholeDiscImageIsOnTheMediumTheWriteModeNames) {
  // One small image serves all cases, so the medium can differ only through the mode given to the
  // save.
  const int image = NewImage();
  Add(image, "/small.txt", "fits every medium");
  const struct {
    int mode;
    int media;
  } cases[] = {{kMode, bench::kCdR},  // none named: the smallest that holds it
               {kMode | QZ_MODE_CD, bench::kCdR},
               {kMode | QZ_MODE_DVD, bench::kDvdR},
               {kMode | QZ_MODE_BLU_RAY, bench::kBdR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string dcp = Save(image, "medium.dcp", c.mode, &QzSaveDataImageDisc);
    bench::ImageLayout layout;
    ASSERT_EQ(bench::DescribeImage(dcp, layout), 1);
    EXPECT_EQ(layout.disc.mediaType, c.media);
  }
}

TEST_F(DataImageTest, FileOfMoreThanFourGigabytesIsAccepted) {
  const std::string sparse = folder_.File("sparse.bin");
  // 4294967296 + 12345 bytes, which no 32-bit size can hold.
  const std::int64_t size = (std::int64_t{1} << 32) + 12345;
  {
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Sets the length without writing data, so the file takes hardly any room where the file
    // system supports holes.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }
  const int image = NewImage();
  // The size travels in two halves: the low 32 bits are 12345 and the high ones are 1. FileSize
  // must put them together again.
  ASSERT_EQ(QzAddFile64(image, "/big/sparse.bin", sparse.c_str(), 32,
                        static_cast<int32_t>(size & 0xFFFFFFFF), static_cast<int32_t>(size >> 32),
                        0, 0, 0),
            QZ_OK);
  EXPECT_EQ(qz::DataImages::Instance().Find(image)->FileSize("/big/sparse.bin"), size);

  // Its image is laid out whole (in ISO level 3); the test stops it at once.
  char iso[QZ_PATH_SIZE] = {};
  folder_.File("big.iso").copy(iso, QZ_PATH_SIZE - 1);
  char text[8] = "";
  ASSERT_GE(QzSaveDataImageTrack(handle_, image, iso, kMode, text, text, text, text, 8), 0);
  int done = 0, total = 0;
  // The 1 asks the engine to stop the operation, where WaitForEnd passes 0. The total is already
  // known at this point, and widening it before the multiplication keeps the byte count from
  // overflowing.
  QzRunningStatus(handle_, 1, &done, &total);
  EXPECT_GT(static_cast<std::int64_t>(total) * 2048, size);
  EXPECT_EQ(WaitForEnd(handle_), QZ_ABORTED);
  EXPECT_FALSE(std::filesystem::exists(iso));
}

TEST_F(DataImageTest, TreeRefusesPathsThatCannotBeOnADisc) {
  char tree[QZ_PATH_SIZE] = {}, catalog[QZ_PATH_SIZE] = {};
  folder_.File("~QzJ1DB.tmp").copy(tree, QZ_PATH_SIZE - 1);
  folder_.File("~QzJ1CA.tmp").copy(catalog, QZ_PATH_SIZE - 1);
  // With names given, the image keeps a tree and a catalog file at these paths. They exist as soon
  // as it is made and are gone once it is closed.
  const int image = QzNewDataImage(handle_, kMode, 0, tree, catalog);
  ASSERT_GE(image, 1);
  EXPECT_TRUE(std::filesystem::exists(tree) && std::filesystem::exists(catalog));
  const std::string a = Source("a", "first"), b = Source("b", "second one");
  const std::string folder = folder_.Path();

  struct Case {
    const char* what;
    int result;
  };
  // The calls run while the table is filled, from top to bottom, and build on each other: a folder
  // has to exist before it can be repeated or stand in the way of a file. Moving a row can change
  // the results of those below it.
  const Case cases[] = {
      {"relative folder", QzAddFolder(image, "Folder/", 16, 0, 0)},
      {"folder", QzAddFolder(image, "/Folder/", 16, 0, 0)},
      {"the same folder again", QzAddFolder(image, "/Folder", 16, 0, 0)},
      {"file", QzAddFile(image, "/Folder/a.txt", a.c_str(), 32, 5, 0, 0)},
      {"the same path again keeps the first",
       QzAddFile(image, "/Folder/a.txt", b.c_str(), 32, 10, 0, 0)},
      {"a folder in the way", QzAddFile(image, "/Folder", a.c_str(), 32, 5, 0, 0)},
      {"a file in the way", QzAddFile(image, "/Folder/a.txt/x", a.c_str(), 32, 5, 0, 0)},
      {"a path ending in /", QzAddFile(image, "/Folder/b/", a.c_str(), 32, 5, 0, 0)},
      {"a parent step", QzAddFile(image, "/Folder/../b.txt", a.c_str(), 32, 5, 0, 0)},
      {"a missing source", QzAddFile(image, "/m.txt", "/no/such/file", 32, 5, 0, 0)},
      {"a folder as source", QzAddFile(image, "/f.txt", folder.c_str(), 32, 5, 0, 0)},
      {"no such image", QzAddFile(image + 1000, "/a.txt", a.c_str(), 32, 5, 0, 0)},
  };
  // In the order of the cases above; the two lists are matched by index.
  const int expected[] = {QZ_ERR_ARGUMENT, QZ_OK,           QZ_OK,           QZ_OK,
                          QZ_OK,           QZ_ERR_ARGUMENT, QZ_ERR_ARGUMENT, QZ_ERR_ARGUMENT,
                          QZ_ERR_ARGUMENT, QZ_ERR_NO_FILE,  QZ_ERR_ARGUMENT, QZ_ERR_HANDLE};
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].result, expected[i]) << cases[i].what;
  // Adding the path twice gave QZ_OK both times, but the size is still the 5 bytes of "first" and
  // not the 10 of the second source.
  EXPECT_EQ(qz::DataImages::Instance().Find(image)->FileSize("/Folder/a.txt"), 5);

  EXPECT_EQ(QzCloseImage(image), QZ_OK);
  EXPECT_FALSE(std::filesystem::exists(tree) || std::filesystem::exists(catalog));
  // The number is no longer valid after the first close, so closing again is an error.
  EXPECT_EQ(QzCloseImage(image), QZ_ERR_HANDLE);
}

TEST_F(DataImageTest, VideoTsFolderThatNoPlayerReadsStopsTheImage) {
  // Leaves out QZ_MODE_NO_VIDEO_TS, so that the DVD-Video rules apply to the VIDEO_TS folder.
  const int image = NewImage(QZ_MODE_ISO_LEVEL2 | QZ_MODE_JOLIET);
  Add(image, "/VIDEO_TS/VIDEO_TS.IFO", "ifo");
  // The folder is accepted while the tree is being built. The layout is judged when the image is
  // made, so the save starts normally and the error appears at its end.
  ASSERT_EQ(QzAddFolder(image, "/VIDEO_TS/EXTRA/", 16, 0, 0), QZ_OK);
  char iso[QZ_PATH_SIZE] = {};
  folder_.File("video.iso").copy(iso, QZ_PATH_SIZE - 1);
  char text[8] = "";
  ASSERT_GE(QzSaveDataImageTrack(handle_, image, iso, QZ_MODE_ISO_LEVEL2 | QZ_MODE_JOLIET, text,
                                 text, text, text, 8),
            0);
  EXPECT_EQ(WaitForEnd(handle_), QZ_ERR_DVD_LAYOUT);
  EXPECT_FALSE(std::filesystem::exists(iso));
  // Without the DVD-Video layout the same tree is only files.
  ASSERT_GE(QzSaveDataImageTrack(handle_, image, iso, kMode, text, text, text, text, 8), 0);
  EXPECT_EQ(WaitForEnd(handle_), QZ_OK);
}

}  // namespace
}  // namespace velto::testing
