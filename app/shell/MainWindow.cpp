/*
 * Builds the main window in the constructor, without the user's settings; Load then applies these,
 * the edition's hiding and the pictures. View commands flip a flag in Settings() and set the
 * control and its check mark from it. The drive pane's controls have no Qt layout:
 * ArrangeDrivePane places them from the sizes the widgets have at that moment, so the widgets
 * themselves hold the pane width and job list height between calls. Work outside the window goes
 * through hooks_, each tested before it is called, so a hook may be left empty.
 */
#include "MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "BusyStatus.h"
#include "EditionConfig.h"
#include "EditionPictures.h"
#include "InterfaceFont.h"
#include "ListViewStyle.h"
#include "LogWindow.h"
#include "MainLayout.h"
#include "MainWindowEditionHiding.h"
#include "MainWindowMenus.h"
#include "MainWindowPictures.h"
#include "MainWindowPlacement.h"
#include "RunningInstances.h"
#include "SplitterImage.h"
#include "TempFileCleanup.h"
#include "UtilityLibrary.h"
#include "common/Clock.h"

namespace velto {
namespace {

// Panels are numbered 1 to 7 for callers and in their object names; panels_ is indexed 0 to 6.
constexpr int kStatusPanels = 7;
constexpr double kMainTimerMs = 250;
// ExplorerPaneAlign of a pane standing on the right of the window.
constexpr int kAlignRight = 4;
// Index of "Status" in the column list BuildDrivePane gives lvwDrives; the two have to change
// together.
constexpr int kDriveStatusColumn = 1;
constexpr char kNoDrivesCaption[] = "Er zijn geen CD- of DVD-stations gevonden op deze computer.";

QTreeWidget* NewListView(const char* name, const QStringList& columns, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QString::fromUtf8(name));
  list->setHeaderLabels(columns);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  return list;
}

// The layout arithmetic can go below zero: a pane of width 0 gives a list width of -60 twips. Such
// sizes become 0 here.
void Place(QWidget* control, const TwipsRect& rect) {
  control->setGeometry(TwipsToPixels(rect.left), TwipsToPixels(rect.top),
                       std::max(0, TwipsToPixels(rect.width)),
                       std::max(0, TwipsToPixels(rect.height)));
}

// Any value but 0 counts as on, so a stored 1 works like -1 and flips to 0.
bool IsOn(std::int16_t flag) { return flag != 0; }
// Flags of the settings hold -1 for true.
std::int16_t Flipped(std::int16_t flag) { return IsOn(flag) ? 0 : -1; }

// An error of the library becomes an empty string, which EnsureWritableTempFolder takes as "keep
// the folder that is set".
std::string UtilityTempFolder() {
  try {
    return UtilityLibrary::Instance().GetWinTempPath();
  } catch (const UtilityLibraryError&) {
    return {};
  }
}

}  // namespace

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent),
      imlBigDrives(BigDrivePictures()),
      imlSmallDrives(SmallDrivePictures()),
      imlMainToolBar(MainToolbarPictures()),
      imlLed(LedPictures()) {
  setObjectName(QStringLiteral("frmMain"));
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BuildExplorerPane(client);
  column->addWidget(pctPaneExplorer);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  BuildDrivePane(client);
  row->addWidget(pctPaneDrives);
  mdiArea_ = new QMdiArea(client);
  mdiArea_->setObjectName(QStringLiteral("mdiArea"));
  // Windows that do not fit beside each other stay reachable.
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // With stretch 1 the area takes the width that the fixed-width drive pane leaves.
  row->addWidget(mdiArea_, 1);
  column->addLayout(row, 1);
  setCentralWidget(client);

  BuildToolbars();
  // MainCommands is given all three toolbars, so BuildExplorerPane (tbExplorer) and BuildToolbars
  // have to run before this. Action() and Menu() go through commands_, so ConnectViewCommands has
  // to come after it.
  commands_ = std::make_unique<MainCommands>(menuBar(), tbMain, tbRobo, tbExplorer);
  BuildStatusBar();
  BuildTimers();
  ConnectViewCommands();
  ConnectSplitters();
}

