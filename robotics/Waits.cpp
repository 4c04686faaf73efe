#include "Waits.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>

#include "Module.h"
#include "common/Clock.h"

namespace velto::robo {
namespace {

// The longest real sleep between looks at the stop flag and the events.
constexpr std::int64_t kSliceMs = 10;

void Breathe(std::int64_t realMs) {
  if (OnUiThread()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  Clock::Instance().SleepRealMs(std::max<std::int64_t>(realMs, 1));
}

}  // namespace

std::int64_t NowMs() { return Clock::Instance().NowMs(); }

bool Elapsed(std::int64_t startMs, double nominalMs) { return NowMs() - startMs >= ScaledMs(nominalMs); }

bool Pause(double nominalMs) {
  const std::int64_t end = NowMs() + ScaledMs(nominalMs);
  for (;;) {
    if (M().stop) return false;
    const std::int64_t left = end - NowMs();
    if (left <= 0) return true;
    Breathe(std::min(left, kSliceMs));
  }
}

bool PauseUntil(const std::function<bool()>& done, double pollMs, double limitMs) {
  const std::int64_t start = NowMs();
  for (;;) {
    if (done()) return true;
    if (M().stop) return false;
    if (limitMs >= 0 && Elapsed(start, limitMs)) return false;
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

void RunOnUiThread(const std::function<void()>& fn) {
  if (OnUiThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

void PostToUiThread(const std::function<void()>& fn) {
  auto* app = QCoreApplication::instance();
  if (!app) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, fn, Qt::QueuedConnection);
}

}  // namespace velto::robo
