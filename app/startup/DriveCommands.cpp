/*
 * Runs the drive list's commands and the mouse handling that leads to them. ConnectDriveCommands
 * binds the menu actions and puts an event filter on the list, which passes presses, moves,
 * releases and double clicks to the DriveList functions. These refresh the commands' enabled
 * state, and the double click picks its command by that state. The commands read the selection at
 * their start and work on drive indexes; the longer ones test these against the drive count again
 * as they go on.
 */
#include "DriveCommands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "app/engine/BatteryWindow.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/DriveList.h"
#include "app/engine/DriveSelection.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/Robotics.h"
#include "app/engine/Trays.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineStart.h"
#include "app/shell/MainLayout.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/OutsidePrograms.h"
#include "app/shell/UtilityLibrary.h"
#include "app/shell/PlainCaption.h"
#include "app/shell/TextTemplates.h"
#include "platform/qz/QzEngineClient.h"
#include "platform/win/DriveRoots.h"

namespace velto {
namespace {

constexpr int kStatusColumn = 1;
constexpr int kCheckStatusWidthTwips = 5000;
constexpr int kCheckPaneMarginTwips = 150;
constexpr std::int32_t kUnitReady = 17;
constexpr char kCheckDiscPrompt[] =
    "Controleer in de kolom Status of de%ngeselecteerde stations gereed zijn en%nwelke schijven "
    "hierin zijn geladen.";

// Kept between events: the press fills it in, and the later move and double click read it.
struct DriveListState {
  bool mouseDown = false;
  bool shiftAlone = false;  // the last press in the list was with Shift alone
};

DriveListState& State() {
  static DriveListState state;
  return state;
}

frmMain* Main() { return AttachedMainWindow(); }

// A missing window or action counts as disabled.
bool Enabled(const char* name) {
  frmMain* main = Main();
  QAction* action = main ? main->Action(name) : nullptr;
  return action && action->isEnabled();
}

void Beep() {
  if (JobExecutionHooks().beep)
    JobExecutionHooks().beep(0);
  else
    QApplication::beep();
}

// The active job may take drives only while it is neither queued nor running.
bool ActiveJobEditable() {
  const int slot = ActiveJob();
  // The order matters: the run state is asked only for a slot that is valid and open.
  return slot > 0 && Jobs().IsOpen(slot) && IsEditableState(Jobs().RunState(slot).RunState);
}

// The selected drives that no job holds: free, or with their explorer open.
std::vector<int> SelectedFreeDrives() {
  std::vector<int> drives;
  for (const int drive : SelectedDrives()) {
    const std::int32_t use = Drives()[drive].UseState;
    if (use == kDriveFree || use == kDriveExplorerOpen) drives.push_back(drive);
  }
  return drives;
}

QTreeWidgetItem* RowOf(int drive) {
  frmMain* main = Main();
  if (!main) return nullptr;
  // ListPosition counts from 1 and rows from 0, so position 3 is row 2. A row that belongs to
  // another drive gives null, so a list out of step with the positions never gets the wrong row
  // marked.
  QTreeWidgetItem* row = main->lvwDrives->topLevelItem(Drives()[drive].ListPosition - 1);
  return row && DriveOfRow(row) == drive ? row : nullptr;
}

// The status cell of a checked drive stands out in red and bold.
void MarkStatusCell(int drive, bool marked) {
  QTreeWidgetItem* row = RowOf(drive);
  if (!row) return;
  QFont font = row->font(kStatusColumn);
  font.setBold(marked);
  row->setFont(kStatusColumn, font);
  // Unmarking clears the colour role instead of setting a colour, so the cell falls back to the
  // list's own.
  if (marked)
    row->setForeground(kStatusColumn, QColor(255, 0, 0));
  else
    row->setData(kStatusColumn, Qt::ForegroundRole, QVariant());
}

std::string CheckedDiscText(int drive) {
  qz::QzEngineClient& engine = ProgramEngine();
  const std::int32_t handle = Drives().ProgramHandle;
  const std::int32_t unit = Drives()[drive].UnitId;
  // One "ready" out of two tries is enough; the second question is asked only when the first
  // fails.
  if (engine.QzUnitReady(handle, unit) != kUnitReady &&
      engine.QzUnitReady(handle, unit) != kUnitReady)
    return "Niet gereed";
  // An interim text, replaced by the result in CheckDrives.
  SetDriveStatus(drive, "(Bezig met analyseren)");
  GoEventsHook(0);
  return GetDiscInfo(engine, handle, drive, std::string(), false).text;
}

void CheckDrives(const std::vector<int>& drives) {
  for (const int drive : drives) {
    // The indexes were gathered earlier, and a retry uses them again, so one beyond the present
    // count is skipped.
    if (drive >= Drives().DriveCount()) continue;
    const std::string text = CheckedDiscText(drive);
    SetDriveStatus(drive, text);
    MarkStatusCell(drive, true);
    GoEventsHook(0);
  }
}

void PopUpDriveMenu(frmMain& main, const QPoint& at) {
  QMenu* menu = main.Menu("mnuDrive");
  if (!menu) return;
  QAction* reader = main.Action("mnuDriveSelectReader");
  QAction* recorders = main.Action("mnuDriveSelectRecorders");
  QAction* byDefault = nullptr;
  // The default entry is the command a double click without Shift would run: the reader only when
  // the recorders are disabled, and none when both are.
  if (reader->isEnabled() && !recorders->isEnabled())
    byDefault = reader;
  else if (recorders->isEnabled())
    byDefault = recorders;
  menu->setDefaultAction(byDefault);
  DriveMenuPopup()(*menu, at);
  // The menu belongs to the main window, so the mark is set for this popup only.
  menu->setDefaultAction(nullptr);
}

// Whether the list still sits in a whole main window: while the window is
// being destroyed its lists lose the focus and their rows, and nothing may
// reach the window then.
bool InLiveMainWindow(QWidget* list) { return qobject_cast<frmMain*>(list->window()) != nullptr; }

// Sits on two objects, as the viewport gets the mouse events and the list the focus events. It
// returns false throughout, so Qt's own handling follows; at a press, the selection is therefore
// still the old one. The list owns it.
class DriveListEvents : public QObject {
public:
  explicit DriveListEvents(QTreeWidget* list) : QObject(list), list_(list) {
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!InLiveMainWindow(list_)) return false;
    if (watched == list_) {
      if (event->type() == QEvent::FocusOut) RefreshDriveCommands();
      return false;
    }
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The focus mark of the rows goes; the press sets the row it hits.
        list_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        DriveListMousePress(mouse->button(), mouse->modifiers());
        break;
      }
      case QEvent::MouseMove:
        DriveListMouseMove(static_cast<QMouseEvent*>(event)->buttons());
        break;
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        DriveListMouseRelease(mouse->button(), mouse->globalPosition().toPoint());
        break;
      }
      case QEvent::MouseButtonDblClick:
        // The press half of the double click selects as a press does; the
        // choice follows once Qt has handled it.
        QMetaObject::invokeMethod(this, [] { DriveListDoubleClick(); }, Qt::QueuedConnection);
        break;
      default:
        break;
    }
    return false;
  }

