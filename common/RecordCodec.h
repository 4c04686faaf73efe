#pragma once
// The one encoding of every record file (job, settings, disc face, ticket).
//
// A record is the concatenation of its items in declaration order: numbers
// little-endian in their width, a text as an unsigned 16-bit byte count and
// that many bytes, fixed arrays element by element, nothing else: no header,
// no length, no checksum, and no alignment holes. A record type is described
// once by a RecordLayout; PutRecord and GetRecord walk that description.
//
// Reading is bounded: data that ends early never reads outside the buffer;
// the missing items read as zero or empty and GetRecord reports that the
// record was incomplete. Whether a record is valid is the caller's decision
// (every record file but the ticket carries magic values first and last).
//
// Whatever is read can be written back. A text that is not valid UTF-8 is
// read as Windows-1252, which can make it longer; one that then passes the
// stored limit is cut at a character boundary, and the reader counts it so
// that the caller can say so. Texts that name files (Path items) are not
// converted at all: a file's name is the bytes the file system holds, in
// whatever encoding the file was named, and reading them back byte for byte
// names the same file.

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// Texts of more bytes than this cannot be stored.
constexpr std::size_t kMaxRecordTextBytes = 0xFFFF;

class RecordWriter {
public:
  void Int16(std::int16_t value) { Unsigned(static_cast<std::uint16_t>(value), 2); }
  void Int32(std::int32_t value) { Unsigned(static_cast<std::uint32_t>(value), 4); }
  void UInt32(std::uint32_t value) { Unsigned(value, 4); }
  void Float32(float value) { Unsigned(std::bit_cast<std::uint32_t>(value), 4); }
  void Bytes(const std::uint8_t* data, std::size_t length);
  void Text(const std::string& text);

  const std::string& Data() const { return bytes_; }
  // False when a text was too long to be stored; the record is then unusable.
  bool Ok() const { return ok_; }

private:
  void Unsigned(std::uint32_t value, int width);
  std::string bytes_;
  bool ok_ = true;
};

class RecordReader {
public:
  explicit RecordReader(std::string_view data) : data_(data) {}
  std::int16_t Int16() { return static_cast<std::int16_t>(Unsigned(2)); }
  std::int32_t Int32() { return static_cast<std::int32_t>(Unsigned(4)); }
  std::uint32_t UInt32() { return Unsigned(4); }
  float Float32() { return std::bit_cast<float>(Unsigned(4)); }
  void Bytes(std::uint8_t* data, std::size_t length);
  // A text: UTF-8 as it is, anything else read as Windows-1252 (cut to the
  // stored limit when that makes it too long).
  std::string Text();
  // A text that names a file: its bytes as they are.
  std::string Path();

  // False once any item ran past the end of the data.
  bool Complete() const { return complete_; }
  std::size_t Position() const { return position_; }
  // The texts that were cut to the stored limit.
  int TextsCut() const { return textsCut_; }

private:
  std::uint32_t Unsigned(int width);
  bool Take(std::size_t length, std::string_view& out);
  std::string_view StoredText();
  std::string_view data_;
  std::size_t position_ = 0;
  bool complete_ = true;
  int textsCut_ = 0;
};

