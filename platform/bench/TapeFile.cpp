/*
 * Keeps a tape as one flat file of length-prefixed records and splits it back into ordinary files.
 * The file has no index: the caller keeps the head position and the end of the data, and
 * ReadTapeRecords finds the records by stepping from header to header. ExportTapeFiles works from
 * that list. Offsets handed to WriteTapeRecords must therefore fall on record boundaries, which
 * TapeRecordBytes and TapeFilemarkBytes let the caller work out.
 */
#include "TapeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Bench.h"

namespace velto::bench {
namespace {

// No block may have this length, as its header would read back as a filemark.
constexpr std::uint32_t kFilemark = 0xFFFFFFFF;
constexpr std::int64_t kHeaderBytes = 4;

// Lowest byte first whatever the machine's own order: 2048 (0x800) is stored as 00 08 00 00.
void PutLength(std::uint8_t* at, std::uint32_t length) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(length >> (8 * i));
}

std::uint32_t LengthAt(const std::uint8_t* at) {
  std::uint32_t length = 0;
  // Widened before the shift, since a byte promoted to a signed int could be shifted into its sign
  // bit by 24.
  for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return length;
}

}  // namespace

std::string TapePath(const Bench& bench, int unit) {
  return bench.Folder() + "/tapes/" + std::to_string(unit) + ".tape";
}

std::int64_t TapeRecordBytes(std::uint32_t length) { return kHeaderBytes + length; }
std::int64_t TapeFilemarkBytes() { return kHeaderBytes; }

bool WriteTapeRecords(const std::string& path, std::int64_t offset, const std::uint8_t* data,
                      std::uint32_t length, int count) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::vector<std::uint8_t> bytes;
  // A block ignores `count`, and filemarks ignore `length`; both are built whole in memory so that
  // one write puts them down.
  if (data) {
    bytes.resize(static_cast<std::size_t>(TapeRecordBytes(length)));
    PutLength(bytes.data(), length);
    std::copy(data, data + length, bytes.begin() + kHeaderBytes);
  } else {
    bytes.resize(static_cast<std::size_t>(kHeaderBytes * count));
    for (int i = 0; i < count; ++i) PutLength(bytes.data() + kHeaderBytes * i, kFilemark);
  }
  // Opened without O_TRUNC, because the records before `offset` must survive.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = ::pwrite(fd, bytes.data(), bytes.size(), offset) ==
                 static_cast<ssize_t>(bytes.size());
  // The cut comes only after a complete write; a short one counts as failure and leaves the file's
  // length uncut. A 100-byte block written at 0 into a 500-byte file leaves 104 bytes.
  written = written && ::ftruncate(fd, offset + static_cast<std::int64_t>(bytes.size())) == 0;
  ::close(fd);
  return written;
}

bool ReadTapeRecords(const std::string& path, std::int64_t end, std::vector<TapeRecord>& records) {
  records.clear();
  // An empty tape needs no file, so a missing one is no error here.
  if (end == 0) return true;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::int64_t at = 0;
  // Only headers are read, and the blocks are skipped over. A 2048-byte block followed by a
  // filemark has its headers at 0 and 2052, and `at` finishes at 2056.
  while (at < end) {
    std::uint8_t header[4];
    file.seekg(at);
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    const std::uint32_t length = LengthAt(header);
    TapeRecord record;
    record.filemark = length == kFilemark;
    record.length = record.filemark ? 0 : length;
    record.offset = at + kHeaderBytes;
    records.push_back(record);
    at += record.filemark ? kHeaderBytes : TapeRecordBytes(length);
  }
  // An `end` that falls inside a record is overshot and gives false, though `records` is already
  // filled by then.
  return at == end;
}

bool ExportTapeFiles(const std::string& path, std::int64_t end, const std::string& folder,
                     std::vector<std::string>& written, std::string* error) {
  written.clear();
  std::vector<TapeRecord> records;
  if (!ReadTapeRecords(path, end, records)) {
    if (error) *error = "cannot read the tape " + path;
    return false;
  }
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::ifstream tape(path, std::ios::binary);
  std::ofstream out;
  // Numbers the file by how many were opened before it, so the first is file01.dat.
  const auto open = [&] {
    char name[32];
    std::snprintf(name, sizeof name, "/file%02d.dat", static_cast<int>(written.size()) + 1);
    written.push_back(folder + name);
    out = std::ofstream(written.back(), std::ios::binary | std::ios::trunc);
  };
  // Opened before any record is seen, so an empty tape still gives one empty file.
  open();
  std::vector<char> block;
  for (const TapeRecord& record : records) {
    if (record.filemark) {
      out.close();
      // A filemark that ends the tape starts no further file: block, mark, block, mark gives two
      // files, not three. Two marks in a row in mid-tape give an empty file between them.
      if (&record != &records.back()) open();
      continue;
    }
    block.resize(record.length);
    tape.seekg(record.offset);
    tape.read(block.data(), static_cast<std::streamsize>(block.size()));
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  // A failed seek or read leaves the stream in its failed state, so one test after the loop covers
  // the reads of every block.
  if (!tape || (out.is_open() && !out.good())) {
    if (error) *error = "cannot export the tape's files to " + folder;
    return false;
  }
  return true;
}

}  // namespace velto::bench
