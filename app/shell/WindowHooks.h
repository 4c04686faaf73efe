#pragma once
// The program's defences, placed in front of six of its windows from their
// load to their unload: a minimum size, the refusal of sleep while jobs run
// or are queued, the cancelling of the shell's autoplay, and, on the main
// window, device arrivals (the audio-CD autoplay shield) and the command
// line a second start of the program hands over. A hook is an event filter
// on the window; it answers the events below and passes every other event
// on to the window. No window is hooked in debug mode.

#include <QEvent>
#include <QPointer>
#include <QSize>

#include <functional>
#include <string>
#include <string_view>

#include "AutoplayShield.h"
#include "SleepInhibitor.h"

class QWidget;

namespace velto {

enum class HookedWindow { MainWindow, ActivityLog, MessageBox, DiscExplorer, Wizard, Eraser };

struct HookRule {
  QSize minimumSize;  // empty: none
  SleepRule sleep = SleepRule::WhileJobsBusy;
  bool mainWindow = false;  // device arrivals and command hand-over
};
HookRule HookRuleOf(HookedWindow window);

// What the hooks need of the program around them; the main window fills it
// in at its load. Every member may be left empty.
struct WindowHookHost {
  QPointer<SleepInhibitor> sleepInhibitor;
  QPointer<AutoplayShield> autoplayShield;
  // Opens a job file handed over by a second start, as one named on the
  // command line (without long-name expansion).
  std::function<void(const std::string& path)> openJobFile;
  // A short beep (50 Hz, 50 ms); the application's beep when empty.
  std::function<void()> beep;
  bool debugMode = false;
};
void SetWindowHookHost(WindowHookHost host);
const WindowHookHost& CurrentWindowHookHost();

// Places the hook in front of the window (nothing in debug mode, or when the
// window is hooked already); the window's earlier minimum size is kept and
// given back by UnhookWindow. A hooked window that is destroyed takes its
// hook with it.
void HookWindow(QWidget* window, HookedWindow kind);
void UnhookWindow(QWidget* window);
bool IsWindowHooked(const QWidget* window);

// The shell asks the foreground window before it starts autoplay for an
// inserted disc; the answer "cancelled" stops it.
class QueryCancelAutoPlayEvent : public QEvent {
public:
  static QEvent::Type EventType();
  QueryCancelAutoPlayEvent() : QEvent(EventType()) {}
  bool cancelled = false;
};

// A device (a disc, a drive) has arrived.
class DeviceArrivalEvent : public QEvent {
public:
  static QEvent::Type EventType();
  DeviceArrivalEvent() : QEvent(EventType()) {}
};

// A second start of the program hands its command line to the running one.
class CommandHandOverEvent : public QEvent {
public:
  static QEvent::Type EventType();
  explicit CommandHandOverEvent(std::string command)
      : QEvent(EventType()), command(std::move(command)) {}
  std::string command;
};

// Asks the window whether autoplay is to be cancelled.
bool AskToCancelAutoPlay(QWidget* window);

// The job file a handed-over command names: the text up to its first NUL,
// without enclosing double quotes.
std::string HandedOverJobFile(std::string_view command);

}  // namespace velto
