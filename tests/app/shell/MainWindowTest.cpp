/*
 * Drives a real main window through its settings, hooks and named actions, and reads the result
 * back from its widgets. A test first changes the shared Settings() and sets its hooks, then calls
 * Load, which applies them; later steps trigger actions or send mouse events. Places and pane
 * sizes are kept in twips, 15 to a pixel, while widget geometry is in pixels. Settings that act as
 * flags hold -1 for on and 0 for off. Most checks ask isHidden, because the window itself is often
 * not shown and isVisible would then be false for its widgets.
 */
#include "app/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QImage>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>

#include "ShellTestApp.h"
#include "TempFolder.h"
#include "app/shell/ActivityLog.h"
#include "app/shell/BusyStatus.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/LogWindow.h"
#include "app/shell/MainLayout.h"
#include "app/shell/MainWindowPictures.h"
#include "app/shell/RunningInstances.h"
#include "app/shell/SplitterImage.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts from the full table of this edition, so a test names only the entries it changes; a key
// that is not there yet is added.
EditionConfig::Table EditionWith(std::initializer_list<EditionConfig::Table::value_type> changes) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  for (const auto& [key, value] : changes) table[key] = value;
  return table;
}

class MainWindowTest : public ::testing::Test {
protected:
  // Runs after the members below are built, so the window already exists when the defaults are
  // set. That works because the tests change settings up to the moment they call Load.
  MainWindowTest() {
    ApplySettingsDefaults(Settings(), Edition(), temp.Path());
    Settings().TempFolder = temp.Path();
    window.Hooks().systemTempFolder = [] { return std::string(); };
  }

  bool Checked(const char* name) const { return window.Action(name)->isChecked(); }
  bool Shown(const char* name) const { return window.Action(name)->isVisible(); }

  // Sends the event straight to the widget, without the event queue, so its effect can be checked
  // on return. On release the set of held buttons is empty, as Qt reports it, while a press or
  // move still holds the left button.
  void Mouse(QWidget* target, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  // The press is at the splitter's own corner, so `to` is the distance of the drag. A release ends
  // it, which leaves the splitter ready for another drag.
  void Drag(QWidget* splitter, QPoint to) {
    Mouse(splitter, QEvent::MouseButtonPress, {0, 0});
    Mouse(splitter, QEvent::MouseMove, to);
    Mouse(splitter, QEvent::MouseButtonRelease, to);
  }
  // The events are run because sizes of the inner widgets settle only once the window is shown and
  // laid out.
  void ShowWindow() {
    window.show();
    QApplication::processEvents();
  }

  // The order matters: members are built from top to bottom and destroyed in reverse, so the data
  // folder and the temporary folder exist for the whole life of the window.
  testing::ScopedDataFolder data;
  testing::TempFolder temp;
  frmMain window;
};

TEST_F(MainWindowTest, LoadShowsTheViewsTheSettingsAskFor) {
  AppSettings& settings = Settings();
  settings.ShowToolbar = 0;
  settings.ShowRobotToolbar = -1;
  settings.ShowStatusBar = 0;
  settings.ShowJobList = -1;
  settings.GridLines = -1;
  settings.FlatToolbars = 0;
  window.Load(false);

  EXPECT_TRUE(window.tbMain->isHidden());
  EXPECT_FALSE(Checked("mnuViewToolbar"));
  EXPECT_FALSE(window.tbRobo->isHidden());
  EXPECT_TRUE(Checked("mnuViewToolbarRobo"));
  EXPECT_TRUE(window.sbrMain->isHidden());
  EXPECT_FALSE(Checked("mnuViewStatusBar"));
  EXPECT_FALSE(window.lvwJobs->isHidden());
  EXPECT_FALSE(window.imgSplitJobs->isHidden());
  EXPECT_TRUE(Checked("mnuViewJobList"));
  EXPECT_TRUE(HasGridLines(window.lvwJobs));
  EXPECT_FALSE(window.FlatToolbars());
  // A toolbar makes its own button for an action, and the flat look is a property of that button,
  // not of the action.
  auto* button =
      qobject_cast<QToolButton*>(window.tbMain->widgetForAction(window.Action("btbOpen")));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->autoRaise());
  EXPECT_TRUE(window.pctPaneExplorer->isHidden());
}

