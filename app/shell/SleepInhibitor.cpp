/*
 * Holds a sleep block exactly as long as a registered window objects. Changes to the windows or
 * the job query, and each timer tick, end in Refresh, which asks RefusesSleep and then takes or
 * releases the block through the current SleepBlocker. Repeating either step is harmless, so
 * Refresh needs no memory of its last answer. The timer runs only while windows are registered.
 */
#include "SleepInhibitor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <algorithm>

#include "EditionConfig.h"
#include "common/Clock.h"

namespace velto {
namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

// The look is cheap, but need not run faster than this however short the
// time scale makes a second.
constexpr int kShortestLookAgainMs = 50;

}  // namespace

// ---- LogindSleepBlocker ----------------------------------------------------

std::unique_ptr<LogindSleepBlocker> LogindSleepBlocker::Connect(const QDBusConnection& bus) {
  if (!bus.isConnected()) return nullptr;
  // The lock arrives as a file descriptor, so a bus that cannot carry one is of no use.
  if (!(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) return nullptr;
  const QDBusConnectionInterface* names = bus.interface();
  if (!names || !names->isServiceRegistered(kLogindService).value()) return nullptr;
  // make_unique cannot reach the private constructor.
  return std::unique_ptr<LogindSleepBlocker>(new LogindSleepBlocker(bus));
}

bool LogindSleepBlocker::Block(const std::string& who, const std::string& why) {
  // Repeated refreshes stop here without a bus call; the texts of the first successful call stay
  // in force.
  if (Blocking()) return true;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, "Inhibit");
  call << QStringLiteral("sleep") << QString::fromStdString(who) << QString::fromStdString(why)
       << QStringLiteral("block");
  // This waits for the answer and can hold up the calling thread for as long as kCallTimeoutMs.
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  // Keeping the descriptor in lock_ holds it open after the reply is destroyed. An answer of
  // another type gives an invalid descriptor and so counts as a refusal.
  lock_ = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
  return lock_.isValid();
}

// Closing the last copy of the descriptor releases logind's lock.
void LogindSleepBlocker::Unblock() { lock_ = QDBusUnixFileDescriptor(); }

// ---- RecordedSleepBlocker --------------------------------------------------

bool RecordedSleepBlocker::Block(const std::string& who, const std::string& why) {
  // Counts only changes from free to blocked, so calls made while blocking do not raise it.
  if (!blocking_) ++blockCount_;
  blocking_ = true;
  why_ = why;
  return true;
}

// ---- SleepInhibitor --------------------------------------------------------

std::string SleepBlockWho() { return Edition().Title(); }

SleepInhibitor::SleepInhibitor(std::function<bool()> jobsBusy,
                               std::unique_ptr<SleepBlocker> blocker)
    : jobsBusy_(std::move(jobsBusy)), blocker_(std::move(blocker)) {
  QObject::connect(&lookAgain_, &QTimer::timeout, [this] { Refresh(); });
}

SleepInhibitor::~SleepInhibitor() {
  lookAgain_.stop();
  if (blocker_) blocker_->Unblock();
}

void SleepInhibitor::SetJobsBusy(std::function<bool()> jobsBusy) {
  jobsBusy_ = std::move(jobsBusy);
  Refresh();
}

void SleepInhibitor::AddWindow(const void* window, SleepRule rule) {
  // The pointer serves only as a key and is not dereferenced. Adding the same window again
  // replaces its rule.
  windows_[window] = rule;
  UpdateLookAgain();
  Refresh();
}

void SleepInhibitor::RemoveWindow(const void* window) {
  windows_.erase(window);
  UpdateLookAgain();
  Refresh();
}

// The job query runs at most once per call, however many windows depend on it, and is skipped if
// an Always window comes first in the map. An empty query counts as not busy.
bool SleepInhibitor::RefusesSleep() const {
  bool jobsAsked = false;
  bool jobsBusy = false;
  for (const auto& [window, rule] : windows_) {
    if (rule == SleepRule::Always) return true;
    if (!jobsAsked) {
      jobsBusy = jobsBusy_ && jobsBusy_();
      jobsAsked = true;
    }
    if (jobsBusy) return true;
  }
  return false;
}

void SleepInhibitor::Refresh() {
  if (RefusesSleep())
    Block();
  else if (blocker_)
    blocker_->Unblock();
}

void SleepInhibitor::Block() {
  if (!blocker_) blocker_ = LogindSleepBlocker::Connect();
  // Reached with a null blocker when Connect found no usable bus. A blocker passed to the
  // constructor is replaced as well if it refuses.
  if (blocker_ && blocker_->Block(SleepBlockWho(), kSleepBlockWhy)) return;
  // No logind, or it stopped answering: the stand-in carries on for the
  // rest of the run, rather than asking a silent bus every second.
  blocker_ = std::make_unique<RecordedSleepBlocker>();
  blocker_->Block(SleepBlockWho(), kSleepBlockWhy);
}

// Only windows that may refuse sleep make the inhibitor look again.
void SleepInhibitor::UpdateLookAgain() {
  if (windows_.empty()) {
    lookAgain_.stop();
    return;
  }
  // Starting an active timer again would restart its countdown, so windows added in quick
  // succession could keep postponing the next look.
  if (lookAgain_.isActive()) return;
  // If the time scale turns the second into 10 ms, the timer still waits 50.
  const auto interval = std::max<std::int64_t>(ScaledMs(kLookAgainMs), kShortestLookAgainMs);
  lookAgain_.start(static_cast<int>(interval));
}

}  // namespace velto
