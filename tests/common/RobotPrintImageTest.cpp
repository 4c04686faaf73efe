/*
 * Checks the printer image files that wrap a PNG picture in a header and, for some formats, a
 * trailer with ink figures. Small PNGs are built by hand, wrapped by WritePrintImage, and then
 * taken apart by the functions that find the format, picture and ink. Other tests read size and
 * text out of the PNG itself and feed in damaged or foreign data, which must give no result and
 * not a wrong one.
 */
#include "common/RobotPrintImage.h"

#include <gtest/gtest.h>

namespace velto::robot {
namespace {

// PNG stores its numbers with the highest byte first, so 13 becomes 00 00 00 0D.
std::string BigEndian4(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A picture as a PNG file is laid out (the reader does not check sums).
std::string TinyPng(std::uint32_t width, std::uint32_t height) {
  // Each chunk is a length, a four-letter type, the data and a checksum, left 0 here. The
  // signature takes 8 bytes and the IHDR chunk 4 + 4 + 13 + 4 = 25, so the next chunk starts at
  // offset 33, which later tests rely on.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  const std::string ihdr = BigEndian4(width) + BigEndian4(height) + std::string("\x08\x06\0\0\0", 5);
  png += BigEndian4(13) + "IHDR" + ihdr + BigEndian4(0);
  png += BigEndian4(3) + "IDAT" + "abc" + BigEndian4(0);
  png += BigEndian4(0) + "IEND" + BigEndian4(0);
  return png;
}

// What one format must show: its leading bytes, whether ink figures can be read back, and whether
// a trailer adds to the size.
struct FormatCase {
  PrnFormat format;
  std::string lead;  // bytes 0-2
  bool carriesInk;
  bool trailer;
};

class PrintImageFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(PrintImageFormats, HeaderPictureAndInkRoundTrip) {
  const FormatCase& c = GetParam();
  // The two-recorder format does not give the capacities back, so they are 0 for it here;
  // otherwise comparing the whole ink value would fail.
  const PrintInk ink{3, {1200, 3400, 560000, 70000},
                     c.format == PrnFormat::kTwoRecorder ? 0u : 400000000u,
                     c.format == PrnFormat::kTwoRecorder ? 0u : 310000000u};
  const std::string png = TinyPng(340, 340);
  const std::string image = WritePrintImage(c.format, ink, png);

  EXPECT_EQ(image.substr(0, 3), c.lead);
  EXPECT_EQ(PrintImageFormat(image), c.format);
  EXPECT_EQ(image.size(), kPrnHeaderSize + png.size() + (c.trailer ? kPrnTrailerSize : 0));
  const auto picture = PrintImagePicture(image);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(*picture, png);
  const auto read = ReadPrintInk(image);
  // Asserted before the value is used, because kPlain has no ink figures and read is then empty.
  ASSERT_EQ(read.has_value(), c.carriesInk);
  if (c.carriesInk) EXPECT_EQ(*read, ink);
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, PrintImageFormats,
    testing::Values(FormatCase{PrnFormat::kTwoRecorder, "\x1B\x08\x0E", true, true},
                    FormatCase{PrnFormat::kDuo, "\x1B\x07\x0E", true, true},
                    FormatCase{PrnFormat::kDuoShort, "\x1B\x05\x1E", true, false},
                    FormatCase{PrnFormat::kPlain, "\x1B\x06\x0E", false, false}));

TEST(RobotPrintImage, TwoRecorderImagesRepeatTheirMarkAtBytesEightAndNine) {
  const std::string image = WritePrintImage(PrnFormat::kTwoRecorder, {2, {0, 0, 0, 9}}, TinyPng(1, 1));
  EXPECT_EQ(image.substr(8, 2), "\x1B\x08");
  // Byte 4 holds the cartridge number, the 2 given above.
  EXPECT_EQ(image[4], 2);
}

// The plain unit kind takes the short duo format and not kPlain, and both plus kinds share one
// format.
TEST(RobotPrintImage, EachUnitKindTakesItsFormat) {
  EXPECT_EQ(PrintImageFormatForKind(kStatusKindPlus), PrnFormat::kTwoRecorder);
  EXPECT_EQ(PrintImageFormatForKind(kStatusKindPlusR), PrnFormat::kTwoRecorder);
  EXPECT_EQ(PrintImageFormatForKind(kStatusKindDuo), PrnFormat::kDuo);
  EXPECT_EQ(PrintImageFormatForKind(kStatusKindPlain), PrnFormat::kDuoShort);
}

TEST(RobotPrintImage, ImagesWithoutAPictureOrOfNoKnownKindGiveNone) {
  EXPECT_FALSE(PrintImagePicture(MakePrintImage(PrnFormat::kTwoRecorder, {})).has_value());
  EXPECT_FALSE(PrintImageFormat("plain text, no printer data at all").has_value());
  EXPECT_FALSE(PrintImagePicture(std::string("\x1B\x08\x0E", 3)).has_value());
  // A trailer-carrying kind too short for its trailer.
  std::string cut = WritePrintImage(PrnFormat::kTwoRecorder, {}, "");
  cut.resize(40);
  EXPECT_FALSE(PrintImagePicture(cut).has_value());
}

TEST(RobotPrintImage, PictureFactsTellSizeAndPrintedText) {
  // The width and height differ so that swapping them would be noticed, and the line break must
  // come back as CR LF.
  const std::string png = WithPictureText(TinyPng(680, 340), "Serie 007\r\nKopie 7");
  const auto facts = ReadPictureFacts(png);
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->width, 680);
  EXPECT_EQ(facts->height, 340);
  EXPECT_EQ(facts->text, "Serie 007\r\nKopie 7");
  // The text chunk stands right after the header chunk, whole.
  EXPECT_EQ(png.substr(33 + 4, 4), "iTXt");
  const auto plain = ReadPictureFacts(TinyPng(2, 3));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->text, "");
}

TEST(RobotPrintImage, DamagedPicturesAreNeverReadPastTheirEnd) {
  std::string png = TinyPng(5, 5);
  // Offset 33 is the length field of the IDAT chunk. The size is still found, because the IHDR
  // chunk before it is whole.
  png.replace(33, 4, BigEndian4(0x7FFFFFF0));  // the IDAT chunk claims far more than there is
  const auto facts = ReadPictureFacts(png);
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->width, 5);
  // A signature without a header chunk gives no facts, and data that is no PNG passes through
  // WithPictureText unchanged.
  EXPECT_FALSE(ReadPictureFacts("\x89PNG\r\n\x1a\n").has_value());
  EXPECT_EQ(WithPictureText("no picture", "x"), "no picture");
}

}  // namespace
}  // namespace velto::robot