// The points of a row's cells whose colour stands out from the cells'
// own background: the drawn text.
int TextPointsOfRow(QTreeWidget& list, QTreeWidgetItem* row) {
  const QImage picture = list.viewport()->grab().toImage();
  const QRect cells = list.visualItemRect(row);
  // Taken near the right edge at half height, where the short texts of the row don't reach. It is
  // read per call, since a selected row has another background.
  const QRgb background = picture.pixel(cells.right() - 2, cells.center().y());
  // Counts in grey levels, so text is found whatever its colour, as long as it differs by more
  // than 96 of 255 from the background. Faint edges of letters and pale grid lines stay out of the
  // count.
  int points = 0;
  for (int y = cells.top(); y <= cells.bottom(); ++y)
    for (int x = cells.left(); x <= cells.right(); ++x)
      if (std::abs(qGray(picture.pixel(x, y)) - qGray(background)) > 96) ++points;
  return points;
}

TEST_F(MainWindowTest, ASelectedRowShowsItsTextsWithAndWithoutGridLines) {
  QTreeWidget& list = *window.lvwJobs;
  list.resize(400, 120);
  list.show();
  auto* row = new QTreeWidgetItem(&list, {QStringLiteral("Taak 1 - kopie.qzj"),
                                          QStringLiteral("Actief"), QStringLiteral("Ronde 1")});
  for (const bool gridLines : {true, false}) {
    SCOPED_TRACE(gridLines ? "grid lines" : "no grid lines");
    SetGridLines(&list, gridLines);
    row->setSelected(false);
    const int unselected = TextPointsOfRow(list, row);
    row->setSelected(true);
    // Shows first that text is drawn at all. The selected row then needs only half as many points,
    // because other colours bring fewer letter edges over the threshold.
    EXPECT_GT(unselected, 40);
    EXPECT_GT(TextPointsOfRow(list, row), unselected / 2) << "the selected row's text is drawn";
  }
}

TEST_F(MainWindowTest, LoadSetsCaptionHintsRecentJobsAndPictures) {
  Settings().RecentJobs[0] = "/home/u/jobs/week.qzj";
  window.Load(false);
  EXPECT_EQ(window.windowTitle().toStdString(), Edition().Title());
  // Qt shows what follows the tab in a menu text as the shortcut, in a column of its own.
  EXPECT_EQ(window.Action("mnuEditUp")->text(), QStringLiteral("Om&hoog\t-"));
  EXPECT_EQ(window.Action("mnuEditDown")->text(), QStringLiteral("Om&laag\t+"));
  EXPECT_TRUE(window.Action("mnuFileMRU", 0)->isVisible());
  EXPECT_TRUE(window.Action("mnuFileMRUBase")->isEnabled());
  EXPECT_EQ(window.Action("btbCopyJob")->toolTip(), QStringLiteral("Directe kopieertaak"));
  for (const char* key : {"btbCopyJob", "btbErase", "btbContents", "btbRoboOptions", "btbUp"})
    EXPECT_FALSE(window.Action(key)->icon().isNull()) << key;
  // The designed pictures plus one for each job mark with each drive: 6 x 10 small ones and 6 x 5
  // big ones.
  EXPECT_EQ(window.imlSmallDrives.Count(), 16 + 60);
  EXPECT_EQ(window.imlBigDrives.Count(), 11 + 30);
}

// All three hooks write to one list, so the comparison checks their order and arguments as well as
// the number of calls. The debug part needs a second window with a hook of its own.
TEST_F(MainWindowTest, StartUpHooksRunInTheirOrderAndDebugModeSkipsTheWindowHook) {
  std::vector<std::string> calls;
  window.Hooks().hookWindow = [&](frmMain&) { calls.push_back("hook"); };
  window.Hooks().updateWorkspaceMenus = [&](int current) {
    calls.push_back("workspaces " + std::to_string(current));
  };
  window.Hooks().setAudioCdAutoplay = [&](int mode) {
    calls.push_back("autoplay " + std::to_string(mode));
  };
  window.Load(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"hook", "workspaces -1", "autoplay 2"}));

  frmMain debug;
  bool hooked = false;
  debug.Hooks().hookWindow = [&](frmMain&) { hooked = true; };
  debug.Load(true);
  EXPECT_FALSE(hooked);
  EXPECT_EQ(debug.windowTitle().toStdString(), Edition().Title() + " (Debug)");
}

