/*
 * Sends byte strings to the robot as print documents and reads its answers back as a printer data
 * value. Frames and opcodes funnel through SendUnitCommand into SendBytes, which opens a new
 * document for each attempt; both queries go through ReadStatusValue and then check the block
 * before trusting its length or content. The last opcode, cartridge code and move places are left
 * in the module's state for other routines. A Pause that returns false cuts the retries short.
 */
#include "Commands.h"

#include <cstring>

#include "DebugLog.h"
#include "Family.h"
#include "Module.h"
#include "Waits.h"
#include "common/Clock.h"

namespace velto::robo {
namespace {

constexpr const char* kStatusValue = "CALVORA";
constexpr int kNoStatusLogIntervalMs = 20000;

// End is called even after a failed write, so a started document is finished either way; success
// needs both the write and the end.
bool WriteDocument(const std::string& printer, const std::uint8_t* bytes, std::size_t length,
                   bool logFailures) {
  auto document = Channel().StartDocument(printer, "Media Courier Command");
  if (!document) return false;
  const bool written = document->Write(bytes, length);
  if (!written && logFailures) Log("ERROR: Failed WritePrinter!");
  const bool ended = document->End();
  return written && ended;
}

// Each retry sends the whole byte string again in a new document. A document that was written but
// failed to end counts as failed too, so the same bytes can go out twice.
bool SendBytes(const std::string& printer, const std::uint8_t* bytes, std::size_t length,
               bool logFailures) {
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (attempt > 0 && !Pause(100)) return false;
    if (WriteDocument(printer, bytes, length, logFailures)) return true;
  }
  return false;
}

// One look at "CALVORA" after asking for a fresh value.
bool ReadStatusValue(const std::string& printer, std::uint8_t* buffer, std::size_t size,
                     std::size_t& length, bool quiet) {
  unsigned long error = 0;
  length = 0;
  const RobotChannel::Step step = Channel().PrimeAndRead(printer, kStatusValue, buffer, size, &length, &error);
  // A quiet caller gets the bare outcome; otherwise the step at which the channel stopped picks
  // the log line, and the system error number is logged for a failed open.
  if (quiet || step == RobotChannel::Step::Done) return step == RobotChannel::Step::Done;
  if (step == RobotChannel::Step::Open) Log("OpenPrinter (%s) Error! (%lu)", printer.c_str(), error);
  else if (step == RobotChannel::Step::Set) Log("SetPrinterData() Error!");
  else Log("GetPrinterData() Error!");
  return false;
}

// A length of exactly one byte is taken as the unit giving no status while it prints. As polling
// would repeat that line, it is logged at most once per 20 seconds (scaled by ScaledMs); any other
// wrong length is logged each time.
void LogNoStatus(std::size_t length) {
  if (length == 1) {
    Module& m = M();
    std::lock_guard guard(m.lock);
    const std::int64_t now = NowMs();
    if (now - m.lastNoStatusLogMs < ScaledMs(kNoStatusLogIntervalMs)) return;
    m.lastNoStatusLogMs = now;
    Log("No Status...Printing");
    return;
  }
  Log("Wrong number of status bytes: %u", static_cast<unsigned>(length));
}

}  // namespace

std::string RobotPrinter() {
  std::lock_guard guard(M().lock);
  return M().printer;
}

bool SendUnitCommand(const std::string& printer, const std::uint8_t* bytes, std::size_t length,
                     bool remember) {
  if (!SendBytes(printer, bytes, length, true)) return false;
  // The opcode is the third byte of a frame, hence the length test. It is kept only after a
  // successful send, so a failed command leaves the earlier opcode in place.
  if (remember && length >= 3) M().lastOpcodeSent = bytes[2];
  return true;
}

bool SendFrame(const std::string& printer, const Frame& frame, bool remember) {
  return SendUnitCommand(printer, frame.data(), frame.size(), remember);
}

bool SendOpcode(const std::string& printer, std::uint8_t opcode, bool remember) {
  return SendFrame(printer, MakeFrame(opcode), remember);
}

bool SendCarriageHome() {
  const std::string job = CarriageHome();
  // This job is not a frame, so its third byte must not be remembered as an opcode.
  return SendUnitCommand(RobotPrinter(), reinterpret_cast<const std::uint8_t*>(job.data()), job.size(), false);
}

