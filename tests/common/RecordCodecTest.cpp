/*
 * Checks the codec that turns structs into packed bytes and back by way of a layout, a list of
 * member pointers in storage order. The tests fill a struct, write it with PutRecord, sometimes
 * damage or shorten the bytes, and read them with GetRecord. They pin the byte order, the two-byte
 * text lengths, the conversion of Windows-1252 texts to UTF-8, the byte-for-byte handling of paths
 * and the limit on text length.
 */
#include "common/RecordCodec.h"

#include <gtest/gtest.h>

#include "common/TextCodec.h"

namespace velto {
namespace {

struct Inner {
  std::int32_t number = 0;
  std::string name;
};

// Has one member for nearly every kind of item a layout can hold, in the order SampleLayout stores
// them. The offsets used by the tests below follow from this order, so a member added or moved
// here shifts them.
struct Sample {
  std::uint32_t magic = 0;
  std::int16_t flag = 0;
  std::int32_t after = 0;
  std::array<std::int32_t, 3> list{};
  std::string text;
  std::array<std::string, 2> texts;
  std::array<Inner, 2> inner{};
  std::array<std::uint8_t, 4> reserved{};
  std::uint32_t endMagic = 0;
};

const RecordLayout<Inner>& InnerLayout() {
  static const auto layout = RecordLayout<Inner>().Int32(&Inner::number).Text(&Inner::name);
  return layout;
}

// The order of the calls is the order of the bytes. Hole marks the place after the 16-bit flag
// where padding would stand; it is counted but writes nothing.
const RecordLayout<Sample>& SampleLayout() {
  static const auto layout = RecordLayout<Sample>()
                                 .UInt32(&Sample::magic)
                                 .Int16(&Sample::flag)
                                 .Hole()
                                 .Int32(&Sample::after)
                                 .Int32s(&Sample::list)
                                 .Text(&Sample::text)
                                 .Texts(&Sample::texts)
                                 .Records(&Sample::inner, InnerLayout())
                                 .Reserved(&Sample::reserved)
                                 .UInt32(&Sample::endMagic);
  return layout;
}

// Mixes negative numbers, empty texts and non-zero reserved bytes, so that sign, zero lengths and
// the keeping of reserved bytes all show in the encoded form.
Sample Filled() {
  Sample s;
  s.magic = 0x0455E2CB;
  s.flag = -1;
  s.after = 0x01020304;
  s.list = {1, -2, 3};
  s.text = "abc";
  s.texts = {"", "xy"};
  s.inner = {Inner{7, "n"}, Inner{-7, ""}};
  s.reserved = {9, 8, 7, 6};
  s.endMagic = 0x0455E2CB;
  return s;
}

std::string Encode(const Sample& s) {
  std::string out;
  EXPECT_TRUE(PutRecord(out, SampleLayout(), s));
  return out;
}

TEST(RecordCodec, WritesItemsBackToBackLittleEndianWithoutHoles) {
  const std::string bytes = Encode(Filled());
  // The number -2 is stored as FE FF FF FF and "abc" as the length 03 00 followed by its three
  // characters. An empty text is just the length 00 00. The explicit sizes are needed because the
  // literals contain zero bytes.
  const std::string expected =
      std::string("\xCB\xE2\x55\x04", 4) +  // magic
      std::string("\xFF\xFF", 2) +          // flag, then no hole
      std::string("\x04\x03\x02\x01", 4) + std::string("\x01\0\0\0", 4) +
      std::string("\xFE\xFF\xFF\xFF", 4) + std::string("\x03\0\0\0", 4) +
      std::string("\x03\0abc", 5) + std::string("\0\0", 2) + std::string("\x02\0xy", 4) +
      std::string("\x07\0\0\0\x01\0n", 7) + std::string("\xF9\xFF\xFF\xFF\0\0", 6) +
      std::string("\x09\x08\x07\x06", 4) + std::string("\xCB\xE2\x55\x04", 4);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(SampleLayout().Holes(), 1);
}

TEST(RecordCodec, ReadsBackWhatItWrote) {
  const Sample original = Filled();
  Sample back;
  std::size_t consumed = 0;
  const std::string bytes = Encode(original);
  ASSERT_TRUE(GetRecord(bytes, SampleLayout(), back, &consumed));
  EXPECT_EQ(consumed, bytes.size());
  // Encoding the copy again compares every stored item at once, including the reserved bytes.
  EXPECT_EQ(Encode(back), bytes);
  EXPECT_EQ(back.inner[1].number, -7);
  EXPECT_EQ(back.texts[1], "xy");
}

TEST(RecordCodec, EveryTruncationIsReportedAndStaysInsideTheData) {
  const std::string bytes = Encode(Filled());
  // Stops one short of the full size, since the complete 54 bytes are a valid record.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    // A copy of exactly this length, so that AddressSanitizer sees any read past it.
    const std::string shortData = bytes.substr(0, length);
    auto heap = std::make_unique<char[]>(length ? length : 1);
    std::copy(shortData.begin(), shortData.end(), heap.get());
    Sample back;
    EXPECT_FALSE(GetRecord(std::string_view(heap.get(), length), SampleLayout(), back))
        << "length " << length;
  }
}

TEST(RecordCodec, TextLengthBeyondTheDataReadsEmpty) {
  std::string bytes = Encode(Filled());
  // The text length is at offset 22: 4 bytes of magic, 2 of flag, 4 of after and 12 of list come
  // first. The characters start at 24, so 127 of them would run to 151, far beyond the 40 bytes
  // left by the resize.
  bytes[22] = '\x7F';  // the length of `text` now claims 127 bytes
  bytes.resize(40);
  Sample back;
  EXPECT_FALSE(GetRecord(bytes, SampleLayout(), back));
  EXPECT_TRUE(back.text.empty());
}

// Conversion happens on reading: E9 becomes C3 A9, 80 becomes E2 82 AC and x stays. Bytes that
// already form valid UTF-8 are not converted a second time.
TEST(RecordCodec, WindowsTextsAreReadAsCp1252AndWrittenAsUtf8) {
  Sample s = Filled();
  std::string bytes = Encode(s);
  // "abc" becomes the Windows-1252 bytes of "é€x".
  bytes.replace(24, 3, "\xE9\x80x");
  Sample back;
  ASSERT_TRUE(GetRecord(bytes, SampleLayout(), back));
  EXPECT_EQ(back.text, "\xC3\xA9\xE2\x82\xACx");
  s.text = "\xC3\xA9";  // é in UTF-8 is kept as it is
  Sample again;
  ASSERT_TRUE(GetRecord(Encode(s), SampleLayout(), again));
  EXPECT_EQ(again.text, "\xC3\xA9");
}

struct Named {
  std::string text;
  std::string path;
  std::array<std::string, 2> paths;
};

const RecordLayout<Named>& NamedLayout() {
  static const auto layout =
      RecordLayout<Named>().Text(&Named::text).Path(&Named::path).Paths(&Named::paths);
  return layout;
}

// Conversion can make a text longer than its 16-bit length can tell, so reading cuts it and counts
// the cut texts. For example, 21846 bytes of 80 grow to 65538 bytes, and dropping one three-byte
// character brings them back to 65535. With two-byte characters the longest whole-character length
// is 65534.
TEST(RecordCodec, WhatIsReadCanAlwaysBeWrittenBack) {
  const struct {
    char byte;
    std::size_t count;
    std::size_t keptBytes;  // after conversion and the cut
    int cut;
  } cases[] = {
      {'\x80', 21845, 65535, 0},  // three bytes each: exactly the limit
      {'\x80', 21846, 65535, 1},  // one more: cut whole characters back to the limit
      {'\xE9', 40000, 65534, 1},  // two bytes each: the cut never splits one
      {'\x99', 65535, 65535, 1},
  };
  for (const auto& c : cases) {
    Named named;
    named.text.assign(c.count, c.byte);
    std::string bytes;
    ASSERT_TRUE(PutRecord(bytes, NamedLayout(), named));
    Named back;
    // Starts at -1 so that a count of 0 proves GetRecord set it.
    int cut = -1;
    ASSERT_TRUE(GetRecord(bytes, NamedLayout(), back, nullptr, &cut)) << c.count;
    EXPECT_EQ(cut, c.cut) << c.count;
    EXPECT_EQ(back.text.size(), c.keptBytes) << c.count;
    EXPECT_TRUE(IsValidUtf8(back.text)) << c.count;
    std::string again;
    EXPECT_TRUE(PutRecord(again, NamedLayout(), back)) << c.count;
  }
}

TEST(RecordCodec, NamesOfFilesAreReadByteForByte) {
  Named named;
  named.text = "caf\xE9";
  named.path = "/home/u/caf\xE9/\x80.wav";  // Windows-1252 names on disk
  // The first path fills the limit exactly. Converting it like a text would double it and force a
  // cut, so the expected cut count of 0 also shows that paths are not converted.
  named.paths = {std::string(65535, '\xE9'), "/ok/\xC3\xA9"};
  std::string bytes;
  ASSERT_TRUE(PutRecord(bytes, NamedLayout(), named));
  Named back;
  int cut = -1;
  ASSERT_TRUE(GetRecord(bytes, NamedLayout(), back, nullptr, &cut));
  EXPECT_EQ(back.text, "caf\xC3\xA9");  // a text is read as Windows-1252
  EXPECT_EQ(back.path, named.path);
  EXPECT_EQ(back.paths, named.paths);
  EXPECT_EQ(cut, 0);
}

// A text of exactly kMaxRecordTextBytes is written, and one byte more makes PutRecord fail instead
// of shortening it.
TEST(RecordCodec, ATextTooLongToStoreFailsTheWrite) {
  Sample s = Filled();
  s.text.assign(kMaxRecordTextBytes, 'a');
  std::string out;
  EXPECT_TRUE(PutRecord(out, SampleLayout(), s));
  s.text.push_back('a');
  out.clear();
  EXPECT_FALSE(PutRecord(out, SampleLayout(), s));
}

}  // namespace
}  // namespace velto