template <class Record>
class RecordLayout {
public:
  RecordLayout& Int16(std::int16_t Record::*field) {
    return Add([field](RecordWriter& w, const Record& r) { w.Int16(r.*field); },
               [field](RecordReader& rd, Record& r) { r.*field = rd.Int16(); });
  }
  RecordLayout& Int32(std::int32_t Record::*field) {
    return Add([field](RecordWriter& w, const Record& r) { w.Int32(r.*field); },
               [field](RecordReader& rd, Record& r) { r.*field = rd.Int32(); });
  }
  RecordLayout& UInt32(std::uint32_t Record::*field) {
    return Add([field](RecordWriter& w, const Record& r) { w.UInt32(r.*field); },
               [field](RecordReader& rd, Record& r) { r.*field = rd.UInt32(); });
  }
  RecordLayout& Float32(float Record::*field) {
    return Add([field](RecordWriter& w, const Record& r) { w.Float32(r.*field); },
               [field](RecordReader& rd, Record& r) { r.*field = rd.Float32(); });
  }
  template <std::size_t N>
  RecordLayout& Int16s(std::array<std::int16_t, N> Record::*field) {
    return Add(
        [field](RecordWriter& w, const Record& r) {
          for (auto v : r.*field) w.Int16(v);
        },
        [field](RecordReader& rd, Record& r) {
          for (auto& v : r.*field) v = rd.Int16();
        });
  }
  template <std::size_t N>
  RecordLayout& Int32s(std::array<std::int32_t, N> Record::*field) {
    return Add(
        [field](RecordWriter& w, const Record& r) {
          for (auto v : r.*field) w.Int32(v);
        },
        [field](RecordReader& rd, Record& r) {
          for (auto& v : r.*field) v = rd.Int32();
        });
  }
  // Bytes that no code interprets; kept as read so that they are written back unchanged.
  template <std::size_t N>
  RecordLayout& Reserved(std::array<std::uint8_t, N> Record::*field) {
    return Add([field](RecordWriter& w, const Record& r) { w.Bytes((r.*field).data(), N); },
               [field](RecordReader& rd, Record& r) { rd.Bytes((r.*field).data(), N); });
  }
  RecordLayout& Text(std::string Record::*field) { return OneText(field, &RecordReader::Text); }
  template <std::size_t N>
  RecordLayout& Texts(std::array<std::string, N> Record::*field) {
    return TextArray(field, &RecordReader::Text);
  }
  // A text that names a file (or lists names of files): written as it is,
  // read back byte for byte.
  RecordLayout& Path(std::string Record::*field) { return OneText(field, &RecordReader::Path); }
  template <std::size_t N>
  RecordLayout& Paths(std::array<std::string, N> Record::*field) {
    return TextArray(field, &RecordReader::Path);
  }
  template <class Nested, std::size_t N>
  RecordLayout& Records(std::array<Nested, N> Record::*field, const RecordLayout<Nested>& nested) {
    return Add(
        [field, nested](RecordWriter& w, const Record& r) {
          for (const auto& e : r.*field) nested.Put(w, e);
        },
        [field, nested](RecordReader& rd, Record& r) {
          for (auto& e : r.*field) nested.Get(rd, e);
        });
  }
  // The 2-byte gap that a 16-bit field followed by a 32-bit one leaves in
  // memory. It is never written or read; naming it keeps the layout's list
  // of items in step with the record's documented shape.
  RecordLayout& Hole() {
    ++holes_;
    return *this;
  }

  void Put(RecordWriter& writer, const Record& record) const {
    for (const auto& item : items_) item.put(writer, record);
  }
  void Get(RecordReader& reader, Record& record) const {
    for (const auto& item : items_) item.get(reader, record);
  }
  int Holes() const { return holes_; }

private:
  struct Item {
    std::function<void(RecordWriter&, const Record&)> put;
    std::function<void(RecordReader&, Record&)> get;
  };
  using ReadText = std::string (RecordReader::*)();
  RecordLayout& OneText(std::string Record::*field, ReadText read) {
    return Add([field](RecordWriter& w, const Record& r) { w.Text(r.*field); },
               [field, read](RecordReader& rd, Record& r) { r.*field = (rd.*read)(); });
  }
  template <std::size_t N>
  RecordLayout& TextArray(std::array<std::string, N> Record::*field, ReadText read) {
    return Add(
        [field](RecordWriter& w, const Record& r) {
          for (const auto& t : r.*field) w.Text(t);
        },
        [field, read](RecordReader& rd, Record& r) {
          for (auto& t : r.*field) t = (rd.*read)();
        });
  }
  RecordLayout& Add(std::function<void(RecordWriter&, const Record&)> put,
                    std::function<void(RecordReader&, Record&)> get) {
    items_.push_back({std::move(put), std::move(get)});
    return *this;
  }
  std::vector<Item> items_;
  int holes_ = 0;
};

// Appends the record's encoding to out. False when a text is too long to be
// stored (out then holds nothing usable).
template <class Record>
bool PutRecord(std::string& out, const RecordLayout<Record>& layout, const Record& record) {
  RecordWriter writer;
  layout.Put(writer, record);
  out += writer.Data();
  return writer.Ok();
}

// Reads a record from the start of data. Returns false when the data ended
// before the record did; *consumed (when given) receives the bytes used and
// *textsCut (when given) the number of texts cut to the stored limit.
template <class Record>
bool GetRecord(std::string_view data, const RecordLayout<Record>& layout, Record& record,
               std::size_t* consumed = nullptr, int* textsCut = nullptr) {
  RecordReader reader(data);
  layout.Get(reader, record);
  if (consumed) *consumed = reader.Position();
  if (textsCut) *textsCut = reader.TextsCut();
  return reader.Complete();
}

}  // namespace velto
