/*
 * Turns rows of title, performer and composer into CD-Text packs and back. Building makes one
 * NUL-separated stream per type, cuts it into packs, adds three size packs, and only then numbers
 * and seals them, since the checksum covers the number. Reading checks each pack's checksum, joins
 * the text by type and splits it at the NULs. A row's index is its track number, with row 0
 * standing for the disc as a whole, so both ways depend on row order.
 */
#include "CdText.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/TextCodec.h"

namespace velto::bench {
namespace {

constexpr std::uint8_t kTitle = 0x80;
constexpr std::uint8_t kPerformer = 0x81;
constexpr std::uint8_t kComposer = 0x83;
constexpr std::uint8_t kSize = 0x8F;
// Bytes 4 to 15 of a pack; four header bytes stand before them and two checksum bytes after, 18 in
// all.
constexpr std::size_t kTextBytes = 12;

std::uint16_t Crc16(const std::uint8_t* data, std::size_t size) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<std::uint16_t>(data[i] << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  // Inverted, so 16 zero bytes give 0xFFFF and a pack of nothing but zeros does not pass.
  return static_cast<std::uint16_t>(~crc);
}

using Pack = std::array<std::uint8_t, kCdTextPackBytes>;

void Seal(Pack& pack) {
  const std::uint16_t crc = Crc16(pack.data(), 16);
  pack[16] = static_cast<std::uint8_t>(crc >> 8);
  pack[17] = static_cast<std::uint8_t>(crc & 0xFF);
}

const std::string& Field(const CdTextRow& row, std::uint8_t type) {
  return type == kTitle ? row.title : type == kPerformer ? row.performer : row.composer;
}

std::string& Field(CdTextRow& row, std::uint8_t type) {
  return type == kTitle ? row.title : type == kPerformer ? row.performer : row.composer;
}

// The packs of one type: every row's text with its NUL, cut into 12 bytes a pack.
void AddTypePacks(const std::vector<CdTextRow>& rows, std::uint8_t type, std::vector<Pack>& packs,
                  std::array<int, 16>& countPerType) {
  std::string stream;
  std::vector<std::pair<std::size_t, int>> starts;  // byte where each row's text begins, its track
  for (std::size_t row = 0; row < rows.size(); ++row) {
    starts.emplace_back(stream.size(), static_cast<int>(row));
    stream += Latin1Of(Field(rows[row], type));
    // An empty text still gets its NUL, since the reader counts NULs to find the row: "A", "", "C"
    // becomes A, NUL, NUL, C, NUL.
    stream += '\0';
  }
  for (std::size_t at = 0; at < stream.size(); at += kTextBytes) {
    Pack pack{};
    pack[0] = type;
    // The track whose text the pack's first byte belongs to, and how many of
    // its characters went into earlier packs.
    std::size_t begin = 0;
    int track = 0;
    // Starts ascend, so the last one not past the pack wins. With texts of 20 and 5 characters the
    // rows start at 0 and 21: the pack at 12 gets track 0 and position 12, the pack at 24 gets
    // track 1 and position 3.
    for (const auto& [start, number] : starts) {
      if (start > at) break;
      begin = start;
      track = number;
    }
    pack[1] = static_cast<std::uint8_t>(track);
    pack[3] = static_cast<std::uint8_t>(std::min<std::size_t>(at - begin, 15));
    for (std::size_t i = 0; i < kTextBytes; ++i)
      pack[4 + i] = at + i < stream.size() ? static_cast<std::uint8_t>(stream[at + i]) : 0;
    packs.push_back(pack);
    ++countPerType[type & 0x0F];
  }
}

}  // namespace

std::string Latin1Of(const std::string& utf8) {
  std::string out;
  for (const char32_t code : DecodeUtf8(utf8)) out += code < 0x100 ? static_cast<char>(code) : '?';
  return out;
}

std::string Utf8OfLatin1(const std::string& latin1) {
  std::u32string characters;
  // Without the unsigned step, a byte such as 0xE9 could be sign-extended to a code far outside
  // Latin-1.
  for (const char c : latin1) characters += static_cast<char32_t>(static_cast<unsigned char>(c));
  return EncodeUtf8(characters);
}

bool BuildCdTextPacks(const std::vector<CdTextRow>& rows, std::string& packs) {
  packs.clear();
  if (rows.empty()) return true;
  std::vector<Pack> list;
  std::array<int, 16> countPerType{};
  for (const std::uint8_t type : {kTitle, kPerformer, kComposer})
    AddTypePacks(rows, type, list, countPerType);
  // Size information: three packs of 12 bytes each.
  std::array<std::uint8_t, 36> size{};
  size[0] = 0x00;  // character code: ISO 8859-1
  size[1] = 1;     // first track
  // Row 0 is not a track, so three rows give last track 2.
  size[2] = static_cast<std::uint8_t>(std::max<std::size_t>(1, rows.size() - 1));
  size[3] = 0;  // no copyright flags
  const int total = static_cast<int>(list.size()) + 3;
  for (int type = 0; type < 16; ++type)
    size[4 + type] = static_cast<std::uint8_t>(countPerType[type]);
  // Set after the loop, which has just written 0 here: the size packs are not in the list yet.
  size[4 + 0x0F] = 3;
  size[20] = static_cast<std::uint8_t>(total - 1);  // last sequence number of block 0
  size[28] = 0x09;                                  // language code of block 0: English
  for (int part = 0; part < 3; ++part) {
    Pack pack{};
    pack[0] = kSize;
    pack[1] = static_cast<std::uint8_t>(part);
    std::copy_n(size.begin() + part * 12, 12, pack.begin() + 4);
    list.push_back(pack);
  }
  // Checked before the first append, so a refusal leaves packs empty.
  if (static_cast<int>(list.size()) > kCdTextMaxPacks) return false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i][2] = static_cast<std::uint8_t>(i);
    Seal(list[i]);
    packs.append(reinterpret_cast<const char*>(list[i].data()), kCdTextPackBytes);
  }
  return true;
}

