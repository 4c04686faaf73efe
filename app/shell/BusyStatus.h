#pragma once
// The busy state of the main window's status bar: callers pair a
// ShowBusyStatus with text and one with the empty text around a long
// operation (a scan, building an image, adding files).

#include <array>
#include <functional>
#include <string>

class QLabel;
class QStatusBar;

namespace velto {

// Panel 1 keeps the key of its idle LED picture ("btbIdle" or "btbRunning")
// in this property; the job-count display sets it.
inline constexpr char kLedTagProperty[] = "Tag";
inline constexpr char kBusyLedKey[] = "btbBusy";

// The main window's status bar as the busy display uses it.
struct BusyStatusBar {
  QStatusBar* bar = nullptr;
  std::array<QLabel*, 7> panels{};  // panels[0] is panel 1
  // Puts the LED picture of the key (from the main window's LED image list) into panel 1.
  std::function<void(QLabel* panel, const std::string& ledKey)> showLed;
};

// The main window hands its status bar over at start-up (an empty one stops
// the display, for example when the main window closes).
void SetBusyStatusBar(BusyStatusBar bar);

// A non-empty text shows the busy state: hourglass pointer over the main
// window, the busy LED, panels 2 to 6 hidden, the text in bold in panel 7.
// The empty text ends it and brings back the idle LED kept in panel 1.
void ShowBusyStatus(const std::string& text);

}  // namespace velto