frmMain::~frmMain() {
  // Load registered a callback that holds this window and its panels; it is taken back before they
  // are destroyed.
  SetBusyStatusBar({});
  // The log window may live on. The QPointer in its command turns null only in the base class
  // destructors, when this class's members are already gone, so the command is removed here.
  if (logWindow_) logWindow_->SetShowLogCommand({});
}

// ---- building ---------------------------------------------------------------

void frmMain::BuildToolbars() {
  tbMain = addToolBar(QStringLiteral("tbMain"));
  tbMain->setObjectName(QStringLiteral("tbMain"));
  tbRobo = addToolBar(QStringLiteral("tbRobo"));
  tbRobo->setObjectName(QStringLiteral("tbRobo"));
  for (QToolBar* toolbar : {tbMain, tbRobo}) toolbar->setMovable(false);
}

void frmMain::BuildDrivePane(QWidget* parent) {
  pctPaneDrives = new QWidget(parent);
  pctPaneDrives->setObjectName(QStringLiteral("pctPaneDrives"));
  // Resizes of the pane reach eventFilter, which lays out its controls again; no Qt layout does it
  // for them.
  pctPaneDrives->installEventFilter(this);
  lvwDrives = NewListView(
      "lvwDrives",
      {QStringLiteral("Station"), QStringLiteral("Status"), QStringLiteral("Omschrijving"),
       QStringLiteral("Type"), QStringLiteral("Firmware"), QStringLiteral("Notities")},
      pctPaneDrives);
  lvwDrives->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SetLargeIconView(lvwDrives, false, imlSmallDrives, imlBigDrives);
  lblNoDrives = new QLabel(QString::fromUtf8(kNoDrivesCaption), pctPaneDrives);
  lblNoDrives->setObjectName(QStringLiteral("lblNoDrives"));
  lblNoDrives->setWordWrap(true);
  lblNoDrives->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  lblNoDrives->hide();
  lvwJobs = NewListView(
      "lvwJobs",
      {QStringLiteral("Taak"), QStringLiteral("Status"), QStringLiteral("Actie / Resultaat")},
      pctPaneDrives);
  lvwJobs->setSelectionMode(QAbstractItemView::SingleSelection);
  imgSplitV = new SplitterImage(QStringLiteral("imgSplitV"), Qt::SplitHCursor, pctPaneDrives);
  imgSplitJobs = new SplitterImage(QStringLiteral("imgSplitJobs"), Qt::SplitVCursor, pctPaneDrives);
}

void frmMain::BuildExplorerPane(QWidget* parent) {
  pctPaneExplorer = new QWidget(parent);
  pctPaneExplorer->setObjectName(QStringLiteral("pctPaneExplorer"));
  ptxCombo = new QComboBox(pctPaneExplorer);
  ptxCombo->setObjectName(QStringLiteral("ptxCombo"));
  ptxTree = new QTreeWidget(pctPaneExplorer);
  ptxTree->setObjectName(QStringLiteral("ptxTree"));
  ptxList = new QListWidget(pctPaneExplorer);
  ptxList->setObjectName(QStringLiteral("ptxList"));
  tbExplorer = new QToolBar(pctPaneExplorer);
  tbExplorer->setObjectName(QStringLiteral("tbExplorer"));
  imgSplitExplorer =
      new SplitterImage(QStringLiteral("imgSplitExplorer"), Qt::SplitHCursor, pctPaneExplorer);
  imgSplitH = new SplitterImage(QStringLiteral("imgSplitH"), Qt::SplitVCursor, pctPaneExplorer);
  // The pane is hidden but still built, since MainCommands needs its toolbar and the splitter
  // setup needs its two splitters.
  pctPaneExplorer->hide();
}

