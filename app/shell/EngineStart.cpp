#include "EngineStart.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <array>
#include <optional>

#include "BusyStatus.h"
#include "EditionConfig.h"
#include "EngineResult.h"
#include "KeyState.h"
#include "MessageBox.h"
#include "MessageButtons.h"
#include "UtilityLibrary.h"
#include "common/Clock.h"

namespace velto {
namespace {

// The pauses let the splash or the status bar paint and the user see what
// happens before the engine takes the interface thread.
constexpr int kLoadPauseMs = 750;
constexpr int kScanPauseMs = 500;
constexpr int kLastOldWindowsFamily = 1000;
// Larger than any unit name the engine gives, so nothing is ever cut.
constexpr std::size_t kUnitNameBufferSize = 256;

void RunEventLoopFor(int nominalMs) {
  const auto ms = ScaledMs(nominalMs);
  if (!QCoreApplication::instance()) {
    Clock::Instance().SleepRealMs(ms);
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
  loop.exec();
}

bool CapsLockHeld(const EngineStartHost& host) {
  return host.capsLockHeld ? host.capsLockHeld() : IsKeyDown(kKeyCapsLock);
}

int OsType(const EngineStartHost& host) {
  if (host.osType) return host.osType();
  try {
    return UtilityLibrary::Instance().OSType();
  } catch (const UtilityLibraryError&) {
    return kLastOldWindowsFamily + 1;  // not one of the old families
  }
}

// Where the start's progress shows: the splash at start-up, the busy status
// on a rescan (ended again whatever way the start ends).
class StartProgress {
public:
  StartProgress(bool rescan, const EngineStartHost& host) : rescan_(rescan), host_(host) {}
  ~StartProgress() {
    if (rescan_) ShowBusyStatus(std::string());
  }
  StartProgress(const StartProgress&) = delete;
  StartProgress& operator=(const StartProgress&) = delete;

  void Show(const std::string& text, int pauseMs) {
    if (rescan_)
      ShowBusyStatus(text);
    else if (host_.showSplashLine)
      host_.showSplashLine(text);
    if (host_.debugMode) return;
    if (host_.letEventsRun)
      host_.letEventsRun(pauseMs);
    else
      RunEventLoopFor(pauseMs);
  }

private:
  bool rescan_;
  const EngineStartHost& host_;
};

bool LoadEngine(qz::QzEngineClient& engine, const EngineStartHost& host) {
  if (engine.Loaded() || engine.Load(host.engineFolder)) return true;
  ShowMessage(kEngineNotLoadedMessage, MbIconStop);
  return false;
}

bool StartSdk(qz::QzEngineClient& engine, DriveTable& table, const EngineStartHost& host) {
  const bool capsLock = CapsLockHeld(host);
  std::int32_t mode = ChooseAccessMode(capsLock, capsLock ? OsType(host) : 0);
  if (engine.VeltoSDK_Init(&mode) != QZ_SDK_STARTED) {
    ShowMessage(kAccessLayerMessage, MbIconStop);
    return false;
  }
  // The layer the engine settled on, so the start log and the status bar
  // name the layer really in use.
  table.AccessMode = mode;
  return true;
}

// The engine's answers about one unit.
struct UnitAnswers {
  DriveInfo drive;
  std::int32_t cdText = 0;
  std::int32_t firstCdSpeed = 0;
  std::int32_t linkTech = 0;
};

// Asks the engine about unit `index` of the scan in the order it expects;
// nothing when a call that must succeed fails (already reported).
std::optional<UnitAnswers> AskUnit(qz::QzEngineClient& engine, int index) {
  UnitAnswers answers;
  DriveInfo& drive = answers.drive;
  drive.UnitId = engine.QzUnitByIndex(index);
  if (!CheckEngineResult(drive.UnitId)) return std::nullopt;
  const std::int32_t unit = drive.UnitId;
  drive.UnitType = engine.QzUnitType(unit, &drive.Capabilities);
  if (!CheckEngineResult(drive.UnitType)) return std::nullopt;
  const std::int32_t address = engine.QzUnitAddress(unit);
  if (!CheckEngineResult(address)) return std::nullopt;
  const DriveAddress parts = UnpackDriveAddress(address);
  drive.Letter = parts.letter;
  drive.Lun = parts.lun;
  drive.Target = parts.target;
  drive.Host = parts.host;
  drive.Bus = engine.QzUnitBus(unit);
  if (!CheckEngineResult(drive.Bus)) return std::nullopt;
  drive.Model = engine.QzUnitModel(unit);
  if (!CheckEngineResult(drive.Model)) return std::nullopt;
  std::array<char, kUnitNameBufferSize> name{};
  if (!CheckEngineResult(engine.QzUnitName(unit, name.data()))) return std::nullopt;
  UnitNameParts split = SplitUnitName(std::string_view(name.data(), name.size()));
  drive.Name = std::move(split.name);
  drive.Firmware = std::move(split.firmware);
  answers.cdText = engine.QzUnitCdText(unit);
  std::array<std::int32_t, QZ_SPEED_LIST_SIZE> speeds{};
  engine.QzWriteSpeedsCD(unit, speeds.data());
  answers.firstCdSpeed = speeds[0];
  answers.linkTech = engine.QzUnitLinkTech(unit);
  drive.Battery = engine.QzUnitHasBattery(unit) == 1 ? 1 : 0;
  return answers;
}

// Derives the display data of the unit and enters it; a unit of no kind
// the program knows is left out.
void EnterUnit(DriveTable& table, UnitAnswers answers) {
  DriveInfo& drive = answers.drive;
  drive.CdTextLevel = CdTextLevelOf(answers.cdText, drive.Capabilities);
  drive.LinkTech = LinkTechOf(answers.linkTech);
  const UnitIdentity identity =
      ApplyEditionDriveFilter({drive.UnitType, drive.Capabilities}, drive.Name, Edition());
  drive.UnitType = identity.unitType;
  drive.Capabilities = identity.capabilities;
  const std::optional<DriveKindRow> kind = LookUpDriveKind(drive.Capabilities);
  if (!kind) return;
  drive.TypeText = kind->typeText;
  drive.Icon = kind->icon;
  if (WritesCdText(drive.CdTextLevel)) table.CdTextWriterPresent = true;
  if (drive.LinkTech != 0 || answers.firstCdSpeed == 1) table.LiveAudioCapable = true;
  table.Add(std::move(drive), kind->kind);
}

void ScanUnits(qz::QzEngineClient& engine, DriveTable& table, int unitCount) {
  for (int i = 0; i < unitCount; ++i) {
    std::optional<UnitAnswers> answers = AskUnit(engine, i);
    if (!answers) return;
    EnterUnit(table, std::move(*answers));
  }
}

}  // namespace

std::int32_t ChooseAccessMode(bool capsLockHeld, int osType) {
  if (!capsLockHeld) return QZ_ACCESS_HELPER;
  return osType <= kLastOldWindowsFamily ? QZ_ACCESS_ASPI : QZ_ACCESS_SPTI;
}

bool InitEngineAndScanBuses(qz::QzEngineClient& engine, DriveTable& table, bool rescan,
                            const EngineStartHost& host) {
  StartProgress progress(rescan, host);
  progress.Show(kEngineLoadingText, kLoadPauseMs);
  if (!LoadEngine(engine, host) || !StartSdk(engine, table, host)) return false;
  engine.QzEngineStart(1);

  progress.Show(kBusScanText, kScanPauseMs);
  const std::int32_t unitCount = engine.QzScanBuses();
  if (!CheckEngineResult(unitCount)) {
    engine.VeltoSDK_End();
    return false;
  }
  const std::int32_t handle = engine.QzOpenHandle();
  if (!CheckEngineResult(handle)) {
    engine.VeltoSDK_End();
    return false;
  }
  table.ProgramHandle = handle;

  table.Clear();
  ScanUnits(engine, table, unitCount);
  if (table.RecorderCount() == 0 && !host.debugMode)
    ShowMessage(kNoRecordersMessage, MbIconInformation);
  return true;
}

void EndEngine(qz::QzEngineClient& engine, DriveTable& table) {
  if (engine.Loaded()) {
    if (table.ProgramHandle >= 0) engine.QzCloseHandle(table.ProgramHandle);
    engine.VeltoSDK_End();
  }
  table.ProgramHandle = -1;
}

qz::QzEngineClient& ProgramEngine() {
  static qz::QzEngineClient engine;
  return engine;
}

}  // namespace velto
