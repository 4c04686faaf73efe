/*
 * Checks that a drive letter's folder shows the files of the disc in that drive's tray. Tests
 * change the saved state through Bench::Update or the bench command line, then read the folder
 * from the file system as another program would. File contents sit in a store beneath the bench's
 * mount folder and the drive folders hold hard links to them, so inode numbers and link counts
 * tell sharing from copying. An Update has to run before a folder is read, which is why tests
 * begin with an empty change.
 */
#include "platform/bench/MountFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "TempFolder.h"
#include "common/AtomicFile.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/MountFileStore.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trash.h"
#include "platform/bench/Trays.h"
#include "platform/win/DriveRoots.h"

namespace velto::bench {
namespace {

class MountFoldersTest : public ::testing::Test {
protected:
  std::string Folder(char letter) const { return MountFolder(bench_.Folder(), letter); }

  // Directory order is unspecified, which does no harm here because the tests expect one name or
  // none.
  std::vector<std::string> Names(char letter) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(letter)))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // The reader is looked up inside each Update, in the state being changed. A failed ASSERT leaves
  // just this helper, and the calling test goes on.
  void Change(const std::function<void(BenchState&, Unit& reader)>& change) {
    ASSERT_TRUE(
        bench_.Update([&](BenchState& state) { change(state, *FindUnit(state, kDefaultReader)); }));
  }

  // Must stay above bench_, which takes its path from this folder when it is built and is
  // destroyed before it.
  velto::testing::TempFolder folder_;
  Bench bench_{folder_.File("bench")};
};

TEST_F(MountFoldersTest, FolderFollowsTheDataDiscInTheTray) {
  Change([](BenchState&, Unit&) {});
  ASSERT_EQ(Names('D'), std::vector<std::string>{"SAMPLE.DAT"});
  std::string file;
  ASSERT_TRUE(ReadWholeFile(Folder('D') + "SAMPLE.DAT", file));
  // The sample volume's one file fills its track from sector 21 on.
  ASSERT_EQ(file.size() % 2048, 0u);
  std::vector<std::uint8_t> sector(2048);
  // Sector 21 is the file's start and sector 4000 lies at 3979 * 2048 = 8148992, so both the
  // beginning and a place deep inside are compared.
  for (const int at : {21, 4000}) {
    SampleDataSector(at, 9000, "VELTO_SAMPLE", sector.data());
    EXPECT_EQ(file.compare((at - 21) * 2048, 2048, reinterpret_cast<char*>(sector.data()), 2048), 0)
        << "sector " << at;
  }
  EXPECT_TRUE(Names('E').empty()) << "a blank shows no files";

  std::string disc;
  // The returned disc is kept so that the same one can go back into the tray below.
  Change([&](BenchState& state, Unit& reader) { disc = RemoveDisc(state, reader); });
  EXPECT_TRUE(Names('D').empty()) << "no disc, no files";

  Change([&](BenchState& state, Unit& reader) { InsertDisc(state, reader, disc, 0); });
  EXPECT_EQ(Names('D'), std::vector<std::string>{"SAMPLE.DAT"});

  Change([&](BenchState& state, Unit& reader) { OpenTray(state, reader, 0); });
  EXPECT_TRUE(Names('D').empty()) << "a disc in an open tray cannot be read";
}

TEST_F(MountFoldersTest, StaleWishShowsTheDiscOfTheSavedState) {
  Change([](BenchState&, Unit&) {});
  // Another process saw the tray empty earlier; the tray holds the disc now.
  KeepMountFolders(bench_, {MountWish{'D', "-"}});
  EXPECT_EQ(Names('D'), std::vector<std::string>{"SAMPLE.DAT"});
}