void frmMain::BuildStatusBar() {
  sbrMain = statusBar();
  sbrMain->setObjectName(QStringLiteral("sbrMain"));
  for (int index = 0; index < kStatusPanels; ++index) {
    auto* panel = new QLabel(sbrMain);
    panel->setObjectName(QStringLiteral("sbrMainPanel%1").arg(index + 1));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Lets eventFilter see double-clicks on the panel, which a QLabel has no signal for.
    panel->installEventFilter(this);
    // The busy text takes what room is left.
    sbrMain->addWidget(panel, index == kStatusPanels - 1 ? 1 : 0);
    panels_[static_cast<std::size_t>(index)] = panel;
  }
  // The tag and the picture start out the same, both idle.
  panels_[0]->setProperty(kLedTagProperty, QString::fromUtf8(kLedIdle));
  ShowLed(kLedIdle);
}

// Sets the timer up without starting it.
void frmMain::BuildTimers() {
  tmrMain = new QTimer(this);
  tmrMain->setObjectName(QStringLiteral("tmrMain"));
  tmrMain->setInterval(static_cast<int>(ScaledMs(kMainTimerMs)));
  connect(tmrMain, &QTimer::timeout, this, &frmMain::MainTimerTick);
}

void frmMain::ConnectViewCommands() {
  const std::pair<const char*, void (frmMain::*)()> commands[] = {
      {"mnuViewToolbar", &frmMain::ToggleToolbar},
      {"mnuViewToolbarRobo", &frmMain::ToggleRobotToolbar},
      {"mnuViewStatusBar", &frmMain::ToggleStatusBar},
      {"mnuViewLargeIcons", &frmMain::ShowLargeIcons},
      {"mnuViewDetails", &frmMain::ShowDetails},
      {"mnuViewReverse", &frmMain::ToggleReverseOrder},
      {"mnuViewJobList", &frmMain::ToggleJobList},
      {"mnuViewShowLog", &frmMain::ToggleLog},
  };
  // Connected to triggered, not toggled: the handlers call setChecked themselves, which emits
  // toggled but not triggered, so a handler cannot start itself again.
  for (const auto& [name, command] : commands)
    connect(Action(name), &QAction::triggered, this, command);
}

void frmMain::ConnectSplitters() {
  // One flag serves all four splitters, as the mouse drags one at a time. The drag methods return
  // at once while it is false, so merely moving over a splitter changes nothing.
  for (SplitterImage* splitter : {imgSplitV, imgSplitJobs, imgSplitH, imgSplitExplorer}) {
    splitter->mouseDown = [this](int, int) { draggingSplitter_ = true; };
    splitter->mouseUp = [this](int, int) { draggingSplitter_ = false; };
  }
  imgSplitV->mouseMove = [this](int x, int) { DragDrivePane(x); };
  imgSplitJobs->mouseMove = [this](int, int y) { DragJobList(y); };
  imgSplitH->mouseMove = [this](int, int y) { DragExplorerPane(y); };
  imgSplitExplorer->mouseMove = [this](int x, int) { DragExplorerTree(x); };
}

// ---- loading ----------------------------------------------------------------