private:
  QTreeWidget* list_;
};

void ConnectCommand(frmMain& main, const std::string& name, const std::function<void()>& run) {
  // A name without an action is passed over. The inner function takes a copy of run, since the
  // reference ends with this call.
  if (QAction* action = main.Action(name))
    QObject::connect(action, &QAction::triggered, &main, [run] { run(); });
}

}  // namespace

// Gives a reference, so the way the menu is shown can be replaced. PopUpDriveMenu clears the
// default entry as soon as the function returns, so a replacement has to be done with the menu by
// then.
std::function<void(QMenu& menu, const QPoint& at)>& DriveMenuPopup() {
  static std::function<void(QMenu&, const QPoint&)> popup = [](QMenu& menu, const QPoint& at) {
    menu.exec(at);
  };
  return popup;
}

void SelectReaderCommand() {
  // Tested here as well as in the menu's enabled state, which dates from the last refresh.
  if (!ActiveJobEditable()) {
    Beep();
    return;
  }
  ToggleJobReader();
}

void SelectRecordersCommand() {
  if (!ActiveJobEditable()) {
    Beep();
    return;
  }
  ToggleJobRecorder();
}

void CheckDiscCommand() {
  frmMain* main = Main();
  const std::vector<int> drives = SelectedFreeDrives();
  if (!main || drives.empty()) return;
  // The status texts need room: the column and the pane grow for the check.
  QTreeWidget* list = main->lvwDrives;
  const int statusWidth = list->columnWidth(kStatusColumn);
  const int paneWidth = main->DrivePaneWidthTwips();
  if (PixelsToTwips(statusWidth) < kCheckStatusWidthTwips)
    list->setColumnWidth(kStatusColumn, TwipsToPixels(kCheckStatusWidthTwips));
  // Columns of 3000 and 5000 twips need 8150 with the margin: a pane of 6000 grows to that, one of
  // 9000 stays.
  const int needed = PixelsToTwips(list->columnWidth(0) + list->columnWidth(kStatusColumn)) +
                     kCheckPaneMarginTwips;
  if (paneWidth < needed) main->SetDrivePaneWidthTwips(needed);
  // The check runs before the question, and Retry repeats it for the same drives, not for a new
  // selection.
  do {
    CheckDrives(drives);
  } while (ShowMessage(FormatText(kCheckDiscPrompt, ""),
                       MbIconInformation | MbRetryCancel | MbDefaultButton2) == IdRetry);
  // The main window may have gone while the message was open; main and list are plain pointers and
  // must not be used then.
  if (!Main()) return;
  for (const int drive : drives) {
    if (drive >= Drives().DriveCount()) continue;
    SetDriveStatus(drive, "");
    MarkStatusCell(drive, false);
  }
  // Both widths go back to those saved before the check, whether or not it changed them.
  main->SetDrivePaneWidthTwips(paneWidth);
  list->setColumnWidth(kStatusColumn, statusWidth);
}

