/*
 * Moves a drive's tray through the recording engine on the program's own handle, and counts the
 * tray commands under way. Opening goes through an adapter to the packet-writing check, while
 * closing calls the engine directly. Both do nothing without an engine or for a number that is no
 * drive.
 */
#include "Trays.h"

#include <cstdint>

#include "JobHooks.h"
#include "app/shell/DriveTable.h"
#include "app/shell/PacketWritingLock.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// The tray command's engine: the program's client on the program's handle.
class ProgramTrayEngine : public TrayEngine {
public:
  ProgramTrayEngine(qz::QzEngineClient& engine, std::int32_t handle)
      : engine_(engine), handle_(handle) {}

  void UnitReady(int unitId) override { engine_.QzUnitReady(handle_, unitId); }
  void ReleaseUnit(int unitId) override { engine_.QzLockUnit(handle_, unitId, 0); }
  void EjectTray(int unitId) override { engine_.Qz_MoveTray(handle_, unitId, QZ_TRAY_EJECT); }

private:
  // Only a reference, so the adapter must not outlive the engine; OpenTray makes one for a single
  // call.
  qz::QzEngineClient& engine_;
  std::int32_t handle_;
};

}  // namespace

void OpenTray(int drive) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine || !IsDrive(drive)) return;
  const DriveInfo& info = Drives()[drive];
  // Letter 0 stands for a drive without a letter.
  const TrayDrive tray{info.HasLetter() ? info.Letter : 0, info.UnitId};
  ProgramTrayEngine trayEngine(*engine, Drives().ProgramHandle);
  OpenTray(tray, ProgramPacketWriting(), trayEngine);
}

void CloseTray(int drive) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine || !IsDrive(drive)) return;
  const std::int32_t handle = Drives().ProgramHandle;
  const std::int32_t unit = Drives()[drive].UnitId;
  engine->QzUnitReady(handle, unit);
  engine->Qz_MoveTray(handle, unit, QZ_TRAY_CLOSE);
}

namespace {
// A count rather than a flag: with two scopes alive, the end of one leaves TrayCommandRunning true
// until the other ends too.
int& RunningTrayCommands() {
  static int running = 0;
  return running;
}
}  // namespace

TrayCommandScope::TrayCommandScope() { ++RunningTrayCommands(); }
TrayCommandScope::~TrayCommandScope() { --RunningTrayCommands(); }
bool TrayCommandRunning() { return RunningTrayCommands() > 0; }

}  // namespace velto