void frmMain::Load(bool debugMode) {
  if (!debugMode && hooks_.hookWindow) hooks_.hookWindow(*this);
  ApplyUiFont(this);
  setWindowIcon(ApplicationIcon());
  QString caption = QString::fromStdString(Edition().Title());
  if (debugMode) caption += QStringLiteral(" (Debug)");
  setWindowTitle(caption);
  commands_->SetToolbarTooltips();
  // Comes before ApplyHiding, which must have the last word: a stored "show job list" is switched
  // off again there when the edition has none.
  ApplyViewSettings();
  // The job window's lists move a track with these keys; the menu shows them.
  Action("mnuEditUp")->setText(QStringLiteral("Om&hoog\t-"));
  // Text after the tab is drawn in the menu's shortcut column; it does not register a shortcut.
  Action("mnuEditDown")->setText(QStringLiteral("Om&laag\t+"));
  PlaceWindow();
  // Has to come before DeleteTempFilesOfEarlierRuns, which works in the folder settled here.
  EnsureWritableTempFolder();
  ApplyPaneSettings();
  if (hooks_.updateWorkspaceMenus) hooks_.updateWorkspaceMenus(-1);
  UpdateRecentJobsMenu();
  ApplyToolbarPictures();
  AddDriveJobPictures(imlBigDrives);
  AddDriveJobPictures(imlSmallDrives);
  DeleteTempFilesOfEarlierRuns();
  if (hooks_.setAudioCdAutoplay) hooks_.setAudioCdAutoplay(2);
  ApplyHiding(MainWindowEditionHiding(Edition()));
  ApplyHiding(FixedCommandHiding());
  // The separator goes along with the log button, whose visibility is final only after both hiding
  // passes.
  Action("btbSepExplorer")->setVisible(Action("btbLogPanel")->isVisible());
  SetBusyStatusBar({sbrMain, panels_, [this](QLabel*, const std::string& key) { ShowLed(key); }});
}

// Sets visibility and check marks only. The drive pane is not laid out here; that waits for the
// first showEvent.
void frmMain::ApplyViewSettings() {
  const AppSettings& settings = Settings();
  SetJobListShown(IsOn(settings.ShowJobList));
  tbMain->setVisible(IsOn(settings.ShowToolbar));
  Action("mnuViewToolbar")->setChecked(IsOn(settings.ShowToolbar));
  sbrMain->setVisible(IsOn(settings.ShowStatusBar));
  Action("mnuViewStatusBar")->setChecked(IsOn(settings.ShowStatusBar));
  SetJobListGridLines(IsOn(settings.GridLines));
  SetFlatToolbars(settings.FlatToolbars != 0);
}

void frmMain::PlaceWindow() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  AppSettings& settings = Settings();
  if (screen) {
    // The corrected place is written back to the settings, so they hold what the window really
    // uses. Without a screen the stored place is used as it is.
    settings.MainWindowPlace = MainWindowPlacement(
        settings.MainWindowPlace, screen->geometry().size(), screen->availableGeometry());
  }
  setGeometry(PixelRectOf(settings.MainWindowPlace));
  // The normal geometry is set first, so that un-maximizing returns to it and PlaceTwips can still
  // report it.
  if (settings.MainWindowState == 1) setWindowState(windowState() | Qt::WindowMaximized);
}

void frmMain::EnsureWritableTempFolder() {
  AppSettings& settings = Settings();
  if (IsTempFolderWritable(settings.TempFolder)) return;
  // The hook, when set, replaces the utility library as the source. An empty answer leaves the
  // setting unchanged.
  const std::string system =
      hooks_.systemTempFolder ? hooks_.systemTempFolder() : UtilityTempFolder();
  if (!system.empty()) settings.TempFolder = system;
}

void frmMain::ApplyPaneSettings() {
  const AppSettings& settings = Settings();
  tbRobo->setVisible(IsOn(settings.ShowRobotToolbar));
  Action("mnuViewToolbarRobo")->setChecked(IsOn(settings.ShowRobotToolbar));
  // The height is kept in the widget itself: ArrangeDrivePane reads it back through
  // JobListHeightTwips. It therefore has to be set before the pane is first laid out, or the
  // stored height would have no effect.
  lvwJobs->resize(lvwJobs->width(), std::max(0, TwipsToPixels(settings.JobListHeight)));
  SetDrivePaneWidthTwips(settings.DrivePaneWidth);
  pctPaneExplorer->hide();
}

void frmMain::ApplyToolbarPictures() {
  for (const auto* buttons :
       {&MainToolbarButtons(), &RobotToolbarButtons(), &ExplorerToolbarButtons()}) {
    for (const ToolbarButton& button : *buttons) {
      if (button.kind == ToolbarButton::Separator || button.kind == ToolbarButton::DropDownItem)
        continue;
      const int number = imlMainToolBar.IndexOf(button.key);
      // Picture numbers start at 1; a key that is not found gets picture 1, so the button is not
      // left without an icon.
      Action(button.key)->setIcon(QIcon(imlMainToolBar.Picture(number > 0 ? number : 1)));
    }
  }
}

