/*
 * Keeps the track list on screen in step with the job record and carries out the user's edits on
 * both. An edit changes Record() first and then has the kind's UpdateTrackList repaint the rows,
 * which it does through MatchRowsToTracks, ShowTrackSource, ShowEndRow and ShowTotal. Files from
 * the clipboard, a drop, the dialog or the finder become one line-separated text in SourceList,
 * which goes to the kind's AddTracks. Track numbers count from 1, but record entries and rows
 * count from 0. The window may be gone after a dialog or question, so StillOpen is asked again
 * before the list or record is touched.
 */
#include "TrackListJobWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "CapacityBar.h"
#include "DataEntries.h"
#include "DataJobWindow.h"
#include "FileDrops.h"
#include "JobFrame.h"
#include "JobWindowHost.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/BusyStatus.h"
#include "app/shell/JobRecord.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/Twips.h"
#include "app/shell/UtilityLibrary.h"
#include "utility/QzSub.h"

namespace velto {
namespace {

// The layout sizes from here to kDropHintBelowListTop are twips, 1440 to the inch, so 855 is 57
// pixels at 96 dots per inch.
constexpr int kStatusBarHeight = 855;
constexpr int kLabelHeight = 255;
constexpr int kDragHintWidth = 3600;
constexpr int kDropHintRight = 120;
constexpr int kDropHintBelowListTop = 360;
constexpr char kEndRowText[] = "  <<< >>> ";
// The item data role under which a row keeps its picture key, since an icon cannot tell which key
// it was made from.
constexpr int kTrackIconRole = Qt::UserRole + 20;
// A drop hands on at most this many names.
constexpr std::size_t kMostDroppedNames = 101;

// The hook may be unset, and then nothing is refreshed.
void RefreshEditCommands(int slot) {
  if (JobExecutionHooks().refreshEditCommands) JobExecutionHooks().refreshEditCommands(slot);
}

// A key without a test of its own gets the sound picture. The empty key does not reach this
// function, because SetTrackPicture clears the icon itself.
QIcon TrackPicture(const std::string& key) {
  const QStyle* style = QApplication::style();
  if (key == "00I") return style->standardIcon(QStyle::SP_MessageBoxWarning);
  if (key == "11I" || key == "91I") return style->standardIcon(QStyle::SP_DriveCDIcon);
  if (key == "VCD") return style->standardIcon(QStyle::SP_MediaPlay);
  return style->standardIcon(QStyle::SP_MediaVolume);
}

}  // namespace

// Two digits are the minimum width, not a limit: 7 gives "07" and 123 gives "123".
std::string TwoDigits(int number) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", number);
  return text;
}

// Cuts at the line feed and then drops the carriage return before it, so lines ending in a bare
// line feed work too. "a.mpg\r\nb.mpg\r\n" gives "a.mpg" and leaves "b.mpg\r\n". Without a line
// feed the whole text is the line and the list becomes empty; an empty list gives an empty line.
std::string PopSource(std::string& list) {
  const std::size_t end = list.find('\n');
  std::string line = list.substr(0, end);
  list = end == std::string::npos ? std::string() : list.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

TrackListJobWindow::TrackListJobWindow(int slot, JobWindowTraits traits, const char* listName,
                                       const char* dragHint, const QStringList& columns,
                                       QWidget* parent)
    : ListJobWindow(slot, std::move(traits), listName, parent),
      columns_(static_cast<int>(columns.size())) {
  QTreeWidget* list = List();
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setHeaderLabels(columns);
  SetEditList({list, "mnuEditPlay", [this] { Command_Play(); }, [this] { return JobIsEditable(); },
               [this](std::vector<std::string> files) { AddDroppedFiles(std::move(files)); }});
  // The filter sees the list's keys before the list does, which eventFilter needs to take over "+"
  // and "-".
  list->installEventFilter(this);
  SetGridLines(list, Settings().GridLines != 0);
  // Qt's column widths are pixels, unlike the twips used for placing the controls.
  list->setColumnWidth(0, 320);
  list->setColumnWidth(1, 190);
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (JobIsEditable()) RefreshEditCommands(Slot());
  });
  pctDragHere_ = new QLabel(dragHint, this);
  pctDragHere_->setObjectName("pctDragHere");
  // The hint lies on top of the list, so mouse events must pass through it to reach the rows
  // beneath.
  pctDragHere_->setAttribute(Qt::WA_TransparentForMouseEvents);
  pctDragHere_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sbrJob_ = new QStatusBar(this);
  sbrJob_->setObjectName("sbrJob");
  sbrJob_->setSizeGripEnabled(false);
  pctUsed_ = new CapacityBarBox(this);
  pctUsed_->setObjectName("pctUsed");
  for (QWidget* control : std::initializer_list<QWidget*>{sbrJob_, pctUsed_, pctDragHere_})
    PlacedFromTheEdges(control);
}

