// The flag words of a phase, the read flags of a copy source, the temporary
// image of a copy and the zero padding and block size of track images.

#include "app/engine/RecordingSetup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>

#include "EngineTestSupport.h"
#include "TempFolder.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

class RecordingFlagsTest : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    slot_ = OpenJob(JobKindImage);
  }
  JobRecord& Record() { return Jobs().Record(slot_); }
  std::int32_t DiscFlagsFor(std::int32_t discType) {
    Jobs().RunState(slot_).PhaseFlags = 0;
    SetJobDiscFlags(slot_, discType);
    return Jobs().RunState(slot_).PhaseFlags;
  }

  int slot_ = 0;
};

struct DiscFlagsCase {
  std::int32_t discType;
  std::int32_t cdRecordType;
  std::int32_t ddcdRecordType;
  std::int32_t dvdRecordType;
  std::uint32_t blockSize;
  std::int32_t expected;
};

TEST_F(RecordingFlagsTest, DiscFlagsFollowTheRecordTypeOfTheDiscFamilyAndTheBlockSize) {
  const DiscFlagsCase cases[] = {
      // CD-R and CD-RW take the CD record type.
      {5, 0, 3, 3, 2048, 16 | 4},
      {5, 1, 3, 3, 2048, 16 | 8},
      {6, 2, 1, 1, 2048, 16 | 4},
      {5, 3, 0, 0, 2048, 32 | 8},
      {6, 4, 1, 1, 2048, 32 | 4},
      // DDCD takes its own, DVD and BD theirs.
      {88, 3, 1, 3, 2048, 16 | 8},
      {89, 0, 4, 0, 2048, 32 | 4},
      {8, 1, 1, 3, 2048, 32 | 8},
      {79, 3, 3, 0, 2048, 16 | 4},
      {93, 3, 3, 1, 2048, 16 | 8},
      {94, 0, 0, 4, 2048, 32 | 4},
      // A disc type outside those families has no record type: disc at once, left open.
      {4, 1, 1, 1, 2048, 32 | 4},
      {7, 1, 1, 1, 2048, 32 | 4},
      {90, 1, 1, 1, 2048, 32 | 4},
      {0, 1, 1, 1, 2048, 32 | 4},
      // Block sizes of a track image.
      {5, 1, 1, 1, 2336, 16 | 8 | 0x10000},
      {8, 3, 3, 3, 2352, 32 | 8 | 0x20000},
      {8, 3, 3, 3, 2340, 32 | 8},
  };
  for (const DiscFlagsCase& c : cases) {
    Record().CdRecordType = c.cdRecordType;
    Record().DdcdRecordType = c.ddcdRecordType;
    Record().DvdRecordType = c.dvdRecordType;
    Record().BlockSize = c.blockSize;
    EXPECT_EQ(DiscFlagsFor(c.discType), c.expected)
        << "disc type " << c.discType << ", block size " << c.blockSize;
  }
}

TEST_F(RecordingFlagsTest, DiscFlagsAddToThePhaseFlags) {
  Record().CdRecordType = 1;
  Jobs().RunState(slot_).PhaseFlags = 1 | 0x2000;  // a test phase with underrun protection
  SetJobDiscFlags(slot_, 5);
  EXPECT_EQ(Jobs().RunState(slot_).PhaseFlags, 1 | 0x2000 | 16 | 8);
}

struct WriteModeCase {
  std::int32_t discType;
  std::int32_t cdFileSystem;
  std::int32_t cdMode;
  std::int32_t dvdFileSystem;
  std::int32_t ddcdFileSystem;
  std::int32_t base;  // without the option bits
};

TEST_F(RecordingFlagsTest, WriteModeBaseWordByDiscFamilyAndFileSystem) {
  const WriteModeCase cases[] = {
      {4, 0, 1, 5, 3, 1},         {5, 1, 1, 5, 3, 1024},
      {6, 2, 1, 5, 3, 2},         {5, 3, 1, 5, 3, 1028},
      {5, 4, 1, 5, 3, 9},         {5, 5, 1, 5, 3, 1036},
      {5, 0, 2, 5, 3, 1 + 0x100}, {6, 3, 2, 5, 3, 1028 + 0x100},
      {7, 0, 2, 4, 3, 9},         {8, 0, 2, 5, 3, 1036},
      {79, 0, 1, 4, 3, 9},        {77, 0, 1, 0, 3, 1036},
      {88, 0, 1, 4, 0, 1},        {89, 0, 1, 4, 1, 1024},
      {90, 0, 2, 4, 2, 2},        {88, 0, 1, 4, 3, 1284},
      {93, 0, 2, 4, 0, 0x800484}, {94, 0, 1, 4, 0, 0x800484},
      {0, 0, 1, 4, 0, 0x800484},
  };
  Record().ReplaceIfNewer = 0;
  Settings().StopUnreadable = FlagOff;
  Settings().HandleVideoTs = FlagOn;
  for (const WriteModeCase& c : cases) {
    Record().CdFileSystem = c.cdFileSystem;
    Record().CdMode = c.cdMode;
    Record().DvdFileSystem = c.dvdFileSystem;
    Record().DdcdFileSystem = c.ddcdFileSystem;
    EXPECT_EQ(GetWriteModeFlags(slot_, c.discType), c.base) << "disc type " << c.discType;
  }
}