void BatteryCommand() {
  frmMain* main = Main();
  // Uses the whole selection, so a drive held by a job counts too, but only the first one is
  // shown.
  const std::vector<int> drives = SelectedDrives();
  if (!main || drives.empty()) return;
  const std::string caption =
      PlainCaption(main->Action("mnuDriveBattery")->text().toStdString()) + " - " +
      Drives()[drives.front()].Name;
  ShowBatteryStatus(drives.front(), caption, main);
}

void TrayCommand(int index) {
  const std::vector<int> drives = SelectedFreeDrives();
  if (drives.empty()) {
    Beep();
    return;
  }
  const TrayCommandScope busy;  // the main window does not close meanwhile
  // All drives get their text before the first tray moves, as the trays are handled one after the
  // other.
  for (const int drive : drives)
    SetDriveStatus(drive, index == 1 ? "Lade wordt geopend" : "Lade wordt gesloten");
  GoEventsHook(0);
  for (const int drive : drives) {
    if (drive >= Drives().DriveCount()) continue;
    // Index 1 opens, any other closes; the menu gives 1 or 2.
    index == 1 ? OpenTray(drive) : CloseTray(drive);
  }
  GoEventsHook(1000);
  for (const int drive : drives)
    if (drive < Drives().DriveCount()) SetDriveStatus(drive, "");
}

void ExploreDriveCommand(int index) {
  const std::vector<int> drives = SelectedDrives();
  if (drives.empty()) return;
  const DriveInfo& drive = Drives()[drives.front()];
  // The letter is narrowed to a char below, which holds codes up to 127 on every platform.
  if (!drive.HasLetter() || drive.Letter > 127) return;
  const std::string root = DriveRootFolder(static_cast<char>(drive.Letter));
  if (root.empty()) return;
  // Index 1 opens the drive's folder; any other asks for its properties.
  if (index == 1) {
    StartOutsideProgram("xdg-open", {root});
    return;
  }
  try {
    // A failure in the library is dropped, so the command then ends without a message.
    UtilityLibrary::Instance().InvokeShellProperties(root);
  } catch (const UtilityLibraryError&) {
  }
}