void frmMain::DeleteTempFilesOfEarlierRuns() {
  // Made before the folder is tested and kept as a member, so this instance has its mark even when
  // no temp folder is set.
  instanceMark_ = std::make_unique<InstanceMark>();
  const std::string& folder = Settings().TempFolder;
  if (folder.empty()) return;
  DeleteLeftoverTempFiles(folder, instanceMark_->EarliestOtherStart());
}

// Only takes away and never gives back, so Load can apply the edition's hiding and the fixed
// hiding one after the other and the results add up. Names without an action are skipped.
void frmMain::ApplyHiding(const CommandHiding& hiding) {
  for (const std::string& name : hiding.hidden)
    if (QAction* action = Action(name)) action->setVisible(false);
  for (const std::string& name : hiding.disabled)
    if (QAction* action = Action(name)) action->setEnabled(false);
  if (hiding.jobListAllowed) return;
  // Nothing here sets this to true again. The setting is cleared too, so that it agrees with the
  // hidden list, and the drive list then takes the whole pane.
  jobListAllowed_ = false;
  Settings().ShowJobList = 0;
  SetJobListShown(false);
  ArrangeDrivePane();
}

// ---- commands ---------------------------------------------------------------

QAction* frmMain::Action(std::string_view name) const { return commands_->Action(name); }

QAction* frmMain::Action(std::string_view name, int index) const {
  return commands_->Action(name, index);
}

QMenu* frmMain::Menu(std::string_view name) const { return commands_->Menu(name); }

void frmMain::ToggleToolbar() {
  std::int16_t& flag = Settings().ShowToolbar;
  // The flag is a reference into the settings, so the new value is stored at once; the toolbar and
  // the check mark then follow it. The other bar toggles work alike.
  flag = Flipped(flag);
  tbMain->setVisible(IsOn(flag));
  Action("mnuViewToolbar")->setChecked(IsOn(flag));
}

void frmMain::ToggleRobotToolbar() {
  std::int16_t& flag = Settings().ShowRobotToolbar;
  flag = Flipped(flag);
  tbRobo->setVisible(IsOn(flag));
  Action("mnuViewToolbarRobo")->setChecked(IsOn(flag));
}

void frmMain::ToggleStatusBar() {
  std::int16_t& flag = Settings().ShowStatusBar;
  flag = Flipped(flag);
  sbrMain->setVisible(IsOn(flag));
  Action("mnuViewStatusBar")->setChecked(IsOn(flag));
}

void frmMain::ToggleJobList() {
  // The basic package has no job list; its command is hidden, and does nothing
  // should anything still run it.
  if (!jobListAllowed_) {
    // Triggering a checkable action has already changed its mark, so it is taken off again.
    Action("mnuViewJobList")->setChecked(false);
    return;
  }
  std::int16_t& flag = Settings().ShowJobList;
  flag = Flipped(flag);
  SetJobListShown(IsOn(flag));
  // Must follow SetJobListShown, because the layout depends on whether lvwJobs is hidden.
  ArrangeDrivePane();
}

// Does not lay out the pane; a caller that changes the list in a visible window calls
// ArrangeDrivePane afterwards.
void frmMain::SetJobListShown(bool shown) {
  lvwJobs->setVisible(shown);
  imgSplitJobs->setVisible(shown);
  Action("mnuViewJobList")->setChecked(shown);
}