TEST_F(RecordingFlagsTest, WriteModeOptionBits) {
  Record().CdFileSystem = 3;
  Record().CdMode = 1;
  Record().ReplaceIfNewer = 0;
  Settings().StopUnreadable = FlagOff;
  Settings().HandleVideoTs = FlagOn;
  EXPECT_EQ(GetWriteModeFlags(slot_, 5), 1028);
  Record().ReplaceIfNewer = 2;
  EXPECT_EQ(GetWriteModeFlags(slot_, 5), 1028 + 0x200);
  Settings().StopUnreadable = FlagOn;
  EXPECT_EQ(GetWriteModeFlags(slot_, 5), 1028 + 0x200 + 0x10000);
  Settings().HandleVideoTs = FlagOff;
  EXPECT_EQ(GetWriteModeFlags(slot_, 5), 1028 + 0x200 + 0x10000 + 0x20000);
}

struct ReadFlagsCase {
  std::int32_t format;
  std::int16_t copyPregaps;
  std::int16_t copyUpcIsrc;
  std::uint32_t expected;
};

TEST_F(RecordingFlagsTest, ReadFlagsOfACopySource) {
  const ReadFlagsCase cases[] = {
      {161, FlagOff, FlagOff, 0},
      {161, FlagOn, FlagOff, 2},
      // The UPC and ISRC bits go as a sign-extended 16-bit word, not as 0x0000C000.
      {161, FlagOff, FlagOn, 0xFFFFC000u},
      {162, FlagOn, FlagOn, 0xFFFFC002u},
      {164, FlagOff, FlagOn, 0xFFFFC000u},
      // Other sources, audio ones among them, are read with 0.
      {165, FlagOn, FlagOn, 0},
      {177, FlagOn, FlagOn, 0},
      {209, FlagOn, FlagOn, 0},
      {241, FlagOn, FlagOn, 0},
  };
  for (const ReadFlagsCase& c : cases) {
    Settings().CopyPregaps = c.copyPregaps;
    Settings().CopyUpcIsrc = c.copyUpcIsrc;
    EXPECT_EQ(static_cast<std::uint32_t>(SourceReadFlags(c.format)), c.expected)
        << "format " << c.format;
  }
  Settings().CopyPregaps = FlagOn;
  Settings().CopyUpcIsrc = FlagOn;
  EXPECT_EQ(SourceReadFlags(161), -16382);
}

TEST_F(RecordingFlagsTest, TheCopySourceImageLivesInTheTemporaryFolderUnderTheSlotsName) {
  Settings().TempFolder = "/var/tmp/velto";
  EXPECT_EQ(CopySourceImagePath(3), "/var/tmp/velto/~QzJ3Cp.dcp");
  Settings().TempFolder = "/var/tmp/velto/";
  EXPECT_EQ(CopySourceImagePath(12), "/var/tmp/velto/~QzJ12Cp.dcp");
}

// --- Padding and block size of track images ---

class TrackImageFileTest : public ::testing::Test {
protected:
  std::string Make(const std::string& name, const std::string& bytes) {
    return folder_.Write(name, bytes);
  }
  static std::uintmax_t Length(const std::string& path) { return std::filesystem::file_size(path); }

  testing::TempFolder folder_;
};

TEST_F(TrackImageFileTest, PaddingIsAppendedOnceAndFoundTheNextTime) {
  const std::string data(200 * 2336, '\x42');
  const std::string path = Make("track.img", data);
  EXPECT_EQ(AppendZeroPadding(path, 2336), 1);
  ASSERT_EQ(Length(path), data.size() + 150 * 2336);
  const std::string written = folder_.Read("track.img");
  EXPECT_EQ(written.substr(0, data.size()), data);
  EXPECT_EQ(written.find_first_not_of('\0', data.size()), std::string::npos);

  EXPECT_EQ(AppendZeroPadding(path, 2336), 0);
  EXPECT_EQ(Length(path), data.size() + 150 * 2336) << "nothing appended the second time";
}

TEST_F(TrackImageFileTest, ATailThatIsNotAllZerosGetsPadding) {
  std::string data(300 * 2048, '\0');
  data[data.size() - 150 * 2048] = '\x01';  // the first byte of the last 150 blocks
  const std::string path = Make("track.iso", data);
  EXPECT_EQ(AppendZeroPadding(path, 2048), 1);
  EXPECT_EQ(Length(path), data.size() + 150 * 2048);
}

