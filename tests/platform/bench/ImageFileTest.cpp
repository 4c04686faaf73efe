/*
 * Checks how an image file on disk is described as a disc. A packed image starts with a header
 * made by PackedDiscHeader, followed by the sector data of its tracks; a plain file has no header
 * and becomes one data track. The tests write such files to a temporary folder, whole, cut short
 * or with an edited header, and compare the result code and the layout that DescribeImage fills
 * in.
 */
#include <gtest/gtest.h>

#include <cstring>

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
  // The audio track ends at sector 3, so 150 sectors lie between the tracks on the disc. The file
  // holds nothing for them: the second track's data follows straight after 3 * 2352 = 7056 bytes
  // of audio.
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

  // One missing byte at the end of the last track is enough to make the image damaged.
  const std::string cut = folder.Write("cut.dcp", body.substr(0, body.size() - 1));
  EXPECT_EQ(DescribeImage(cut, layout), kImageDamaged);
  EXPECT_EQ(DescribeImage(folder.File("none"), layout), kImageMissing);
  EXPECT_EQ(DescribeImage(folder.Path(), layout), kImageMissing) << "a folder is no image";
}

TEST(ImageFileTest, PlainFileIsOneDataTrackOfWholeSectors) {
  velto::testing::TempFolder folder;
  ImageLayout layout;
  // 10241 bytes are five sectors and one byte, and the partial sector counts as a whole one.
  ASSERT_EQ(DescribeImage(folder.Write("a.iso", std::string(2048 * 5 + 1, 'a')), layout), 1);
  EXPECT_FALSE(layout.packed);
  ASSERT_EQ(layout.disc.tracks.size(), 1u);
  EXPECT_EQ(layout.disc.tracks[0].length, 6);
  EXPECT_EQ(layout.disc.state, DiscState::kClosed);
  EXPECT_EQ(layout.disc.mediaType, kPressedCd);
}

// Headers a crafted image may carry: each number out of what a disc can be.
TEST(ImageFileTest, PackedDiscWithNumbersOutOfRangeIsDamaged) {
  velto::testing::TempFolder folder;
  Disc disc;
  disc.mediaType = kDvdR;
  disc.state = DiscState::kClosed;
  Track track;
  track.length = 1;
  disc.tracks = {track};
  const std::string good = PackedDiscHeader(disc);
  // Each pair swaps a default value in the header's text for a bad one. 8589934592 is 2^33, too
  // large for 32 bits, and a start of 2147483647 with length 1 puts the track's end past the
  // largest int.
  const struct {
    const char* from;
    const char* to;
  } cases[] = {{"\"serial\":0", "\"serial\":8589934592"},
               {"\"serial\":0", "\"serial\":-1"},
               {"\"start\":0", "\"start\":2147483647"},
               {"\"start\":0", "\"start\":-5"},
               {"\"length\":1", "\"length\":-1"},
               {"\"sectorSize\":2048", "\"sectorSize\":7"},
               {"\"capacity\":0", "\"capacity\":-1"}};
  ImageLayout layout;
  // The unedited header must pass first, so that a later failure comes from the edit.
  ASSERT_EQ(DescribeImage(folder.Write("good.dcp", good + std::string(2048, 'x')), layout), 1);
  for (const auto& c : cases) {
    std::string header = good;
    const std::size_t at = header.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    header.replace(at, std::strlen(c.from), c.to);
    // The header's length field still counts the JSON it carries.
    const std::size_t json = header.find('{');
    const std::size_t end = header.rfind('}') + 1;
    const auto length = static_cast<std::uint32_t>(end - json);
    // The length is four bytes from offset 12, low byte first: 300 would be stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) header[12 + i] = static_cast<char>(length >> (8 * i));
    // 65536 bytes are far more than the track's one sector needs, so a short file can't be the
    // cause of the damage.
    const std::string path = folder.Write("crafted.dcp", header + std::string(1 << 16, 'x'));
    EXPECT_EQ(DescribeImage(path, layout), kImageDamaged) << c.to;
  }
}

}  // namespace
}  // namespace velto::bench
