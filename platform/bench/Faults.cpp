/*
 * Keeps the table of fault kinds and turns a planned fault into the SCSI command and sense bytes a
 * drive would report. Code that simulates an operation looks for a matching fault in the unit's
 * list, takes its sense bytes from FaultSense and then calls SpendFault to use it up once. Looking
 * up and building sense data leave the unit as it is; SpendFault alone changes the list.
 * ParseSense is the way in for sense data given as text.
 */
#include "Faults.h"

#include <cctype>
#include <cstdlib>

namespace velto::bench {
namespace {

constexpr std::uint8_t kWrite10 = 0x2A;
constexpr std::uint8_t kRead10 = 0x28;
constexpr std::uint8_t kVerify10 = 0x2F;
constexpr std::uint8_t kStartStopUnit = 0x1B;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Separators are dropped before digits are paired, so "2A:00", "2A 00" and "2A00" mean the same.
// Up to 34 digits fill the 17 bytes from the front and the rest become zero. An odd count, no
// digits or a foreign character fails before `bytes` is touched.
bool ParseHexBytes(std::string_view text, std::array<std::uint8_t, 17>& bytes) {
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == ':' || c == '-') continue;
    if (HexDigit(c) < 0) return false;
    digits += c;
  }
  if (digits.empty() || digits.size() % 2 != 0 || digits.size() > 34) return false;
  bytes.fill(0);
  for (std::size_t i = 0; i < digits.size() / 2; ++i)
    bytes[i] =
        static_cast<std::uint8_t>(HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]));
  return true;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so pointers from
// FindFaultKind stay valid.
const std::vector<FaultKind>& FaultKinds() {
  static const std::vector<FaultKind> kinds = {
      {"write-error", true, -10, 0, "drive error while writing (sense data for the last error)"},
      {"verify-error", true, -18, 0, "the sector read back differs while verifying"},
      {"read-error", true, -10, 0, "the sector cannot be read from the disc"},
      {"underrun", true, -24, 0, "forced buffer underrun while writing"},
      {"temp-full", true, 0, -22, "the temporary folder is full while saving a disc image"},
      {"unreadable-source", true, 0, -1008, "a source file cannot be read"},
      {"not-ready", false, -11, 0, "the unit never becomes ready"},
      {"tray", false, -10, 0, "the tray refuses to move"},
      {"unplugged", false, -11, 0, "the unit no longer answers"},
      {"no-tape", false, -10, 0, "a tape unit holds no cartridge"},
      {"write-protected", false, -10, 0, "the tape unit's cartridge is write-protected"},
      {"end-of-medium", true, -10, 0,
       "a tape's end: writing its block SECTOR (counted from 0) fails"},
  };
  return kinds;
}

