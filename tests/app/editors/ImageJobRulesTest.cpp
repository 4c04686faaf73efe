/*
 * Checks the rules behind an image job: which file names count as track images, the status text
 * they get, and how the image options dialog maps to a job record. The options are tested in both
 * directions, from record to list indexes and from the chosen indexes back to the record. No
 * window is opened for this.
 */
#include "app/editors/ImageJobRules.h"

#include <gtest/gtest.h>

#include "app/shell/JobRecord.h"
#include "app/shell/SizeFormat.h"

namespace velto {
namespace {

// Upper and lower case do not matter, and the status shows the ending in capitals. Just the last
// ending counts, so "backup.iso.dcp" is no track image, nor is a bare "iso" without a dot or a
// folder of that name.
TEST(TrackImageStatus, TrackImagesAreKnownByTheirEnding) {
  const struct {
    const char* name;
    const char* status;  // nullptr: a whole-disc image
  } cases[] = {
      {"/img/BACKUP.ISO", ".ISO Trackbeeld"},
      {"backup.iso", ".ISO Trackbeeld"},
      {"disc.Img", ".IMG Trackbeeld"},
      {"disc.ima", ".IMA Trackbeeld"},
      {"disc.udi", ".UDI Trackbeeld"},
      {"backup.image", ".IMAGE Trackbeeld"},
      {"BACKUP.Image", ".IMAGE Trackbeeld"},
      {"master.dcp", nullptr},
      {"iso", nullptr},
      {"", nullptr},
      {"/img/backup.iso.dcp", nullptr},
      {"/img/iso/disc", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> status = TrackImageStatus(c.name);
    if (c.status) {
      ASSERT_TRUE(status.has_value()) << c.name;
      EXPECT_EQ(*status, c.status);
      EXPECT_TRUE(StatusShowsTrackImage(*status));
    } else {
      EXPECT_FALSE(status.has_value()) << c.name;
    }
    // The plain yes-or-no check must agree with the status for each name.
    EXPECT_EQ(status.has_value(), IsTrackImageName(c.name)) << c.name;
  }
  EXPECT_FALSE(StatusShowsTrackImage(" (Bestand niet gevonden)"));
}

TEST(TrackImageStatus, AChosenImageShowsItsSizeOnTheSecondLine) {
  // 681574400 bytes divided by 1024 are exactly 665600 KB.
  const std::optional<std::string> status = TrackImageStatus("/img/backup.iso", 681'574'400);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, ".ISO Trackbeeld\n" + FormatKB(665'600));
  EXPECT_TRUE(StatusShowsTrackImage(*status));
  // 1000 bytes are less than one KB but show as 1, not 0.
  EXPECT_EQ(*TrackImageStatus("small.img", 1000), ".IMG Trackbeeld\n" + FormatKB(1));
  // A missing file and a folder both give no size, rather than zero.
  EXPECT_FALSE(FileSizeOf("/no/such/file.iso").has_value());
  EXPECT_FALSE(FileSizeOf("/").has_value());
}

TEST(ImageOptions, EntriesAreBuiltFromTheirWords) {
  EXPECT_EQ(ImageTypeTexts(), (std::vector<std::string>{"CD Mode1 (Blocking 2048) - DVD",
                                                        "CD Mode2 XA (Blocking 2336) - DDCD",
                                                        "CD Mode2 XA (Blocking 2352)"}));
  EXPECT_EQ(RecordTypeTexts().size(), 2u);
}

TEST(ImageOptions, TheDialogShowsTheRecord) {
  const struct {
    std::int32_t recordType, mode;
    std::uint32_t blockSize;
    std::int16_t postGap;
    int recordIndex, imageIndex;
  } cases[] = {
      {3, 1, 2048, 0, 0, 0}, {4, 1, 2352, -1, 1, 0}, {1, 2, 2336, 0, 1, 1},
      {2, 2, 2352, 0, 1, 2}, {3, 2, 2048, 0, 0, 2},
  };
  for (const auto& c : cases) {
    JobRecord record;
    record.CdRecordType = c.recordType;
    record.CdMode = c.mode;
    record.BlockSize = c.blockSize;
    record.PostGapCheck = c.postGap;
    const ImageOptionsChoice choice = ImageOptionsOfRecord(record);
    EXPECT_EQ(choice.recordType, c.recordIndex) << c.recordType;
    EXPECT_EQ(choice.imageType, c.imageIndex) << c.mode << " " << c.blockSize;
    EXPECT_EQ(choice.postGapCheck, c.postGap != 0);
  }
}

TEST(ImageOptions, OkStoresTheRecordTypeForEveryMedium) {
  JobRecord record;
  record.CdRecordType = 1;
  record.DdcdRecordType = 2;
  record.DvdRecordType = 4;
  // A job stored track at once opens on "not closed"; OK then stores 4.
  ImageOptionsChoice choice = ImageOptionsOfRecord(record);
  StoreImageOptions(choice, record);
  EXPECT_EQ(record.CdRecordType, 4);
  EXPECT_EQ(record.DdcdRecordType, 4);
  // The DVD type becomes 3 although the same choice stores 4 for the other two media.
  EXPECT_EQ(record.DvdRecordType, 3);

  // The values are record type, image type and post-gap, so this picks index 1, mode 2 with
  // 2336-byte blocks.
  choice = {0, 1, true};
  StoreImageOptions(choice, record);
  EXPECT_EQ(record.CdRecordType, 3);
  EXPECT_EQ(record.DdcdRecordType, 3);
  EXPECT_EQ(record.CdMode, 2);
  EXPECT_EQ(record.BlockSize, 2336u);
  // A ticked box is stored as -1; reading accepts any value but 0 as ticked.
  EXPECT_EQ(record.PostGapCheck, -1);
  choice = {0, 2, false};
  StoreImageOptions(choice, record);
  EXPECT_EQ(record.BlockSize, 2352u);
  EXPECT_EQ(record.PostGapCheck, 0);
}

}  // namespace
}  // namespace velto