// Stores the choice, refills the list, then sets the view. The columns are fitted after the
// filling because their widths come from the contents. Both menu commands and both buttons are set
// here, so that exactly one of each pair is checked.
void frmMain::ShowDriveView(bool largeIcons) {
  AppSettings& settings = Settings();
  settings.LargeIcons = largeIcons ? -1 : 0;
  if (hooks_.fillDriveList) hooks_.fillDriveList(largeIcons, IsOn(settings.ReverseDriveSort));
  SetLargeIconView(lvwDrives, largeIcons, imlSmallDrives, imlBigDrives);
  if (!largeIcons) FitDriveColumns();
  Action("mnuViewLargeIcons")->setChecked(largeIcons);
  Action("mnuViewDetails")->setChecked(!largeIcons);
  Action("btbLargeIcons")->setChecked(largeIcons);
  Action("btbDetails")->setChecked(!largeIcons);
  Action("mnuViewReverse")->setChecked(IsOn(settings.ReverseDriveSort));
  if (hooks_.refreshDriveCommands) hooks_.refreshDriveCommands();
}

void frmMain::FitDriveColumns() {
  // The status column keeps the width its texts were given.
  for (int column = 0; column < lvwDrives->columnCount(); ++column)
    if (column != kDriveStatusColumn) lvwDrives->resizeColumnToContents(column);
  // The pane shows the whole first column, which names the drive and its letter.
  const int needed = lvwDrives->columnWidth(0) + 2 * lvwDrives->frameWidth() +
                     lvwDrives->verticalScrollBar()->sizeHint().width() +
                     TwipsToPixels(kSplitterTwips);
  // Only widens, never narrows. The minimum width is tested as well because it holds the chosen
  // width even before the layout has applied it: needed 220, actual 100 but minimum 300 leaves the
  // pane alone, while 180 for both widens it to 220.
  if (pctPaneDrives->width() < needed && pctPaneDrives->minimumWidth() < needed)
    SetDrivePaneWidthTwips(PixelsToTwips(needed));
}

void frmMain::ToggleReverseOrder() {
  AppSettings& settings = Settings();
  settings.ReverseDriveSort = Flipped(settings.ReverseDriveSort);
  // Showing the same view again refills the list in the new order and updates the command's check
  // mark.
  ShowDriveView(IsOn(settings.LargeIcons));
}

void frmMain::ToggleLog() {
  // Without a log window this is false, so the menu command and the button both end up unchecked.
  const bool show = logWindow_ && !logWindow_->isVisible();
  if (logWindow_) logWindow_->setVisible(show);
  Action("mnuViewShowLog")->setChecked(show);
  Action("btbLogPanel")->setChecked(show);
}

void frmMain::SetLogWindow(frmLog* log) {
  logWindow_ = log;
  if (!log) return;
  // Closing the log window by its frame hides it as this command does.
  QPointer<frmMain> self(this);
  // The command holds a QPointer rather than this, so it does nothing if the log window calls it
  // after the main window is gone.
  log->SetShowLogCommand([self] {
    if (self) self->ToggleLog();
  });
}

void frmMain::UpdateRecentJobsMenu() { commands_->UpdateRecentJobsMenu(Settings().RecentJobs); }

void frmMain::SetFlatToolbars(bool flat) {
  // Reaches only the buttons that are on the toolbars now. Separators have no QToolButton and fall
  // out at the cast.
  flatToolbars_ = flat;
  for (QToolBar* toolbar : {tbMain, tbRobo, tbExplorer}) {
    for (QAction* action : toolbar->actions())
      if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
        button->setAutoRaise(flat);
  }
}

void frmMain::SetJobListGridLines(bool on) { SetGridLines(lvwJobs, on); }

