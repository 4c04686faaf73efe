#pragma once
// CD-Text as a disc carries it in its lead-in: packs of 18 bytes (type,
// track, sequence number, block and character position, 12 text bytes, a
// CRC of the first 16 bytes), one block of at most 256 packs in ISO 8859-1.
// Titles (0x80), performers (0x81) and composers (0x83) are kept, and the
// size information (0x8F) that ends the block.

#include <string>
#include <vector>

namespace velto::bench {

// The texts of the disc (row 0) or of one track (row n).
struct CdTextRow {
  std::string title, performer, composer;  // UTF-8

  bool operator==(const CdTextRow&) const = default;
};

constexpr std::size_t kCdTextPackBytes = 18;
constexpr int kCdTextMaxPacks = 256;

// The packs of one block for the rows (the disc first), texts turned into
// ISO 8859-1 with "?" for any character it lacks. False, with nothing in
// `packs`, when the texts need more packs than one block holds.
bool BuildCdTextPacks(const std::vector<CdTextRow>& rows, std::string& packs);

// The rows a block of packs holds (the disc first, then one per track up to
// the highest track named); false when a pack's CRC or layout is wrong.
bool ReadCdTextPacks(const std::string& packs, std::vector<CdTextRow>& rows);

// UTF-8 to ISO 8859-1 ("?" for what it cannot hold), and back.
std::string Latin1Of(const std::string& utf8);
std::string Utf8OfLatin1(const std::string& latin1);

}  // namespace velto::bench