void RobotServicesCommand() {
  const std::vector<int> drives = SelectedDrives();
  // Does nothing without robotics or a selection; of several drives the first is used.
  if (RoboticsInterface* robotics = Robotics(); robotics && !drives.empty())
    robotics->Robo_Services(Drives()[drives.front()].UnitId, 0);
}

void RobotMovementsCommand() {
  const std::vector<int> drives = SelectedDrives();
  if (RoboticsInterface* robotics = Robotics(); robotics && !drives.empty())
    robotics->Robo_Movements(Drives()[drives.front()].UnitId);
}

void RobotOptionsCommand() {
  // The options concern no single drive, so no selection is needed.
  if (RoboticsInterface* robotics = Robotics()) robotics->Robo_Options();
}

void DriveListMousePress(Qt::MouseButton, Qt::KeyboardModifiers modifiers) {
  // Control and Alt are masked in so that Shift with either does not count. The result is kept
  // because the double click's handler gets no modifiers of its own.
  State().shiftAlone = (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
                       Qt::ShiftModifier;
  State().mouseDown = true;
}

void DriveListMouseMove(Qt::MouseButtons held) {
  // A selection dragged out with the mouse is seen when the mouse moves on.
  if (held != Qt::NoButton || !State().mouseDown) return;
  State().mouseDown = false;
  RefreshDriveCommands();
}

void DriveListMouseRelease(Qt::MouseButton button, const QPoint& globalPosition) {
  // Every button's release refreshes; only the right one opens the menu, and only with a drive
  // selected. The press flag stays set, so the next free move refreshes once more.
  const int selected = RefreshDriveCommands();
  frmMain* main = Main();
  if (button == Qt::RightButton && selected > 0 && main) PopUpDriveMenu(*main, globalPosition);
}

void DriveListDoubleClick() {
  // Has to come first, as the choice below reads the enabled states it sets.
  RefreshDriveCommands();
  const bool readerOnly =
      !Enabled("mnuDriveSelectRecorders") && Enabled("mnuDriveSelectReader");
  if (readerOnly || State().shiftAlone) {
    // With Shift alone and the reader command disabled nothing happens; the recorders are not
    // taken instead.
    if (Enabled("mnuDriveSelectReader")) SelectReaderCommand();
  } else if (Enabled("mnuDriveSelectRecorders")) {
    SelectRecordersCommand();
  }
}

// To be called once for each window: a second call would connect everything again, and each
// command would run twice.
void ConnectDriveCommands(frmMain& main) {
  ConnectCommand(main, "mnuDriveSelectReader", SelectReaderCommand);
  ConnectCommand(main, "mnuDriveSelectRecorders", SelectRecordersCommand);
  ConnectCommand(main, "mnuDriveCheckDisc", CheckDiscCommand);
  ConnectCommand(main, "mnuDriveBattery", BatteryCommand);
  ConnectCommand(main, "mnuRoboServices", RobotServicesCommand);
  ConnectCommand(main, "mnuRoboMovements", RobotMovementsCommand);
  ConnectCommand(main, "mnuRoboOptions", RobotOptionsCommand);
  // The two menu pairs share the numbers: 1 opens the tray or the folder, 2 closes the tray or
  // shows the properties.
  for (const int index : {1, 2}) {
    if (QAction* action = main.Action("mnuDriveEjectClose", index))
      QObject::connect(action, &QAction::triggered, &main, [index] { TrayCommand(index); });
    if (QAction* action = main.Action("mnuDriveExplProp", index))
      QObject::connect(action, &QAction::triggered, &main, [index] { ExploreDriveCommand(index); });
  }
  QTreeWidget* list = main.lvwDrives;
  // The list is its parent and deletes it.
  new DriveListEvents(list);
  QObject::connect(list, &QTreeWidget::itemSelectionChanged, &main, [list] {
    if (InLiveMainWindow(list)) RefreshDriveCommands();
  });
  // Without this the header sends no sectionClicked. The section's number is not used, so a click
  // on any column turns the order round.
  list->header()->setSectionsClickable(true);
  QObject::connect(list->header(), &QHeaderView::sectionClicked, &main,
                   [&main] { main.ToggleReverseOrder(); });
}

}  // namespace velto