void frmMain::ArrangeJobWindows(Arrangement how) {
  std::vector<QMdiSubWindow*> frames;
  std::vector<ArrangedWindow> windows;
  for (QMdiSubWindow* frame : mdiArea_->subWindowList(QMdiArea::StackingOrder)) {
    // Hidden and minimized windows keep their place and take no part in the arrangement.
    if (!frame->isVisible() || frame->isMinimized()) continue;
    // Restored before its size is read below; otherwise the maximized size would be used for the
    // arrangement.
    if (frame->isMaximized()) frame->showNormal();
    frames.push_back(frame);
    windows.push_back({frame->size(), frame->minimumSize().expandedTo(frame->minimumSizeHint())});
  }
  if (frames.empty()) return;
  // The title bar height of the first window serves as the step for all of them.
  const int step = frames.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr,
                                                        frames.front());
  // The whole area, without the scroll bars an earlier arrangement left; a
  // scroll bar that this one needs takes its room from the other direction.
  const int frame = 2 * mdiArea_->frameWidth();
  QSize area = mdiArea_->size() - QSize(frame, frame);
  // A trial run on the full area, just to see whether the result sticks out of it.
  std::vector<QRect> places = ArrangedPlaces(how, windows, area, step);
  QRect all;
  for (const QRect& place : places) all |= place;
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, mdiArea_);
  // Area 800 x 600, bar 17, windows reaching down to 650: a vertical scroll bar is needed and
  // takes width, so the second run gets 783 x 600.
  if (all.height() > area.height()) area.rwidth() -= bar;
  if (all.width() > area.width()) area.rheight() -= bar;
  // Places for the area that is really left; the same as before when no scroll bar is needed.
  places = ArrangedPlaces(how, windows, area, step);
  // The active window, last in the stacking order, ends on top.
  for (std::size_t index = 0; index < frames.size(); ++index) {
    frames[index]->setGeometry(places[index]);
    frames[index]->raise();
  }
}

// ---- status bar and timers ----------------------------------------------------

QLabel* frmMain::StatusPanel(int number) const {
  // Any number outside 1 to 7 gives null, so callers with a number of their own have to test the
  // result.
  if (number < 1 || number > kStatusPanels) return nullptr;
  return panels_[static_cast<std::size_t>(number - 1)];
}

void frmMain::ShowLed(const std::string& key) {
  // The LED is shown in the first panel, whichever label the busy status passes to the callback in
  // Load.
  panels_[0]->setPixmap(imlLed.Picture(imlLed.IndexOf(key)));
}

frmLog* frmMain::LogWindow() const { return logWindow_; }

void frmMain::SetAutorunShieldPanel(bool on) {
  StatusPanel(6)->setFrameShadow(on ? QFrame::Raised : QFrame::Sunken);
}

void frmMain::MainTimerTick() {
  // Ticks do nothing until the tag is set to "1", which asks the window to close.
  if (tmrMainTag != QStringLiteral("1")) return;
  // One attempt: a close that is refused must not be asked again every tick.
  tmrMain->stop();
  // Runs through closeEvent, so the queryUnload hook can still refuse; the timer then stays
  // stopped.
  close();
}

// ---- layout -------------------------------------------------------------------

int frmMain::DrivePaneWidthTwips() const { return PixelsToTwips(pctPaneDrives->minimumWidth()); }

// Also valid while the list is hidden: ArrangeDrivePane leaves a hidden list's size alone, so it
// comes back at its old height.
int frmMain::JobListHeightTwips() const { return PixelsToTwips(lvwJobs->height()); }

WindowPlace frmMain::PlaceTwips() const {
  // For a maximized or minimized window the place it would be restored to is given, not the one it
  // has now.
  const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
  return TwipsPlaceOf(normal ? geometry() : normalGeometry());
}

void frmMain::SetDrivePaneWidthTwips(int width) {
  // A fixed width sets the minimum too, which is what DrivePaneWidthTwips reads back.
  pctPaneDrives->setFixedWidth(std::max(0, TwipsToPixels(width)));
  // Applies the new width at once; otherwise ArrangeDrivePane could still read the old one from
  // the pane.
  centralWidget()->layout()->activate();
  ArrangeDrivePane();
}

