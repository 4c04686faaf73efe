#include "EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace velto::testing {

bool RunEventsUntil(const std::function<bool()>& done, std::int64_t limitMs, int pollMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    if (elapsed.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Gives the timers whose turn has not come, and other processes, the
    // processor meanwhile.
    QThread::msleep(static_cast<unsigned long>(pollMs));
  }
  return true;
}

}  // namespace velto::testing
