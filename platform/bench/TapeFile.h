#pragma once
// What is written on a tape unit's cartridge: tapes/<unit>.tape in the bench
// folder, the blocks and filemarks in the order written, each a 4-byte
// little-endian length (0xFFFFFFFF for a filemark) and the block's bytes.
// Writing at the head cuts off whatever lay behind it, as on a tape.

#include <cstdint>
#include <string>
#include <vector>

namespace velto::bench {

class Bench;

struct TapeRecord {
  bool filemark = false;
  std::uint32_t length = 0;  // bytes of a block
  std::int64_t offset = 0;   // of its bytes in the file
};

std::string TapePath(const Bench& bench, int unit);

// Bytes a block of that length, or a filemark, takes in the file.
std::int64_t TapeRecordBytes(std::uint32_t length);
std::int64_t TapeFilemarkBytes();

// Writes at `offset` the filemarks (data null, `count` marks) or one block,
// and cuts the file there. False when the file cannot be written.
bool WriteTapeRecords(const std::string& path, std::int64_t offset, const std::uint8_t* data,
                      std::uint32_t length, int count = 1);

// Every record of the file up to `end` bytes; false when it cannot be read.
bool ReadTapeRecords(const std::string& path, std::int64_t end, std::vector<TapeRecord>& records);

// Writes each tape file, the blocks between two filemarks (the first from
// the tape's start), as one file "<folder>/file<NN>.dat" (NN from 01);
// gives their paths.
bool ExportTapeFiles(const std::string& path, std::int64_t end, const std::string& folder,
                     std::vector<std::string>& written, std::string* error = nullptr);

}  // namespace velto::bench
