#pragma once
// Acting on a modal window a command opens: the command's exec() does not
// return until the window closes, so the test's hand is put in the event
// loop beforehand and acts on the window once it is the active modal one.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>

#include "EventWait.h"

namespace velto::testing {

// Runs act on the next modal window of the class that shows (within the
// hang limit); act should close it, as a user would.
template <class Window>
void OnNextModal(std::function<void(Window&)> act) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, clock, weak = std::weak_ptr<std::function<void()>>(poll)] {
    if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
      act(*window);
      return;
    }
    if (clock->elapsed() > kHangLimitMs) return;
    if (auto again = weak.lock()) QTimer::singleShot(1, [again] { (*again)(); });
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
}

}  // namespace velto::testing