// Another thread or process saved the state and is still filling the folder
// (or died before it could): whoever sees that state next must not read the
// drive letter's old files. Here the state file is put back by hand, so no
// one fills the folder but the next look.
TEST_F(MountFoldersTest, FolderShowsAStateSavedByAnotherWriterBeforeTheNextCallReturns) {
  for (int call = 0; call < 2; ++call) Change([](BenchState&, Unit&) {});  // long past the first
  std::string withDisc;
  ASSERT_TRUE(ReadWholeFile(bench_.StatePath(), withDisc));
  Change([](BenchState& state, Unit& reader) { OpenTray(state, reader, 0); });
  // The folder has to be empty here, or the file found at the end could be a leftover.
  ASSERT_TRUE(Names('D').empty());

  ASSERT_TRUE(WriteFileAtomically(bench_.StatePath(), withDisc));
  // This change alters nothing itself; the folder must be filled just because the state it loads
  // differs from what the folder shows.
  Change([](BenchState&, Unit&) {});
  EXPECT_EQ(Names('D'), std::vector<std::string>{"SAMPLE.DAT"});
}

TEST_F(MountFoldersTest, DiscMadeFromAnIsoFileShowsItsFiles) {
  std::string iso;
  Change([&](BenchState& state, Unit& reader) {
    const Disc& sample = *FindDisc(state, reader.tray.disc);
    // The disc reference belongs to the state inside the Update, so the path is copied out. The
    // track's own sector data serves as the ISO file.
    iso = bench_.TrackPath(sample.id, sample.tracks[0]);
  });
  std::ostringstream out, err;
  ASSERT_EQ(
      RunBenchCtl({"--bench", bench_.Folder(), "iso", iso, "E", "--appendable", "1"}, out, err), 0)
      << err.str();
  EXPECT_EQ(Names('E'), std::vector<std::string>{"SAMPLE.DAT"});
  Change([](BenchState& state, Unit&) {
    const Disc& disc = *FindDisc(state, FindUnit(state, kDefaultRecorder1)->tray.disc);
    EXPECT_EQ(disc.state, DiscState::kAppendable);
    EXPECT_EQ(disc.mediaType, kCdR) << "the smallest recordable disc that holds it";
  });
  // A file that can't be found has to show in the exit code.
  EXPECT_NE(RunBenchCtl({"--bench", bench_.Folder(), "iso", "/no/such.iso"}, out, err), 0);
}

// The default reader's data disc, made again from its own sector data into
// the first recorder (with one byte changed at `changeAt` when given).
class SharedMountFilesTest : public MountFoldersTest {
protected:
  void SetUp() override { Change([](BenchState&, Unit&) {}); }
  // The budget is set through a free function and outlives the fixture, so a test's 0 would
  // otherwise carry over to later tests in the process.
  void TearDown() override { SetMountStoreBudgetForTesting(-1); }

  void CopyReaderDiscIntoRecorder(std::int64_t changeAt = -1) {
    std::string iso;
    Change([&](BenchState& state, Unit& reader) {
      const Disc& sample = *FindDisc(state, reader.tray.disc);
      iso = bench_.TrackPath(sample.id, sample.tracks[0]);
    });
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(iso, bytes));
    // XOR with a nonzero value is sure to change the byte, and it leaves the file's size as it
    // was.
    if (changeAt >= 0) bytes[static_cast<std::size_t>(changeAt)] ^= 0x5A;
    const std::string copy = folder_.Write("copy.iso", bytes);
    std::ostringstream out, err;
    ASSERT_EQ(RunBenchCtl({"--bench", bench_.Folder(), "iso", copy, "E"}, out, err), 0)
        << err.str();
  }

  // EXPECT is used because ASSERT needs a function that returns void. After a failed stat the
  // caller gets the zeroed struct.
  static struct stat StatusOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
  }

  std::string File(char letter) const { return Folder(letter) + "SAMPLE.DAT"; }
  std::string Store() const { return bench_.Folder() + "/mount/.files"; }

  // Counts regular files directly in the store, without going into subfolders.
  std::size_t StoredFiles() const {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Store())) count += entry.is_regular_file();
    return count;
  }

  static constexpr std::int64_t kSector = 2048;
};