bool ReadCdTextPacks(const std::string& packs, std::vector<CdTextRow>& rows) {
  rows.clear();
  if (packs.size() % kCdTextPackBytes != 0) return false;
  std::array<std::string, 3> streams;
  std::array<int, 3> firstTrack{-1, -1, -1};
  for (std::size_t at = 0; at < packs.size(); at += kCdTextPackBytes) {
    const auto* pack = reinterpret_cast<const std::uint8_t*>(packs.data() + at);
    const std::uint16_t crc = static_cast<std::uint16_t>(pack[16] << 8 | pack[17]);
    // Skipped types are checked too, and all before a row is filled, so a refusal leaves rows
    // empty.
    if (Crc16(pack, 16) != crc) return false;
    const int index = pack[0] == kTitle       ? 0
                      : pack[0] == kPerformer ? 1
                      : pack[0] == kComposer  ? 2
                                              : -1;
    if (index < 0) continue;
    // Only the first pack's track is used; the later rows follow from the NULs.
    if (firstTrack[index] < 0) firstTrack[index] = pack[1];
    streams[index].append(reinterpret_cast<const char*>(pack + 4), kTextBytes);
  }
  for (int index = 0; index < 3; ++index) {
    const std::uint8_t type = index == 0 ? kTitle : index == 1 ? kPerformer : kComposer;
    std::size_t row = static_cast<std::size_t>(std::max(0, firstTrack[index]));
    const std::string& stream = streams[index];
    for (std::size_t begin = 0; begin < stream.size();) {
      std::size_t end = stream.find('\0', begin);
      if (end == std::string::npos) end = stream.size();
      // Zeros that fill the last pack hold no text of their own.
      if (end == begin && stream.find_first_not_of('\0', begin) == std::string::npos) break;
      // Types can reach different rows; growing only when too short keeps the fields an earlier
      // type filled.
      if (rows.size() <= row) rows.resize(row + 1);
      Field(rows[row], type) = Utf8OfLatin1(stream.substr(begin, end - begin));
      ++row;
      begin = end + 1;
    }
  }
  return true;
}

}  // namespace velto::bench
