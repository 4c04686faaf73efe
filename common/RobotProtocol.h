#pragma once
// The byte layouts spoken between the system and a publishing robot: the
// 8-byte command frame, the unit status block (77, 90 or 100 bytes, its size
// telling the model), the decoded 73-byte RoboStatus record, the 271-byte
// extended unit block and the ink data of PRN print images. The robotics
// modules, the bench robot and the support report all build and check these
// bytes here, so they cannot disagree.
//
// All routines are pure: no I/O, no locks; safe on any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto::robot {

// ---- Command frame -------------------------------------------------------

constexpr std::size_t kFrameSize = 8;
using CommandFrame = std::array<std::uint8_t, kFrameSize>;

// Lead byte on the wire, and the lead of an accessory frame while it waits
// in a module's queue (replaced by kWireLead when written).
constexpr std::uint8_t kWireLead = 0x1B;
constexpr std::uint8_t kAccessoryLead = 0xFF;
constexpr std::uint8_t kFrameMark = 0x04;  // byte 1 of every frame

// Robot-unit opcodes other than the moves.
constexpr std::uint8_t kOpCarriageHome = 0x01;  // p2 0x08; with p2 = n: n bytes for the print engine follow
constexpr std::uint8_t kOpInkLowAck = 0x02;     // p1 1 colour, 2 black
constexpr std::uint8_t kOpReset = 0x05;
constexpr std::uint8_t kOpClearError = 0x09;
constexpr std::uint8_t kOpAccessoryNotice = 0x0C;
constexpr std::uint8_t kOpDisablePowerButton = 0x0E;
constexpr std::uint8_t kOpExtendedReadEnd = 0x10;
constexpr std::uint8_t kOpCartridgeCheck = 0x11;
constexpr std::uint8_t kOpExtendedReadStart = 0x12;  // p1 0x02

// Move opcodes (0x80..0xA7; 0x89 does not exist; 0x9C.. two-recorder family only).
enum MoveOpcode : std::uint8_t {
  kMoveLeftBinToRecorder = 0x80,
  kMoveLeftBinToPrinter = 0x81,
  kMoveLeftBinToRightBin = 0x82,
  kMoveRightBinToRecorder = 0x83,
  kMoveRightBinToPrinter = 0x84,
  kMoveRightBinToLeftBin = 0x85,
  kMoveRecorderToPrinter = 0x86,
  kMoveRecorderToRightBin = 0x87,
  kMoveRecorderToLeftBin = 0x88,
  kMovePrinterToRightBin = 0x8A,
  kMovePrinterToLeftBin = 0x8B,
  kMovePrinterToReject = 0x8C,
  kMoveToLeftBin = 0x8D,
  kMoveToPrinter = 0x8E,
  kMoveToRecorder = 0x8F,
  kMoveToRightBin = 0x90,
  kMoveToReject = 0x91,
  kPickDropDisc = 0x92,
  kPrinterTrayOut = 0x93,
  kPrinterTrayIn = 0x94,
  kChangeCartridge = 0x95,
  kUnhookPicker = 0x96,
  kHookPicker = 0x97,
  kMovePrinterToRecorder = 0x98,
  kCheckDiscsLeft = 0x99,
  kQuickPick = 0x9A,
  kDoHover = 0x9B,
  kToShip = 0x9C,
  kLeftBinToBottomRecorder = 0x9D,
  kRightBinToBottomRecorder = 0x9E,
  kBottomRecorderToPrinter = 0x9F,
  kBottomRecorderToRightBin = 0xA0,
  kBottomRecorderToLeftBin = 0xA1,
  kBottomRecorderToReject = 0xA2,
  kToBottomRecorder = 0xA3,
  kLeftBinToRecSpecial = 0xA4,
  kRightBinToRecSpecial = 0xA5,
  kLeftBinToRecBSpecial = 0xA6,
  kRightBinToRecBSpecial = 0xA7,
};
constexpr std::uint8_t kLastMoveOneRecorder = kDoHover;
constexpr std::uint8_t kLastMoveTwoRecorders = kRightBinToRecBSpecial;

