#include "Waits.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "Module.h"
#include "common/Clock.h"

namespace velto::robo {
namespace {

// The longest real sleep between looks at the stop flag and the events.
constexpr std::int64_t kSliceMs = 10;

// The innermost open limit of this thread; each holds the one around it.
thread_local WaitLimit* tInnermostLimit = nullptr;

void Breathe(std::int64_t realMs) {
  if (OnUiThread()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  Clock::Instance().SleepRealMs(std::max<std::int64_t>(realMs, 1));
}

}  // namespace

std::int64_t NowMs() { return Clock::Instance().NowMs(); }

bool Elapsed(std::int64_t startMs, double nominalMs) { return NowMs() - startMs >= ScaledMs(nominalMs); }

bool Pause(double nominalMs) {
  for (WaitLimit* limit = tInnermostLimit; limit; limit = limit->outer_) limit->pausedMs_ += nominalMs;
  return PauseUntilMs(NowMs() + ScaledMs(nominalMs));
}

WaitLimit::WaitLimit(double limitMs) : limitMs_(limitMs), outer_(tInnermostLimit) { tInnermostLimit = this; }

WaitLimit::~WaitLimit() { tInnermostLimit = outer_; }

bool PauseUntilMs(std::int64_t end) {
  for (;;) {
    if (M().stop) return false;
    const std::int64_t left = end - NowMs();
    if (left <= 0) return true;
    Breathe(std::min(left, kSliceMs));
  }
}

int Looks(double limitMs, double pollMs) {
  return pollMs > 0 ? static_cast<int>(std::ceil(limitMs / pollMs)) : 1;
}

bool PauseUntil(const std::function<bool()>& done, double pollMs, double limitMs) {
  const int looks = limitMs < 0 ? -1 : Looks(limitMs, pollMs);
  for (int look = 0;; ++look) {
    if (done()) return true;
    if (M().stop) return false;
    if (looks >= 0 && look >= looks) return false;
    if (!Pause(pollMs)) return false;
  }
}

bool AwaitUntil(const std::function<bool()>& done, std::int64_t end) {
  for (;;) {
    if (done()) return true;
    const std::int64_t left = end - NowMs();
    if (left <= 0) return false;
    Breathe(std::min(left, kSliceMs));
  }
}

bool OnUiThread() {
  auto* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

namespace {

// Calls for the user-interface thread wait in the module's own queue (so
// that every hand-over between threads passes a mutex the tools can see);
// a posted call tells the user-interface thread to run them.
struct UiTasks {
  std::mutex lock;
  std::deque<std::function<void()>> tasks;
};

UiTasks& Tasks() {
  static UiTasks* tasks = new UiTasks;  // outlives every thread
  return *tasks;
}

void RunUiTasks() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard guard(Tasks().lock);
      if (Tasks().tasks.empty()) return;
      task = std::move(Tasks().tasks.front());
      Tasks().tasks.pop_front();
    }
    task();
  }
}

}  // namespace

void RunOnUiThread(const std::function<void()>& fn) {
  if (OnUiThread()) {
    fn();
    return;
  }
  std::mutex lock;
  std::condition_variable ran;
  bool done = false;
  PostToUiThread([&] {
    fn();
    std::lock_guard guard(lock);
    done = true;
    ran.notify_one();
  });
  std::unique_lock wait(lock);
  ran.wait(wait, [&] { return done; });
}

void PostToUiThread(const std::function<void()>& fn) {
  auto* app = QCoreApplication::instance();
  if (!app) {
    fn();
    return;
  }
  {
    std::lock_guard guard(Tasks().lock);
    Tasks().tasks.push_back(fn);
  }
  QMetaObject::invokeMethod(app, &RunUiTasks, Qt::QueuedConnection);
}

}  // namespace velto::robo
