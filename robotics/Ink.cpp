/*
 * Checks the cartridges of the two-recorder units before a disc is printed: it takes what the
 * print engine reports, judges types, ink use and alignment, and leads the operator through
 * whatever must be changed. PrepareForLoadPrinter is the interactive path and hands one
 * CartridgeData from step to step, so a step that changes a cartridge leaves fresh data for the
 * next. The host services run parts of the same checks and answer with numbers. The warn levels in
 * the printer's INI are the memory between runs: they record which low-ink warnings were already
 * given.
 */
#include "Ink.h"

#include <sys/stat.h>

#include <algorithm>

#include "AlignmentWindow.h"
#include "Commands.h"
#include "DebugLog.h"
#include "Messages.h"
#include "Module.h"
#include "Printing.h"
#include "Units.h"
#include "Waits.h"
#include "common/DataFolder.h"
#include "platform/win/Profile.h"

namespace velto::robo {
namespace {

constexpr const char* kIniSection = "settings";
// The two final limits are compared with the raw use counters in CheckInkLevel. A use above the
// limit counts as empty whatever capacity the driver's INI names, as long as that capacity is not
// zero.
constexpr std::uint32_t kColourFinal = 828000000;
constexpr std::uint32_t kBlackFinal = 909000000;
// The highest warn result. CheckInkLevel itself produces 2 to 4 for low ink and this value for
// empty, and InkCheck treats it as a warning even when the stored level is already 5.
constexpr int kWarnLevelEmpty = 5;
// Getting the cartridge data at a job start is tried 5 s at a time; after a
// minute without an answer the job start gives up rather than wait for a
// unit that never answers.
constexpr double kDataTryMs = 5000;
constexpr double kDataGiveUpMs = 60000;
// The empty-cartridge question is asked at most this often before the job
// start gives up on a cartridge nobody changes.
constexpr int kEmptyAsks = 3;
constexpr std::uint8_t kErrorCartridgeEmpty = 0x10;

// The print engine's messages (opcode 0x01 with n further bytes).
constexpr std::uint8_t kCartridgeDataRequest[] = {0x1B, 0x04, 0x01, 0x00, 0x08, 0x00, 0x00, 0x28,
                                                  0xA5, 0x00, 0x05, 0x50, 0xE0, 0x81, 0x00, 0xFF};
constexpr std::uint8_t kAlignedMessage[] = {0x1B, 0x04, 0x01, 0x00, 0x0E, 0x00, 0x00, 0x2E, 0xA5, 0x00, 0x0B,
                                            0x40, 0xE0, 0x81, 0x00, 0x01, 0x00, 0x01, 0x01, 0x02, 0x01, 0x00};
// Offset of the one byte of kAlignedMessage that changes per cartridge; SendAlignedMessage
// overwrites it in a copy. It must move along if the message is ever laid out differently.
constexpr std::size_t kAlignedSlotAt = 18;
constexpr std::uint8_t kPenEmpty[] = {0x1B, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00, 0x21};

bool Exists(const std::string& path) {
  struct stat info{};
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// round(100 * part / whole), halves up, in 64 bits.
int RoundPercent(std::uint64_t part, std::uint64_t whole) {
  // Adding half the divisor before the division rounds halves up: part 1 of whole 8 is 12.5
  // percent and gives (200 + 8) / 16 = 13. The whole must not be zero, which CheckInkLevel ensures
  // by returning early on a zero capacity.
  return static_cast<int>((200 * part + whole) / (2 * whole));
}

int IniInt(const std::string& path, const char* key, int fallback) {
  return static_cast<int>(win::GetPrivateProfileInt(kIniSection, key, fallback, path));
}

bool IniWrite(const std::string& path, const char* key, int value) {
  return win::WritePrivateProfileString(kIniSection, key, std::to_string(value).c_str(), path);
}

// Gate of the cartridge services. The kind comes from the last stored status, so it is read under
// the module lock; in the one-recorder build kPlus makes the answer false whatever the status
// says.
bool PlusUnit() {
  std::lock_guard guard(M().lock);
  return kPlus && (M().statusKind == robot::kStatusKindPlus || M().statusKind == robot::kStatusKindPlusR);
}

bool AccessoryPresent() {
  std::lock_guard guard(M().lock);
  return M().accessoryPresent;
}

// The driver's two INI files of a printer.
struct InkFiles {
  // Inside the initialisers the name printer means the parameter, not the member, so both paths
  // are built from the printer's name. A folder that cannot be found gives empty paths, and Found
  // then answers false.
  explicit InkFiles(const std::string& printer)
      : driver(GetDriverIniPath(printer, "CT_MCPlus")), printer(GetDriverIniPath(printer, printer)) {}
  bool Found() const { return Exists(driver) && Exists(printer); }
  std::string driver;
  std::string printer;
};

// The warn results of both cartridges against the levels of the INI.
struct InkCheck {
  int colourLevel = 1;
  int blackLevel = 1;
  int colour = 1;
  int black = 1;
  // A result warns only when it is above the stored level, so one level is reported once: at level
  // 1 a result of 2 warns, and after 2 has been stored the same ink state gives 2 again and stays
  // quiet. Empty is the exception and warns each time.
  bool ColourWarns() const { return colour > colourLevel || colour == kWarnLevelEmpty; }
  bool BlackWarns() const { return black > blackLevel || black == kWarnLevelEmpty; }
  bool Warns() const { return ColourWarns() || BlackWarns(); }
  bool Empty() const { return colour == kWarnLevelEmpty || black == kWarnLevelEmpty; }
};

// The warn levels as the INI holds them now.
InkCheck ReadWarnLevels(const InkFiles& files) {
  InkCheck ink;
  ink.colourLevel = IniInt(files.printer, "WarnLevelColor", 1);
  ink.blackLevel = IniInt(files.printer, "WarnLevelBlack", 1);
  return ink;
}

// The new warn results against the levels read before.
InkCheck CheckInk(const InkFiles& files, const CartridgeData& data, InkCheck ink) {
  // The INI counts in millions, so the fallback 638 becomes a capacity of 638,000,000, the same
  // scale as the use counters. The product is held in 32 bits, which limits the INI value to 4294.
  const std::uint32_t colourCapacity = static_cast<std::uint32_t>(IniInt(files.driver, "ColorSpits", 638)) * 1000000u;
  const std::uint32_t blackCapacity = static_cast<std::uint32_t>(IniInt(files.driver, "BlackSpits", 400)) * 1000000u;
  Log("** PrepareForLoadPrinter: Check Color Ink Level, Current %lu, Max %lu, Level %i",
      static_cast<unsigned long>(data.colourUse), static_cast<unsigned long>(colourCapacity), ink.colourLevel);
  // colourUse is the largest of the three colour counters, so the ink used most decides for the
  // whole colour cartridge.
  ink.colour = CheckInkLevel(data.colourUse, colourCapacity, kColourFinal, ink.colourLevel);
  Log("** PrepareForLoadPrinter: Check Black Ink Level, Current %lu, Max %lu, Level %i",
      static_cast<unsigned long>(data.blackUse), static_cast<unsigned long>(blackCapacity), ink.blackLevel);
  ink.black = CheckInkLevel(data.blackUse, blackCapacity, kBlackFinal, ink.blackLevel);
  return ink;
}

void SendPenEmpty(const std::string& printer) {
  Log("Setting PenEmptyCmd...\n");
  SendUnitCommand(printer, kPenEmpty, sizeof kPenEmpty, false);
  Log("PenEmptyCmd Set...\n");
}

void LogAlignmentNeeded(const CartridgeData& data) {
  if (data.colourAlign == 1) Log("Prepareforstart: Color Cartridge needs alignment");
  if (data.blackAlign == 1) Log("Prepareforstart: Black Cartridge needs alignment");
}

// Only the reply passed as yes counts as consent; every other reply is taken as a refusal.
bool Asked(int message, Buttons buttons, Reply yes) { return ShowRoboMessage(message, buttons) == yes; }

// Step 3 of the check before printing: the cartridge data, tried 5 s at a time.
bool GetStartData(const std::string& printer, CartridgeData& data) {
  Log(" ** Prepareforstart: Getting GSTONE Data");
  const std::int64_t start = NowMs();
  while (!GetCartridgeData(printer, data, kDataTryMs)) {
    Log(" ** Failed to get GSTONE Data. Tell user.");
    // The time is looked at only after a failed try, so the last try may end a little past the
    // minute. A stop request leaves without message 130, because nobody needs to be told about a
    // job that is being stopped anyway.
    if (M().stop || Elapsed(start, kDataGiveUpMs)) {
      Log(" ** JOB FAILED: failed to get GSTONE Data");
      if (!M().stop) ShowRoboMessage(130);
      return false;
    }
  }
  Log(" ** Prepareforstart: GSTONE Received Successfully");
  return true;
}

bool SaveAfterChange(const std::string& printer, const CartridgeData& data) {
  if (!GS_SaveOffGStoneData(printer, data)) {
    Log(" ** JOB FAILED: failed to save GSTONE Data\n");
    return false;
  }
  Log(" ** Alignment Values successfully saved\n");
  return true;
}

// Step 4: wrong cartridges are changed before anything else.
bool CheckHolders(const std::string& printer, CartridgeData& data) {
  const int result = CheckCartridges(data);
  if (result == 0) return true;
  if (!Asked(CartridgeMessage(result), Buttons::OkCancel, Reply::Ok)) {
    Log(" ** Prepareforstart: User Cancelling job in check cart.");
    return false;
  }
  // InstallCartridges refills data, so the ink and alignment steps that follow judge the new
  // cartridges. It also saves the values but ignores the result; the save below repeats that so a
  // failed write ends the job.
  if (!InstallCartridges(printer, data, true)) {
    Log(" ** JOB FAILED: failed to install cartridges");
    return false;
  }
  Log(" ** Prepareforstart: Data after cart install");
  if (!GS_SaveOffGStoneData(printer, data)) {
    Log("  ** JOB FAILED: failed to save GSTONE Data");
    return false;
  }
  Log(" ** Alignment Values successfully saved");
  return true;
}

// Step 5: a new cartridge starts its warn levels again.
void ResetLevelsOfNewCartridges(const InkFiles& files, const CartridgeData& data) {
  if (data.colourAlign == 1) {
    Log("Color Cart Align needed user must have installed a cart from the printer reset warnlevel");
    IniWrite(files.printer, "WarnLevelColor", 1);
  }
  if (data.blackAlign == 1) {
    Log("Black Cart Align needed user must have installed a cart from the printer reset warnlevel");
    IniWrite(files.printer, "WarnLevelBlack", 1);
  }
}

// Step 7 for an empty cartridge: change it, or continue once the operator
// cleared the empty state on the printer. Asked at most kEmptyAsks times.
bool HandleEmpty(const std::string& printer, CartridgeData& data, InkCheck ink) {
  SendPenEmpty(printer);
  for (int asks = 0; asks < kEmptyAsks; ++asks) {
    const bool colour = ink.colour == kWarnLevelEmpty;
    const bool black = ink.black == kWarnLevelEmpty;
    const int message = colour && black ? 204 : colour ? 203 : 202;
    if (!Asked(message, Buttons::YesNo, Reply::Yes)) {
      UnitStatus status;
      if (QueryUnitStatus(printer, status, false) && !(status.error & kErrorCartridgeEmpty)) return true;
      continue;
    }
    Log("CartEmpty user chose to install cartridges\n");
    if (!InstallCartridges(printer, data, true)) {
      Log(" ** Install cartridges failed\n");
      return false;
    }
    // After the change, a cartridge that was empty and does not ask for alignment is taken to be
    // the old one put back.
    const bool sameColour = colour && data.colourAlign != 1;
    const bool sameBlack = black && data.blackAlign != 1;
    if (sameColour) Log("User at final warn level and same Color cart installed\n");
    if (sameBlack) Log("User at final warn level and same Black cart installed\n");
    if (!sameColour && !sameBlack) {
      Log("After cart install...\n");
      return SaveAfterChange(printer, data);
    }
    // Only the unchanged cartridge stays marked. With both empty and only the colour one replaced,
    // colour becomes 1 and black stays 5, so the next question is 202 for black instead of 204 for
    // both.
    ink.colour = sameColour ? kWarnLevelEmpty : 1;
    ink.black = sameBlack ? kWarnLevelEmpty : 1;
  }
  Log(" ** JOB FAILED: the empty cartridge was not changed");
  return false;
}

// Step 7 for a cartridge low on ink: the operator may change it now.
bool HandleLow(const std::string& printer, const InkFiles& files, CartridgeData& data, const InkCheck& ink) {
  Log("Ink low but not empty...\n");
  int message;
  if (ink.BlackWarns() && !ink.ColourWarns()) {
    Log("**Black cartridge is low on ink, warning the user\n");
    IniWrite(files.printer, "WarnLevelBlack", ink.black);
    message = 2047;
  } else if (ink.BlackWarns()) {
    IniWrite(files.printer, "WarnLevelColor", ink.colour);
    IniWrite(files.printer, "WarnLevelBlack", ink.black);
    Log("** Both cartridges are low on ink, warning the user\n");
    message = 2049;
  } else {
    Log("** Color cartridge is low on ink, warning the user\n");
    IniWrite(files.printer, "WarnLevelColor", ink.colour);
    message = 2048;
  }
  if (!Asked(message, Buttons::YesNo, Reply::Yes)) return true;
  if (!InstallCartridges(printer, data, true)) {
    Log(" ** Install cartridges failed\n");
    return false;
  }
  Log("After cart install...\n");
  return SaveAfterChange(printer, data);
}

// Step 8: a new cartridge is aligned before the job prints.
bool AlignIfNeeded(const std::string& printer, const CartridgeData& data, bool atJobStart) {
  Log("** PrepareForLoadPrinter: Check for cartridge alignment");
  if (!data.AlignmentNeeded()) {
    Log("Prepareforstart: Cartridge does not need alignment");
    return true;
  }
  LogAlignmentNeeded(data);
  if (!Asked(2032, Buttons::OkCancel, Reply::Ok)) {
    Log(" ** JOB FAILED: USER CANCELLED ON ALIGN");
    return false;
  }
  // At a job start this question is skipped; in the middle of a job the alignment page needs a
  // disc of its own, so the operator is told to supply one before anything moves. Cancelling
  // either question fails the check.
  if (!atJobStart) {
    Log("**Alignment needed in a job.  Notify the user to put a disc in the right bin");
    if (!Asked(196, Buttons::OkCancel, Reply::Ok)) return false;
  }
  CloseRecorderTraysAsNeeded();
  if (!RunAlignment(printer, true)) {
    Log(" ** JOB FAILED: Failed to align carts");
    return false;
  }
  return true;
}

// The stored message is constant, so the slot number goes into a local copy. MarkCartridgesAligned
// uses slot 1 for colour and 2 for black.
bool SendAlignedMessage(const std::string& printer, std::uint8_t slot) {
  std::uint8_t message[sizeof kAlignedMessage];
  std::copy(std::begin(kAlignedMessage), std::end(kAlignedMessage), message);
  message[kAlignedSlotAt] = slot;
  return SendUnitCommand(printer, message, sizeof message, false);
}

// In the code, bit 0 stands for colour and bit 1 for black. Setting 0 needs black, 1 needs colour
// and 2 needs both: code 1 with setting 2 fails since 1 & 3 is not 3. Any other setting accepts
// whatever is installed, as long as there is at least one cartridge.
bool CartridgesSuitSetting(std::uint8_t code, std::uint32_t setting) {
  if ((code & 3) == 0) {
    Log("No Cartridge Installed!");
    return false;
  }
  if (setting == 1 && (code & 1) == 0) {
    Log("No Color Cartridge Installed!");
    return false;
  }
  if (setting == 0 && (code & 2) == 0) {
    Log("No Black Cartridge Installed!");
    return false;
  }
  if (setting == 2 && (code & 3) != 3) {
    Log("Both Cartridges not Installed!");
    return false;
  }
  return true;
}

}  // namespace

CartridgeData CartridgeDataOf(const UnitStatus& s) {
  CartridgeData d;
  d.colourType = s.robo[63];
  d.blackType = s.robo[64];
  d.colourAlign = s.robo[65];
  d.blackAlign = s.robo[66];
  d.horizontal = s.robo[67];
  d.vertical = s.robo[68];
  d.slot2Bidi = s.robo[69];
  d.slot1Bidi = s.robo[70];
  d.slot1FarBidi = s.robo[71];
  d.slot2Skew = s.robo[72];
  // Two views of the colour ink are kept: the largest counter measures how low the cartridge is,
  // while the cyan counter alone serves InstallCartridges as a mark for telling one cartridge from
  // another.
  d.colourUse = std::max({s.counters[0], s.counters[1], s.counters[2]});
  d.cyanUse = s.counters[2];
  d.blackUse = s.counters[3];
  return d;
}

// The folder of the printer's own driver wins, but only if it really holds the driver INI. The
// fallback is returned unchecked, so callers that need the files must test for them, as
// InkFiles::Found does.
std::string GetDriverDataFolder(const std::string& printer) {
  std::string port, driver;
  if (GetPrinterPortAndDriver(printer, port, driver) && !driver.empty()) {
    const std::string folder = DataFolder() + "/CTI/Drivers/" + driver;
    if (Exists(folder + "/CT_MCPlus.ini")) return folder;
  }
  const std::string directory = Channel().DriverDirectory();
  return directory.empty() ? std::string() : directory + "/3";
}

std::string GetDriverIniPath(const std::string& printer, const std::string& name) {
  const std::string folder = GetDriverDataFolder(printer);
  return folder.empty() ? std::string() : folder + "/" + name + ".ini";
}

std::string AlignmentPrintFile() {
  const std::string directory = Channel().DriverDirectory();
  return directory.empty() ? std::string() : directory + "/3/CT_AlnPR.PRN";
}

// Accepts the first answer that is idle and carries the engine firmware. The status is asked
// before the limit is tested, so even a very short limit gets one try. On failure data keeps its
// former content, and every way out of the loop passes the line that closes the window.
bool GetCartridgeData(const std::string& printer, CartridgeData& data, double limitMs, bool window) {
  if (window) ShowAlignmentWindow();
  std::int64_t start = NowMs();
  int notReady = 0;
  bool got = false;
  for (;;) {
    UnitStatus status;
    if (QueryUnitStatus(printer, status, true)) {
      if (status.Idle() && status.engineFirmware) {
        data = CartridgeDataOf(status);
        got = true;
        break;
      }
      if (status.Idle()) {
        Log("**** IDLE but Engine FW not updated yet\n");
        // The print engine reads its cartridges again when asked.
        if (++notReady % 11 == 0) {
          if (!SendUnitCommand(printer, kCartridgeDataRequest, sizeof kCartridgeDataRequest, false))
            Log("**** Sending Triplet request FAILED\n");
          if (!Pause(1000)) break;
        }
      } else if (status.state == robot::kUnitCoverOpen && !M().quiet) {
        // The time an open cover takes does not count against the limit.
        ShowRoboMessage(167);
        if (!Pause(500)) break;
        start = NowMs();
        continue;
      }
    }
    if (Elapsed(start, limitMs)) {
      Log("ERROR: Exceeded GSTONE DATA retry limit\n");
      break;
    }
    if (!Pause(100)) break;
  }
  if (window) CloseAlignmentWindow();
  return got;
}

bool GS_SaveOffGStoneData(const std::string& printer, const CartridgeData& d) {
  const std::string path = GetDriverIniPath(printer, printer);
  Log("In GS_SaveOffGStoneData");
  Log("Ini: %s", path.c_str());
  // The writes stop at the first failure, so a false result can leave the earlier keys updated and
  // the later ones old. Slot 1 and Cart1 belong to the colour cartridge, slot 2 and Cart2 to the
  // black one.
  return !path.empty() && IniWrite(path, "Horizontal", d.horizontal) && IniWrite(path, "Vertical", d.vertical) &&
         IniWrite(path, "Slot1Bidi", d.slot1Bidi) && IniWrite(path, "Slot1FarBidi", d.slot1FarBidi) &&
         IniWrite(path, "Slot2Bidi", d.slot2Bidi) && IniWrite(path, "Slot2Skew", d.slot2Skew) &&
         IniWrite(path, "Cart1Type", d.colourType) && IniWrite(path, "Cart2Type", d.blackType);
}

// Judges by the high half of each type byte; ColourPresent expects 5 in the colour holder and
// BlackPresent 3 in the black one. Types 0x35 and 0x52 therefore give 3 and 5, each in the other's
// place, and result 2. The tests for both holders must come before those for one, or a double
// problem would be reported as a single one. Combinations not listed pass as 0.
int CheckCartridges(const CartridgeData& d) {
  const int colour = d.colourType >> 4;
  const int black = d.blackType >> 4;
  if (colour == 1 && black == 1) return 1;
  if (colour == 1) return 6;
  if (black == 1) return 7;
  if (colour == 2 && black == 2) return 5;
  if (colour == 3 && black == 5) return 2;
  if (colour == 3) return 3;
  if (black == 5) return 4;
  // Among black types with high half 3, only 0x3F is accepted; this comes last so that a problem
  // in the colour holder is reported first.
  if (black == 3 && d.blackType != 0x3F) return 8;
  return 0;
}

int CartridgeMessage(int result) {
  // Indexed by the CheckCartridges result, so the order of the entries must follow its numbers;
  // result 2 gives message 2027. CheckPrinterCartStatus keeps a second table in the same order.
  static constexpr int kMessages[] = {0, 2029, 2027, 2025, 2026, 2028, 2031, 2030, 208};
  return result >= 1 && result <= 8 ? kMessages[result] : 0;
}

// Returns the given level or a higher one, apart from the fixed result for empty. With a capacity
// of 400 million and level 1, a use of 364 million leaves 9 percent and gives 2. A use of 399
// million rounds to 0 percent, yet also gives 2 first; only a check starting from level 2 gives 3.
// So warnings are not skipped while the use is within capacity.
int CheckInkLevel(std::uint32_t u, std::uint32_t c, std::uint32_t f, int level) {
  // Without a capacity there is nothing to measure the use against.
  if (c == 0) return level;
  if (u > f) return kWarnLevelEmpty;
  if (u <= c) {
    const int p = RoundPercent(c - u, c);
    if (p <= 10 && level <= 1) {
      Log("CheckInkLevel Passing warn level 1");
      return 2;
    }
    if (p <= 0 && level <= 2) {
      Log("CheckInkLevel Passing warn level 2");
      return 3;
    }
    return level;
  }
  // Past the capacity the excess is measured as a share of the use, not of the capacity: 420
  // million against 400 gives 5 percent and level 3, 450 million gives 11 percent and level 4.
  const int q = RoundPercent(u - c, u);
  if (q < 10 && level <= 2) {
    Log("CheckInkLevel Passing warn level Final");
    return 3;
  }
  if (q >= 10 && level <= 3) {
    Log("CheckInkLevel Passing warn level 3");
    return 4;
  }
  return level;
}

// Counts the values that still stand at their unaligned defaults. With one cartridge, both of its
// values must be at the default to be rejected. With two cartridges up to two of the six may be,
// since a real alignment can happen to land on a default; the third makes the result invalid.
bool AlignmentValuesValid(const CartridgeData& d, bool colour, bool black) {
  auto mark = [](std::uint8_t value, std::uint8_t unaligned) { return value == unaligned ? 1 : 0; };
  if (!colour && !black) return false;
  if (black && !colour) return mark(d.slot2Skew, 8) + mark(d.slot2Bidi, 40) < 2;
  if (colour && !black) return mark(d.slot1Bidi, 40) + mark(d.slot1FarBidi, 40) < 2;
  return mark(d.vertical, 112) + mark(d.horizontal, 112) + mark(d.slot2Skew, 8) + mark(d.slot2Bidi, 40) +
             mark(d.slot1Bidi, 40) + mark(d.slot1FarBidi, 40) < 3;
}

// Addresses the robot's current printer, not one chosen by the caller, and returns true whatever
// the sends report.
bool MarkCartridgesAligned(bool colour, bool black) {
  const std::string printer = RobotPrinter();
  if (colour) SendAlignedMessage(printer, 1);
  if (black) SendAlignedMessage(printer, 2);
  return true;
}

bool TakeAlignmentValues(const std::string& printer, bool report) {
  CartridgeData data;
  bool aligned = false;
  // Waits up to three minutes, because the unit becomes idle only when the page is done. The
  // report flag controls just the messages; the result is true only if the values were valid and
  // also reached the INI.
  if (!GetCartridgeData(printer, data, 180000, true)) {
    if (report) ShowRoboMessage(2038);
  } else if (AlignmentValuesValid(data, data.ColourPresent(), data.BlackPresent())) {
    MarkCartridgesAligned(true, true);
    aligned = GS_SaveOffGStoneData(printer, data);
  } else {
    if (report) ShowRoboMessage(2036);
    Log("Align Failed, invalid align values");
  }
  return aligned;
}

bool RunAlignment(const std::string& printer, bool report) {
  if (!SendPrnFile(printer, AlignmentPrintFile())) {
    if (report) ShowRoboMessage(2038);
    return false;
  }
  // GetCartridgeData takes the first idle answer, so without this pause a unit that has not yet
  // started on the page could hand back the values from before it. An interrupted pause skips the
  // reading and counts as not aligned.
  const bool aligned = Pause(4000) && TakeAlignmentValues(printer, report);
  if (AccessoryPresent()) ShowRoboMessage(2051);
  return aligned;
}

bool InstallCartridges(const std::string& printer, CartridgeData& data, bool firstTime) {
  // The counters are kept from before the change because data is overwritten in the loop;
  // comparing them at the end shows which cartridge was really replaced.
  const std::uint32_t cyan = data.cyanUse;
  const std::uint32_t black = data.blackUse;
  bool carriageSent = false;
  for (bool firstPass = true;; firstPass = false) {
    // Without firstTime the first pass only reads what is installed; the guidance starts once that
    // has been found wrong.
    if (!firstPass || firstTime) {
      UnitStatus status;
      // A unit that does not answer is sent the change command anyway. An open cover clears the
      // flag, so the carriage is sent again only if an earlier command is still in force with the
      // cover closed. The flag also picks the message the operator sees.
      if (!QueryUnitStatus(printer, status, false)) {
        SendOpcode(printer, robot::kChangeCartridge);
        carriageSent = true;
      } else if (status.state == robot::kUnitCoverOpen) {
        carriageSent = false;
      } else if (carriageSent) {
        SendOpcode(printer, robot::kChangeCartridge);
      }
      ShowRoboMessage(AccessoryPresent() ? 2050 : carriageSent ? 2039 : 205);
    }
    if (!Pause(2000) || !GetCartridgeData(printer, data, 10000)) return false;
    GS_SaveOffGStoneData(printer, data);
    const int result = CheckCartridges(data);
    if (result == 0) break;
    if (!Asked(CartridgeMessage(result), Buttons::OkCancel, Reply::Ok)) return false;
  }
  const std::string ini = GetDriverIniPath(printer, printer);
  // A different counter means a different cartridge, whose warnings start again at level 1. If the
  // same cartridge was put back, its level stays and known warnings are not repeated.
  if (data.cyanUse != cyan) IniWrite(ini, "WarnLevelColor", 1);
  if (data.blackUse != black) IniWrite(ini, "WarnLevelBlack", 1);
  return true;
}

// The order of steps matters: wrong cartridges are replaced before ink is judged, and ink comes
// before alignment, since a cartridge changed for low ink needs aligning too. Units that are not
// two-recorder units pass without any check.
bool PrepareForLoadPrinter(const std::string& printer, bool atJobStart) {
  if (!PlusUnit()) return true;
  const InkFiles files(printer);
  if (!files.Found()) {
    Log(" ** PrepareForLoadPrinter: the driver's INI files were not found");
    return false;
  }
  // The levels as they stood before this check: what it writes does not change the comparison.
  const InkCheck levels = ReadWarnLevels(files);
  CartridgeData data;
  if (!GetStartData(printer, data)) return false;
  Log(" ** Prepareforstart: Save off GSTONE Data");
  const bool saved = GS_SaveOffGStoneData(printer, data);
  Log(" ** Prepareforstart: Check Cartridges");
  if (!saved) {
    Log(" ** JOB FAILED: failed to get GSTONE Data");
    return false;
  }
  Log(" ** GSTONE Data successfully saved");
  if (!CheckHolders(printer, data)) return false;
  ResetLevelsOfNewCartridges(files, data);
  const InkCheck ink = CheckInk(files, data, levels);
  if (!ink.Warns()) {
    Log(" ** Cartridge Ink Levels OK\n");
  } else {
    Log("Warn on ink low condition...\n");
    const bool handled = ink.Empty() ? HandleEmpty(printer, data, ink) : HandleLow(printer, files, data, ink);
    if (!handled) return false;
  }
  return AlignIfNeeded(printer, data, atJobStart);
}

// Gives the host the same findings as PrepareForLoadPrinter without offering a change. 0 is good,
// 1 means no check was possible, 2 alignment needed, 5 to 7 low ink, 8 empty, and 9 to 16 a wrong
// cartridge. It stores no warn level, so low ink is reported again until UpdateWarnLevels is
// called.
int CheckPrinterCartStatus(const std::string& printer) {
  if (!PlusUnit()) return 1;
  const InkFiles files(printer);
  CartridgeData data;
  if (!files.Found() || !GetCartridgeData(printer, data, 5000)) return 1;
  Log(" ** CheckPrinterCartStatus: Check Cartridges");
  static constexpr int kAnswers[] = {0, 11, 15, 13, 14, 12, 9, 10, 16};
  if (const int result = CheckCartridges(data)) return kAnswers[result];
  const InkCheck ink = CheckInk(files, data, ReadWarnLevels(files));
  if (ink.Warns()) {
    Log("Warn on ink low condition...\n");
    if (ink.Empty()) {
      SendPenEmpty(printer);
      return 8;
    }
    Log("Ink low but not empty...\n");
    return ink.ColourWarns() && ink.BlackWarns() ? 5 : ink.ColourWarns() ? 7 : 6;
  }
  Log(" ** Cartridge Ink Levels OK\n");
  Log("** PrepareForLoadPrinter: Check for cartridge alignment");
  if (data.AlignmentNeeded()) {
    LogAlignmentNeeded(data);
    return 2;
  }
  Log("Prepareforstart: Cartridge does not need alignment");
  return 0;
}

// Stores the levels that warn now, as HandleLow does, but without asking. The answer is 0 only
// when the cartridge data did not come.
int UpdateWarnLevels(const std::string& printer) {
  if (!PlusUnit()) return 1;
  const InkFiles files(printer);
  if (!files.Found()) return 1;
  CartridgeData data;
  if (!GetCartridgeData(printer, data, 5000)) return 0;
  const InkCheck ink = CheckInk(files, data, ReadWarnLevels(files));
  if (ink.ColourWarns()) IniWrite(files.printer, "WarnLevelColor", ink.colour);
  if (ink.BlackWarns()) IniWrite(files.printer, "WarnLevelBlack", ink.black);
  return 1;
}

int SendAlignmentPrint(const std::string& printer, bool run) {
  if (!PlusUnit()) return 1;
  CloseRecorderTraysAsNeeded();
  // With run set the call lasts until the values are taken; otherwise it returns once the page is
  // sent, and the host can fetch the outcome with CheckAlignmentValues.
  if (run) return RunAlignment(printer, false) ? 1 : 0;
  return SendPrnFile(printer, AlignmentPrintFile()) ? 1 : 0;
}

int CheckAlignmentValues(const std::string& printer) {
  if (!PlusUnit()) return 1;
  CartridgeData data;
  // One second per call lets the host poll: 2 means no data yet, 0 valid values, 1 invalid ones.
  // Unlike TakeAlignmentValues, this does not save the values to the INI.
  if (!GetCartridgeData(printer, data, 1000, true)) return 2;
  if (AlignmentValuesValid(data, data.ColourPresent(), data.BlackPresent())) {
    MarkCartridgesAligned(true, true);
    return 0;
  }
  Log("Align Failed, invalid align values");
  return 1;
}

// Loops until the unit is idle or falls silent. While it keeps answering but stays busy there is
// no time limit; only a failing Pause ends the wait.
bool IsProperCartridgeInstalled(const std::string& printer) {
  if (kPlus) {
    Log("IsProperCartridgeInstalled() called ON PLUS just return TRUE");
    if (M().mode != HostMode::Sdk) return true;
  } else {
    Log("IsProperCartridgeInstalled() called");
  }
  bool reportAsked = false;
  std::int64_t lastAnswer = NowMs();
  for (;;) {
    UnitStatus status;
    if (QueryUnitStatus(printer, status, true)) {
      lastAnswer = NowMs();
      if (status.Idle()) {
        // A code of 0 is not believed at first: the unit is asked once to check its cartridges,
        // and whatever it reports after that decides, even if it is 0 again.
        if (status.cartridgeCode != 0 || reportAsked) {
          std::uint32_t setting = 0;
          if (!GetDriverCartridgeSetting(printer, setting)) {
            Log("ERROR: Couldn't open PRINTER");
            return false;
          }
          {
            std::lock_guard guard(M().lock);
            M().lastCartridgeSetting = setting;
          }
          return CartridgesSuitSetting(status.cartridgeCode, setting);
        }
        SendOpcode(printer, robot::kOpCartridgeCheck);
        reportAsked = true;
        if (!Pause(5000)) return false;
        continue;
      }
      if (status.state == robot::kUnitCoverOpen) {
        if (AccessoryPresent()) SendOpcode(printer, robot::kOpAccessoryNotice);
        else ShowRoboMessage(167);
      }
    } else if (Elapsed(lastAnswer, 2000)) {
      std::uint8_t code;
      std::uint32_t setting;
      {
        std::lock_guard guard(M().lock);
        code = M().lastCartridgeCode;
        setting = M().lastCartridgeSetting;
      }
      // The value 99 marks a code or setting that was never obtained. Without an answer for two
      // seconds the last known pair decides, but only if both halves are real.
      if (code == 99 || setting == 99) {
        Log("Never got Cartridge status - return FALSE");
        return false;
      }
      Log("No Status - base on last cartridge found");
      return CartridgesSuitSetting(code, setting);
    }
    if (!Pause(50)) return false;
  }
}

}  // namespace velto::robo
