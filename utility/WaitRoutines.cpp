// Waiting. GoEvents is the wait of every loop of the program that must keep
// its user interface alive; MySleep a wait that lets nothing run.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <cstdint>
#include <memory>
#include <vector>

#include "QzSub.h"
#include "common/Clock.h"

namespace {

constexpr std::int32_t kStepMs = 100;

bool IsKeyInput(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod;
}

// Typing never runs a command in the middle of a waiting step: key input
// that reaches the program while GoEvents lets events run is kept back and
// posted again, in its order, when the outermost GoEvents returns. A dialog
// opened meanwhile runs its own loop, one level deeper, and gets its keys.
class KeyInputHold : public QObject {
public:
  void Begin() {
    if (depth_++ > 0) return;
    loopLevel_ = QThread::currentThread()->loopLevel();
    QCoreApplication::instance()->installEventFilter(this);
  }

  void End() {
    if (--depth_ > 0) return;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    for (Held& held : held_)
      if (held.receiver) QCoreApplication::postEvent(held.receiver, held.event.release());
    held_.clear();
  }

  // Key input waits at the level where it was held back; a dialog's loop
  // deeper down is not held up by it.
  bool Holding() const { return !held_.empty() && AtHeldLevel(); }

protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!IsKeyInput(event->type()) || !AtHeldLevel()) return false;
    held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    return true;
  }

private:
  bool AtHeldLevel() const { return QThread::currentThread()->loopLevel() == loopLevel_; }

  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };
  std::vector<Held> held_;
  int depth_ = 0;
  int loopLevel_ = 0;
};

KeyInputHold& Hold() {
  static KeyInputHold* const hold = new KeyInputHold;
  return *hold;
}

// One round: every pending event runs, unless key input is being held.
bool RunPendingEvents() {
  if (Hold().Holding()) return false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return true;
}

}  // namespace

int32_t GoEvents(int32_t milliseconds) {
  QCoreApplication* app = QCoreApplication::instance();
  const bool canRun = app && QThread::currentThread() == app->thread();
  if (canRun) Hold().Begin();
  std::int32_t rounds = canRun && RunPendingEvents() ? 1 : 0;
  for (std::int64_t left = milliseconds; left > 0; left -= kStepMs) {
    velto::SleepNominalMs(kStepMs);
    if (canRun && RunPendingEvents()) ++rounds;
  }
  if (canRun) Hold().End();
  return rounds;
}

int32_t MySleep(int32_t milliseconds) {
  if (milliseconds > 0) velto::SleepNominalMs(milliseconds);
  return 0;
}
