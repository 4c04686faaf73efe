#pragma once
// The audio-CD autoplay shield. A disc put into a recorder while the program
// works must not start the shell's player, which would seize the drive. So
// for a short while after a device arrives the program makes itself the
// shell's "play" handler of audio CDs (the registry's
// HKEY_CLASSES_ROOT "AudioCD\shell\play\command"), keeping the user's own
// command in the value "Play" of the same key, and gives it back 10 seconds
// later. The shell then starts the program with the argument ".", which a
// running instance turns into a short beep.
//
// Registry failures leave the shield as it was and are not reported.

#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

namespace velto {

inline constexpr char kAudioCdPlayCommandKey[] = "AudioCD\\shell\\play\\command";
// The value that keeps the user's own play command while the shield is on.
inline constexpr char kSavedPlayCommandValue[] = "Play";

// Modes of SetAudioCdAutoplay.
constexpr int kAutoplayGiveBack = 0;  // give the command back when taken over
constexpr int kAutoplayTakeOver = 1;
constexpr int kAutoplayRepair = 2;  // give back unconditionally (start-up)

// The play command that makes the shell start this program with ".":
// the program's path in double quotes, a blank and ".".
std::string ProgramPlayCommand();

// A QObject, so that the main window's hook notices when it has gone.
class AutoplayShield : public QObject {
public:
  static constexpr double kRestoreMs = 10000;

  explicit AutoplayShield(std::string ownPlayCommand = ProgramPlayCommand());

  void SetAudioCdAutoplay(int mode);
  // On: the program is the play handler of audio CDs.
  bool IsOn() const { return on_; }
  // Told after every change of the state the shield made (the status bar's
  // shield panel is raised while it is on).
  void SetStateListener(std::function<void(bool on)> listener) { listener_ = std::move(listener); }

  // A device arrived: while AutorunShield of the settings is 1 the shield
  // goes on and the restore is due 10 s (nominal, on the clock) from now.
  void DeviceArrived();
  bool RestoreTimerRunning() const { return restorePending_; }
  // The restore timer's tick: once the clock has reached the restore time
  // the timer stops and the command is given back.
  void tmrDisableAutorun_Timer();
  // At shut-down: the restore runs at once when it is still due.
  void RunPendingRestore();

private:
  void TakeOver(std::intptr_t key);
  void GiveBack(std::intptr_t key);
  void SetState(bool on);
  void Restore();

  std::string ownPlayCommand_;
  bool on_ = false;
  std::function<void(bool)> listener_;
  // The restore is decided by the clock, so that a test's stopped clock
  // decides it too; the timer only looks at the clock now and then.
  bool restorePending_ = false;
  std::int64_t restoreAtMs_ = 0;
  QTimer tmrDisableAutorun;
};

}  // namespace velto
