#pragma once
// The system must not go to sleep while recorders run: a recording cut off
// by a suspend is a ruined disc. The program's windows refuse sleep while
// jobs run or are queued (the eraser's window refuses it while it is open).
// Linux does not ask each window when it is about to sleep; a program that
// objects holds a systemd-logind inhibitor lock ("sleep", mode "block") for
// as long as it objects. So the inhibitor keeps the list of windows that
// may refuse sleep and holds that lock exactly while one of them does, and
// looks again every second and whenever a window comes or goes.
//
// Where no logind answers (no system bus, a container) a stand-in holds the
// state instead, so the program behaves the same and tests can see it.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace velto {

// Keeps the system from sleeping while it blocks.
class SleepBlocker {
public:
  virtual ~SleepBlocker() = default;
  // Takes the block; false when the system refused it.
  virtual bool Block(const std::string& who, const std::string& why) = 0;
  virtual void Unblock() = 0;
  virtual bool Blocking() const = 0;
};

// systemd-logind's inhibitor lock, held as long as the file descriptor that
// Inhibit gives stays open.
class LogindSleepBlocker : public SleepBlocker {
public:
  static constexpr int kCallTimeoutMs = 2000;

  // Nothing when the bus is not there, cannot pass file descriptors, or has
  // no logind.
  static std::unique_ptr<LogindSleepBlocker> Connect(
      const QDBusConnection& bus = QDBusConnection::systemBus());

  bool Block(const std::string& who, const std::string& why) override;
  void Unblock() override;
  bool Blocking() const override { return lock_.isValid(); }

private:
  explicit LogindSleepBlocker(const QDBusConnection& bus) : bus_(bus) {}

  QDBusConnection bus_;
  QDBusUnixFileDescriptor lock_;
};

// The stand-in: records the state and how often the block was taken.
class RecordedSleepBlocker : public SleepBlocker {
public:
  bool Block(const std::string& who, const std::string& why) override;
  void Unblock() override { blocking_ = false; }
  bool Blocking() const override { return blocking_; }
  int BlockCount() const { return blockCount_; }
  const std::string& Reason() const { return why_; }

private:
  bool blocking_ = false;
  int blockCount_ = 0;
  std::string why_;
};

// When a window refuses sleep.
enum class SleepRule {
  WhileJobsBusy,  // while jobs run or are queued
  Always,         // while the window is open
};

// A QObject, so that the windows' hooks notice when it has gone.
class SleepInhibitor : public QObject {
public:
  static constexpr double kLookAgainMs = 1000;

  // jobsBusy: true while jobs run or are queued. An empty blocker is chosen
  // on first need: logind, else the stand-in.
  explicit SleepInhibitor(std::function<bool()> jobsBusy = {},
                          std::unique_ptr<SleepBlocker> blocker = {});
  ~SleepInhibitor();

  void SetJobsBusy(std::function<bool()> jobsBusy);

  // A window that refuses sleep by the rule while it is added.
  void AddWindow(const void* window, SleepRule rule);
  void RemoveWindow(const void* window);

  // The answer to a sleep query now: true when sleep is refused.
  bool RefusesSleep() const;
  // Takes or gives back the block to match RefusesSleep.
  void Refresh();
  bool Blocking() const { return blocker_ && blocker_->Blocking(); }
  // The blocker in use (nothing before the first need).
  SleepBlocker* Blocker() const { return blocker_.get(); }

private:
  void Block();
  void UpdateLookAgain();

  std::function<bool()> jobsBusy_;
  std::unique_ptr<SleepBlocker> blocker_;
  std::map<const void*, SleepRule> windows_;
  QTimer lookAgain_;
};

// The texts the lock is taken with (logind shows them to the user).
std::string SleepBlockWho();
inline constexpr char kSleepBlockWhy[] = "Er worden schijven opgenomen of gewist";

}  // namespace velto
