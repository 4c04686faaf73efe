/*
 * Checks the binary form of a disc face: encoding to bytes, writing and reading files, clearing,
 * and taking font texts apart. Records are built in memory, then compared at fixed byte offsets or
 * written to a temporary folder and read back. One richly filled record serves the round trip,
 * damage and clearing tests, so a change to it reaches all three. Reading is tested in a strict
 * and a lenient form, which differ in how much damage they accept.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/tools/DiscFaceData.h"
#include "tests/support/TempFolder.h"

namespace velto {
namespace {

using testing::TempFolder;

std::string Encoded(const DiscFaceData& face) {
  std::string bytes;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do not
  // compile in a function that returns one.
  EXPECT_TRUE(EncodeDiscFace(face, bytes));
  return bytes;
}

// Reads a little-endian value; at + 4 must not pass the end of b. Each byte goes through uint8_t
// because a signed char such as 0xD7 would otherwise spread its sign over the higher bits, and the
// top byte is widened so that the shift cannot reach the sign bit of an int.
std::uint32_t U32At(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

DiscFaceData FieldByField() {
  DiscFaceData face;
  face.BackgroundBitmap = "/home/u/tiles.bmp";
  face.BackgroundColor = 0x00336699;
  DiscFaceElement& image = face.Image();
  image.State = kElementImage;
  image.X = -3355.5f;
  image.Y = 120.25f;
  image.NaturalW = 3000;
  image.NaturalH = 1500;
  // The sizes follow from the zoom: 3000 * 224.66667 / 100 = 6740 and 1500 * 224.66667 / 100 =
  // 3370.
  image.Zoom = 224.66667f;
  image.W = 6740;
  image.H = 3370;
  image.ImagePath = "/home/u/caf\xE9.jpg";  // a name in Windows-1252 stays as it is
  DiscFaceElement& text = face.TextBlock();
  text.State = kElementText;
  text.X = -2000;
  text.Y = 1000;
  text.W = 4000;
  text.H = 500;
  text.Align = 1;
  text.Text = "Serie {c3,1,1}\r\n{m2,list.csv,1}";
  text.Font = "Liberation Sans,300,700,1,0";
  text.TextColor = 0x0000FF;
  face.Obj[40].Reserved1[3] = 7;  // reserved bytes are written back as held
  return face;
}

TEST(DiscFaceData, EmptyRecordIsTheDocumentedSizeWithSignaturesAtBothEnds) {
  const std::string bytes = Encoded(DiscFaceData{});
  ASSERT_EQ(bytes.size(), 5162u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xD7\x03\xF0\x04", 4));
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\xD7\x03\xF0\x04", 4));
  EXPECT_EQ(U32At(bytes, 6), 0x00FFFFFFu);  // after the empty bitmap path
}

TEST(DiscFaceData, ElementFieldsLieWhereTheLayoutPutsThem) {
  DiscFaceData face;
  face.TextBlock().State = kElementText;
  face.TextBlock().X = -2000;
  face.TextBlock().Align = 2;
  face.TextBlock().TextColor = 0x123456;
  const std::string bytes = Encoded(face);
  // The signature, the count of the empty path, the colour, 4 more bytes and the first element of
  // 80 put the text at 94. A bitmap path would push it further on.
  const std::size_t slot2 = 4 + 2 + 4 + 4 + 80;
  EXPECT_EQ(U32At(bytes, slot2), 4u);
  EXPECT_EQ(U32At(bytes, slot2 + 4), 0xC4FA0000u);  // -2000.0f
  EXPECT_EQ(U32At(bytes, slot2 + 24), 2u);
  EXPECT_EQ(U32At(bytes, slot2 + 64), 0x123456u);
}

TEST(DiscFaceData, FaceBuiltFieldByFieldRoundTripsByteForByte) {
  TempFolder folder;
  const DiscFaceData face = FieldByField();
  const std::string path = folder.File("face.qzf");
  ASSERT_TRUE(WriteDiscFaceFile(path, face));
  DiscFaceData read;
  ASSERT_EQ(ReadDiscFaceFile(path, read), DiscFaceRead::Ok);
  EXPECT_EQ(read, face);
  EXPECT_EQ(Encoded(read), folder.Read("face.qzf"));
  // Saving again over a longer file leaves exactly the new record.
  ASSERT_TRUE(WriteDiscFaceFile(path, DiscFaceData{}));
  EXPECT_EQ(folder.Read("face.qzf").size(), 5162u);
}

TEST(DiscFaceData, DamagedFilesAreRefusedAndLeaveTheRecordAlone) {
  TempFolder folder;
  const std::string good = Encoded(FieldByField());
  std::string badEnd = good;
  badEnd[badEnd.size() - 1] = 0;
  std::string badStart = good;
  badStart[0] = 0;
  // Each name is both the file name and the label of a failure. The lenient read takes a file cut
  // at 3000 bytes and one whose first text claims 65535 bytes, as long as the opening signature is
  // whole; the 2 bytes of "tiny" cannot hold it.
  const struct {
    const char* name;
    std::string bytes;
    DiscFaceRead editor;   // the editor checks both signatures
    DiscFaceRead printer;  // the printing only the first
  } cases[] = {
      {"end", badEnd, DiscFaceRead::Invalid, DiscFaceRead::Ok},
      {"start", badStart, DiscFaceRead::Invalid, DiscFaceRead::Invalid},
      {"short", good.substr(0, 3000), DiscFaceRead::Invalid, DiscFaceRead::Ok},
      {"tiny", good.substr(0, 2), DiscFaceRead::Invalid, DiscFaceRead::Invalid},
      // a text count that runs beyond the file
      {"count", std::string("\xD7\x03\xF0\x04\xFF\xFF", 6), DiscFaceRead::Invalid,
       DiscFaceRead::Ok},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write(c.name, c.bytes);
    DiscFaceData held;
    held.BackgroundColor = 42;
    EXPECT_EQ(ReadDiscFaceFile(path, held, true), c.editor) << c.name;
    // A refused read must not touch the caller's record, so the marker 42 is still there.
    EXPECT_EQ(held.BackgroundColor, 42) << c.name;
    DiscFaceData printed;
    EXPECT_EQ(ReadDiscFaceFile(path, printed, false), c.printer) << c.name;
  }
  DiscFaceData none;
  EXPECT_EQ(ReadDiscFaceFile(folder.File("missing.qzf"), none), DiscFaceRead::NotFound);
}

TEST(DiscFaceData, ClearKeepsAlignmentFontAndColourOfTheText) {
  DiscFaceData face = FieldByField();
  ClearDiscFace(face);
  EXPECT_EQ(face.TextBlock().State, 0);
  EXPECT_TRUE(face.TextBlock().Text.empty());
  EXPECT_EQ(face.TextBlock().Align, 1);
  EXPECT_EQ(face.TextBlock().Font, "Liberation Sans,300,700,1,0");
  EXPECT_EQ(face.TextBlock().TextColor, 0x0000FF);
  EXPECT_TRUE(face.Image().ImagePath.empty());
  // A cleared image has zoom 0, whereas DiscFaceDocument::ResetImage leaves it at 100.
  EXPECT_EQ(face.Image().Zoom, 0);
  EXPECT_EQ(face.BackgroundColor, kDiscFaceWhite);
  EXPECT_TRUE(face.BackgroundBitmap.empty());
}

TEST(DiscFaceData, FontSpecSplitsAtBarsOrCommas) {
  const DiscFaceFont commas = SplitFontSpec("Arial,240,700,1,0");
  EXPECT_EQ(commas.face, "Arial");
  EXPECT_EQ(commas.height, 240);
  EXPECT_EQ(commas.weight, 700);
  EXPECT_TRUE(commas.italic);
  EXPECT_FALSE(commas.underline);
  // Once the text holds a bar, commas are plain characters, so the face name may contain one.
  const DiscFaceFont bars = SplitFontSpec("Times, Roman|300|400|0|1");
  EXPECT_EQ(bars.face, "Times, Roman");
  EXPECT_EQ(bars.height, 300);
  EXPECT_TRUE(bars.underline);
  EXPECT_EQ(JoinFontSpec(commas), "Arial,240,700,1,0");
}

}  // namespace
}  // namespace velto