TEST_F(TrackImageFileTest, AShortFileIsAlwaysPadded) {
  // At most 150 blocks long: even zeros are not taken for the padding.
  const std::string exact = Make("exact.iso", std::string(150 * 2048, '\0'));
  EXPECT_EQ(AppendZeroPadding(exact, 2048), 1);
  EXPECT_EQ(Length(exact), 300u * 2048);

  const std::string small = Make("small.iso", std::string(1000, '\x07'));
  EXPECT_EQ(AppendZeroPadding(small, 2048), 1);
  EXPECT_EQ(Length(small), 1000u + 150 * 2048);

  const std::string empty = Make("empty.iso", "");
  EXPECT_EQ(AppendZeroPadding(empty, 2352), 1);
  EXPECT_EQ(Length(empty), 150u * 2352);
}

TEST_F(TrackImageFileTest, FileErrorsGiveMinusOne) {
  EXPECT_EQ(AppendZeroPadding(folder_.File("missing.iso"), 2048), -1);
  EXPECT_EQ(AppendZeroPadding(folder_.Path(), 2048), -1) << "a folder is no track image";
  const std::string path = Make("track.iso", std::string(4096, '\x01'));
  EXPECT_EQ(AppendZeroPadding(path, 0), -1);
  EXPECT_EQ(Length(path), 4096u);
}

// A write that stops half-way (the disc is full) must not leave part of the
// padding behind: the next phase would take that part for data.
TEST_F(TrackImageFileTest, AFailedWriteLeavesTheFileAsItWas) {
  const std::string path = Make("track.iso", std::string(10 * 2048, '\x01'));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 40 * 2048;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int result = AppendZeroPadding(path, 2048);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Length(path), 10u * 2048);
}

// A volume descriptor's type and identifier at the offset.
std::string WithDescriptorAt(std::size_t offset, std::size_t length, char type,
                             const char* identifier) {
  std::string bytes(length, '\0');
  bytes[offset] = type;
  bytes.replace(offset + 1, 5, identifier);
  return bytes;
}

std::string WithPrimaryDescriptorAt(std::size_t offset, std::size_t length) {
  return WithDescriptorAt(offset, length, '\x01', "CD001");
}

TEST_F(TrackImageFileTest, BlockSizeComesFromWhereTheVolumeDescriptorSits) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t expected;
  };
  const Case cases[] = {
      // 28 x 2336 bytes is no multiple of 2048: the length alone would say 2336.
      {"pvd 2048, length of 2336 blocks", WithPrimaryDescriptorAt(16 * 2048, 28 * 2336), 2048},
      {"pvd 2048", WithPrimaryDescriptorAt(16 * 2048, 40 * 2048), 2048},
      // 20 x 2048 bytes is no multiple of 2336: the length alone would say 2048.
      {"pvd 2336, length of 2048 blocks", WithPrimaryDescriptorAt(16 * 2336 + 8, 20 * 2048), 2336},
      {"pvd 2336", WithPrimaryDescriptorAt(16 * 2336 + 8, 25 * 2336), 2336},
      {"no pvd, 2336 only", std::string(25 * 2336, '\0'), 2336},
      {"no pvd, both", std::string(2048 * 2336 / 32, '\0'), 2048},
      {"no pvd, 2048 only", std::string(25 * 2048, '\0'), 2048},
      {"no pvd, neither", std::string(12345, '\0'), 2048},
      {"a descriptor off its place", WithPrimaryDescriptorAt(16 * 2048 + 1, 25 * 2336), 2336},
      // Raw blocks: sync and header, and for mode 2 the subheader, first.
      {"pvd 2352 mode 1", WithPrimaryDescriptorAt(16 * 2352 + 16, 20 * 2352), 2352},
      {"pvd 2352 mode 2", WithPrimaryDescriptorAt(16 * 2352 + 24, 20 * 2352), 2352},
      // A UDF volume without an ISO 9660 bridge begins its descriptors there too.
      {"udf 2048", WithDescriptorAt(16 * 2048, 28 * 2336, '\0', "BEA01"), 2048},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = Make("image" + std::to_string(n++) + ".iso", c.bytes);
    EXPECT_EQ(TrackImageBlockSize(path), c.expected) << c.name;
    // What the file shows outweighs the job's choice.
    const std::string_view name = c.name;
    if (name.starts_with("pvd") || name.starts_with("udf"))
      EXPECT_EQ(TrackImageBlockSize(path, c.expected == 2048 ? 2336 : 2048), c.expected) << c.name;
  }
  EXPECT_EQ(TrackImageBlockSize(folder_.File("missing.iso")), 2048);
  // A file that shows nothing takes the job's choice before its length.
  const std::string plain = Make("plain.img", std::string(25 * 2336, '\0'));
  for (const std::int32_t chosen : {2048, 2336, 2352})
    EXPECT_EQ(TrackImageBlockSize(plain, chosen), chosen);
  EXPECT_EQ(TrackImageBlockSize(plain, 1234), 2336) << "no block size: the length decides";
}

}  // namespace
}  // namespace velto
