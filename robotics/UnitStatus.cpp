/*
 * Checks a raw status block and turns it into a UnitStatus. CheckStatusBlock has to pass first,
 * since the decoder reads by position and does not check the size. Decoding goes through the
 * common RoboStatus form, from which the named fields are filled, and also keeps the block in the
 * wide layout.
 */
#include "UnitStatus.h"

#include <cstring>

namespace velto::robo {

BlockCheck CheckStatusBlock(const std::uint8_t* block, std::size_t size, std::size_t largest) {
  const robot::StatusLayout* layout = robot::LayoutForSize(size);
  // A size with a known layout is still refused when it exceeds what the caller's family accepts.
  if (!layout || size > largest) return BlockCheck::WrongSize;
  const std::string_view bytes(reinterpret_cast<const char*>(block), size);
  if (robot::IsValidStatusBlock(bytes)) return BlockCheck::Good;
  // Reached when validation failed; this part just finds the reason. With both markers and a known
  // state letter in place, the sum gets the blame.
  const char state = static_cast<char>(block[layout->status]);
  const bool framed = block[0] == robot::kBlockStart && block[size - 1] == robot::kBlockEnd &&
                      (state == 'I' || state == 'B' || state == 'C');
  return framed ? BlockCheck::BadSum : BlockCheck::BadFrame;
}

UnitStatus DecodeStatusBlock(const std::uint8_t* b, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(b), size);
  UnitStatus s;
  s.robo = robot::DecodeRoboStatus(bytes);
  const robot::RoboStatus& r = s.robo;
  s.blockSize = size;
  s.kind = r[robot::kRsKind];
  s.cartridgeCode = r[robot::kRsCartridge];
  s.inkLow = r[robot::kRsInkLow];
  for (int i = 0; i < robot::kStatusCounters; ++i) s.counters[i] = robot::RoboStatusCounter(r, i);
  s.engineFirmware = r[robot::kRsEngineFirmware];
  s.firmwareSub = r[robot::kRsFirmwareSub];
  s.firmware = reinterpret_cast<const char*>(&r[robot::kRsFirmwareText]);
  s.configuration = static_cast<char>(r[robot::kRsConfiguration]);
  s.lastOpcode = r[robot::kRsLastOpcode];
  s.error = r[robot::kRsError];
  s.state = static_cast<char>(r[robot::kRsStatus]);
  s.tray = static_cast<char>(r[robot::kRsPrinterTray]);
  s.picker = static_cast<char>(r[robot::kRsPicker]);
  const std::string wide = robot::WidenToDuoLayout(bytes);
  // If widening gives another size, wide stays all zero.
  if (wide.size() == kWideBlockSize) std::memcpy(s.wide.data(), wide.data(), kWideBlockSize);
  // Bytes 2 and 87 are looked at for this block size alone; other sizes leave duo false.
  if (size == robot::kStatusSizeDuo) {
    s.duo = b[2] == 'B';
    s.rMark = b[87] == 'R';
  }
  // This kind sets the mark whatever the block size.
  if (s.kind == robot::kStatusKindPlusR) s.rMark = true;
  return s;
}

}  // namespace velto::robo
