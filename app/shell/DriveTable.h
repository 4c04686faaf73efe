#pragma once
// The drive table: one DriveInfo per CD, DVD or BD unit the recording engine
// reported at the last bus scan, in the engine's unit order, with the counts
// per kind of drive. Everything that names a drive afterwards (jobs, the
// drive list, robotics, the disc explorer) uses its index in this table; the
// engine itself is addressed with the drive's UnitId.
//
// The rules that turn the engine's answers about a unit into a table entry
// (address bytes, name and firmware, type text and picture, CD-Text level,
// link technology, the edition's recorder list) are plain functions here, so
// the scan only asks and the rules can be checked case by case.

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

class EditionConfig;

// Capability masks the program tests.
constexpr std::int32_t kCapsJobRecorder = 0x1606;      // any recorder bit used for jobs
constexpr std::int32_t kCapsDvdWrite = 0x1600;         // writes DVD
constexpr std::int32_t kCapsCdWrite = 6;               // writes CD
constexpr std::int32_t kCapsAnyWrite = 0x11E06;        // any write capability (robotics)
constexpr std::int32_t kCapsRewritable = 0x11404;      // writes rewritable discs
constexpr std::int32_t kCapsUnlistedWriter = 0x50A02;  // CD-R, DVD-R, DVD+R, DVD-RAM, BD write

// Drive pictures.
constexpr int kIconReader = 1;
constexpr int kIconCdR = 3;
constexpr int kIconCdRw = 5;
constexpr int kIconDvdR = 7;
constexpr int kIconDvdRw = 9;

// The unit type that a recorder left out by the edition is entered with.
constexpr std::int32_t kReaderUnitType = 4;

// The model of a unit whose write speed is set only as Max, Medium or Min
// (the drive list shows it as "SS").
constexpr std::int32_t kModelSpeedClassesOnly = 8000;

// Drive states (UseState).
constexpr std::int32_t kDriveFree = 0;
constexpr std::int32_t kDriveInUseGood = 1;
constexpr std::int32_t kDriveInUseFailed = 2;
constexpr std::int32_t kDriveExplorerOpen = 3;

// Counters of the scan, one per kind of drive.
enum DriveKind : int {
  KindReader,
  KindCdR,
  KindCdRw,
  KindDdcdRw,
  KindDvdRom,
  KindDvdR,
  KindDvdRw,  // rewritable DVD, DVD+ and BD recorders
  kDriveKindCount
};

struct DriveInfo {
  // Filled by the scan.
  std::int32_t UnitId = 0;
  std::int32_t Letter = 0;  // ANSI code of the drive letter; 32 or below: none
  std::int32_t Host = 0;
  std::int32_t Target = 0;
  std::int32_t Lun = 0;
  std::int32_t Bus = 0;  // 25: a non-SCSI bus
  std::int32_t Model = 0;
  std::int32_t UnitType = 0;
  std::int32_t Capabilities = 0;
  std::string Name;
  std::string Firmware;
  std::string TypeText;
  std::int32_t Icon = 0;
  std::int32_t CdTextLevel = 0;  // 0 none, 1 reads, 2 reads and writes
  std::int32_t LinkTech = 0;
  std::int32_t Battery = 0;
  // Set while jobs run, by the robotics start, the drive list and the tools.
  std::int32_t WaitMs = 0;
  std::int32_t Retries = 0;
  std::int32_t UseState = kDriveFree;
  std::string StatusText;
  std::int32_t RobotIndex = 0;
  std::string RobotName;
  std::int32_t PrinterBits = 0;
  std::int32_t ListPosition = 0;
  std::int32_t MeasuredReadSpeed = 0;
  QPointer<QWidget> Explorer;  // the drive's disc explorer while it is open

  bool HasLetter() const { return Letter > 32; }
};

class DriveTable {
public:
  // The program's own engine handle; -1 while the engine is not started.
  std::int32_t ProgramHandle = -1;
  // The drive-access layer: 2 QzHelper, 3 WinASPI, 86 SPTI through the engine.
  std::int32_t AccessMode = 2;
  // Some unit writes CD-Text: audio jobs offer their CD-Text command.
  bool CdTextWriterPresent = false;
  // Some unit has a link technology or records CD at 1x: the wizard offers Mixdeck.
  bool LiveAudioCapable = false;

  // Forgets every drive, count and flag; the handle and access layer stay.
  void Clear();
  // Enters the drive after the last one and counts it under its kind.
  void Add(DriveInfo drive, DriveKind kind);

