/*
 * Keeps the drives in the order they were added and holds the rules that turn raw engine answers
 * into entries. A scan clears the table, then adds drives; the index from that order is how the
 * rest of the program names a drive, while UnitId links an entry to the engine and to the robotics
 * map. The rule functions work on their arguments alone, and the last functions turn entries into
 * text or write robotics data back into them.
 */
#include "DriveTable.h"

#include <QString>

#include "EditionConfig.h"
#include "TextFields.h"
#include "TextTemplates.h"
#include "common/TextCodec.h"

namespace velto {
namespace {

constexpr int kFirmwareLength = 4;
constexpr int kLongestUnchangedVendor = 3;
constexpr std::int32_t kCdTextReadsAndWrites = 'U';
constexpr std::int32_t kCdTextReads = 'S';

QString RightTrimmed(QString text) {
  while (text.endsWith(QLatin1Char(' '))) text.chop(1);
  return text;
}

// A vendor word in capitals reads better with only its first letter so:
// "OPTIVEX" becomes "Optivex". Short words are acronyms and stay.
QString RecasedVendor(const QString& text) {
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  // Also covers a text without a blank, where indexOf gives -1. A first word of three letters
  // stays as it is, and one of four, as in "ABCD X", becomes "Abcd X".
  if (blank <= kLongestUnchangedVendor) return text;
  return text.left(1) + text.mid(1, blank - 1).toLower() + text.mid(blank);
}

char LetterCharacter(const DriveInfo& drive) {
  // Codes from 127 up are not plain ASCII and would not make valid text on their own, so they show
  // as a blank although HasLetter is true.
  return drive.HasLetter() && drive.Letter < 127 ? static_cast<char>(drive.Letter) : ' ';
}

}  // namespace

void DriveTable::Clear() {
  drives_.clear();
  counts_.fill(0);
  CdTextWriterPresent = false;
  LiveAudioCapable = false;
}

void DriveTable::Add(DriveInfo drive, DriveKind kind) {
  drives_.push_back(std::move(drive));
  // The kind indexes the array unchecked, so it must be a real kind, never kDriveKindCount.
  ++counts_[kind];
}

// Counts by kind, not by capability bits; KindReader and KindDvdRom are the two left out.
std::int32_t DriveTable::RecorderCount() const {
  return counts_[KindCdR] + counts_[KindCdRw] + counts_[KindDdcdRw] + counts_[KindDvdR] +
         counts_[KindDvdRw];
}

int DriveTable::IndexOfUnit(std::int32_t unitId) const {
  for (int i = 0; i < DriveCount(); ++i) {
    if ((*this)[i].UnitId == unitId) return i;
  }
  return -1;
}

int DriveTable::OpenExplorerCount() const {
  int count = 0;
  for (const DriveInfo& drive : drives_) {
    // One test with "or" counts a drive once even when both signs hold. The QPointer turns null by
    // itself when the window is destroyed.
    if (drive.UseState == kDriveExplorerOpen || drive.Explorer) ++count;
  }
  return count;
}

DriveTable& Drives() {
  static DriveTable table;
  return table;
}

DriveAddress UnpackDriveAddress(std::int32_t packed) {
  // Taken apart as the unsigned word it is, so a host number of 128 or more
  // does not disturb the other bytes.
  const auto bits = static_cast<std::uint32_t>(packed);
  // For example 0x01000045 gives letter 0x45 ("E"), LUN 0, target 0 and host 1.
  return {static_cast<std::int32_t>(bits & 255), static_cast<std::int32_t>((bits >> 8) & 255),
          static_cast<std::int32_t>((bits >> 16) & 255),
          static_cast<std::int32_t>((bits >> 24) & 255)};
}

UnitNameParts SplitUnitName(std::string_view engineName) {
  const QString text = QString::fromStdString(TextFromFileBytes(StripAtNull(engineName)));
  if (text.isEmpty()) return {};
  const QString recased = RecasedVendor(text);
  // A name too short to carry a revision is all name.
  if (recased.size() < kFirmwareLength) return {RightTrimmed(recased).toStdString(), {}};
  // The last four characters are taken as the revision whatever they hold: "OPTIVEX DVR-2216A
  // 1.04" gives "Optivex DVR-2216A" and "1.04". Only the name loses its trailing blanks, which are
  // the padding before the revision.
  return {RightTrimmed(recased.left(recased.size() - kFirmwareLength)).toStdString(),
          recased.right(kFirmwareLength).toStdString()};
}

const std::vector<DriveKindRow>& DriveKindRows() {
  static const std::vector<DriveKindRow> rows = {
      {1, "CD-ROM", kIconReader, KindReader},
      {3, "CD-R", kIconCdR, KindCdR},
      {7, "CD-RW", kIconCdRw, KindCdRw},
      {0x77, "CD-RW/DDCD-RW", kIconCdRw, KindDdcdRw},
      {0x107, "DVD-ROM/CD-RW", kIconCdRw, KindCdRw},
      {0x101, "DVD-ROM", kIconReader, KindDvdRom},
      {0x10101, "DVD-ROM", kIconReader, KindDvdRom},
      {0x300, "DVD-R", kIconDvdR, KindDvdR},
      {0x10301, "DVD-R/DVD-RAM", kIconDvdR, KindDvdR},
      {0x701, "DVD-RW", kIconDvdRw, KindDvdRw},
      {0x707, "CD-RW/DVD-RW", kIconDvdRw, KindDvdRw},
      {0x10707, "CD-RW/DVD-RW", kIconDvdRw, KindDvdRw},
      {0x1107, "CD-RW/DVD+RW", kIconDvdRw, KindDvdRw},
      {0x1907, "CD-RW/DVD+R/DVD+RW", kIconDvdRw, KindDvdRw},
      {0x1F07, "CD-RW/DVD-RW/DVD+RW", kIconDvdRw, KindDvdRw},
      {0x3F07, "CD-RW/DVD-RW/DVD+RW/DVD+R DL", kIconDvdRw, KindDvdRw},
      {0x7F07, "CD-RW/DVD-RW/DVD+RW/DVD+R DL/DVD-R DL", kIconDvdRw, KindDvdRw},
      {0x67F00, "BD-R/DVD+R-R DL", kIconDvdRw, KindDvdRw},
      {0x67F07, "BD-R/CD-R/DVD+R-R DL", kIconDvdRw, KindDvdRw},
      {0x11F07, "CD-RW/DVD-RW/DVD+RW/DVD-RAM", kIconDvdRw, KindDvdRw},
      {0x17F07, "CD-RW/DVD-RW/DVD+RW/DVD-RAM", kIconDvdRw, KindDvdRw},
  };
  return rows;
}

// A row matches on the whole code, not on single bits, so one extra bit leads to the mask test
// below. 0x703 is in no row but shares 0x202 with the mask and becomes a DVD-RW; 0x401 shares
// nothing and gives no row.
std::optional<DriveKindRow> LookUpDriveKind(std::int32_t capabilities) {
  for (const DriveKindRow& row : DriveKindRows()) {
    if (row.capabilities == capabilities) return row;
  }
  // A unit newer than the table that can write is offered as a DVD
  // rewriter; one that cannot (a tape, an unknown reader) is no drive of ours.
  if ((capabilities & kCapsUnlistedWriter) != 0)
    return DriveKindRow{capabilities, "DVD-RW", kIconDvdRw, KindDvdRw};
  return std::nullopt;
}

int CdTextLevelOf(std::int32_t cdTextAnswer, std::int32_t capabilities) {
  // Capabilities 1 and 0x101 carry no write bit, so such a unit can at most read CD-Text, even
  // when the engine answers 'U'.
  if (cdTextAnswer == kCdTextReadsAndWrites)
    return capabilities == 1 || capabilities == 0x101 ? 1 : 2;
  return cdTextAnswer == kCdTextReads ? 1 : 0;
}

bool WritesCdText(int cdTextLevel) { return cdTextLevel == 2; }

std::int32_t LinkTechOf(std::int32_t engineAnswer) {
  return engineAnswer == 1 || engineAnswer < 0 ? 0 : engineAnswer;
}

bool IsRecorderUnitType(std::int32_t unitType) {
  switch (unitType) {
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 79:
      return true;
    default:
      return false;
  }
}

UnitIdentity ApplyEditionDriveFilter(UnitIdentity unit, std::string_view name,
                                     const EditionConfig& edition) {
  // Both values change together: type 4 is no recorder type, and capabilities 1 finds the CD-ROM
  // row in LookUpDriveKind and fails the write mask in RecorderListText.
  if (IsRecorderUnitType(unit.unitType) && !edition.ManagesRecorderNamed(name))
    return {kReaderUnitType, 1};
  return unit;
}

std::string DriveDisplayName(const DriveInfo& drive) {
  const std::string address =
      drive.HasLetter() ? FormatText3("Host:%1 ID:%2 (%3)", drive.Host, drive.Target,
                                      std::string(1, LetterCharacter(drive)) + ":")
                        : FormatText3("Host:%1 ID:%2", drive.Host, drive.Target, std::string());
  return address + " - " + drive.Name;
}

std::string RecorderListText(const DriveTable& table) {
  std::string text;
  for (const DriveInfo& drive : table) {
    // Any shared bit is enough: 0x107 passes through its CD write bits, while 0x101 shares none
    // and is left out.
    if ((drive.Capabilities & kCapsAnyWrite) == 0) continue;
    text += std::to_string(drive.UnitId) + "," + std::to_string(drive.UnitType) + "," +
            std::to_string(drive.Host) + "," + std::to_string(drive.Target) + "," +
            LetterCharacter(drive) + "," + drive.Name + " " + drive.Firmware + "\r\n";
  }
  return text;
}

// Takes the text by value because the loop eats it line by line. The fields of a line are popped
// in the order they are written, so the order of these calls is the format of the map.
bool ApplyRecorderMap(DriveTable& table, std::string mapText) {
  bool printerPresent = false;
  while (!mapText.empty()) {
    std::string line = PopLine(mapText);
    const std::int32_t unitId = PopNumberField(line);
    const std::int32_t robotIndex = PopNumberField(line);
    std::string robotName = PopTextField(line);
    const std::int32_t printer = PopNumberField(line);
    // Noted before the unit is looked up, so a printer on a line with an unknown unit id still
    // makes the result true.
    if (printer != 0) printerPresent = true;
    const int drive = table.IndexOfUnit(unitId);
    if (drive < 0) continue;
    table[drive].RobotIndex = robotIndex;
    table[drive].RobotName = std::move(robotName);
    table[drive].PrinterBits = printer;
  }
  return printerPresent;
}

}  // namespace velto
