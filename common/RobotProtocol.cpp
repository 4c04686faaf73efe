/*
 * Builds, checks and decodes the fixed-position byte records exchanged with a robot unit, working
 * on the caller's bytes and keeping no state between calls. Status blocks go through one table of
 * field offsets, picked by block size, which validation, sealing and decoding share, so a changed
 * offset affects all three. Each checksum is a sum modulo 256, and builders fill in the summed
 * bytes first and the sum after them. DecodeRoboStatus and WidenToDuoLayout do not check the sum,
 * so a caller runs IsValidStatusBlock on the raw block first.
 */
#include "RobotProtocol.h"

#include <algorithm>
#include <cstring>

#include "ByteFields.h"
#include "RobotPrintImage.h"

namespace velto::robot {
namespace {

// Sum of bytes first..last (inclusive), mod 256.
std::uint8_t SumOf(std::string_view bytes, std::size_t first, std::size_t last) {
  unsigned sum = 0;
  // Stops at the end of the bytes as well as at last, because StatusSum takes its range from a
  // length byte inside the block, which may exceed the block's real size.
  for (std::size_t i = first; i <= last && i < bytes.size(); ++i) sum += Byte(bytes, i);
  return static_cast<std::uint8_t>(sum & 0xFF);
}

// A row carries either both places or kPlaceNone twice; PlacesOfMove relies on this and tests from
// alone.
struct MoveEntry {
  std::uint8_t opcode;
  const char* name;
  int from;
  int to;
};

// Opcodes run upward but skip 0x89, so a row cannot be found by subtracting 0x80 and FindMove
// searches by value. Rows with kPlaceNone still supply a name to CommandName.
constexpr MoveEntry kMoves[] = {
    {0x80, "MOVE_LEFT_BIN_TO_RECORDER", kPlaceLeftBin, kPlaceRecorder},
    {0x81, "MOVE_LEFT_BIN_TO_PRINTER", kPlaceLeftBin, kPlacePrinter},
    {0x82, "MOVE_LEFT_BIN_TO_RIGHT_BIN", kPlaceLeftBin, kPlaceRightBin},
    {0x83, "MOVE_RIGHT_BIN_TO_RECORDER", kPlaceRightBin, kPlaceRecorder},
    {0x84, "MOVE_RIGHT_BIN_TO_PRINTER", kPlaceRightBin, kPlacePrinter},
    {0x85, "MOVE_RIGHT_BIN_TO_LEFT_BIN", kPlaceRightBin, kPlaceLeftBin},
    {0x86, "MOVE_RECORDER_TO_PRINTER", kPlaceRecorder, kPlacePrinter},
    {0x87, "MOVE_RECORDER_TO_RIGHT_BIN", kPlaceRecorder, kPlaceRightBin},
    {0x88, "MOVE_RECORDER_TO_LEFT_BIN", kPlaceRecorder, kPlaceLeftBin},
    {0x8A, "MOVE_PRINTER_TO_RIGHT_BIN", kPlacePrinter, kPlaceRightBin},
    {0x8B, "MOVE_PRINTER_TO_LEFT_BIN", kPlacePrinter, kPlaceLeftBin},
    {0x8C, "MOVE_PRINTER_TO_REJECT", kPlacePrinter, kPlaceReject},
    {0x8D, "MOVE_TO_LEFT_BIN", kPlaceNone, kPlaceNone},
    {0x8E, "MOVE_TO_PRINTER", kPlaceNone, kPlaceNone},
    {0x8F, "MOVE_TO_RECORDER", kPlaceNone, kPlaceNone},
    {0x90, "MOVE_TO_RIGHT_BIN", kPlaceNone, kPlaceNone},
    {0x91, "MOVE_TO_REJECT", kPlaceNone, kPlaceNone},
    {0x92, "PICK_DROP_DISC", kPlaceNone, kPlaceNone},
    {0x93, "MOVE_PRINTER_TRAY_OUT", kPlaceNone, kPlaceNone},
    {0x94, "MOVE_PRINTER_TRAY_IN", kPlaceNone, kPlaceNone},
    {0x95, "CHANGE_CARTRIDGE", kPlaceNone, kPlaceNone},
    {0x96, "UNHOOK_PICKER", kPlaceNone, kPlaceNone},
    {0x97, "HOOK_PICKER", kPlaceNone, kPlaceNone},
    {0x98, "MOVE_PRINTER_TO_RECORDER", kPlacePrinter, kPlaceRecorder},
    {0x99, "CHECK_DISCS_LEFT", kPlaceNone, kPlaceNone},
    {0x9A, "QUICK_PICK", kPlaceNone, kPlaceNone},
    {0x9B, "DO_HOVER", kPlaceNone, kPlaceNone},
    {0x9C, "TO_SHIP", kPlaceNone, kPlaceNone},
    {0x9D, "LEFTBIN_TO_BOTTOMRECORDER", kPlaceNone, kPlaceNone},
    {0x9E, "RIGHTBIN_TO_BOTTOMRECORDER", kPlaceNone, kPlaceNone},
    {0x9F, "BOTTOMRECORDER_TO_PRINTER", kPlaceNone, kPlaceNone},
    {0xA0, "BOTTOMRECORDER_TO_RIGHTBIN", kPlaceNone, kPlaceNone},
    {0xA1, "BOTTOMRECORDER_TO_LEFTBIN", kPlaceNone, kPlaceNone},
    {0xA2, "BOTTOMRECORDER_TO_REJECT", kPlaceNone, kPlaceNone},
    {0xA3, "TO_BOTTOMRECORDER", kPlaceNone, kPlaceNone},
    {0xA4, "LEFT_BIN_TO_REC_SPECIAL", kPlaceNone, kPlaceNone},
    {0xA5, "RIGHT_BIN_TO_REC_SPECIAL", kPlaceNone, kPlaceNone},
    {0xA6, "LEFT_BIN_TO_REC_B_SPECIAL", kPlaceNone, kPlaceNone},
    {0xA7, "RIGHT_BIN_TO_REC_B_SPECIAL", kPlaceNone, kPlaceNone},
};

const MoveEntry* FindMove(std::uint8_t opcode) {
  for (const MoveEntry& entry : kMoves)
    if (entry.opcode == opcode) return &entry;
  return nullptr;
}

//                               size duo cart ink cnt c55 c59 c53 eng sub txt cfg op err st tray pick c52 aln  R  sum
constexpr StatusLayout kPlain = {77, -1, 3, 4, 5, 37, -1, -1, -1, 45, 46, 61, 62, 63, 64, 65, 66, -1, -1, -1, 75};
constexpr StatusLayout kDuo = {90, 2, 3, 4, 5, 37, 41, 45, -1, 51, 52, 67, 68, 69, 70, 71, 72, 73, -1, 87, 88};
// Columns follow the member order of StatusLayout. Six 4-byte counters from offset 5 end at byte
// 28, which is why the copied fields can start at 33 here but at 37 in the smaller sizes.
constexpr StatusLayout kPlus = {100, -1, 3, 4, 5, 33, 37, 41, 45, 46, 47, 62, 63, 64, 65, 66, 67, 68, 80, 97, 98};

void CopyBytes(RoboStatus& status, int to, std::string_view block, int from, int count) {
  // A negative offset marks a field this block size lacks; the target bytes then keep the zeros
  // the record started with.
  if (from < 0) return;
  for (int i = 0; i < count; ++i) status[to + i] = Byte(block, from + i);
}

}  // namespace

std::uint8_t FrameSum(const std::uint8_t* frame) {
  // Starts from the wire lead instead of frame[0], so a queued accessory frame already carries the
  // sum it needs on the wire. A reset frame gives 0x1B + 0x04 + 0x05 = 0x24.
  unsigned sum = kWireLead;
  for (int i = 1; i <= 6; ++i) sum += frame[i];
  return static_cast<std::uint8_t>(sum & 0xFF);
}

CommandFrame MakeFrame(std::uint8_t opcode, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3,
                       std::uint8_t p4, std::uint8_t lead) {
  CommandFrame frame = {lead, kFrameMark, opcode, p1, p2, p3, p4, 0};
  frame[7] = FrameSum(frame.data());
  return frame;
}

CommandFrame WireFrame(const CommandFrame& frame) {
  CommandFrame wire = frame;
  // Byte 7 needs no new sum, since FrameSum never reads the lead.
  if (wire[0] == kAccessoryLead) wire[0] = kWireLead;
  return wire;
}

bool IsCommandFrame(std::string_view bytes) {
  if (bytes.size() != kFrameSize) return false;
  const auto* frame = reinterpret_cast<const std::uint8_t*>(bytes.data());
  return frame[0] == kWireLead && frame[1] == kFrameMark && frame[7] == FrameSum(frame);
}

std::string CarriageHomeSequence() {
  // The p2 value 0x08 is also the count of tail bytes that follow, so the whole job has the shape
  // PrintEngineMessage accepts, with n = 8. A caller that must tell the two apart has to ask
  // IsCarriageHomeSequence as well.
  const CommandFrame home = MakeFrame(kOpCarriageHome, 0, 0x08);
  std::string bytes(home.begin(), home.end());
  bytes.append(kCarriageHomeTail.begin(), kCarriageHomeTail.end());
  return bytes;
}

bool IsCarriageHomeSequence(std::string_view bytes) { return bytes == CarriageHomeSequence(); }

std::optional<std::string_view> PrintEngineMessage(std::string_view bytes) {
  if (bytes.size() < kFrameSize || !IsCommandFrame(bytes.substr(0, kFrameSize))) return std::nullopt;
  if (Byte(bytes, 2) != kOpCarriageHome || Byte(bytes, 3) != 0) return std::nullopt;
  const std::size_t n = Byte(bytes, 4);
  // The total must match exactly: with n = 5 the message is 13 bytes, and a shorter or longer one
  // is refused. As n is one byte, a message carries at most 255 bytes.
  if (n == 0 || bytes.size() != kFrameSize + n) return std::nullopt;
  // The result is a view into the caller's buffer and is valid only as long as that buffer.
  return bytes.substr(kFrameSize);
}

std::string CommandName(int opcode, bool twoRecorderFamily) {
  // Higher bits are dropped, so 0x180 is named like 0x80.
  const int low = opcode & 0xFF;
  if (low == 0) return "NULL";
  const std::uint8_t last = twoRecorderFamily ? kLastMoveTwoRecorders : kLastMoveOneRecorder;
  // The limit hides the two-recorder rows from the other family: 0x9C is TO_SHIP in one and
  // UNKNOWN (156) in the other. Low opcodes such as 0x05 pass the limit but have no row, so they
  // end as unknown too.
  if (low <= last)
    if (const MoveEntry* entry = FindMove(static_cast<std::uint8_t>(low))) return entry->name;
  return "UNKNOWN (" + std::to_string(low) + ")";
}

std::optional<MovePlaces> PlacesOfMove(std::uint8_t opcode) {
  const MoveEntry* entry = FindMove(opcode);
  if (!entry || entry->from == kPlaceNone) return std::nullopt;
  return MovePlaces{entry->from, entry->to};
}

const StatusLayout* LayoutForSize(std::size_t size) {
  switch (size) {
    case kStatusSizePlain: return &kPlain;
    case kStatusSizeDuo: return &kDuo;
    case kStatusSizePlus: return &kPlus;
    default: return nullptr;
  }
}

std::uint8_t StatusSum(std::string_view block) {
  // N comes from the block itself. In a sealed 77-byte block it is 75, so bytes 1 to 74 are summed
  // and the result belongs in byte 75.
  const std::size_t n = Byte(block, 1);
  if (n < 2) return 0;
  return SumOf(block, 1, n - 1);
}

bool IsValidStatusBlock(std::string_view block) {
  const StatusLayout* layout = LayoutForSize(block.size());
  // Must come before any indexing: a known size guarantees that the layout's offsets lie inside
  // the block.
  if (!layout) return false;
  const char status = block[layout->status];
  return Byte(block, 0) == kBlockStart && Byte(block, block.size() - 1) == kBlockEnd &&
         (status == kUnitIdle || status == kUnitBusy || status == kUnitCoverOpen) &&
         StatusSum(block) == Byte(block, layout->checksum);
}

void SealStatusBlock(std::string& block) {
  const StatusLayout* layout = LayoutForSize(block.size());
  if (!layout) return;
  block[0] = static_cast<char>(kBlockStart);
  // Has to be set before the sum, because StatusSum reads its range from this byte and also counts
  // it in. The start and end markers lie outside the range.
  block[1] = static_cast<char>(block.size() - 2);
  block[layout->checksum] = static_cast<char>(StatusSum(block));
  block.back() = static_cast<char>(kBlockEnd);
}

// Fills a zeroed record field by field; an unknown size returns it with nothing set but byte 45
// from previous.
RoboStatus DecodeRoboStatus(std::string_view block, const RoboStatus* previous) {
  RoboStatus status{};
  if (previous) status[45] = (*previous)[45];
  const StatusLayout* layout = LayoutForSize(block.size());
  if (!layout) return status;
  const bool plus = layout->size == kStatusSizePlus;
  if (layout->size == kStatusSizePlain) status[kRsKind] = kStatusKindPlain;
  if (layout->size == kStatusSizeDuo) status[kRsKind] = kStatusKindDuo;
  // The R mark is consulted for the 100-byte size alone, although the 90-byte layout has an offset
  // for it too.
  if (plus) status[kRsKind] = Byte(block, layout->rMark) == 'R' ? kStatusKindPlusR : kStatusKindPlus;
  status[kRsCartridge] = Byte(block, layout->cartridge);
  status[kRsInkLow] = Byte(block, layout->inkLow);
  for (int i = 0; i < kStatusCounters; ++i) {
    const std::uint32_t value = BigEndian(block, layout->counters + 4 * i, 4);
    // Turns the byte order round: block bytes 00 00 01 02 (258) are stored as 02 01 00 00, which
    // RoboStatusCounter reads back.
    for (int b = 0; b < 4; ++b) status[kRsCounters + 4 * i + b] = (value >> (8 * b)) & 0xFF;
  }
  if (plus) status[kRsEngineFirmware] = Byte(block, layout->engineFirmware);
  status[kRsFirmwareSub] = Byte(block, layout->firmwareSub);
  for (int i = 0; i < kFirmwareTextLength; ++i) {
    const std::uint8_t c = Byte(block, layout->firmwareText + i);
    // Bytes after the first NUL are not carried over. A full 15-character text fills bytes 29 to
    // 43, and byte 44 stays 0 to end it.
    if (c == 0) break;
    status[kRsFirmwareText + i] = c;
  }
  status[kRsConfiguration] = Byte(block, layout->configuration);
  status[kRsLastOpcode] = Byte(block, layout->lastOpcode);
  status[kRsError] = Byte(block, layout->error);
  status[kRsStatus] = Byte(block, layout->status);
  status[kRsPrinterTray] = Byte(block, layout->printerTray);
  status[kRsPicker] = Byte(block, layout->picker);
  CopyBytes(status, kRsCopied52, block, layout->copied52, 1);
  CopyBytes(status, kRsCopied53, block, layout->copied53, 2);
  CopyBytes(status, kRsCopied55, block, layout->copied55, 4);
  CopyBytes(status, kRsCopied59, block, layout->copied59, 4);
  CopyBytes(status, kRsAlignment, block, layout->alignment, kAlignmentBytes);
  return status;
}

std::uint32_t RoboStatusCounter(const RoboStatus& status, int i) {
  std::uint32_t value = 0;
  // Begins with the highest byte, since counters are stored lowest byte first. The index is not
  // checked, so i must be 0 to 5.
  for (int b = 3; b >= 0; --b) value = (value << 8) | status[kRsCounters + 4 * i + b];
  return value;
}

std::string WidenToDuoLayout(std::string_view block) {
  if (block.size() == kStatusSizeDuo) return std::string(block);
  if (block.size() != kStatusSizePlain) return {};
  std::string wide(kStatusSizeDuo, '\0');
  // The three copies move each run to its place in the 90-byte layout: the status character goes
  // from 64 to 70, for example. Bytes 41 to 46, 73 and 82 to 87 have no source and stay 0.
  std::copy_n(block.begin(), 41, wide.begin());
  std::copy_n(block.begin() + 41, 26, wide.begin() + 47);
  std::copy_n(block.begin() + 67, 8, wide.begin() + 74);
  // The old sum is carried over, not recomputed for the wider layout, so validity has to be
  // checked on the block before widening.
  wide[88] = block[75];
  wide[89] = block[76];
  return wide;
}

bool IsValidExtendedBlock(std::string_view block) {
  if (block.size() != kExtendedBlockSize) return false;
  if (Byte(block, 0) != kBlockStart || Byte(block, kExtendedBlockSize - 1) != kBlockEnd) return false;
  const int length = Byte(block, 1) * 256 + Byte(block, 2);
  if (length > kExtendedLength) return false;
  // Keeps the checksum byte out of its own sum: a length of 269 gives last = 268.
  const int last = std::min(length - 1, kExtendedChecksumAt - 1);
  const std::uint8_t sum = last >= 1 ? SumOf(block, 1, last) : 0;
  return sum == Byte(block, kExtendedChecksumAt);
}

std::optional<UnitIdentity> ReadUnitIdentity(std::string_view block) {
  // Depends on the inner sum alone; the markers and outer checksum are left to
  // IsValidExtendedBlock. The size test makes byte 39 readable.
  if (block.size() < 40 || SumOf(block, 5, 38) != Byte(block, 39)) return std::nullopt;
  auto field = [&](std::size_t at) {
    std::string text(block.substr(at, kIdentityFieldLength));
    // A field without a NUL is taken whole, because find then returns npos.
    return text.substr(0, text.find('\0'));
  };
  return UnitIdentity{field(6), field(17), field(28)};
}

std::string MakeExtendedBlock(const UnitIdentity& identity) {
  std::string block(kExtendedBlockSize, '\0');
  auto put = [&](std::size_t at, const std::string& text) {
    // Replaces as many characters as it inserts, so the block keeps its size and later offsets
    // hold; a short text leaves NUL padding behind it.
    block.replace(at, std::min<std::size_t>(text.size(), kIdentityFieldLength),
                  text.substr(0, kIdentityFieldLength));
  };
  put(6, identity.date);
  put(17, identity.serial);
  put(28, identity.third);
  // The inner sum comes first, because byte 39 is itself part of the outer sum over bytes 1 to
  // 268.
  block[39] = static_cast<char>(SumOf(block, 5, 38));
  block[0] = static_cast<char>(kBlockStart);
  block[1] = static_cast<char>(kExtendedLength >> 8);
  block[2] = static_cast<char>(kExtendedLength & 0xFF);
  block[kExtendedChecksumAt] = static_cast<char>(SumOf(block, 1, kExtendedLength - 1));
  block[kExtendedBlockSize - 1] = static_cast<char>(kBlockEnd);
  return block;
}

std::optional<PrintInk> ReadPrintInk(std::string_view image) {
  if (image.size() < kPrnHeaderSize || Byte(image, 0) != 0x1B) return std::nullopt;
  const std::uint8_t kind = Byte(image, 1), sub = Byte(image, 2);
  PrintInk ink;
  // This kind keeps all its numbers in the header: colour use at 5, 8 and 11, black use at 18. It
  // returns before the trailer checks, so 32 bytes are enough.
  if (kind == 0x05 && sub == 0x1E) {
    ink.cartridge = Byte(image, 3);
    for (int i = 0; i < 3; ++i) ink.use[i] = BigEndian(image, 5 + 3 * i, 3);
    ink.use[3] = BigEndian(image, 18, 3);
    ink.colourCapacity = BigEndian(image, 14, 4);
    ink.blackCapacity = BigEndian(image, 27, 4);
    return ink;
  }
  if ((kind != 0x08 && kind != 0x07) || sub != 0x0E) return std::nullopt;
  // At least 56 bytes are needed, so that header and trailer cannot overlap.
  if (image.size() < kPrnHeaderSize + kPrnTrailerSize) return std::nullopt;
  // Located from the end, so the picture's length need not be known.
  const std::string_view trailer = image.substr(image.size() - kPrnTrailerSize);
  if (Byte(trailer, 0) != 0x1B || Byte(trailer, 1) != kind) return std::nullopt;
  ink.cartridge = Byte(image, 4);
  for (int i = 0; i < 4; ++i) ink.use[i] = BigEndian(trailer, 4 + 3 * i, 3);
  // For kind 0x08 the capacities are not read and stay 0.
  if (kind == 0x07) {
    ink.colourCapacity = BigEndian(image, 6, 4);
    ink.blackCapacity = BigEndian(image, 10, 4);
  }
  return ink;
}

std::string MakePrintImage(PrnFormat format, const PrintInk& ink, std::size_t bodyBytes) {
  return WritePrintImage(format, ink, std::string(bodyBytes, '\x55'));
}

}  // namespace velto::robot