TEST_F(MainWindowTest, FirstStartFillsTheWorkAreaLessThreePixelsAllRound) {
  Settings().MainWindowPlace = {UnsetWindowLeft, 0, 0, 0};
  Settings().MainWindowState = 0;
  window.Load(false);
  const QRect workArea = window.screen()->availableGeometry();
  EXPECT_EQ(window.geometry(), workArea.adjusted(3, 3, -3, -3));
  // The setting started with the mark for an unset place, so this equality means that Load has
  // stored the place it worked out.
  EXPECT_EQ(window.PlaceTwips(), Settings().MainWindowPlace);
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowTest, AStoredPlaceIsUsedAndAStoredMaximisedStateKept) {
  Settings().MainWindowPlace = {1500, 900, 6000, 4500};
  Settings().MainWindowState = 1;
  window.Load(false);
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
  // A maximised window still reports the place it returns to, not the size of the screen.
  // Otherwise saving it would lose the stored 400 x 300 pixels at (100, 60).
  EXPECT_EQ(window.PlaceTwips(), (WindowPlace{1500, 900, 6000, 4500}));
}

TEST_F(MainWindowTest, ATemporaryFolderThatCannotBeWrittenIsReplacedByTheSystemsOne) {
  testing::TempFolder system;
  // Only the path is made, not the folder, so nothing can be written there.
  Settings().TempFolder = temp.File("missing/folder");
  window.Hooks().systemTempFolder = [&] { return system.Path(); };
  window.Load(false);
  EXPECT_EQ(Settings().TempFolder, system.Path());
}

