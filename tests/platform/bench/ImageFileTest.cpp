#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/bench/ImageFile.h"

namespace velto::bench {
namespace {

TEST(ImageFileTest, PackedDiscDescribesItsTracksAndWhereTheirDataLies) {
  velto::testing::TempFolder folder;
  Disc disc;
  disc.mediaType = kCdR;
  disc.state = DiscState::kClosed;
  disc.serial = 1234;
  Track audio;
  audio.kind = kTrackAudio;
  audio.length = 3;
  audio.sectorSize = 2352;
  Track data;
  data.kind = kTrackMode1;
  data.start = 153;
  data.length = 2;
  disc.tracks = {audio, data};
  const std::string header = PackedDiscHeader(disc);
  EXPECT_EQ(header.size() % 2048, 0u);
  const std::string body = header + std::string(3 * 2352 + 2 * 2048, 'x');
  const std::string path = folder.Write("disc.dcp", body);

  ImageLayout layout;
  ASSERT_EQ(DescribeImage(path, layout), 1);
  EXPECT_TRUE(layout.packed);
  ASSERT_EQ(layout.disc.tracks.size(), 2u);
  EXPECT_EQ(layout.disc.serial, 1234u);
  EXPECT_EQ(layout.disc.tracks[1].start, 153);
  EXPECT_EQ(layout.offsets[0], static_cast<std::int64_t>(header.size()));
  EXPECT_EQ(layout.offsets[1], static_cast<std::int64_t>(header.size() + 3 * 2352));

  const std::string cut = folder.Write("cut.dcp", body.substr(0, body.size() - 1));
  EXPECT_EQ(DescribeImage(cut, layout), kImageDamaged);
  EXPECT_EQ(DescribeImage(folder.File("none"), layout), kImageMissing);
  EXPECT_EQ(DescribeImage(folder.Path(), layout), kImageMissing) << "a folder is no image";
}

TEST(ImageFileTest, PlainFileIsOneDataTrackOfWholeSectors) {
  velto::testing::TempFolder folder;
  ImageLayout layout;
  ASSERT_EQ(DescribeImage(folder.Write("a.iso", std::string(2048 * 5 + 1, 'a')), layout), 1);
  EXPECT_FALSE(layout.packed);
  ASSERT_EQ(layout.disc.tracks.size(), 1u);
  EXPECT_EQ(layout.disc.tracks[0].length, 6);
  EXPECT_EQ(layout.disc.state, DiscState::kClosed);
  EXPECT_EQ(layout.disc.mediaType, kPressedCd);
}

}  // namespace
}  // namespace velto::bench
