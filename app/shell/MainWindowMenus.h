#pragma once
// The main window's commands: every menu, submenu, entry and separator of
// its menu bar and every button of its three toolbars, each a QAction found
// by its control name ("mnuFileOpen", "btbCopyJob"). Entries of a control
// array are named with their index in parentheses: IndexedName("mnuNewJob",
// 3) is "mnuNewJob(3)". A submenu's name gives the action that shows it in
// its parent menu. The parts of the program that carry out a command connect
// to its action's triggered signal; the toolbar buttons run their menu
// command by triggering that action, so each command is connected once.

#include <QObject>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "AppSettings.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace velto {

std::string IndexedName(std::string_view name, int index);

// A toolbar button and the menu command it stands for.
struct ToolbarButton {
  enum Kind { Button, Pressable, DropDown, DropDownItem, Separator };
  const char* key;
  Kind kind;
  // The menu entry whose plain caption is the button's tool-tip ("" none).
  const char* tooltipFrom;
  // The menu entry the button runs ("" none).
  const char* runs;
};
const std::vector<ToolbarButton>& MainToolbarButtons();
const std::vector<ToolbarButton>& RobotToolbarButtons();
const std::vector<ToolbarButton>& ExplorerToolbarButtons();

class MainCommands {
public:
  // Builds the menus into the menu bar and the buttons into the toolbars, in
  // their design state: every entry shown and enabled, except the recent-jobs
  // entries (hidden, their submenu disabled until a job is remembered).
  MainCommands(QMenuBar* menuBar, QToolBar* tbMain, QToolBar* tbRobo, QToolBar* tbExplorer);

  // nullptr for a name that does not exist.
  QAction* Action(std::string_view name) const;
  QAction* Action(std::string_view name, int index) const;
  QMenu* Menu(std::string_view name) const;
  // Every name, menus first in menu order, then the toolbars' buttons.
  const std::vector<std::string>& Names() const { return names_; }

  // Each toolbar button's tool-tip (and text) is the plain caption of its menu entry.
  void SetToolbarTooltips();
  // The recent-jobs entries show the non-empty names of the list ("&1  path");
  // the submenu is enabled once one is shown. Entries are never hidden here.
  void UpdateRecentJobsMenu(const RecentList& recentJobs);

private:
  void BuildMenus(QMenuBar* menuBar);
  void BuildToolbar(QToolBar* toolbar, const std::vector<ToolbarButton>& buttons);
  void Register(const std::string& name, QAction* action);

  std::map<std::string, QAction*, std::less<>> actions_;
  std::map<std::string, QMenu*, std::less<>> menus_;
  std::vector<std::string> names_;
};

}  // namespace velto