// The age of a file is measured against the start of the running program. That began 1 hour ago,
// so files of 3 hours old can't be its own and go, while one of 5 minutes old may be in use and
// stays. The text file is as old as the deleted ones but its name doesn't match.
TEST_F(MainWindowTest, LoadDeletesLeftTemporaryFilesButSparesThoseOfARunningProgram) {
  const auto now = fs::file_time_type::clock::now();
  const auto make = [&](const char* name, fs::file_time_type written) {
    fs::last_write_time(temp.Write(name, "x"), written);
  };
  make("~QzJ1DB.tmp", now - 3h);    // a crashed run's
  make("~QZCOPY.DCP", now - 3h);    // likewise, in capitals
  make("~QzJ2DB.tmp", now - 5min);  // the running program's
  make("rapport.txt", now - 3h);
  // Another process of the program started an hour ago and runs still.
  const std::string other = RunningInstancesFolder() + "/900010.run";
  fs::create_directories(RunningInstancesFolder());
  // The lock on this file marks the other process as alive. A lock made with flock belongs to this
  // one opening of the file, so Load meets it as taken even though it runs in the same process. It
  // has to be held until Load returns.
  const int fd = ::open(other.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  // The file's time stands for the start of that process, so it is set back after the file has
  // been created.
  fs::last_write_time(other, now - 1h);

  window.Load(false);
  ::close(fd);
  EXPECT_FALSE(fs::exists(temp.File("~QzJ1DB.tmp")));
  EXPECT_FALSE(fs::exists(temp.File("~QZCOPY.DCP")));
  EXPECT_TRUE(fs::exists(temp.File("~QzJ2DB.tmp")));
  EXPECT_TRUE(fs::exists(temp.File("rapport.txt")));
}

TEST_F(MainWindowTest, TheBasicPackageNeverShowsTheJobList) {
  // The fixture has built its window under the normal edition by now. The changed one takes effect
  // because Load looks it up, and it must stay in force for the toggle further on.
  ScopedEditionForTesting basic(EditionWith({{"CONF_PROPACKAGE", "0"}}));
  Settings().ShowJobList = -1;
  window.Load(false);
  EXPECT_TRUE(window.lvwJobs->isHidden());
  EXPECT_TRUE(window.imgSplitJobs->isHidden());
  // Load also corrects the setting itself, so a stored -1 doesn't survive in this package.
  EXPECT_EQ(Settings().ShowJobList, 0);
  EXPECT_FALSE(Shown("mnuViewJobList"));
  EXPECT_FALSE(Shown("mnuFilePause"));
  EXPECT_FALSE(Shown("mnuFileLoadWS"));
  window.ToggleJobList();
  EXPECT_TRUE(window.lvwJobs->isHidden());
  EXPECT_EQ(Settings().ShowJobList, 0);
}

TEST_F(MainWindowTest, TheEditionsHidingAndTheFixedHidingAreApplied) {
  ScopedEditionForTesting edition(
      EditionWith({{"CONF_DISCFACE", "0"}, {"CONF_JOBS", ""}, {"CONF_STARTER", "0"}}));
  window.Load(false);
  for (const char* name :
       {"mnuFilePrint", "mnuFilePrinterSetup", "btbDiscFaceEditor", "mnuFileNew", "btbWizard",
        "mnuNewJob(3)", "btbDataJob", "mnuToolsBrowser", "mnuToolsLaunch", "mnuRoboServices",
        "btbExplorer", "mnuWindowArrangeIcons", "btbRoboLoad"})
    EXPECT_FALSE(Shown(name)) << name;
  // Hidden and disabled are separate here: the first new job entry stays in sight but can't be
  // chosen, and the separator remains though its neighbour btbExplorer is gone.
  EXPECT_TRUE(Shown("mnuNewJob(0)"));
  EXPECT_FALSE(window.Action("mnuNewJob", 0)->isEnabled());
  EXPECT_FALSE(window.Action("btbCopyJob")->isEnabled());
  EXPECT_FALSE(window.Action("mnuToolsUntile")->isEnabled());
  EXPECT_TRUE(Shown("btbSepExplorer"));
  EXPECT_TRUE(Shown("mnuFileLoadWS"));
}

TEST_F(MainWindowTest, ViewCommandsFlipTheirSettingAndControl) {
  Settings().ShowToolbar = -1;
  Settings().ShowRobotToolbar = 0;
  Settings().ShowStatusBar = -1;
  Settings().ShowJobList = -1;
  window.Load(false);
  struct Case {
    const char* command;
    // A pointer to the member, so one loop can read and check a different setting for each
    // command.
    std::int16_t AppSettings::*flag;
    QWidget* control;
  } cases[] = {
      {"mnuViewToolbar", &AppSettings::ShowToolbar, window.tbMain},
      {"mnuViewToolbarRobo", &AppSettings::ShowRobotToolbar, window.tbRobo},
      {"mnuViewStatusBar", &AppSettings::ShowStatusBar, window.sbrMain},
      {"mnuViewJobList", &AppSettings::ShowJobList, window.lvwJobs},
  };
  for (const Case& c : cases) {
    // Each command is triggered twice, to cover both directions from either start. For the robot
    // toolbar the flag goes from 0 to -1 and back to 0; for the others from -1 to 0 and back.
    const bool before = Settings().*c.flag != 0;
    window.Action(c.command)->trigger();
    EXPECT_EQ(Settings().*c.flag, before ? 0 : -1) << c.command;
    EXPECT_EQ(c.control->isHidden(), before) << c.command;
    EXPECT_EQ(Checked(c.command), !before) << c.command;
    window.Action(c.command)->trigger();
    EXPECT_EQ(Settings().*c.flag, before ? -1 : 0) << c.command;
    EXPECT_EQ(c.control->isHidden(), !before) << c.command;
    EXPECT_EQ(Checked(c.command), before) << c.command;
  }
  // The splitter above the job list has no command of its own and must disappear together with the
  // list.
  window.ToggleJobList();
  EXPECT_TRUE(window.imgSplitJobs->isHidden());
}

TEST_F(MainWindowTest, DriveViewCommandsFillTheListAndMarkTheChosenView) {
  std::vector<std::pair<bool, bool>> fills;
  int refreshes = 0;
  window.Hooks().fillDriveList = [&](bool large, bool reverse) {
    fills.emplace_back(large, reverse);
  };
  // The comma counts the call and then returns 0 as the hook's answer.
  window.Hooks().refreshDriveCommands = [&] { return ++refreshes, 0; };
  Settings().ReverseDriveSort = 0;
  window.Load(false);

  window.Action("btbLargeIcons")->trigger();  // the button runs the menu command
  EXPECT_EQ(Settings().LargeIcons, -1);
  EXPECT_TRUE(IsLargeIconView(window.lvwDrives));
  EXPECT_TRUE(window.lvwDrives->isHeaderHidden());
  EXPECT_TRUE(Checked("mnuViewLargeIcons"));
  EXPECT_FALSE(Checked("mnuViewDetails"));
  EXPECT_TRUE(Checked("btbLargeIcons"));
  EXPECT_FALSE(Checked("btbDetails"));

  window.Action("mnuViewReverse")->trigger();
  EXPECT_EQ(Settings().ReverseDriveSort, -1);
  EXPECT_TRUE(Checked("mnuViewReverse"));
  EXPECT_TRUE(IsLargeIconView(window.lvwDrives));

  window.ShowDetails();
  EXPECT_EQ(Settings().LargeIcons, 0);
  EXPECT_FALSE(IsLargeIconView(window.lvwDrives));
  EXPECT_FALSE(window.lvwDrives->isColumnHidden(5));
  EXPECT_TRUE(Checked("btbDetails"));
  EXPECT_FALSE(Checked("btbLargeIcons"));
  EXPECT_TRUE(Checked("mnuViewReverse"));

  // One fill for each of the three commands, with the large and reverse flags as they stand after
  // the change. Load added none, and going back to details kept the reversed order.
  EXPECT_EQ(fills,
            (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}, {false, true}}));
  EXPECT_EQ(refreshes, 3);
}

