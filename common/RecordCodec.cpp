/*
 * Encodes and decodes the single items of a record. RecordWriter appends to a growing string,
 * while RecordReader passes every read through Take, which checks the bounds and moves the
 * position.
 */
#include "RecordCodec.h"

#include <algorithm>
#include <cstring>

#include "TextCodec.h"

namespace velto {

void RecordWriter::Unsigned(std::uint32_t value, int width) {
  // Lowest byte first: 0x1234 in width 2 is written as 34 12.
  for (int i = 0; i < width; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void RecordWriter::Bytes(const std::uint8_t* data, std::size_t length) {
  bytes_.append(reinterpret_cast<const char*>(data), length);
}

void RecordWriter::Text(const std::string& text) {
  if (text.size() > kMaxRecordTextBytes) {
    // A zero count stands in for the text so that later items can still be appended, but Ok stays
    // false for good.
    ok_ = false;
    Unsigned(0, 2);
    return;
  }
  Unsigned(static_cast<std::uint32_t>(text.size()), 2);
  bytes_ += text;
}

bool RecordReader::Take(std::size_t length, std::string_view& out) {
  // Cannot wrap, since the position never passes the end of the data.
  const std::size_t available = data_.size() - position_;
  if (length > available) {
    complete_ = false;
    out = data_.substr(position_);
    // Using up the rest makes later items of non-zero length fail too, instead of reading from the
    // middle of a broken one.
    position_ = data_.size();
    return false;
  }
  out = data_.substr(position_, length);
  position_ += length;
  return true;
}

std::uint32_t RecordReader::Unsigned(int width) {
  std::string_view bytes;
  if (!Take(static_cast<std::size_t>(width), bytes)) return 0;
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
  return value;
}

void RecordReader::Bytes(std::uint8_t* data, std::size_t length) {
  std::string_view bytes;
  const bool whole = Take(length, bytes);
  std::memcpy(data, bytes.data(), bytes.size());
  // On a short read the bytes that were there are kept and only the remainder is zeroed.
  if (!whole) std::fill(data + bytes.size(), data + length, 0);
}

std::string_view RecordReader::StoredText() {
  const std::size_t length = Unsigned(2);
  std::string_view bytes;
  if (!Take(length, bytes)) return {};
  return bytes;
}

std::string RecordReader::Text() {
  std::string text = TextFromFileBytes(StoredText());
  // The conversion may have lengthened the text, so the limit is checked again; otherwise
  // RecordWriter would refuse it.
  if (text.size() > kMaxRecordTextBytes) {
    text.resize(CutAtCharacterBoundary(text, kMaxRecordTextBytes).size());
    ++textsCut_;
  }
  return text;
}

std::string RecordReader::Path() { return std::string(StoredText()); }

}  // namespace velto
