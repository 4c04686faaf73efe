/*
 * Finds the robot units and the label printer in the local printer list by driver name, asks them
 * for binary status blocks over the printer channel and turns the bytes into report text. The
 * Write methods walk the list, the Query and Read methods fetch the data, and the helpers at the
 * top decode it. A status or extended block is decoded only after its size, end bytes and checksum
 * have passed; otherwise the caller gets no result. Printers are asked anew on each call, and only
 * the model text of the last unit written is kept.
 */
#include "RoboticInformation.h"

#include "SourceFiles.h"
#include "platform/win/PrinterBlocks.h"

namespace velto::report {
namespace {

// The offsets count bytes from the start of a status block of blockSize bytes. The driver name
// alone picks the row, so a row that does not fit its driver would make figures come from the
// wrong bytes.
struct UnitModel {
  const char* driver;
  std::size_t blockSize;
  std::size_t firmwareAt;
  std::size_t discsPrintedAt;
  std::size_t configurationAt;
  std::size_t statusCharacterAt;
};

constexpr UnitModel kUnitModels[] = {
    {"Media Courier", 77, 46, 37, 61, 64},
    {"Media Courier PLUS", 100, 47, 33, 62, 65},
    {"Media Courier DUO", 90, 52, 37, 67, 70},
    {"Media Courier WIDE", 90, 52, 37, 67, 70},
    {"Arkivon", 90, 52, 37, 67, 70},
};

// This block is as long as the PLUS block but laid out differently: the ten alignment bytes fill
// 29 to 38 and the label count follows in 39 to 42. The two sets of offsets cannot be exchanged.
constexpr std::size_t kLabelBlockSize = 100;
constexpr std::size_t kLabelStatusAt = 64;
constexpr std::size_t kLabelFirmwareAt = 46;
constexpr std::size_t kLabelsPrintedAt = 39;
constexpr std::size_t kLabelAlignmentAt = 29;

// Pauses fall only between tries, so a printer that never gives a good block costs 4 x 500 ms = 2
// s of pauses on top of the reads.
constexpr int kStatusTries = 5;
constexpr int kStatusPauseMs = 500;
// Six tries have five pauses between them, at most 500 ms for one frame.
constexpr int kFrameTries = 6;
constexpr int kFramePauseMs = 100;
constexpr int kExtendedTries = 4;
constexpr int kExtendedPauseMs = 100;
constexpr int kOtherPrinterLines = 10;
// The printer list was walked with a one-byte index.
constexpr std::size_t kMostPrinters = 255;
constexpr const char* kUnknownIdentity = "??????????";
constexpr const char* kCommandDocument = "Media Courier Command";

// The explicit length of 8 is needed because the frames contain zero bytes, at which a plain C
// string would end. In both frames the last byte equals the sum of the seven before it, here 1B +
// 04 + 12 + 02 = 33 hex, so a changed byte needs a new last byte.
const std::string kExtendedReadOn("\x1B\x04\x12\x02\x00\x00\x00\x33", 8);
const std::string kExtendedReadOff("\x1B\x04\x10\x00\x00\x00\x00\x2F", 8);

// The order is that of the alignment bytes in the blocks: AlignmentLines pairs name i with byte i.
const char* const kAlignmentNames[10] = {
    "Logical ID 1",    "Logical ID 2",     "Align Needed 1",   "Align Needed 2",
    "Align CMYK Horz", "Align CMYK Vert",  "Align Bidi Black", "Align Bidi Near",
    "Align Bidi Far",  "Align Skew",
};

// Works on its own copy, so the caller's list stays whole. Of 300 printers the first 255 are kept
// and the last 45 are ignored.
std::vector<LocalPrinter> Looked(std::vector<LocalPrinter> printers) {
  if (printers.size() > kMostPrinters) printers.resize(kMostPrinters);
  return printers;
}

// The whole name must match, so "Media Courier" does not catch "Media Courier PLUS". The result
// points into the constant table and stays valid; null means the driver is not a listed unit.
const UnitModel* ModelOf(const std::string& driver) {
  for (const UnitModel& model : kUnitModels)
    if (driver == model.driver) return &model;
  return nullptr;
}

// Reading past the end gives 0 instead of failing, which lets the number readers below work on
// blocks that are too short. The cast keeps bytes above 127 from turning negative.
std::uint8_t ByteAt(const std::string& block, std::size_t at) {
  return at < block.size() ? static_cast<std::uint8_t>(block[at]) : 0;
}

// The counters in the status blocks have their highest byte first: 00 00 01 2C gives 1 x 256 + 44
// = 300.
std::uint32_t BigEndian32(const std::string& block, std::size_t at) {
  return static_cast<std::uint32_t>(ByteAt(block, at)) << 24 |
         static_cast<std::uint32_t>(ByteAt(block, at + 1)) << 16 |
         static_cast<std::uint32_t>(ByteAt(block, at + 2)) << 8 | ByteAt(block, at + 3);
}

// For the driver's settings, which have their lowest byte first. The loop starts at the last byte,
// so 2C 01 read as two bytes gives 1, then 1 x 256 + 44 = 300.
std::uint32_t LittleEndian(const std::string& block, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | ByteAt(block, at + i);
  return value;
}

// The bytes from..to (inclusive) added modulo 256.
std::uint8_t SumOf(const std::string& block, std::size_t from, std::size_t to) {
  std::uint8_t sum = 0;
  // A range that reaches past the block is cut at its end. The sum wraps at 256, so 200 + 100
  // counts as 44.
  for (std::size_t i = from; i <= to && i < block.size(); ++i)
    sum = static_cast<std::uint8_t>(sum + ByteAt(block, i));
  return sum;
}

// A NUL-ended text inside the block, at most maxChars long.
std::string TextAt(const std::string& block, std::size_t at, std::size_t maxChars) {
  if (at >= block.size()) return {};
  std::string text = block.substr(at, maxChars);
  // Without a NUL, find returns npos and the whole piece is kept.
  return text.substr(0, text.find('\0'));
}

// The letters D and E are only accepted from the 90-byte blocks, which the DUO, WIDE and Arkivon
// rows share; in a 77-byte or 100-byte block they count as unknown.
std::string UnitTypeText(std::uint8_t configuration, std::size_t blockSize) {
  switch (configuration) {
    case 'A': return "No Drive (AutoPrinter)";
    case 'B': return "CD Unit";
    case 'C': return "DVD Unit";
    case 'D': return blockSize == 90 ? "WIDE Unit" : "Unknown Unit";
    case 'E': return blockSize == 90 ? "Arkivon" : "Unknown Unit";
    default: return "Unknown Unit";
  }
}

std::string AlignmentLines(const std::string& block, std::size_t at) {
  std::string lines;
  for (std::size_t i = 0; i < 10; ++i)
    lines += Format("   %s: %u\n", kAlignmentNames[i], ByteAt(block, at + i));
  return lines;
}

std::string DriverVersionLines(const std::pair<std::string, std::string>& versions) {
  return Format("   Driver Version (RAS): %s\n", versions.first.c_str()) +
         Format("   Driver Version (UI): %s\n", versions.second.c_str());
}

std::string PickText(std::int32_t value, std::initializer_list<const char*> texts,
                     const char* unknown) {
  // A null entry marks a value that lies inside the range but has no text of its own. The negative
  // test must come first, since the cast would turn such a value into a huge index.
  if (value < 0 || static_cast<std::size_t>(value) >= texts.size() ||
      texts.begin()[value] == nullptr)
    return unknown;
  return texts.begin()[value];
}

}  // namespace

bool IsAcceptedStatusBlock(const std::string& block, std::size_t size,
                           std::size_t statusCharacterAt) {
  // The minimum of 3 keeps size - 2 below from wrapping around.
  if (block.size() != size || size < 3) return false;
  if (ByteAt(block, 0) != 0x01 || ByteAt(block, size - 1) != 0x04) return false;
  // Any status character other than these three makes the block count as no answer, so the caller
  // tries again.
  const std::uint8_t status = ByteAt(block, statusCharacterAt);
  if (status != 'B' && status != 'C' && status != 'I') return false;
  const std::uint8_t counted = ByteAt(block, 1);
  // Byte 1 tells how far the sum reaches. In a 77-byte block a value of 75 adds bytes 1 to 74 and
  // compares the result with byte 75. Values 0 and 1 leave nothing to add; without this case, 0 -
  // 1u would wrap and sum the block to its end.
  const std::uint8_t sum = counted <= 1 ? 0 : SumOf(block, 1, counted - 1u);
  return sum == ByteAt(block, size - 2);
}

bool IsAcceptedExtendedBlock(const std::string& block) {
  if (block.size() != kExtendedBlockSize) return false;
  if (ByteAt(block, 0) != 1 || ByteAt(block, 270) != 4) return false;
  // The length takes two bytes here, the higher one first: 01 0D is 269, which adds bytes 1 to 268
  // and compares them with byte 269. One byte, as in the status block, could not count that far.
  const std::size_t length = ByteAt(block, 1) * 256u + ByteAt(block, 2);
  if (length > 270) return false;
  const std::uint8_t sum = length <= 1 ? 0 : SumOf(block, 1, length - 1);
  return sum == ByteAt(block, 269);
}

std::optional<std::string> RoboticQueries::QueryStatusBlock(const std::string& printer,
                                                            std::size_t size,
                                                            std::size_t statusCharacterAt) {
  // A missing block and a refused one are treated alike, and both use up a try. The first accepted
  // block ends the loop.
  for (int attempt = 1; attempt <= kStatusTries; ++attempt) {
    const auto block = channel_.ReadStatusValue(printer, size);
    if (block && IsAcceptedStatusBlock(*block, size, statusCharacterAt)) return block;
    // The driver may still be busy with the unit; give it time before the next try.
    if (attempt < kStatusTries) channel_.Pause(kStatusPauseMs);
  }
  return std::nullopt;
}

// An unlisted driver and a unit that gives no good block both return nothing, but the first
// returns at once without touching the channel.
std::optional<UnitReport> RoboticQueries::QueryUnitReport(const std::string& printer,
                                                          const std::string& driver) {
  const UnitModel* model = ModelOf(driver);
  if (!model) return std::nullopt;
  const auto block = QueryStatusBlock(printer, model->blockSize, model->statusCharacterAt);
  if (!block) return std::nullopt;
  UnitReport unit;
  // Fifteen characters end just before the configuration byte in each layout, for example 47 + 15
  // = 62 for the PLUS, so an unterminated text cannot run into it.
  unit.firmware = TextAt(*block, model->firmwareAt, 15);
  unit.discsPrinted = BigEndian32(*block, model->discsPrintedAt);
  unit.unitType = UnitTypeText(ByteAt(*block, model->configurationAt), model->blockSize);
  unit.model = model->driver;
  if (driver == "Media Courier PLUS") {
    // These fixed offsets hold for the PLUS layout only: the disc count fills bytes 33 to 36 and
    // the picks follow in 37 to 40.
    unit.picks = BigEndian32(*block, 37);
    unit.printEngineFirmware = ByteAt(*block, 45);
    for (std::size_t i = 0; i < unit.alignment.size(); ++i)
      unit.alignment[i] = ByteAt(*block, 80 + i);
    UnitIdentity identity;
    // The identity takes a second exchange with the unit. Its failure does not spoil the report:
    // the status figures stay and both texts become question marks.
    const bool known = ReadUnitIdentity(printer, identity) == 0;
    unit.serialNumber = known ? identity.serialNumber : kUnknownIdentity;
    unit.manufactureDate = known ? identity.manufactureDate : kUnknownIdentity;
  }
  return unit;
}

std::optional<std::string> RoboticQueries::QueryLabelPrinterStatus(const std::string& printer) {
  return QueryStatusBlock(printer, kLabelBlockSize, kLabelStatusAt);
}

bool RoboticQueries::SendUnitFrame(const std::string& printer, const std::string& frame) {
  for (int attempt = 1; attempt <= kFrameTries; ++attempt) {
    if (channel_.SendRawDocument(printer, kCommandDocument, frame)) return true;
    if (attempt < kFrameTries) channel_.Pause(kFramePauseMs);
  }
  return false;
}

std::optional<std::string> RoboticQueries::ReadExtendedUnitBlock(const std::string& printer) {
  // Whether the frames arrive changes nothing: a unit that missed the first
  // simply answers with its short block, which is refused below.
  SendUnitFrame(printer, kExtendedReadOn);
  channel_.Pause(kExtendedPauseMs);
  std::optional<std::string> accepted;
  // Each try pauses first, so with the pause above the unit gets 200 ms before the first read and
  // up to 500 ms in all. An accepted block ends the loop.
  for (int attempt = 0; attempt < kExtendedTries && !accepted; ++attempt) {
    channel_.Pause(kExtendedPauseMs);
    auto block = channel_.ReadStatusValue(printer, kExtendedBlockSize);
    if (block && IsAcceptedExtendedBlock(*block)) accepted = std::move(block);
  }
  // The loop has no early return, so this frame goes out whether or not a block was accepted. Keep
  // it so: the normal status queries accept only the short block sizes.
  SendUnitFrame(printer, kExtendedReadOff);
  return accepted;
}

// The identity is written only when the result is 0; on 1 or 2 it keeps what the caller put there.
int RoboticQueries::ReadUnitIdentity(const std::string& printer, UnitIdentity& identity) {
  const auto block = ReadExtendedUnitBlock(printer);
  if (!block) return 1;
  // This second sum covers bytes 5 to 38, which include the date in 6 to 15 and the serial number
  // in 17 to 26. The accepted block has 271 bytes, so both substr calls stay inside it.
  if (SumOf(*block, 5, 38) != ByteAt(*block, 39)) return 2;
  identity.serialNumber = block->substr(17, 10);
  identity.manufactureDate = block->substr(6, 10);
  return 0;
}

std::optional<DriverSettings> RoboticQueries::ReadDriverSettings(const std::string& printer) {
  const auto block = channel_.DeviceMode(printer);
  if (!block) return std::nullopt;
  const auto mode = win::DecodeDeviceMode(*block);
  if (!mode) return std::nullopt;
  // The offsets below count from the start of the driver's own data, not of the whole device mode.
  // Where that data is too short, the missing bytes read as 0.
  const std::string& extra = mode->driverExtra;
  DriverSettings settings;
  settings.form = static_cast<std::int32_t>(LittleEndian(extra, 12, 4));
  settings.resolution = static_cast<std::int32_t>(LittleEndian(extra, 144, 4));
  settings.cartridge = static_cast<std::int32_t>(LittleEndian(extra, 140, 4));
  // Two settings share this word: bit 13 picks output location 2 over 1, and bit 6 turns
  // bidirectional printing on. A value of 2040 hex has both bits set and gives 2 and 1.
  const std::uint32_t flags = LittleEndian(extra, 308, 4);
  settings.outputLocation = (flags & (1u << 13)) ? 2 : 1;
  settings.bidirectional = (flags & (1u << 6)) ? 1 : 0;
  // Going through 16 bits keeps the sign: FF FF becomes -1, not 65535.
  settings.outerMargin = static_cast<std::int16_t>(LittleEndian(extra, 320, 2));
  // Forms 3 to 6 each keep their inner diameter in a field of their own; the other forms share the
  // one at 232.
  std::size_t innerAt = 232;
  switch (settings.form) {
    case 6: innerAt = 332; break;
    case 5: innerAt = 326; break;
    case 4: innerAt = 324; break;
    case 3: innerAt = 322; break;
    default: break;
  }
  settings.innerDiameter = static_cast<std::int16_t>(LittleEndian(extra, innerAt, 2));
  return settings;
}

// Missing settings still give the same seven lines in the same order, so the report keeps its
// shape.
std::string DriverSettingsLines(const std::optional<DriverSettings>& settings) {
  if (!settings)
    return "   Resolution: Unknown\n   Form: Unknown\n   Bidi is unknown\n"
           "   Output location: Unknown\n   Cartridge: Unknown\n   Outer Margin: Unknown\n"
           "   Inner Diam: Unknown\n";
  std::string lines;
  lines += PickText(settings->resolution,
                    {"   Resolution: Normal 600\n", "   Resolution: Best 600\n",
                     "   Resolution: Presentation 1200\n", "   Resolution: Super Photo 2400\n",
                     "   Resolution: Ultra Photo 4800\n"},
                    "   Resolution: Unknown\n");
  lines += PickText(settings->form,
                    {"   Form: Custom\n", "   Form: 116mm CD\n", "   Form: 120mm CD\n",
                     "   Form: MiniDisc (80mm)\n", "   Form: Business Card\n",
                     "   Form: Hockey Rink\n", "   Form: Digital Vinyl\n"},
                    "   Form: Unknown\n");
  lines += PickText(settings->bidirectional, {"   Bidi is off\n", "   Bidi is on\n"},
                    "   Bidi is unknown\n");
  // The value is 1 or 2 when it comes from ReadDriverSettings. The null entry fills place 0, which
  // is what a default DriverSettings holds, and yields the unknown text.
  lines += PickText(settings->outputLocation,
                    {nullptr, "   Output location: Normal\n", "   Output location: Kiosk\n"},
                    "   Output location: Unknown\n");
  lines += PickText(settings->cartridge,
                    {"   Cartridge: Normal\n", "   Cartridge: Color\n",
                     "   Cartridge: Color + Black\n"},
                    "   Cartridge: Unknown\n");
  lines += Format("   Outer Margin: %i\n", settings->outerMargin);
  lines += Format("   Inner Diam: %i\n", settings->innerDiameter);
  return lines;
}

std::pair<std::string, std::string> RoboticQueries::GetDriverVersions(const std::string& driver) {
  struct DriverFiles {
    const char* driver;
    const char* render;
    const char* userInterface;
  };
  // The plain unit's driver is of the older driver generation.
  static constexpr DriverFiles kFiles[] = {
      {"Media Courier DUO", "tondo2_d.so", "tondo2_u.so"},
      {"Media Courier WIDE", "tondo2_d.so", "tondo2_u.so"},
      {"Arkivon", "tondo2_d.so", "tondo2_u.so"},
      {"Media Courier PLUS", "CT_MCPlus_d.so", "CT_MCPlus_u.so"},
      {kLabelPrinterDriver, "ct_lbl_d.so", "ct_lbl_u.so"},
      {"Media Courier", "tondo_d.so", "tondo_u.so"},
  };
  for (const DriverFiles& files : kFiles) {
    // The whole name must match. A driver outside the table ends with "?.?" twice, while a listed
    // one whose file gives no version reads "Not Installed".
    if (driver != files.driver) continue;
    std::string folder = channel_.DriverFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The generation picks the subfolder: 2 for the plain unit, 3 for the others in the table.
    folder += driver == "Media Courier" ? "2/" : "3/";
    const auto read = [&](const char* file) {
      // Without a version reader set, a call would throw, so the file counts as not installed.
      const auto text = version_ ? version_(folder + file) : std::nullopt;
      return text.value_or("Not Installed");
    };
    return {read(files.render), read(files.userInterface)};
  }
  return {"?.?", "?.?"};
}

void RoboticQueries::WriteUnit(const LocalPrinter& printer, std::string& report) {
  const auto unit = QueryUnitReport(printer.name, printer.driver);
  const auto versions = GetDriverVersions(printer.driver);
  if (!unit) {
    report += Format("%s on %s (Not Connected)\n", printer.name.c_str(), printer.port.c_str());
    report += DriverVersionLines(versions);
  } else {
    // Set only by a unit that answered. Later units overwrite it, and one that is not connected
    // leaves it alone.
    product_ = CutText(unit->model, 19);
    report += Format("%s on %s\n", printer.name.c_str(), printer.port.c_str());
    report += DriverVersionLines(versions);
    report += Format("   Firmware Version: %s\n", unit->firmware.c_str());
    report += Format("   Discs Printed: %u\n", unit->discsPrinted);
    report += Format("   Model Type: %s\n", unit->unitType.c_str());
    if (printer.driver == "Media Courier PLUS") {
      report += Format("   Unit Serial Number %s\n", unit->serialNumber.c_str());
      report += Format("   Date Manf %s\n", unit->manufactureDate.c_str());
      report += Format("   Lex FW: %u\n", unit->printEngineFirmware);
      report += Format("   Picks: %u\n", unit->picks);
      report += AlignmentLines(std::string(unit->alignment.begin(), unit->alignment.end()), 0);
    }
  }
  // Written for unconnected units too, because these settings come from the device mode and not
  // from the unit's status block.
  report += DriverSettingsLines(ReadDriverSettings(printer.name));
}

void RoboticQueries::WriteLabelPrinter(const LocalPrinter& printer, std::string& report) {
  const auto block = QueryLabelPrinterStatus(printer.name);
  const auto versions = GetDriverVersions(printer.driver);
  // An unconnected label printer ends here, after its driver versions.
  if (!block) {
    report += Format("%s on %s (Not Connected)\n", printer.name.c_str(), printer.port.c_str());
    report += DriverVersionLines(versions);
    return;
  }
  report += Format("%s on %s\n", printer.name.c_str(), printer.port.c_str());
  report += DriverVersionLines(versions);
  report += Format("   Firmware Version: %s\n",
                   TextAt(*block, kLabelFirmwareAt, kLabelBlockSize).c_str());
  report += Format("   Labels Printed: %u\n", BigEndian32(*block, kLabelsPrintedAt));
  UnitIdentity identity;
  // Either failure code replaces both texts, so no half-filled identity is printed.
  if (ReadUnitIdentity(printer.name, identity) != 0)
    identity = UnitIdentity{kUnknownIdentity, kUnknownIdentity};
  report += Format("   Unit Serial Number %s\n", identity.serialNumber.c_str());
  report += Format("   Date Manf %s\n", identity.manufactureDate.c_str());
  report += AlignmentLines(*block, kLabelAlignmentAt);
  report += Format("   TearOffMode (1=on): %u\n", ByteAt(*block, 72));
  report += Format("   StockType (1=other, 0=roll stock): %u\n", ByteAt(*block, 73));
  report += Format("   TOFMode (1=reflective, 0=thruhole): %u\n", ByteAt(*block, 70));
}

void RoboticQueries::WriteRoboticInformation(bool arranger, std::string& report) {
  if (arranger) return;
  const auto printers = channel_.LocalPrinters();
  if (!printers) return;
  for (const LocalPrinter& printer : Looked(*printers)) {
    // Printers that are neither a listed unit nor the label printer are passed over, and the
    // sections follow the order of the printer list.
    if (ModelOf(printer.driver))
      WriteUnit(printer, report);
    else if (printer.driver == kLabelPrinterDriver)
      WriteLabelPrinter(printer, report);
  }
}

void RoboticQueries::WriteOtherPrinters(std::string& report) {
  int lines = 0;
  if (const auto printers = channel_.LocalPrinters()) {
    for (const LocalPrinter& printer : Looked(*printers)) {
      if (lines == kOtherPrinterLines) break;
      // 13 is the length of "Media Courier", so this tests the start of the name and skips the DUO
      // or PLUS like the plain unit. A shorter or empty driver name simply does not match.
      if (printer.driver.compare(0, 13, "Media Courier") == 0) continue;
      report += Format("%s on %s\n", printer.name.c_str(), printer.port.c_str());
      ++lines;
    }
  }
  // Fills up to ten lines, so the section has a fixed height: three printers are followed by seven
  // empty lines, and an unreadable list gives ten.
  for (; lines < kOtherPrinterLines; ++lines) report += "\n";
}

bool RoboticQueries::IsUnitConnected() {
  const auto printers = channel_.LocalPrinters();
  if (!printers) return false;
  for (const LocalPrinter& printer : Looked(*printers)) {
    // A name with the right start but no row in the table passes this test, yet QueryUnitReport
    // returns nothing for it, so it counts as not answering.
    const bool answered =
        printer.driver.compare(0, 13, "Media Courier") == 0 || printer.driver == "Arkivon"
            ? QueryUnitReport(printer.name, printer.driver).has_value()
        : printer.driver == kLabelPrinterDriver ? QueryLabelPrinterStatus(printer.name).has_value()
                                                : false;
    // The first answer is enough, which spares the rest of the list. Silent printers ahead of it
    // each cost their full round of tries.
    if (answered) return true;
  }
  return false;
}

}  // namespace velto::report