TEST_F(MainWindowTest, TheDriveListShowsEachDrivesNameAndLetterWhole) {
  const QStringList names = {QStringLiteral("Host:0 ID:0 (D:)"),
                             QStringLiteral("Host:12 ID:15 (Z:) - a long drive name")};
  window.Hooks().fillDriveList = [&](bool, bool) {
    window.lvwDrives->clear();
    for (const QString& name : names)
      new QTreeWidgetItem(window.lvwDrives, QStringList{name, QString(), QStringLiteral("DVD")});
  };
  // 2000 twips are about 133 pixels.
  Settings().DrivePaneWidth = 2000;  // narrower than a drive's name
  window.Load(false);
  ShowWindow();
  window.ShowDetails();
  QApplication::processEvents();
  const QFontMetrics metrics(window.lvwDrives->font());
  for (const QString& name : names)
    EXPECT_GT(window.lvwDrives->columnWidth(0), metrics.horizontalAdvance(name));
  // The pane shows the whole first column beside its splitter.
  EXPECT_GE(window.lvwDrives->viewport()->width(), window.lvwDrives->columnWidth(0));
  EXPECT_GT(window.DrivePaneWidthTwips(), 2000);
  // A pane already wide enough keeps the user's width.
  window.ShowDetails();
  // Measured after a repeated call, when the pane has its final width, so a pane that grew a
  // little on each call would be noticed.
  const int width = window.DrivePaneWidthTwips();
  window.ShowDetails();
  EXPECT_EQ(window.DrivePaneWidthTwips(), width);
}

TEST_F(MainWindowTest, ARowShowsThePictureOfTheView) {
  window.Load(false);
  auto* row = new QTreeWidgetItem(window.lvwDrives, QStringList{QStringLiteral("Host:1 ID:0")});
  // Numbers count from 1 and the first six pictures are job marks, so 7 is the first drive in both
  // lists.
  SetRowPictures(row, 7, 7, window.imlSmallDrives, window.imlBigDrives);
  EXPECT_EQ(window.lvwDrives->iconSize(), QSize(16, 16));
  window.ShowLargeIcons();
  EXPECT_EQ(window.lvwDrives->iconSize(), QSize(32, 32));
  EXPECT_EQ(row->icon(0).availableSizes().value(0), QSize(32, 32));
}