const FaultKind* FindFaultKind(std::string_view name) {
  for (const FaultKind& kind : FaultKinds()) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

// A negative sector is treated as 0.
SenseData MakeSense(std::uint8_t opcode, int sector, int key, int asc, int ascq) {
  SenseData data;
  const auto address = static_cast<std::uint32_t>(sector < 0 ? 0 : sector);
  data.command[0] = opcode;
  for (int i = 0; i < 4; ++i) {
    // Takes the highest byte first, as SCSI orders addresses. Sector 0x00012345 is stored as 00 01
    // 23 45, in bytes 2 to 5 of the command, and in bytes 3 to 6 and 8 to 11 of the sense data.
    const auto byte = static_cast<std::uint8_t>(address >> (24 - 8 * i));
    data.command[2 + i] = byte;
    data.sense[3 + i] = byte;
    data.sense[8 + i] = byte;
  }
  data.command[8] = 1;   // one block
  data.sense[0] = 0xF0;  // current error, information field valid
  data.sense[2] = static_cast<std::uint8_t>(key);
  data.sense[7] = 10;  // additional length
  data.sense[12] = static_cast<std::uint8_t>(asc);
  data.sense[13] = static_cast<std::uint8_t>(ascq);
  return data;
}

// Custom sense data is returned unchanged, so `sector` has no effect on it. The tray and not-ready
// cases concern no sector and pass 0. Kinds without a line of their own, such as "write-error" and
// "end-of-medium", end at the last return.
SenseData FaultSense(const Fault& fault, int sector) {
  if (fault.customSense) return fault.data;
  const std::string& kind = fault.kind;
  if (kind == "verify-error") return MakeSense(kVerify10, sector, 0x0E, 0x1D, 0x00);
  if (kind == "read-error") return MakeSense(kRead10, sector, 0x03, 0x11, 0x00);
  if (kind == "underrun") return MakeSense(kWrite10, sector, 0x03, 0x0C, 0x09);
  if (kind == "tray") return MakeSense(kStartStopUnit, 0, 0x04, 0x53, 0x00);
  if (kind == "not-ready" || kind == "unplugged") return MakeSense(0x00, 0, 0x02, 0x04, 0x00);
  return MakeSense(kWrite10, sector, 0x03, 0x0C, 0x00);
}

// Accepts either raw hex bytes or the short form key/asc/ascq: "3/0C/09" puts 3 in sense byte 2,
// 0x0C in byte 12 and 9 in byte 13. The short form works for sense data only, as a slash among
// command bytes is not a hex digit. On failure `data` stays as it was.
bool ParseSense(std::string_view text, SenseData& data, bool commandBytes) {
  if (commandBytes) return ParseHexBytes(text, data.command);
  const std::size_t first = text.find('/');
  if (first == std::string_view::npos) return ParseHexBytes(text, data.sense);
  const std::size_t second = text.find('/', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view parts[3] = {
      text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
  int values[3];
  for (int i = 0; i < 3; ++i) {
    // One or two digits keep each value within a byte. A third slash ends up in the last part and
    // fails here or at the digit test.
    if (parts[i].empty() || parts[i].size() > 2) return false;
    int value = 0;
    for (char c : parts[i]) {
      if (HexDigit(c) < 0) return false;
      value = value * 16 + HexDigit(c);
    }
    values[i] = value;
  }
  data.sense.fill(0);
  // Lacks the top bit that MakeSense sets, since the text names no sector and the information
  // field holds nothing valid.
  data.sense[0] = 0x70;
  data.sense[2] = static_cast<std::uint8_t>(values[0]);
  data.sense[7] = 10;
  data.sense[12] = static_cast<std::uint8_t>(values[1]);
  data.sense[13] = static_cast<std::uint8_t>(values[2]);
  return true;
}

const Fault* FirstSectorFault(const Unit& unit, const std::vector<std::string>& kinds, int limit) {
  const Fault* first = nullptr;
  for (const Fault& fault : unit.faults) {
    bool wanted = false;
    for (const std::string& kind : kinds) wanted = wanted || fault.kind == kind;
    if (!wanted || fault.sector < 0 || fault.sector >= limit) continue;
    if (!first || fault.sector < first->sector) first = &fault;
  }
  return first;
}

bool HasStateFault(const Unit& unit, std::string_view kind) {
  for (const Fault& fault : unit.faults) {
    if (fault.kind == kind) return true;
  }
  return false;
}

// Finds the entry by address, so `fault` must be the element in the unit's own list; a copy
// matches nothing and is ignored. With times at 2, the first call leaves 1 and the second removes
// the entry. A count of 0 or below is left alone, so such a fault stays.
void SpendFault(Unit& unit, const Fault& fault) {
  for (auto it = unit.faults.begin(); it != unit.faults.end(); ++it) {
    if (&*it != &fault) continue;
    if (it->times > 1) {
      --it->times;
    } else if (it->times == 1) {
      unit.faults.erase(it);
    }
    // Leaving at once matters: after the erase both the iterator and `fault` are invalid.
    return;
  }
}

}  // namespace velto::bench
