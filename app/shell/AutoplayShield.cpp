#include "AutoplayShield.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstdint>

#include "AppSettings.h"
#include "common/Clock.h"
#include "platform/win/Registry.h"

namespace velto {
namespace {

using namespace velto::win;

// How often the restore timer looks at the clock (nominal).
constexpr double kLookMs = 250;

// The largest command the shield moves between the two values.
constexpr std::uint32_t kMaxCommandBytes = 256;

struct RegistryBytes {
  std::uint32_t type = REG_NONE;
  std::array<char, kMaxCommandBytes> data{};
  std::uint32_t size = kMaxCommandBytes;
};

bool ReadValue(HKEY key, const std::string& name, RegistryBytes& value) {
  return RegQueryValueEx(key, name, &value.type, value.data.data(), &value.size) == ERROR_SUCCESS;
}

bool WriteValue(HKEY key, const std::string& name, const RegistryBytes& value) {
  return RegSetValueEx(key, name, value.type, value.data.data(), value.size) == ERROR_SUCCESS;
}

// A text value read back ends with its NUL.
bool HoldsCommand(const RegistryBytes& value, const std::string& command) {
  std::string text(value.data.data(), value.size);
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text == command;
}

}  // namespace

std::string ProgramPlayCommand() {
  // Quoted, so that a folder with blanks in its name still names the program.
  return "\"" + QCoreApplication::applicationFilePath().toStdString() + "\" .";
}

AutoplayShield::AutoplayShield(std::string ownPlayCommand)
    : ownPlayCommand_(std::move(ownPlayCommand)) {
  QObject::connect(&tmrDisableAutorun, &QTimer::timeout, [this] { tmrDisableAutorun_Timer(); });
}

void AutoplayShield::SetAudioCdAutoplay(int mode) {
  if (mode == kAutoplayTakeOver && on_) return;
  if (mode == kAutoplayGiveBack && !on_) return;
  HKEY key = 0;
  if (RegCreateKeyEx(HKEY_CLASSES_ROOT, kAudioCdPlayCommandKey, &key) != ERROR_SUCCESS) return;
  if (mode == kAutoplayTakeOver)
    TakeOver(key);
  else
    GiveBack(key);
  RegCloseKey(key);
}

void AutoplayShield::TakeOver(HKEY key) {
  RegistryBytes current;
  if (!ReadValue(key, std::string(), current)) return;
  // When the default value is this program's own command already (a run
  // that ended without giving it back, or another instance, took over
  // before), "Play" holds the user's command and must not be replaced.
  if (!HoldsCommand(current, ownPlayCommand_) && !WriteValue(key, kSavedPlayCommandValue, current))
    return;
  const auto ownSize = static_cast<std::uint32_t>(ownPlayCommand_.size() + 1);  // with its NUL
  if (RegSetValueEx(key, std::string(), current.type, ownPlayCommand_.c_str(), ownSize) !=
      ERROR_SUCCESS)
    return;
  SetState(true);
}

void AutoplayShield::GiveBack(HKEY key) {
  RegistryBytes saved;
  if (!ReadValue(key, kSavedPlayCommandValue, saved)) {
    // Nothing is held back (another instance gave it back already): the
    // shield is off, and further arrivals may take over again.
    if (on_) SetState(false);
    return;
  }
  if (!WriteValue(key, std::string(), saved)) return;
  RegDeleteValue(key, kSavedPlayCommandValue);
  SetState(false);
}

void AutoplayShield::SetState(bool on) {
  on_ = on;
  if (listener_) listener_(on);
}

void AutoplayShield::DeviceArrived() {
  if (Settings().AutorunShield != 1) return;
  SetAudioCdAutoplay(kAutoplayTakeOver);
  restorePending_ = true;
  restoreAtMs_ = Clock::Instance().NowMs() + ScaledMs(kRestoreMs);
  tmrDisableAutorun.start(static_cast<int>(std::max<std::int64_t>(1, ScaledMs(kLookMs))));
}

void AutoplayShield::tmrDisableAutorun_Timer() {
  if (restorePending_ && Clock::Instance().NowMs() >= restoreAtMs_) Restore();
}

void AutoplayShield::RunPendingRestore() {
  if (restorePending_) Restore();
}

void AutoplayShield::Restore() {
  restorePending_ = false;
  tmrDisableAutorun.stop();
  SetAudioCdAutoplay(kAutoplayGiveBack);
}

}  // namespace velto
