#pragma once
// frmMain, the program's main window. Job windows, the logo window and the
// disc-face editor open in its document area (an MDI area). Around it: the
// main and robot toolbars, the status bar, and on the left the drive pane
// with the drive list over the job list and their splitters; a top-aligned
// explorer pane exists but stays hidden.
//
// The window builds its controls, menus and toolbars, loads itself from the
// settings and the edition (Load), lays out the drive pane and carries out
// the View menu. Every other command is an action found by its control name
// (Action("mnuFileOpen"), Action("mnuNewJob", 3)) that the rest of the
// program connects to. What the window needs of parts built elsewhere it
// calls through its hooks (MainWindowHooks).

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "AppSettings.h"
#include "ImageList.h"
#include "WindowArrangement.h"

class QComboBox;
class QLabel;
class QListWidget;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace velto {

class InstanceMark;
class MainCommands;
class SplitterImage;
class frmLog;
class frmMain;
struct CommandHiding;

// What the main window calls of the program around it. Start-up fills these
// in before Load; a hook left empty is skipped.
struct MainWindowHooks {
  // Puts the window's own defences in front of it (minimum size, sleep
  // queries, autoplay, a second start's command line); not in debug mode.
  std::function<void(frmMain&)> hookWindow;
  // The audio-CD autoplay shield: 2 repairs a takeover left by an earlier run.
  std::function<void(int mode)> setAudioCdAutoplay;
  // Captions and checks of the workspace menus; -1 for none current.
  std::function<void(int current)> updateWorkspaceMenus;
  // Keeps the idle logo in the middle of the document area.
  std::function<void()> centerIdleLogo;
  // Fills the drive list in the view chosen (large icons or details) and order.
  std::function<void(bool largeIcons, bool reverse)> fillDriveList;
  // Sets the drive commands for the drives selected; the number selected.
  std::function<int()> refreshDriveCommands;
  // The system's temporary folder, for a stored one that cannot be written
  // (empty when unknown). Unset: the utility library's.
  std::function<std::string()> systemTempFolder;
  // A status panel (1-7) double-clicked.
  std::function<void(int panel)> statusPanelDoubleClicked;
  // Asked when the window is about to close; false keeps it open.
  std::function<bool()> queryUnload;
};

class frmMain : public QMainWindow {
  Q_OBJECT

public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  MainWindowHooks& Hooks() { return hooks_; }

  // Sets the window up from the settings and the edition, in the order the
  // start-up needs: hooks, font and caption, tool-tips, views, placement,
  // temporary folder, pane sizes, menus, pictures, clean-up of temporary
  // files left by earlier runs, the autoplay repair, and the edition's
  // hiding of commands. Called once.
  void Load(bool debugMode);

  // The commands, by control name; nullptr for an unknown name.
  QAction* Action(std::string_view name) const;
  QAction* Action(std::string_view name, int index) const;
  QMenu* Menu(std::string_view name) const;
  const MainCommands& Commands() const { return *commands_; }

  QMdiArea* MdiArea() const { return mdiArea_; }
  // The Window menu's cascade and tiles of the shown, not minimised windows.
  void ArrangeJobWindows(Arrangement how);

  // View commands.
  void ToggleToolbar();
  void ToggleRobotToolbar();
  void ToggleStatusBar();
  void ToggleJobList();
  void ShowLargeIcons() { ShowDriveView(true); }
  void ShowDetails() { ShowDriveView(false); }
  void ToggleReverseOrder();
  void ToggleLog();

  // The log window the show-log command shows and hides (created by the
  // start-up, preferably with this window as its parent).
  void SetLogWindow(frmLog* log);
  frmLog* LogWindow() const;

  // The recent jobs of the settings in the File menu.
  void UpdateRecentJobsMenu();

  // Lays out the drive pane's lists and splitters for its size (once the
  // window has been shown).
  void ArrangeDrivePane();

  // Toolbar style and the job list's grid lines, as the options change them.
  void SetFlatToolbars(bool flat);
  bool FlatToolbars() const { return flatToolbars_; }
  void SetJobListGridLines(bool on);

  // Status panel 6 shows whether the autoplay shield is in force (raised).
  void SetAutorunShieldPanel(bool on);
  // Status panel 1..7.
  QLabel* StatusPanel(int number) const;
  // Puts the LED picture of a key ("btbRunning", "btbIdle", "btbBusy") into panel 1.
  void ShowLed(const std::string& key);

  // Sizes and place the shut-down stores in the settings (twips).
  int DrivePaneWidthTwips() const;
  // The drive pane's width (the check-disc command widens it for a while).
  void SetDrivePaneWidthTwips(int width);
  int JobListHeightTwips() const;
  WindowPlace PlaceTwips() const;

  // Controls.
  QToolBar* tbMain = nullptr;
  QToolBar* tbRobo = nullptr;
  QStatusBar* sbrMain = nullptr;
  QWidget* pctPaneDrives = nullptr;
  QTreeWidget* lvwDrives = nullptr;
  QLabel* lblNoDrives = nullptr;
  QTreeWidget* lvwJobs = nullptr;
  SplitterImage* imgSplitV = nullptr;
  SplitterImage* imgSplitJobs = nullptr;
  QWidget* pctPaneExplorer = nullptr;
  QComboBox* ptxCombo = nullptr;
  QTreeWidget* ptxTree = nullptr;
  QListWidget* ptxList = nullptr;
  QToolBar* tbExplorer = nullptr;
  SplitterImage* imgSplitExplorer = nullptr;
  SplitterImage* imgSplitH = nullptr;
  // Armed by the wizard: at its tick with the tag "1" the window closes.
  QTimer* tmrMain = nullptr;
  QString tmrMainTag;

  ImageList imlBigDrives;
  ImageList imlSmallDrives;
  ImageList imlMainToolBar;
  ImageList imlLed;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildToolbars();
  void BuildStatusBar();
  void BuildDrivePane(QWidget* parent);
  void BuildExplorerPane(QWidget* parent);
  void BuildTimers();
  void ConnectViewCommands();
  void ConnectSplitters();

  void ApplyViewSettings();
  void PlaceWindow();
  void EnsureWritableTempFolder();
  void ApplyPaneSettings();
  void ApplyToolbarPictures();
  void DeleteTempFilesOfEarlierRuns();
  void ApplyHiding(const CommandHiding& hiding);

  void ShowDriveView(bool largeIcons);
  // Columns as wide as their texts, the drive pane as wide as the first.
  void FitDriveColumns();
  void SetJobListShown(bool shown);
  void DragDrivePane(int x);
  void DragJobList(int y);
  void DragExplorerPane(int y);
  void DragExplorerTree(int x);
  int RightExplorerWidthTwips() const;
  void MainTimerTick();

  MainWindowHooks hooks_;
  std::unique_ptr<MainCommands> commands_;
  std::unique_ptr<InstanceMark> instanceMark_;
  QMdiArea* mdiArea_ = nullptr;
  std::array<QLabel*, 7> panels_{};
  QPointer<frmLog> logWindow_;
  bool jobListAllowed_ = true;
  bool flatToolbars_ = true;
  // Set by a mouse press on any splitter, cleared by its release; the
  // splitters move only while it is set.
  bool draggingSplitter_ = false;
  // The drive pane is laid out from the first showing on: before it, the
  // pane has no real size and would squeeze the job list to its least.
  bool shown_ = false;
};

}  // namespace velto