void frmMain::ArrangeDrivePane() {
  // Before the first show the pane has no real size. Laying out a pane of, say, 450 twips high
  // would cut a stored job list height of 3000 down to the minimum of 800, and the stored height
  // would be lost.
  if (!shown_) return;
  const DrivePaneLayout layout =
      LayOutDrivePane(PixelsToTwips(pctPaneDrives->width()), PixelsToTwips(pctPaneDrives->height()),
                      JobListHeightTwips(), !lvwJobs->isHidden());
  Place(lvwDrives, layout.driveList);
  Place(lblNoDrives, layout.driveList);
  Place(imgSplitV, layout.splitV);
  // isHidden tells the list's own state; isVisible would also be false while a parent is hidden.
  if (!lvwJobs->isHidden()) {
    Place(lvwJobs, layout.jobList);
    Place(imgSplitJobs, layout.splitJobs);
  }
  if (hooks_.centerIdleLogo) hooks_.centerIdleLogo();
}

void frmMain::DragDrivePane(int x) {
  if (!draggingSplitter_) return;
  // The mouse position is relative to the splitter, which moves along with the pane, so each move
  // is added to the current width: 3000 with x = 100 gives 3070.
  SetDrivePaneWidthTwips(DragDrivePaneSplitter(x, DrivePaneWidthTwips(), PixelsToTwips(width()),
                                               RightExplorerWidthTwips()));
}

void frmMain::DragJobList(int y) {
  if (!draggingSplitter_) return;
  const JobSplitterLayout layout = DragJobSplitter(
      y, PixelsToTwips(lvwDrives->height()), JobListHeightTwips(),
      PixelsToTwips(pctPaneDrives->width()), PixelsToTwips(pctPaneDrives->height()));
  const int driveListHeight = std::max(0, TwipsToPixels(layout.driveListHeight));
  // Applied directly, without ArrangeDrivePane. The new job list height then sits in lvwJobs,
  // where the next layout picks it up.
  lvwDrives->resize(lvwDrives->width(), driveListHeight);
  lblNoDrives->resize(lblNoDrives->width(), driveListHeight);
  Place(lvwJobs, layout.jobList);
  Place(imgSplitJobs, layout.splitJobs);
}

// The explorer pane is never shown; its splitters only keep their settings
// within limits (its own layout has nothing to do).
void frmMain::DragExplorerPane(int y) {
  if (!draggingSplitter_) return;
  std::int32_t& size = Settings().SplitterTop;
  size = DragExplorerSplitter(y, size, kMinimumExplorerPaneTwips,
                              PixelsToTwips(centralWidget()->height()));
}

void frmMain::DragExplorerTree(int x) {
  if (!draggingSplitter_) return;
  std::int32_t& size = Settings().ExplorerSplit;
  size = DragExplorerSplitter(x, size, kMinimumExplorerTreeTwips,
                              PixelsToTwips(centralWidget()->width()));
}

int frmMain::RightExplorerWidthTwips() const {
  const bool onTheRight =
      !pctPaneExplorer->isHidden() && Settings().ExplorerPaneAlign == kAlignRight;
  // While the explorer pane is hidden this is 0 whatever its alignment, so the drive pane may grow
  // until 2000 twips of the window are left.
  return onTheRight ? PixelsToTwips(pctPaneExplorer->width()) : 0;
}

// ---- events -------------------------------------------------------------------

void frmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  // Has to be set before ArrangeDrivePane, which returns while it is false. The layout is
  // activated first so that the pane has its real size; later shows skip all this.
  shown_ = true;
  centralWidget()->layout()->activate();
  ArrangeDrivePane();
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (hooks_.centerIdleLogo) hooks_.centerIdleLogo();
}

void frmMain::closeEvent(QCloseEvent* event) {
  // Without a hook the window simply closes.
  if (hooks_.queryUnload && !hooks_.queryUnload()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pctPaneDrives && event->type() == QEvent::Resize) {
    ArrangeDrivePane();
  } else if (event->type() == QEvent::MouseButtonDblClick) {
    // Finds the number of the panel that was hit. The event is passed on to the base class
    // afterwards, not swallowed.
    for (int number = 1; number <= kStatusPanels; ++number)
      if (watched == StatusPanel(number) && hooks_.statusPanelDoubleClicked)
        hooks_.statusPanelDoubleClicked(number);
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace velto