TEST_F(SharedMountFilesTest, DiscsOfOneContentShowOneReadOnlyFile) {
  CopyReaderDiscIntoRecorder();
  const struct stat reader = StatusOf(File('D')), recorder = StatusOf(File('E'));
  EXPECT_EQ(reader.st_ino, recorder.st_ino) << "the copy links the file the reader shows";
  EXPECT_EQ(reader.st_nlink, 3u) << "two folders and the store";
  EXPECT_EQ(reader.st_mode & 0777, 0444u) << "a write through one disc's folder would change both";
  std::string shown, expected(kSector, '\0');
  ASSERT_TRUE(ReadWholeFile(File('E'), shown));
  // The expected sector is generated afresh, so the shared file is checked against the disc's
  // content and not just against itself.
  SampleDataSector(4000, 9000, "VELTO_SAMPLE", reinterpret_cast<std::uint8_t*>(expected.data()));
  EXPECT_EQ(shown.substr((4000 - 21) * kSector, kSector), expected);
}

// Same name, size, time and first and last bytes: only the whole file tells them apart.
TEST_F(SharedMountFilesTest, ADiscThatDiffersInTheMiddleShowsItsOwnBytes) {
  // This is an offset in the whole track, 8192100. The shown file starts at sector 21, so the same
  // byte is found there at 8192100 - 43008 = 8149092.
  const std::int64_t changed = 4000 * kSector + 100;
  CopyReaderDiscIntoRecorder(changed);
  EXPECT_NE(StatusOf(File('D')).st_ino, StatusOf(File('E')).st_ino);
  std::string reader, recorder;
  ASSERT_TRUE(ReadWholeFile(File('D'), reader));
  ASSERT_TRUE(ReadWholeFile(File('E'), recorder));
  ASSERT_EQ(reader.size(), recorder.size());
  const std::size_t at = static_cast<std::size_t>(changed - 21 * kSector);
  EXPECT_EQ(static_cast<unsigned char>(recorder[at]), (static_cast<unsigned char>(reader[at]) ^ 0x5A));
  EXPECT_EQ(reader.substr(0, at), recorder.substr(0, at));
}

TEST_F(SharedMountFilesTest, AFileNoFolderShowsIsKeptForTheNextDiscWithinTheBudget) {
  // The inode number is noted while the disc is in the tray. Finding it again after removal and
  // reinsertion proves that the store's link kept the file alive.
  const ino_t shown = StatusOf(File('D')).st_ino;
  std::string disc;
  Change([&](BenchState& state, Unit& reader) { disc = RemoveDisc(state, reader); });
  ASSERT_EQ(StoredFiles(), 1u);
  Change([&](BenchState& state, Unit& reader) { InsertDisc(state, reader, disc, 0); });
  EXPECT_EQ(StatusOf(File('D')).st_ino, shown) << "the disc's data was kept, not copied again";

  // With a budget of 0 the store may keep nothing that no folder shows, so opening the tray now
  // costs the file its place.
  SetMountStoreBudgetForTesting(0);
  Change([&](BenchState& state, Unit& reader) { OpenTray(state, reader, 0); });
  EXPECT_EQ(StoredFiles(), 0u) << "beyond the budget, a file no folder shows is deleted";
  // Files leave the store before their blocks are freed, so the trash can be checked only after
  // this wait.
  WaitUntilThrownAway();
  EXPECT_TRUE(std::filesystem::is_empty(bench_.Folder() + "/mount/.trash")) << "and its blocks freed";
  // The store is empty by now, so the file has to be made again from the disc's data. Its two
  // links are drive D's folder and the store: a shown file stays there even with no budget.
  Change([&](BenchState& state, Unit& reader) { CloseTray(state, reader, 0); });
  EXPECT_EQ(Names('D'), std::vector<std::string>{"SAMPLE.DAT"});
  EXPECT_EQ(StatusOf(File('D')).st_nlink, 2u);
}

TEST_F(MountFoldersTest, DriveRootIsTheMountFolder) {
  ::setenv("VELTODVD_BENCH", bench_.Folder().c_str(), 1);
  // The variable points the lookup at this test's bench and is cleared afterwards so that later
  // tests don't see it. A lower-case letter must lead to the same folder as the capital.
  EXPECT_EQ(DriveRootFolder('d'), Folder('D'));
  ::unsetenv("VELTODVD_BENCH");
}

}  // namespace
}  // namespace velto::bench
