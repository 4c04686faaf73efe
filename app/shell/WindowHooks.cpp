/*
 * Puts a child object in front of a window that raises its minimum size, registers with the sleep
 * inhibitor and filters its events. HookWindow picks the rule by window kind and creates the hook;
 * UnhookWindow finds it again, undoes its changes and deletes it. The hooks reach the program
 * through one shared host record. The inhibitor is taken from it once, at construction, so the
 * host has to be set before the first window is hooked; shield, beep and job opener are read anew
 * at each event.
 */
#include "WindowHooks.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "AppSettings.h"
#include "AutoplayShield.h"

namespace velto {
namespace {

WindowHookHost& Host() {
  static WindowHookHost host;
  return host;
}

// HookOf finds the hook by this name: WindowHook has no Q_OBJECT macro, so its type alone would
// not tell it from the window's other children.
constexpr char kHookName[] = "WindowHook";

// The hook of one window: a child of the window, so it goes when the window
// goes.
class WindowHook : public QObject {
public:
  WindowHook(QWidget* window, HookedWindow kind)
      : QObject(window),
        window_(window),
        rule_(HookRuleOf(kind)),
        previousMinimumSize_(window->minimumSize()),
        sleepInhibitor_(Host().sleepInhibitor) {
    setObjectName(QString::fromLatin1(kHookName));
    // The larger value wins in each direction: a window with minimum 600 x 300 under the rule 590
    // x 360 gets 600 x 360. A default QSize() counts as empty and leaves the window's minimum
    // alone.
    if (!rule_.minimumSize.isEmpty())
      window->setMinimumSize(previousMinimumSize_.expandedTo(rule_.minimumSize));
    if (sleepInhibitor_) sleepInhibitor_->AddWindow(this, rule_.sleep);
    window->installEventFilter(this);
  }

  ~WindowHook() override {
    if (sleepInhibitor_) sleepInhibitor_->RemoveWindow(this);
  }

  // Gives the window back what it had before the hook.
  void Remove() {
    if (!window_) return;
    window_->removeEventFilter(this);
    if (!rule_.minimumSize.isEmpty()) window_->setMinimumSize(previousMinimumSize_);
  }

  // Returning true ends the event here, which happens only for a cancelled autoplay query. The
  // types are registered at run time, so they cannot be case labels.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    if (event->type() == QueryCancelAutoPlayEvent::EventType())
      return CancelAutoPlay(static_cast<QueryCancelAutoPlayEvent*>(event));
    if (!rule_.mainWindow) return false;
    if (event->type() == DeviceArrivalEvent::EventType()) {
      if (Host().autoplayShield) Host().autoplayShield->DeviceArrived();
    } else if (event->type() == CommandHandOverEvent::EventType()) {
      OpenHandedOver(static_cast<CommandHandOverEvent*>(event)->command);
    }
    return false;  // the window sees both events as well
  }

private:
  static bool CancelAutoPlay(QueryCancelAutoPlayEvent* query) {
    // Only the value 1 cancels; with any other the query goes on to the window unanswered.
    if (Settings().AutorunShield != 1) return false;
    if (Host().beep)
      Host().beep();
    else
      QApplication::beep();
    query->cancelled = true;
    return true;
  }

  static void OpenHandedOver(const std::string& command) {
    const std::string path = HandedOverJobFile(command);
    if (!path.empty() && Host().openJobFile) Host().openJobFile(path);
  }

  QPointer<QWidget> window_;
  HookRule rule_;
  QSize previousMinimumSize_;
  // The inhibitor the hook registered with, so that it leaves the same one.
  QPointer<SleepInhibitor> sleepInhibitor_;
};

WindowHook* HookOf(const QWidget* window) {
  return window ? window->findChild<WindowHook*>(QString::fromLatin1(kHookName),
                                                 Qt::FindDirectChildrenOnly)
                : nullptr;
}

}  // namespace

HookRule HookRuleOf(HookedWindow window) {
  switch (window) {
    case HookedWindow::MainWindow:
      return {QSize(590, 360), SleepRule::WhileJobsBusy, true};
    case HookedWindow::DiscExplorer:
      return {QSize(440, 210), SleepRule::WhileJobsBusy, false};
    case HookedWindow::Wizard:
      return {QSize(590, 450), SleepRule::WhileJobsBusy, false};
    case HookedWindow::Eraser:
      return {QSize(), SleepRule::Always, false};
    case HookedWindow::ActivityLog:
    case HookedWindow::MessageBox:
      break;
  }
  return {QSize(), SleepRule::WhileJobsBusy, false};
}

void SetWindowHookHost(WindowHookHost host) { Host() = std::move(host); }
const WindowHookHost& CurrentWindowHookHost() { return Host(); }

// The test for an earlier hook also protects the saved size: a second hook would keep the raised
// minimum as the one to give back.
void HookWindow(QWidget* window, HookedWindow kind) {
  if (!window || Host().debugMode || HookOf(window)) return;
  new WindowHook(window, kind);
}

void UnhookWindow(QWidget* window) {
  WindowHook* hook = HookOf(window);
  if (!hook) return;
  // The destructor only leaves the inhibitor, so the filter and the size have to be undone before
  // it.
  hook->Remove();
  delete hook;
}

bool IsWindowHooked(const QWidget* window) { return HookOf(window) != nullptr; }

QEvent::Type QueryCancelAutoPlayEvent::EventType() {
  // Registered at the first call and the same from then on; each class has its own static and so
  // its own type.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

QEvent::Type DeviceArrivalEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

QEvent::Type CommandHandOverEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool AskToCancelAutoPlay(QWidget* window) {
  QueryCancelAutoPlayEvent query;
  // sendEvent returns after the event is handled, so the event can live on the stack and its flag
  // is final here.
  QApplication::sendEvent(window, &query);
  return query.cancelled;
}

std::string HandedOverJobFile(std::string_view command) {
  // Without a NUL, find gives npos and the whole command is taken. Blanks are not trimmed, so a
  // quote followed by a blank stays.
  std::string_view text = command.substr(0, command.find('\0'));
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return std::string(text);
}

}  // namespace velto