// After the clear not even the end row is left; the full-range update makes all the rows anew from
// the record.
void TrackListJobWindow::LoadKindControls() {
  List()->clear();
  UpdateTrackList(1, MaxJobTracks);
}

// Asks the slot table rather than the widget: the slot must exist and must still hold a window.
bool TrackListJobWindow::StillOpen() const {
  return Jobs().IsSlot(Slot()) && Jobs().Window(Slot());
}

// The same 30 twips of space above the status bar are subtracted from the list height in
// LayoutKindControls, so the two must change together.
int TrackListJobWindow::ReservedBelowTwips() const { return kStatusBarHeight + 30; }

void TrackListJobWindow::MoveKindControls(int deltaTwips) {
  ListJobWindow::MoveKindControls(deltaTwips);
  MoveByTwips(pctDragHere_, deltaTwips);
}

void TrackListJobWindow::LayoutKindControls() {
  const int inner = InnerWidthTwips();
  const int innerHeight = InnerHeightTwips();
  QTreeWidget* list = List();
  const int listHeight = innerHeight - TopTwips(list) - kStatusBarHeight - 30;
  // A window too small for the list leaves it at its last size instead of giving it a negative
  // one.
  if (inner > 60 && listHeight > 0)
    Place(list, LeftTwips(list), TopTwips(list), inner - 60, listHeight);
  // The hint is as wide as its text needs.
  const int hintWidth = std::max(kDragHintWidth, PixelsToTwips(pctDragHere_->sizeHint().width()));
  Place(pctDragHere_, std::max(0, inner - kDropHintRight - hintWidth),
        TopTwips(list) + kDropHintBelowListTop, hintWidth, kLabelHeight);
  // The hint must be above the list and the capacity bar above the status bar, as each pair
  // overlaps.
  pctDragHere_->raise();
  const int barTop = innerHeight - kStatusBarHeight;
  Place(sbrJob_, 0, barTop, inner, kStatusBarHeight);
  Place(pctUsed_, 30, barTop + 15, std::max(0, inner - 360), kStatusBarHeight - 30);
  pctUsed_->raise();
  // Tracks count from 1, so the range 0 to 0 repaints no track row; the call still works out the
  // total again and redraws the capacity bar at its new width.
  UpdateTrackList(0, 0);
}

// --- The list ---

void TrackListJobWindow::SetTrackPicture(QTreeWidgetItem* row, const std::string& key) {
  row->setIcon(0, key.empty() ? QIcon() : TrackPicture(key));
  row->setData(0, kTrackIconRole, key.empty() ? QVariant() : QVariant(QString::fromStdString(key)));
}

// Adds and removes rows at the top, so the end row stays last. Rows are not tied to particular
// tracks: after a change in the count a row may show another track's text until it is repainted,
// which is why adding and deleting repaint the full range. The clamp keeps a count outside 0 to
// MaxJobTracks from driving the loops.
int TrackListJobWindow::MatchRowsToTracks() {
  QTreeWidget* list = List();
  const int count = std::clamp<int>(Record().TrackCount, 0, MaxJobTracks);
  while (list->topLevelItemCount() > count + 1) delete list->topLevelItem(0);
  // With 2 tracks the list ends up with 3 rows, the third being the end row.
  while (list->topLevelItemCount() < count + 1)
    list->insertTopLevelItem(0, new QTreeWidgetItem({" "}));
  return count;
}

bool TrackListJobWindow::ShowTrackSource(QTreeWidgetItem* row, int track, const TrackEntry& entry,
                                         bool shown) {
  if (shown) {
    row->setText(0, QString::fromStdString(TwoDigits(track) + " - " + entry.SourcePath));
    row->setForeground(0, QBrush());
  }
  // The source is looked up even for a row that is not repainted, because the caller's total
  // depends on the answer.
  if (SourcePresent(entry)) return true;
  if (shown) {
    SetTrackPicture(row, "00I");
    const bool grid = Settings().GridLines != 0;
    for (int column = 1; column < columns_; ++column) row->setText(column, grid ? " " : "");
  }
  return false;
}

bool TrackListJobWindow::SourcePresent(const TrackEntry& entry) const {
  // The error_code overload does not throw; a path that cannot be examined counts as missing, and
  // so does a folder.
  std::error_code ignored;
  return std::filesystem::is_regular_file(entry.SourcePath, ignored);
}