TEST_F(MainWindowTest, ShowLogShowsAndHidesTheLogWindow) {
  window.Load(false);
  ActivityLog log;
  // Has a parent but lives on the stack. It is destroyed before the fixture's window and leaves
  // the parent's list of children then, so it isn't deleted twice. The log it shows is declared
  // earlier and outlives it.
  frmLog logWindow(log, &window);
  window.SetLogWindow(&logWindow);
  window.Action("mnuViewShowLog")->trigger();
  EXPECT_TRUE(logWindow.isVisible());
  EXPECT_TRUE(Checked("mnuViewShowLog"));
  EXPECT_TRUE(Checked("btbLogPanel"));
  // Closing the log window by its frame is the same command.
  logWindow.close();
  EXPECT_FALSE(logWindow.isVisible());
  EXPECT_FALSE(Checked("mnuViewShowLog"));
  EXPECT_FALSE(Checked("btbLogPanel"));
  window.Action("btbLogPanel")->trigger();
  EXPECT_TRUE(logWindow.isVisible());
  window.ToggleLog();
  EXPECT_FALSE(logWindow.isVisible());
}

TEST_F(MainWindowTest, TheDrivePaneTakesItsSizesFromTheSettings) {
  Settings().ShowJobList = -1;
  Settings().DrivePaneWidth = 3600;
  Settings().JobListHeight = 3000;
  Settings().MainWindowPlace = {0, 0, 9000, 7500};
  window.Load(false);
  ShowWindow();
  // Read from the shown window, since the toolbars and status bar take a part of the 500 pixels
  // that depends on the style and font.
  const int paneHeight = window.pctPaneDrives->height();
  EXPECT_EQ(window.pctPaneDrives->width(), 240);
  EXPECT_EQ(window.lvwJobs->height(), 200);
  // 3600 twips are 240 pixels, of which the upright splitter takes 4 at the right, leaving 236.
  // The job list takes 3000 twips, or 200 pixels, and its splitter another 4 from the height.
  EXPECT_EQ(window.lvwDrives->geometry(), QRect(0, 0, 236, paneHeight - 200 - 4));
  EXPECT_EQ(window.lblNoDrives->geometry(), window.lvwDrives->geometry());
  EXPECT_EQ(window.imgSplitJobs->geometry(), QRect(0, paneHeight - 204, 236, 4));
  EXPECT_EQ(window.imgSplitV->geometry(), QRect(236, 0, 4, paneHeight));
  EXPECT_EQ(window.DrivePaneWidthTwips(), 3600);
  EXPECT_EQ(window.JobListHeightTwips(), 3000);

  window.ToggleJobList();
  // Without the job list the drive list gets back those 204 pixels.
  EXPECT_EQ(window.lvwDrives->geometry(), QRect(0, 0, 236, paneHeight));
}

TEST_F(MainWindowTest, SplittersMoveOnlyWhileDraggedAndStopAtTheirLimits) {
  Settings().ShowJobList = -1;
  Settings().DrivePaneWidth = 3600;
  Settings().JobListHeight = 3000;
  Settings().MainWindowPlace = {0, 0, 9000, 7500};
  window.Load(false);
  ShowWindow();
  const int paneHeight = window.pctPaneDrives->height();

  // A move without a press does nothing.
  Mouse(window.imgSplitJobs, QEvent::MouseMove, {0, -500});
  EXPECT_EQ(window.lvwJobs->height(), 200);

  Drag(window.imgSplitJobs, {0, -2000});  // as far up as it goes: 770 twips
  // Converted by the same function as the window uses, because 770 twips are not a whole number of
  // pixels.
  EXPECT_EQ(window.lvwDrives->height(), TwipsToPixels(770));
  EXPECT_EQ(window.lblNoDrives->height(), window.lvwDrives->height());
  EXPECT_EQ(window.lvwJobs->geometry().top(), TwipsToPixels(770) + 4);
  EXPECT_EQ(window.lvwJobs->geometry().bottom(), paneHeight - 1);

  Drag(window.imgSplitJobs, {0, 2000});  // as far down as it goes
  EXPECT_GE(PixelsToTwips(window.lvwJobs->height()), kMinimumJobListDragTwips);

  Drag(window.imgSplitV, {-1000, 0});  // the pane keeps 2000 twips less half the splitter
  // The splitter is 4 pixels, or 60 twips, wide, so half of it is 30 and the limit 2000 - 30 =
  // 1970. On the other side it is 9000 - 2000 - 30 = 6970.
  EXPECT_EQ(window.pctPaneDrives->width(), TwipsToPixels(1970));
  Drag(window.imgSplitV, {2000, 0});  // and leaves the window 2000 twips
  EXPECT_EQ(window.pctPaneDrives->width(), TwipsToPixels(9000 - 2000 - 30));
  // The splitter lies inside the pane, against its right edge; the right side of a QRect is its
  // last pixel, hence the 1.
  EXPECT_EQ(window.imgSplitV->geometry().right(), window.pctPaneDrives->width() - 1);
}

