/*
 * Answers the commands sent to a tape unit by changing the head's place in the unit's state or
 * refusing with sense data. RunTapeCommand checks the arguments, then the unit's state faults, and
 * only then looks at the operation code. Blocks and filemarks both go through Write, which makes
 * its checks before it moves the head, so a refused write leaves position, block count and end as
 * they were. What has to reach the tape file is handed back in the TapeWrite.
 */
#include "TapeCommands.h"

#include <algorithm>
#include <cstring>

#include "QzEngine.h"
#include "ScsiCommands.h"
#include "platform/bench/Faults.h"
#include "platform/bench/TapeFile.h"

namespace velto::qz {
namespace {

constexpr std::uint8_t kTestUnitReady = 0x00;
constexpr std::uint8_t kRewind = 0x01;
constexpr std::uint8_t kWrite6 = 0x0A;
constexpr std::uint8_t kWriteFilemarks = 0x10;
constexpr std::uint8_t kModeSelect6 = 0x15;
constexpr std::uint8_t kModeSense6 = 0x1A;
constexpr std::uint8_t kPreventAllow = 0x1E;
constexpr std::uint8_t kCompressionPage = 0x0F;
constexpr int kModeSenseBytes = 28;

// Bytes 2 to 4 hold the number with its highest byte first: 00 80 00 is 32768. The largest value,
// 0xFFFFFF, fits an int.
int Length24(const std::uint8_t* cdb) { return (cdb[2] << 16) | (cdb[3] << 8) | cdb[4]; }

// The end of the medium: a write of a record at or beyond the fault's block.
int EndOfMedium(bench::Unit& unit, const std::uint8_t* cdb, int cdbLength, int records) {
  for (const bench::Fault& fault : unit.faults) {
    // With the fault at 100, one record at block 99 still fits (99 + 1 is not above 100) and one
    // at block 100 is refused. Two filemarks at block 99 are refused together; none is written.
    if (fault.kind != "end-of-medium" || unit.tape.block + records <= fault.sector) continue;
    RefuseCommand(unit, cdb, cdbLength, 0x0D, 0x00, 0x02);
    // The sense key shares this byte in its low four bits, so the flag is or-ed in rather than
    // assigned.
    unit.lastError.sense[2] |= 0x40;  // EOM
    return QZ_ERR_DRIVE;
  }
  return QZ_OK;
}

// A write of `records` records that take `bytes` in the tape file.
int Write(bench::Unit& unit, const std::uint8_t* cdb, int cdbLength, int records,
          std::int64_t bytes, TapeWrite& write) {
  if (bench::HasStateFault(unit, "write-protected"))
    return RefuseCommand(unit, cdb, cdbLength, 0x07, 0x27, 0x00);
  if (EndOfMedium(unit, cdb, cdbLength, records) != QZ_OK) return QZ_ERR_DRIVE;
  write.wanted = true;
  // Must be taken before the position moves on, as it is where this write starts.
  write.offset = unit.tape.position;
  unit.tape.position += bytes;
  unit.tape.block += records;
  // The recording ends where the last write ended, so a write after a rewind gives up what lay
  // beyond it.
  unit.tape.end = unit.tape.position;
  return QZ_OK;
}

int ModeSense(const bench::Unit& unit, const std::uint8_t* cdb, std::uint8_t* data,
              int dataLength) {
  // The 28 bytes are a header of 4, a block descriptor of 8 and a page of 16, which is why the
  // page starts at byte 12.
  std::uint8_t reply[kModeSenseBytes] = {};
  // The length byte does not count itself.
  reply[0] = kModeSenseBytes - 1;
  reply[2] = static_cast<std::uint8_t>(0x10 | (bench::HasStateFault(unit, "write-protected") ? 0x80 : 0));
  reply[3] = 8;  // one block descriptor
  reply[4] = static_cast<std::uint8_t>(unit.tape.density);
  reply[12] = kCompressionPage;
  // The page length counts what follows its own two bytes: 12 + 2 + 14 = 28.
  reply[13] = 0x0E;
  reply[14] = 0xC0;  // compression enabled and capable
  reply[15] = 0x80;  // decompression enabled
  reply[19] = 0x10;  // the compression algorithm
  reply[23] = 0x10;
  (void)cdb;
  // A short buffer gets the first bytes of the reply, a longer one zeros after it.
  if (data && dataLength > 0) {
    std::memset(data, 0, static_cast<std::size_t>(dataLength));
    std::memcpy(data, reply, std::min<std::size_t>(sizeof reply, static_cast<std::size_t>(dataLength)));
  }
  return QZ_OK;
}

}  // namespace

int RunTapeCommand(bench::Unit& unit, const std::uint8_t* cdb, int cdbLength, std::uint8_t* data,
                   int dataLength, TapeWrite& write) {
  if (!cdb || cdbLength < 6 || dataLength < 0 || (dataLength > 0 && !data)) return QZ_ERR_ARGUMENT;
  // State faults come before the operation code, so that TEST UNIT READY reports them as well.
  if (bench::HasStateFault(unit, "not-ready")) return RefuseCommand(unit, cdb, cdbLength, 2, 0x04, 0x01);
  if (bench::HasStateFault(unit, "no-tape")) return RefuseCommand(unit, cdb, cdbLength, 2, 0x3A, 0);
  switch (cdb[0]) {
    case kTestUnitReady:
    case kPreventAllow:
      return QZ_OK;
    case kRewind:
      // The end stays where it is: rewinding alone discards nothing.
      unit.tape.position = 0;
      unit.tape.block = 0;
      return QZ_OK;
    case kModeSense6:
      // The low six bits are the page code; the two above them, the page control, are ignored.
      if ((cdb[2] & 0x3F) != kCompressionPage) return RefuseCommand(unit, cdb, cdbLength, 5, 0x24, 0);
      return ModeSense(unit, cdb, data, dataLength);
    case kModeSelect6:
      // The unit takes the buffered mode, variable-length blocks and no
      // compression; the density stays the cartridge's.
      if (dataLength < 12) return RefuseCommand(unit, cdb, cdbLength, 5, 0x1A, 0);
      return QZ_OK;
    case kWriteFilemarks: {
      const int count = Length24(cdb);
      if (count == 0) return QZ_OK;
      if (Write(unit, cdb, cdbLength, count, bench::TapeFilemarkBytes() * count, write) != QZ_OK)
        return QZ_ERR_DRIVE;
      write.count = count;
      return QZ_OK;
    }
    case kWrite6: {
      const int length = Length24(cdb);
      // Fixed-length blocks are not this unit's mode; the data must be there.
      if ((cdb[1] & 1) != 0 || length == 0 || dataLength < length)
        return RefuseCommand(unit, cdb, cdbLength, 5, 0x24, 0);
      if (Write(unit, cdb, cdbLength, 1, bench::TapeRecordBytes(static_cast<std::uint32_t>(length)),
                write) != QZ_OK)
        return QZ_ERR_DRIVE;
      // Only the pointer is kept, so the caller's buffer must live until the tape file has been
      // written.
      write.data = data;
      write.length = static_cast<std::uint32_t>(length);
      return QZ_OK;
    }
    default:
      return RefuseCommand(unit, cdb, cdbLength, 5, 0x20, 0);
  }
}

}  // namespace velto::qz