// Copies from the back so that no entry is overwritten before it has moved. With 3 tracks and
// position 2, entry 2 goes to 3 and entry 1 to 2, then entry 1 is blanked for the new track. The
// position must be 1 to TrackCount + 1, and the array needs a free entry at index TrackCount. The
// reference points into the record and holds another track once a later insert shifts that place.
TrackEntry& TrackListJobWindow::InsertTrack(int position) {
  JobRecord& record = Record();
  for (int t = record.TrackCount; t >= position; --t) record.Tracks[t] = record.Tracks[t - 1];
  ++record.TrackCount;
  TrackEntry& entry = record.Tracks[static_cast<std::size_t>(position - 1)];
  entry = TrackEntry{};
  return entry;
}

// MatchRowsToTracks must have run for the same count, or the row at this index may be a track's
// row or not exist.
void TrackListJobWindow::ShowEndRow(int count) {
  QTreeWidgetItem* end = List()->topLevelItem(count);
  end->setText(0, kEndRowText);
  SetTrackPicture(end, "");
  end->setForeground(0, QBrush(Qt::gray));
  for (int column = 1; column < columns_; ++column) end->setText(column, "");
  end->setSelected(false);
}

void TrackListJobWindow::ShowTotal(int count, std::int32_t sectors, const std::string& total) {
  const std::string status =
      count > 0 ? FormatText("%1 track(s)", count) + " - " + FormatText("Totale lengte: %1", total)
                : std::string();
  // The hint shows just while the list is empty, and stays away when the list itself is hidden.
  pctDragHere_->setVisible(count == 0 && !List()->isHidden());
  DrawCapacityBar(*pctUsed_, Slot(), sectors, status);
}

// Stops at the track count, so a selected end row is not reported as a track.
std::vector<int> TrackListJobWindow::SelectedTracks() const {
  std::vector<int> tracks;
  const QTreeWidget* list = List();
  const int count = std::clamp<int>(Jobs().Record(Slot()).TrackCount, 0, MaxJobTracks);
  for (int i = 0; i < count && i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) tracks.push_back(i + 1);
  return tracks;
}

// New tracks go before the first selected one. With no track selected, or just the end row, they
// are appended.
int TrackListJobWindow::InsertPosition() const {
  const std::vector<int> selected = SelectedTracks();
  return selected.empty() ? Jobs().Record(Slot()).TrackCount + 1 : selected.front();
}

// The range must cover each row whose track changed, as rows outside it keep their old text.
void TrackListJobWindow::AfterChange(int first, int last) {
  UpdateTrackList(first, last);
  RefreshEditCommands(Slot());
  MarkJobModified(Slot());
}

// Leaves exactly one row selected and in view; a row number outside the list changes nothing.
void TrackListJobWindow::SelectRow(int row) {
  QTreeWidget* list = List();
  if (row < 0 || row >= list->topLevelItemCount()) return;
  list->clearSelection();
  QTreeWidgetItem* item = list->topLevelItem(row);
  list->setCurrentItem(item);
  item->setSelected(true);
  list->scrollToItem(item);
}

// --- Adding ---

std::string TrackListJobWindow::SourceList(const std::vector<std::string>& paths, int& count) {
  std::string list;
  count = 0;
  for (const std::string& path : paths) {
    if (path.find_first_of("\r\n") != std::string::npos) {
      ShowMessage(RefusedNameText(path), MbIconInformation);
      continue;
    }
    list += path + "\r\n";
    ++count;
  }
  return list;
}

void TrackListJobWindow::AddPaths(const std::vector<std::string>& paths) {
  // The busy text is cleared at the end even if the window closed while the files were being
  // added.
  ShowBusyStatus(std::string("Er worden bestanden toegevoegd") + "...");
  int sources = 0;
  const std::string list = SourceList(paths, sources);
  AddTracks(InsertPosition(), list, sources);
  if (StillOpen()) RefreshEditCommands(Slot());
  ShowBusyStatus("");
}

// Without a findFiles service the command does nothing.
void TrackListJobWindow::AddFromFinder(int kind) {
  if (!JobIsEditable() || !JobWindowServices().findFiles) return;
  const std::vector<std::string> found = JobWindowServices().findFiles(kind);
  if (StillOpen() && !found.empty()) AddPaths(found);
}

void TrackListJobWindow::AddDroppedFiles(std::vector<std::string> names) {
  if (names.size() > kMostDroppedNames) names.resize(kMostDroppedNames);
  // The drop ends first; the adding may ask questions.
  QTimer::singleShot(0, this, [this, files = std::move(names)] {
    if (!StillOpen()) return;
    int sources = 0;
    const std::string list = SourceList(files, sources);
    AddTracks(InsertPosition(), list, sources);
    if (StillOpen()) List()->setFocus();
  });
}

void TrackListJobWindow::AddFromDialog(const char* title, const char* filter) {
  if (!JobIsEditable()) return;
  std::string files;
  // A count of zero or less means there is nothing to add. The window is checked once after the
  // dialog and once more after the hook.
  const std::int32_t count = UtilityLibrary::Instance().GetFilenameForOpenOrSave(
      JobWindowServices().main, QZSUB_OPEN_MANY, title, filter, files);
  if (!StillOpen() || count <= 0) return;
  GoEventsHook(100);
  if (StillOpen()) AddPaths(SplitPathLines(files));
}