TEST_F(MainWindowTest, TheStatusBarHasSevenPanelsAndTheBusyDisplay) {
  window.Load(false);
  // Panels are numbered from 1, and a number past the last gives null. The assertion stops the
  // test before the lines below use a missing panel.
  for (int number = 1; number <= 7; ++number) ASSERT_NE(window.StatusPanel(number), nullptr);
  EXPECT_EQ(window.StatusPanel(8), nullptr);
  EXPECT_EQ(window.StatusPanel(1)->property(kLedTagProperty).toString(), QString(kLedIdle));
  EXPECT_FALSE(window.StatusPanel(1)->pixmap().isNull());
  window.SetAutorunShieldPanel(true);
  EXPECT_EQ(window.StatusPanel(6)->frameShadow(), QFrame::Raised);
  window.SetAutorunShieldPanel(false);
  EXPECT_EQ(window.StatusPanel(6)->frameShadow(), QFrame::Sunken);

  // A free function that reaches the window's status bar without being given the window. While a
  // text is up it stands in panel 7 and panel 2 makes room; an empty text ends that.
  ShowBusyStatus("Bezig met scannen...");
  EXPECT_EQ(window.StatusPanel(7)->text(), QStringLiteral("Bezig met scannen..."));
  EXPECT_TRUE(window.StatusPanel(2)->isHidden());
  ShowBusyStatus("");
  EXPECT_FALSE(window.StatusPanel(2)->isHidden());
}

TEST_F(MainWindowTest, StatusPanelDoubleClicksAreHandedOn) {
  std::vector<int> panels;
  window.Hooks().statusPanelDoubleClicked = [&](int panel) { panels.push_back(panel); };
  window.Load(false);
  Mouse(window.StatusPanel(4), QEvent::MouseButtonDblClick, {1, 1});
  Mouse(window.StatusPanel(5), QEvent::MouseButtonDblClick, {1, 1});
  EXPECT_EQ(panels, (std::vector<int>{4, 5}));
}

TEST_F(MainWindowTest, TheMainTimerClosesTheWindowOnceForTheWizard) {
  int unloadQuestions = 0;
  // Counts the question and answers false, which refuses the closing.
  window.Hooks().queryUnload = [&] { return ++unloadQuestions, false; };
  window.Load(false);
  ShowWindow();
  // With an interval of 0 the timer fires whenever events are run, so the test need not wait.
  window.tmrMain->setInterval(0);
  window.tmrMain->start();
  QApplication::processEvents();
  EXPECT_EQ(unloadQuestions, 0);  // armed without its tag: nothing

  // The tag is what makes the next tick close the window. The timer has to stop even though
  // closing is refused, or the question would come back on every tick.
  window.tmrMainTag = QStringLiteral("1");
  QApplication::processEvents();
  EXPECT_EQ(unloadQuestions, 1);
  EXPECT_TRUE(window.isVisible());  // refused, and not asked again
  EXPECT_FALSE(window.tmrMain->isActive());
}

}  // namespace
}  // namespace velto
