// Searches among the program's own top-level windows, and sharing the
// screen with a file explorer window.

#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "DialogSupport.h"
#include "Outputs.h"
#include "QzSub.h"
#include "WindowHandles.h"

namespace {

using velto::qzsub::WindowClass;

constexpr int kLongestTitle = 255;
constexpr const char* kExplorerClass = "ExploreWClass";

// Hidden windows are in the list too. When CanShowWindows says no, it is empty and the searches
// here find nothing.
QWidgetList TopLevelWindows() {
  return velto::qzsub::CanShowWindows() ? QApplication::topLevelWidgets() : QWidgetList();
}

QWidget* FindWindowOfClass(const QString& windowClass) {
  for (QWidget* window : TopLevelWindows())
    if (WindowClass(window) == windowClass) return window;
  return nullptr;
}

// A window's place and state before the tiling.
struct Placement {
  QRect rect;
  Qt::WindowStates state;
};

// The state is read first, since clearing it loses it; the geometry is read last, so that it
// describes the normal window and not the maximised or minimised one.
Placement TakeOutOfMinimisedOrMaximised(QWidget* window) {
  const Placement before{QRect(), window->windowState()};
  if (before.state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
    window->setWindowState(Qt::WindowNoState);
  return {window->geometry(), before.state};
}

// The geometry is set in the normal state, before the old state returns, so a maximised window
// also regains the place it goes back to afterwards.
void PutBack(QWidget* window, const Placement& placement) {
  window->setWindowState(Qt::WindowNoState);
  window->setGeometry(placement.rect);
  window->setWindowState(placement.state);
}

// The pointers turn null by themselves if a window is destroyed between tiling and restoring.
struct Tiling {
  QPointer<QWidget> explorer;
  Placement explorerBefore;
  QPointer<QWidget> main;
  Placement mainBefore;
};

std::optional<Tiling>& Remembered() {
  static std::optional<Tiling> tiling;
  return tiling;
}

std::int32_t Tile(QWidget* main) {
  QWidget* explorer = FindWindowOfClass(kExplorerClass);
  if (!explorer || !main || explorer == main) return 0;
  Tiling tiling{explorer, TakeOutOfMinimisedOrMaximised(explorer), main,
                TakeOutOfMinimisedOrMaximised(main)};
  QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const QRect area = screen->availableGeometry();
  // An odd height gives the explorer the extra row: 1079 becomes 539 above and 540 below, with no
  // gap.
  const int upper = area.height() / 2;
  main->setGeometry(area.x(), area.y(), area.width(), upper);
  explorer->setGeometry(area.x(), area.y() + upper, area.width(), area.height() - upper);
  main->raise();
  main->activateWindow();
  Remembered() = tiling;
  return 1;
}

// The record is dropped on each path, so a second call returns 0. If just the main window is gone,
// the explorer is still put back.
std::int32_t Restore() {
  std::optional<Tiling>& tiling = Remembered();
  if (!tiling || !tiling->explorer) {
    tiling.reset();
    return 0;
  }
  PutBack(tiling->explorer, tiling->explorerBefore);
  if (tiling->main) PutBack(tiling->main, tiling->mainBefore);
  tiling.reset();
  return 1;
}

}  // namespace

int32_t FindMeridask() {
  for (QWidget* window : TopLevelWindows())
    if (window->windowTitle().toUpper().contains("MERIDASK")) return 1;
  return 0;
}

// Case counts, and just the first 255 characters of a title are compared, so a longer prefix never
// matches; an empty one matches the first main window found.
int32_t FindThisMDIWindow(const char* prefix) {
  const QString wanted = velto::qzsub::ToQString(velto::qzsub::TextArgument(prefix));
  for (QWidget* window : TopLevelWindows())
    if (WindowClass(window) == QZSUB_MAIN_WINDOW_CLASS &&
        window->windowTitle().left(kLongestTitle).startsWith(wanted, Qt::CaseSensitive))
      return velto::qzsub::WindowHandle(window);
  return 0;
}

// Operation 1 tiles; 0 restores and ignores mainWindow; other values change nothing and return 1.
int32_t AllineaConExplorer(int32_t mainWindow, int32_t operation) {
  if (operation == 1) return Tile(velto::qzsub::WindowFromHandle(mainWindow));
  if (operation == 0) return Restore();
  return 1;
}