void TrackListJobWindow::Command_Paste() {
  if (!JobIsEditable()) return;
  const std::vector<std::string> files = ClipboardFilesToPaste();
  if (files.empty()) return;
  // The count is that of the lines present, whatever the clipboard claimed.
  int sources = 0;
  const std::string list = SourceList(files, sources);
  AddTracks(InsertPosition(), list, sources);
  if (StillOpen()) RefreshEditCommands(Slot());
}

// --- Deleting and moving ---

void TrackListJobWindow::Command_Delete() {
  if (!JobIsEditable()) return;
  const std::vector<int> selected = SelectedTracks();
  if (selected.empty()) return;
  JobRecord& record = Record();
  // Works from the highest track down so that the numbers still to be deleted stay right. With 2
  // and 4 chosen out of 5, track 5 moves into place 4 first, then 3 and the new 4 move down one;
  // going upwards, the second deletion would hit the old track 5.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    for (int t = *it; t < record.TrackCount; ++t) record.Tracks[t - 1] = record.Tracks[t];
    record.Tracks[record.TrackCount - 1] = TrackEntry{};
    --record.TrackCount;
  }
  List()->clearSelection();
  UpdateTrackList(1, MaxJobTracks);
  // Selects the track that moved into the first freed place, or the end row if none did.
  SelectRow(selected.front() - 1);
  RefreshEditCommands(Slot());
  MarkJobModified(Slot());
}

void TrackListJobWindow::Command_DeleteAll() {
  if (!JobIsEditable()) return;
  // A single track goes without a question. The default button is No, so a stray Enter deletes
  // nothing.
  if (Record().TrackCount > 1 && ShowMessage("Weet u zeker dat u deze taak wilt verwijderen?",
                                             MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes)
    return;
  if (!StillOpen()) return;
  // The old entries stay in the array beyond the count; InsertTrack blanks an entry before handing
  // it out.
  Record().TrackCount = 0;
  UpdateTrackList(1, MaxJobTracks);
  RefreshEditCommands(Slot());
  MarkJobModified(Slot());
}

// Swaps the record entries while the rows stay where they are. The selection follows the track
// before AfterChange refreshes the commands, so these are judged by the new position.
void TrackListJobWindow::MoveTrack(int from, int to) {
  if (!TrackMayMove(from, to)) return;
  JobRecord& record = Record();
  std::swap(record.Tracks[static_cast<std::size_t>(from - 1)],
            record.Tracks[static_cast<std::size_t>(to - 1)]);
  SelectRow(to - 1);
  AfterChange(std::min(from, to), std::max(from, to));
}

// With several tracks selected just the first one moves, and it is the only one selected
// afterwards. While the mouse button is down on the list, nothing moves and the commands are
// merely refreshed.
void TrackListJobWindow::Command_Up() {
  if (EditListMouseDown()) return RefreshEditCommands(Slot());
  const std::vector<int> selected = SelectedTracks();
  if (!JobIsEditable() || selected.empty() || selected.front() < 2) return;
  MoveTrack(selected.front(), selected.front() - 1);
}

void TrackListJobWindow::Command_Down() {
  if (EditListMouseDown()) return RefreshEditCommands(Slot());
  const std::vector<int> selected = SelectedTracks();
  if (!JobIsEditable() || selected.empty() || selected.front() >= Record().TrackCount) return;
  MoveTrack(selected.front(), selected.front() + 1);
}

// Opens the first selected track in the desktop's default program for its file type. There is no
// editable check, since playing leaves the job unchanged.
void TrackListJobWindow::Command_Play() {
  const std::vector<int> selected = SelectedTracks();
  if (selected.empty()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(
      QString::fromStdString(Record().Tracks[selected.front() - 1].SourcePath)));
}

void TrackListJobWindow::Command_Refresh() { UpdateTrackList(1, MaxJobTracks); }

// --- Keys ---

bool TrackListJobWindow::eventFilter(QObject* watched, QEvent* event) {
  QTreeWidget* list = List();
  if (watched == list && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->text() == "-" || key->text() == "+") {
      if (key->text() == "-" && MainActionEnabled("mnuEditUp")) Command_Up();
      if (key->text() == "+" && MainActionEnabled("mnuEditDown")) Command_Down();
      // Both keys are swallowed even when the move is disabled, because a Qt tree would otherwise
      // use them to expand and collapse rows.
      return true;
    }
  }
  if (watched == list && event->type() == QEvent::KeyRelease && JobIsEditable())
    RefreshEditCommands(Slot());
  return ListJobWindow::eventFilter(watched, event);
}

}  // namespace velto