// The sum of a frame: 0x1B plus bytes 1..6, mod 256, whatever the lead is.
std::uint8_t FrameSum(const std::uint8_t* frame);
// A frame with its sum filled in.
CommandFrame MakeFrame(std::uint8_t opcode, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                       std::uint8_t p3 = 0, std::uint8_t p4 = 0, std::uint8_t lead = kWireLead);
// The frame as it goes on the wire (an accessory lead becomes 0x1B).
CommandFrame WireFrame(const CommandFrame& frame);
// Eight bytes led by 0x1B 0x04 with a good sum.
bool IsCommandFrame(std::string_view bytes);

// The 8 bytes that always follow carriage home (0x01, p2 0x08) in one job.
constexpr CommandFrame kCarriageHomeTail = {0x1B, 0x33, 0, 0, 0, 0, 0, 0x33};
// Carriage home and its tail: the 16-byte job.
std::string CarriageHomeSequence();
// True for the 16-byte carriage-home job.
bool IsCarriageHomeSequence(std::string_view bytes);
// A print-engine message: 1B 04 01 00 n 00 00 sum followed by n bytes. The
// n bytes, or nothing when the bytes are no such message.
std::optional<std::string_view> PrintEngineMessage(std::string_view bytes);

// The debug-log name of an opcode's low byte: "NULL" for 0, the move names,
// "UNKNOWN (%i)" outside the family's table.
std::string CommandName(int opcode, bool twoRecorderFamily = true);

// Places a move takes a disc from and to.
enum Place : int {
  kPlaceNone = 0,
  kPlaceRecorder = 1,
  kPlacePrinter = 2,
  kPlaceLeftBin = 3,
  kPlaceRightBin = 4,
  kPlaceReject = 5,
};
struct MovePlaces {
  int from = kPlaceNone;
  int to = kPlaceNone;
  bool operator==(const MovePlaces&) const = default;
};
// The places of a move with both; nothing for other opcodes.
std::optional<MovePlaces> PlacesOfMove(std::uint8_t opcode);

// ---- Unit status block ----------------------------------------------------

constexpr std::size_t kStatusSizePlain = 77;    // "Media Courier"
constexpr std::size_t kStatusSizeDuo = 90;      // DUO, WIDE, Arkivon
constexpr std::size_t kStatusSizePlus = 100;    // PLUS, WIDEPLUS
constexpr std::size_t kStatusSizePrinting = 1;  // the printer is busy printing
constexpr std::uint8_t kBlockStart = 0x01;
constexpr std::uint8_t kBlockEnd = 0x04;

// Status characters, printer tray and picker states.
constexpr char kUnitIdle = 'I';
constexpr char kUnitBusy = 'B';
constexpr char kUnitCoverOpen = 'C';
constexpr char kTrayOut = 'O';
constexpr char kTrayOutUnknown = 'X';
constexpr char kTrayInEmpty = 'I';
constexpr char kTrayInDisc = 'D';
constexpr char kPickerHolds = 'O';
constexpr char kPickerEmpty = 'X';

// Where the fields of one block size lie; -1 where the size has none.
struct StatusLayout {
  std::size_t size;
  int duoMark;          // 'B' on a DUO unit
  int cartridge;        // 3
  int inkLow;           // 4
  int counters;         // 5: six 32-bit big-endian counters
  int copied55;         // 4 bytes to RoboStatus 55..58
  int copied59;         // 4 bytes to RoboStatus 59..62
  int copied53;         // 2 bytes to RoboStatus 53, 54
  int engineFirmware;   // engine-firmware flag
  int firmwareSub;      // firmware sub-number
  int firmwareText;     // 15 characters, NUL-padded
  int configuration;    // 'A', 'B', 'C' (..)
  int lastOpcode;
  int error;
  int status;           // 'I', 'B', 'C'
  int printerTray;      // 'O', 'X', 'I', 'D'
  int picker;           // 'O', 'X'
  int copied52;         // 1 byte to RoboStatus 52
  int alignment;        // 10 bytes
  int rMark;            // 'R'
  int checksum;         // size - 2
};
// The layout of a block size (77, 90 or 100); nullptr for any other.
const StatusLayout* LayoutForSize(std::size_t size);

constexpr int kStatusCounters = 6;
constexpr int kAlignmentBytes = 10;
constexpr int kFirmwareTextLength = 15;