bool QueryUnitStatus(const std::string& printer, UnitStatus& status, bool quiet) {
  std::uint8_t block[kStatusBufferSize];
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Leaves the loop instead of returning, so an interrupted query still ends with the busy
    // status set below.
    if (attempt > 0 && !Pause(20)) break;
    std::size_t length = 0;
    if (!ReadStatusValue(printer, block, sizeof block, length, quiet)) continue;
    const BlockCheck check = CheckStatusBlock(block, length, kStatusBufferSize);
    if (check == BlockCheck::Good) {
      status = DecodeStatusBlock(block, length);
      std::lock_guard guard(M().lock);
      M().lastCartridgeCode = status.cartridgeCode;
      return true;
    }
    if (quiet) continue;
    // A bad sum is logged on whichever attempt it occurs, a wrong size only on the first, so one
    // query writes at most one such line.
    if (check == BlockCheck::BadSum) {
      Log("WARNING: CHECKSUM ERROR!! TRY AGAIN.");
    } else if (attempt == 0 && check == BlockCheck::WrongSize) {
      LogNoStatus(length);
    }
  }
  // Starts from a fresh UnitStatus so that no field of an earlier reading survives beside the 'B'.
  // The module's lastCartridgeCode keeps the value of the last good block.
  status = UnitStatus{};
  status.state = 'B';
  return false;
}

// The block must have room for kExtendedBlockSize bytes and is meaningful only when the result is
// true. After the start frame comes a wait of 1000 ms, then up to four reads with 100 ms before
// each.
bool QueryExtendedUnitInfo(const std::string& printer, std::uint8_t* block) {
  static const Frame kStart = MakeFrame(robot::kOpExtendedReadStart, 0x02);
  static const Frame kEnd = MakeFrame(robot::kOpExtendedReadEnd);
  SendBytes(printer, kStart.data(), kStart.size(), false);
  bool valid = false;
  if (Pause(1000)) {
    for (int read = 0; read < 4 && !valid; ++read) {
      if (!Pause(100)) break;
      std::size_t length = 0;
      valid = ReadStatusValue(printer, block, robot::kExtendedBlockSize, length, true) &&
              robot::IsValidExtendedBlock(std::string_view(reinterpret_cast<const char*>(block), length));
    }
  }
  // Sent whether the reads succeeded, failed or were interrupted, so that each start frame is
  // followed by an attempt to send its end frame.
  SendBytes(printer, kEnd.data(), kEnd.size(), false);
  return valid;
}

void TrackDiscMove(std::uint8_t opcode) {
  const robot::MovePlaces places = PlacesOfMove(opcode);
  // An opcode without a starting place is no move, and the places of the previous move stay.
  if (!places.from) return;
  std::lock_guard guard(M().lock);
  M().lastFrom = places.from;
  M().lastTo = places.to;
}

bool ListLocalPrinters(std::vector<LocalPrinter>& printers) {
  printers = Channel().LocalPrinters();
  return !printers.empty();
}

namespace {

// The result points into the given vector, so the caller must keep that vector alive and unchanged
// while using it. Names must match exactly.
const LocalPrinter* FindPrinter(const std::vector<LocalPrinter>& printers, const std::string& name) {
  for (const LocalPrinter& printer : printers)
    if (printer.name == name) return &printer;
  return nullptr;
}

}  // namespace

bool GetPrinterPortAndDriver(const std::string& printer, std::string& port, std::string& driver) {
  const std::vector<LocalPrinter> printers = Channel().LocalPrinters();
  const LocalPrinter* found = FindPrinter(printers, printer);
  // An unknown printer leaves both output strings untouched.
  if (!found) return false;
  port = found->port;
  driver = found->driver;
  return true;
}

bool GetDriverCartridgeSetting(const std::string& printer, std::uint32_t& value) {
  if (printer.rfind("Media Courier", 0) != 0) return false;
  const std::vector<LocalPrinter> printers = Channel().LocalPrinters();
  const LocalPrinter* found = FindPrinter(printers, printer);
  if (!found) return false;
  const std::string& mode = found->deviceMode;
  // The public part's own size stands in the 16-bit word at offset 36.
  if (mode.size() < 38) return false;
  // The low byte comes first: bytes DC 00 give 220, so the setting lies at 220 + 140 = 360 and the
  // device mode must hold at least 364 bytes.
  const std::size_t publicSize =
      static_cast<std::uint8_t>(mode[36]) | (static_cast<std::uint8_t>(mode[37]) << 8);
  const std::size_t at = publicSize + 140;
  if (mode.size() < at + 4) return false;
  value = 0;
  // Runs from the highest byte down because the value is stored low byte first: bytes 01 02 00 00
  // give 0x0201, which is 513.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(mode[at + i]);
  return true;
}

}  // namespace velto::robo