  int DriveCount() const { return static_cast<int>(drives_.size()); }
  // Whether the index names a drive of the table.
  bool Has(int index) const { return index >= 0 && index < DriveCount(); }
  DriveInfo& operator[](int index) { return drives_.at(static_cast<std::size_t>(index)); }
  const DriveInfo& operator[](int index) const {
    return drives_.at(static_cast<std::size_t>(index));
  }
  std::vector<DriveInfo>::iterator begin() { return drives_.begin(); }
  std::vector<DriveInfo>::iterator end() { return drives_.end(); }
  std::vector<DriveInfo>::const_iterator begin() const { return drives_.begin(); }
  std::vector<DriveInfo>::const_iterator end() const { return drives_.end(); }

  const std::array<std::int32_t, kDriveKindCount>& DriveKindCounts() const { return counts_; }
  std::int32_t KindCount(DriveKind kind) const { return counts_[kind]; }
  // CD-R + CD-RW + DDCD-RW + DVD-R + DVD-RW.
  std::int32_t RecorderCount() const;
  // The index of the drive with the unit id, -1 when none has it.
  int IndexOfUnit(std::int32_t unitId) const;
  // Drives whose disc explorer window is open.
  int OpenExplorerCount() const;

private:
  std::vector<DriveInfo> drives_;
  std::array<std::int32_t, kDriveKindCount> counts_{};
};

// The program's drive table.
DriveTable& Drives();
// Whether the index names a drive of the program's table.
inline bool IsDrive(int drive) { return Drives().Has(drive); }

// --- Rules of the scan ---

// The packed address: the letter in the lowest byte, then LUN, target, host.
struct DriveAddress {
  std::int32_t letter = 0;
  std::int32_t lun = 0;
  std::int32_t target = 0;
  std::int32_t host = 0;
};
DriveAddress UnpackDriveAddress(std::int32_t packed);

// The unit name as the engine gives it (vendor word, product, then the
// four-character firmware revision), cut at its first NUL.
struct UnitNameParts {
  std::string name;
  std::string firmware;
};
UnitNameParts SplitUnitName(std::string_view engineName);

// What a capability code shows and counts as.
struct DriveKindRow {
  std::int32_t capabilities;
  const char* typeText;
  int icon;
  DriveKind kind;
};
// The row of the code; a code no row names is entered as a DVD rewriter when
// it carries a write bit of kCapsUnlistedWriter, and not at all otherwise.
std::optional<DriveKindRow> LookUpDriveKind(std::int32_t capabilities);
// The rows, in the order they are tried.
const std::vector<DriveKindRow>& DriveKindRows();

// The engine's CD-Text answer: 'U' reads and writes (a reader, capabilities
// 1 or 257, only reads), 'S' reads, anything else none.
int CdTextLevelOf(std::int32_t cdTextAnswer, std::int32_t capabilities);
// Whether the answer makes the unit a CD-Text writer.
bool WritesCdText(int cdTextLevel);

// The link code kept: 1 and failed answers count as none.
std::int32_t LinkTechOf(std::int32_t engineAnswer);

// Recorder unit types: CD-R, CD-RW, DVD-R, DVD-RW, DVD-RAM, DVD+RW.
bool IsRecorderUnitType(std::int32_t unitType);

// A recorder the edition does not manage (CONF_ONLYDRIVES) is entered as a
// CD-ROM reader: type 4, capabilities 1.
struct UnitIdentity {
  std::int32_t unitType;
  std::int32_t capabilities;
};
UnitIdentity ApplyEditionDriveFilter(UnitIdentity unit, std::string_view name,
                                     const EditionConfig& edition);

// --- Names and the robotics hand-over ---

// "Host:1 ID:0 (E:) - Optivex DVR-2216A"; without a letter "Host:1 ID:0 - ...".
std::string DriveDisplayName(const DriveInfo& drive);

// The recorders handed to the robotics interface: one line per drive with any
// write capability, "UnitId,UnitType,Host,Target,letter,Name Firmware" and
// CR LF (a blank stands for a missing letter).
std::string RecorderListText(const DriveTable& table);

// Reads the robotics interface's recorder map (lines of unit id, robot
// index, robot name and printer value) into the drives it names: the first
// drive with the unit id gets RobotIndex, RobotName and PrinterBits; unknown
// ids are skipped. True when some line names a printer.
bool ApplyRecorderMap(DriveTable& table, std::string mapText);

}  // namespace velto