// The sum of a block: bytes 1..N-1 (N = byte 1), mod 256; 0 when N < 2.
std::uint8_t StatusSum(std::string_view block);
// A block of a known size, with start and end markers, a status character
// 'I', 'B' or 'C' and a good sum.
bool IsValidStatusBlock(std::string_view block);
// Sets the start marker, N, the sum and the end marker of a block whose
// size is known (the other bytes as they are).
void SealStatusBlock(std::string& block);

// ---- RoboStatus (two-recorder family) ----------------------------------

constexpr std::size_t kRoboStatusSize = 73;
using RoboStatus = std::array<std::uint8_t, kRoboStatusSize>;
// Byte 0 of RoboStatus.
constexpr int kStatusKindPlain = 1;
constexpr int kStatusKindDuo = 4;
constexpr int kStatusKindPlus = 5;
constexpr int kStatusKindPlusR = 7;
// Bytes of RoboStatus.
constexpr int kRsKind = 0, kRsCartridge = 1, kRsInkLow = 2, kRsCounters = 3, kRsEngineFirmware = 27,
              kRsFirmwareSub = 28, kRsFirmwareText = 29, kRsConfiguration = 46, kRsLastOpcode = 47,
              kRsError = 48, kRsStatus = 49, kRsPrinterTray = 50, kRsPicker = 51, kRsCopied52 = 52,
              kRsCopied53 = 53, kRsCopied55 = 55, kRsCopied59 = 59, kRsAlignment = 63;

// Decodes a valid block into RoboStatus (counters little-endian). `previous`
// gives byte 45, which is never written; otherwise it is 0.
RoboStatus DecodeRoboStatus(std::string_view block, const RoboStatus* previous = nullptr);
// The i-th counter (0..5) of a RoboStatus.
std::uint32_t RoboStatusCounter(const RoboStatus& status, int i);

// The one-recorder family's view: a 77-byte block widened into the 90-byte
// layout; a 90-byte block as it is. Empty for other sizes.
std::string WidenToDuoLayout(std::string_view block);

// ---- Extended unit block --------------------------------------------------

constexpr std::size_t kExtendedBlockSize = 271;
constexpr int kExtendedChecksumAt = 269;
// The length a unit writes into bytes 1-2: the bytes 1..268 summed into 269.
constexpr int kExtendedLength = 269;
constexpr int kIdentityFieldLength = 10;

// 271 bytes, start and end markers, 2 <= L <= 269 (a longer L would sum the
// checksum byte itself) and byte 269 = sum of bytes 1..min(L-1, 268).
bool IsValidExtendedBlock(std::string_view block);

struct UnitIdentity {
  std::string date;    // manufacture date, bytes 6..15
  std::string serial;  // unit serial number, bytes 17..26
  std::string third;   // bytes 28..37
};
// The identity fields when the inner region 5..38 sums into byte 39.
std::optional<UnitIdentity> ReadUnitIdentity(std::string_view block);
// A whole valid extended block with L = 269 holding the identity (fields
// cut or NUL-padded to 10 characters).
std::string MakeExtendedBlock(const UnitIdentity& identity);

// ---- PRN print images ------------------------------------------------------

// The ink a print uses and which cartridges it prints with, as its file tells.
struct PrintInk {
  int cartridge = 0;                  // 1 colour, 2 black, 3 both
  std::array<std::uint32_t, 4> use{};  // three colour inks, then black
  std::uint32_t colourCapacity = 0;   // formats that carry them only
  std::uint32_t blackCapacity = 0;
  bool operator==(const PrintInk&) const = default;
};
// The print-image formats with ink data.
enum class PrnFormat {
  kTwoRecorder,  // header 1B 08 0E (and 1B 08 at bytes 8-9), trailer 1B 08
  kDuo,          // header 1B 07 0E, trailer 1B 07
  kDuoShort,     // header 1B 05 1E, no trailer
  kPlain,        // header 1B 06 0E, no ink data, no trailer
};
constexpr std::size_t kPrnHeaderSize = 32;
constexpr std::size_t kPrnTrailerSize = 24;
// The ink data of a whole print image; nothing when its header or trailer is
// of no known format.
std::optional<PrintInk> ReadPrintInk(std::string_view image);
// A print image of the format with `bodyBytes` of filler between header and
// trailer (for the bench and tests; RobotPrintImage.h writes real pictures).
std::string MakePrintImage(PrnFormat format, const PrintInk& ink, std::size_t bodyBytes = 64);

}  // namespace velto::robot
