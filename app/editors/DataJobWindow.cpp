/*
 * Lets the operator edit a data job: its volume label, its multisession choice and the files and
 * folders to record. The record's entry list text is the master copy, and each row carries its
 * line number there as a key, because sorting moves rows away from line order. Commands change
 * record and rows together, then refresh the totals, status line and capacity bar. Measuring
 * sources and showing dialogs let other events run, so the window may be gone afterwards;
 * StillOpen is asked again after such calls, while walking_ keeps edits out during a walk. A full
 * walk needs cleared totals, since it adds to them.
 */
#include "DataJobWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "CapacityBar.h"
#include "DataOptionsDialog.h"
#include "FileDrops.h"
#include "JobFrame.h"
#include "JobFrameRules.h"
#include "JobWindowHost.h"
#include "ModifyFolderDialog.h"
#include "app/engine/DataEstimate.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/BusyStatus.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/JobRecord.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MainLayout.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "utility/QzSub.h"

namespace velto {
namespace {

// A data window never gets smaller than this (twips).
constexpr int kDataMinimumWidth = 1500;
constexpr int kDataMinimumHeight = 4000;

// Rows below the robot row (twips).
constexpr int kVolumeTop = JobWindowBase::kKindAreaTop;
constexpr int kRowHeight = 315;
constexpr int kLabelHeight = 255;
// Top of the list, measured from the volume row; the drop hint sits a fixed distance below it, so
// both follow when this changes.
constexpr int kListTop = kVolumeTop + 420;
constexpr int kMultiSessionLeft = 5250;
constexpr int kComboMinimum = 525;
constexpr int kMultiSessionMaximum = 2775;
constexpr int kDragHintWidth = 3600;
// The status bar carries the status line and the capacity bar.
constexpr int kStatusBarHeight = 855;

constexpr int kDropHintRight = 120;
// The entry list shows a few rows at the least.
constexpr int kLeastListHeight = 1200;
constexpr int kDropHintBelowListTop = 360;
// Compared with the length of the entry list text in characters, not with a number of entries, so
// a few dozen long paths already count as a long batch.
constexpr std::size_t kLongBatch = 1000;
constexpr int kLastTrackChoice = 32;

// Stored literally as the volume label by btnDateTimeDefault; btnNow stores a finished timestamp
// instead.
constexpr char kDateTimeLabel[] = "<DATE_TIME>";
constexpr char kScanningText[] = "Mappen en bestanden voor taak worden gescand";
constexpr char kMissingSources[] =
    "Sommige bestandsgegevens ontbreken of zijn verplaatst. Controleer de uitroeptekens in de "
    "lijst.";

JobWindowTraits DataTraits() {
  JobWindowTraits traits;
  traits.kind = JobKindData;
  traits.windowName = "frmJobData";
  traits.editButtons = {"btbAdd",        "btbAddFolder",  "btbDelete",  "btbDeleteAll",
                        "btbModify",     "btbSepOptions", "btbOptions", "btbCheckNames",
                        "btbFileVerify", "btbRefresh",    "btbSep1",    "btbImage"};
  return traits;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Sums are formed in 64 bits and brought back into the range 0 to INT32_MAX here, so a total
// neither wraps on huge jobs nor goes negative when rows are subtracted. For example 2,147,483,000
// + 1,000 gives 2,147,483,647, and 5 - 8 gives 0.
std::int32_t ClampedSum(std::int64_t sum) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, INT32_MAX));
}

// The hook is optional; without it the edit commands just keep their present state.
void RefreshEditCommands(int slot) {
  if (JobExecutionHooks().refreshEditCommands) JobExecutionHooks().refreshEditCommands(slot);
}

// Plain folders and DVD folders share the folder picture through the default case; a DVD folder
// stands out by its red text.
QIcon EntryPicture(int icon) {
  const QStyle* style = QApplication::style();
  switch (icon) {
    case kEntryIconMissing:
      return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case kEntryIconFile:
      return style->standardIcon(QStyle::SP_FileIcon);
    default:
      return style->standardIcon(QStyle::SP_DirIcon);
  }
}

// What one row shows of an entry and its count.
struct RowContent {
  // The entry's line number in the record, from 1, and not the row's position on screen.
  int key = 0;
  std::array<QString, kDataListColumns> texts;
  int icon = kEntryIconFile;
  bool red = false;
  // These three figures are kept as numbers beside their texts, so deleting a row can take exactly
  // its share off the totals.
  std::int64_t sizeKB = 0;
  std::int32_t folders = 0;
  std::int32_t files = 0;
};

// Padded on the left to seven characters because the list sorts its columns as text: "     42"
// comes before "    100", while unpadded "100" would come before "42".
QString Count(std::int32_t count) { return QString("%1").arg(count, 7); }

// Turns one entry and its measurement into display values without touching any widget, so the same
// result can be applied to this window's list and to the wizard's.
RowContent ContentOf(int key, const DataEntry& entry, const FolderMeasure& measure) {
  RowContent row;
  row.key = key;
  const bool folder = IsFolderSource(entry.source);
  // The leading space sorts folders ahead of files in ascending order, as a space ranks below the
  // "/" that starts a file's disc path. It belongs to the display alone; code that needs the disc
  // path has to read it from the record line.
  row.texts[kColumnDiscPath] = Text(folder ? " " + entry.discPath : entry.discPath);
  row.texts[kColumnSource] = Text(entry.source);
  if (measure.found) {
    row.icon = folder ? kEntryIconFolder : kEntryIconFile;
    row.texts[kColumnFolders] = Count(measure.folders);
    row.texts[kColumnFiles] = Count(measure.files);
    row.texts[kColumnSize] = Text(FormatKBPadded(measure.kilobytes));
    row.sizeKB = measure.kilobytes;
    row.folders = measure.folders;
    row.files = measure.files;
  } else {
    row.icon = kEntryIconMissing;
    // A blank instead of a zero, so a source that was not found cannot be mistaken for an empty
    // folder. Its stored numbers stay 0 and add nothing to the totals.
    for (const int column : {kColumnFolders, kColumnFiles, kColumnSize}) row.texts[column] = " ";
  }
  // A DVD's own folders in the root are marked, so the operator sees that
  // they will be recorded as DVD-Video or DVD-Audio. A missing one keeps
  // its exclamation mark.
  if (Edition().ManagesDvd() && Settings().HandleVideoTs != 0 &&
      IsDvdRootFolderEntry(entry.discPath)) {
    row.red = true;
    if (measure.found) row.icon = kEntryIconDvdFolder;
  }
  return row;
}

// Writes a row's content into a new or an existing item. Texts and icon are set only when they
// differ, which spares repaints when a refresh finds nothing changed.
void Apply(QTreeWidgetItem* item, const RowContent& row) {
  for (int column = 0; column < kDataListColumns; ++column) {
    if (item->text(column) != row.texts[column]) item->setText(column, row.texts[column]);
    // Both branches are needed because rows are reused: an entry that is no longer marked must
    // lose the red of an earlier pass and return to the default colour.
    if (row.red)
      item->setForeground(column, QBrush(Qt::red));
    else
      item->setData(column, Qt::ForegroundRole, QVariant());
  }
  for (const int column : {kColumnFolders, kColumnFiles, kColumnSize})
    item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  if (item->data(0, kEntryIconRole).toInt() != row.icon) {
    item->setIcon(0, EntryPicture(row.icon));
    item->setData(0, kEntryIconRole, row.icon);
  }
  // The key and the figures live in data roles of column 0, so they travel with the item when the
  // list is sorted.
  item->setData(0, kEntryKeyRole, row.key);
  item->setData(0, kEntrySizeRole, static_cast<qlonglong>(row.sizeKB));
  item->setData(0, kEntryFoldersRole, row.folders);
  item->setData(0, kEntryFilesRole, row.files);
}

// Searches by key from top to bottom, as a sorted list gives no link between key and position.
// Returns null when no row has the key.
QTreeWidgetItem* RowOfKeyIn(const QTreeWidget* list, int key) {
  for (int index = 0; index < list->topLevelItemCount(); ++index) {
    QTreeWidgetItem* item = list->topLevelItem(index);
    if (item->data(0, kEntryKeyRole).toInt() == key) return item;
  }
  return nullptr;
}

// The row of the key in the list: a new one when adding or when the list
// lacks it.
QTreeWidgetItem* RowFor(QTreeWidget* list, int key, bool add) {
  QTreeWidgetItem* row = add ? nullptr : RowOfKeyIn(list, key);
  if (!row) row = new QTreeWidgetItem(list);
  return row;
}

// Repeats a row in the wizard's own list while the wizard is active. The callback may be unset or
// give no list, and then nothing is mirrored.
void MirrorIntoWizard(const RowContent& row, bool add) {
  if (!WizardIsActive() || !DataJobServices().wizardEntryList) return;
  if (QTreeWidget* list = DataJobServices().wizardEntryList())
    Apply(RowFor(list, row.key, add), row);
}

}  // namespace

// One shared set of callbacks for all data windows, created at the first call. Its members can be
// unset, so test each before calling it.
DataJobHost& DataJobServices() {
  static DataJobHost host;
  return host;
}

std::vector<std::string> GetClipboardFiles() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? LocalFilesOf(clipboard->mimeData()) : std::vector<std::string>{};
}

// Tells the user what to copy first when the clipboard holds no files; the caller then gets an
// empty list and needs no message of its own.
std::vector<std::string> ClipboardFilesToPaste() {
  std::vector<std::string> files = GetClipboardFiles();
  if (files.empty()) {
    ShowMessage(
        "Voordat u kunt plakken, moet u een aantal bestanden of mappen markeren in de "
        "Windows-shell of in de Verkenner er vervolgens op Kopiëren klikken.",
        MbIconInformation);
  }
  return files;
}

frmJobData::frmJobData(int slot, QWidget* parent) : JobWindowBase(slot, DataTraits(), parent) {
  BuildControls();
  setMinimumSize(TwipsToPixels(kDataMinimumWidth), TwipsToPixels(kDataMinimumHeight));
}

// --- Building ---

void frmJobData::BuildControls() {
  lblVolumeString_ = new QLabel("&Volumelabel:", this);
  lblVolumeString_->setObjectName("lblVolumeString");
  Place(lblVolumeString_, 60, kVolumeTop + 30, 1100, kLabelHeight);
  txtVolume_ = new QLineEdit(this);
  txtVolume_->setObjectName("txtVolume");
  txtVolume_->setMaxLength(32);
  lblVolumeString_->setBuddy(txtVolume_);
  Place(txtVolume_, 1200, kVolumeTop, 2100, kRowHeight);
  btnNow_ = new QPushButton("!", this);
  btnNow_->setObjectName("btnNow");
  btnNow_->setToolTip("Volume instellen op Nu in de notatie JJMMDD_UUMM");
  Place(btnNow_, 3320, kVolumeTop, kRowHeight, kRowHeight);
  btnDateTimeDefault_ = new QPushButton(".", this);
  btnDateTimeDefault_->setObjectName("btnDateTimeDefault");
  btnDateTimeDefault_->setToolTip(
      "Volume instellen op Tijd van mastering in de notatie JJMMDD_UUMM");
  Place(btnDateTimeDefault_, 3655, kVolumeTop, kRowHeight, kRowHeight);
  cmbMultiSessionString_ = new QLabel("M&ultisessie:", this);
  cmbMultiSessionString_->setObjectName("cmbMultiSessionString");
  Place(cmbMultiSessionString_, 4110, kVolumeTop + 30, 1100, kLabelHeight);
  cmbMultiSession_ = new QComboBox(this);
  cmbMultiSession_->setObjectName("cmbMultiSession");
  cmbMultiSessionString_->setBuddy(cmbMultiSession_);
  Place(cmbMultiSession_, kMultiSessionLeft, kVolumeTop, kMultiSessionMaximum, kRowHeight);

  connect(txtVolume_, &QLineEdit::textChanged, this, [this] { txtVolume_Change(); });
  connect(btnNow_, &QPushButton::clicked, this, [this] { SetVolumeLabel(TimestampText()); });
  connect(btnDateTimeDefault_, &QPushButton::clicked, this,
          [this] { SetVolumeLabel(kDateTimeLabel); });
  // This handler writes straight into the record, so code that fills or presets the combo box
  // blocks its signals first.
  connect(cmbMultiSession_, &QComboBox::currentIndexChanged, this,
          [this] { cmbMultiSession_Click(); });

  BuildEntryList();
  FollowsWindowSize(cmbMultiSession_, kMultiSessionMaximum, -1);

  sbrJob_ = new QStatusBar(this);
  sbrJob_->setObjectName("sbrJob");
  sbrJob_->setSizeGripEnabled(false);
  pctUsed_ = new CapacityBarBox(this);
  pctUsed_->setObjectName("pctUsed");
  pctUsed_->raise();
  for (QWidget* control : std::initializer_list<QWidget*>{sbrJob_, pctUsed_, pctDragHere_})
    PlacedFromTheEdges(control);
}

void frmJobData::BuildEntryList() {
  lvwDList_ = new QTreeWidget(this);
  lvwDList_->setObjectName("lvwDList");
  lvwDList_->setRootIsDecorated(false);
  lvwDList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvwDList_->setHeaderLabels(
      {"Map of bestand als op schijf", "Bron", "Mappen", "Bestanden", "Grootte op schijf"});
  lvwDList_->header()->setSectionsClickable(true);
  // The list takes drops only while the job is editable and no walk is running. AddPaths checks
  // this again, as the state can change before the timer fires.
  SetEditList({lvwDList_, "mnuEditModify", [this] { Command_Modify(); },
               [this] { return JobIsEditable() && !walking_; },
               [this](std::vector<std::string> files) {
                 lvwDList_->setFocus();
                 // The drop ends first; the adding may ask questions.
                 QTimer::singleShot(0, this, [this, files = std::move(files)] { AddPaths(files); });
               }});
  SetGridLines(lvwDList_, Settings().GridLines != 0);
  Place(lvwDList_, 60, kListTop, 6600, 2000);
  connect(lvwDList_->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { lvwDList_ColumnClick(column); });
  // A walk sets the rows itself, so selection changes during it are passed over.
  connect(lvwDList_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!walking_ && JobIsEditable()) RefreshEditCommands(Slot());
  });

  pctDragHere_ = new QLabel("(Sleep de bestanden en mappen naar deze lijst)", this);
  pctDragHere_->setObjectName("pctDragHere");
  // The hint lies on top of the list, so mouse events have to pass through it to reach the list
  // beneath.
  pctDragHere_->setAttribute(Qt::WA_TransparentForMouseEvents);
  pctDragHere_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Place(pctDragHere_, 60, kListTop + kDropHintBelowListTop, kDragHintWidth, kLabelHeight);
  pctDragHere_->raise();
}

// --- Loading ---

void frmJobData::LoadKindControls() {
  {
    // Without the blocker the first addItem would select index 0, run cmbMultiSession_Click and
    // overwrite the record's MultiSession with -1 before it is read below.
    const QSignalBlocker block(cmbMultiSession_);
    cmbMultiSession_->clear();
    cmbMultiSession_->addItem("Nieuw volume");
    cmbMultiSession_->addItem("Laatste track laden");
    for (int track = 1; track <= kLastTrackChoice; ++track)
      cmbMultiSession_->addItem(Text(FormatText("Track %1 laden", track)));
  }
  SetVolumeLabel(Record().VolumeLabel);
  {
    const QSignalBlocker block(cmbMultiSession_);
    // The record counts from -1: -1 is a new volume at index 0, 0 the last track at index 1, and 5
    // is "Track 5 laden" at index 6. A value outside the list falls back to index 0.
    const std::int32_t index = Record().MultiSession + 1;
    cmbMultiSession_->setCurrentIndex(index >= 0 && index < cmbMultiSession_->count() ? index : 0);
  }
  // Called by hand because the signals were blocked. It writes the shown choice back, so an
  // out-of-range value in the record becomes -1.
  cmbMultiSession_Click();
  LoadEntries();
  // The list keeps room for its drop hint.
  FollowsWindowSize(lvwDList_, DropHintWidthTwips() + kDropHintRight + 60, kLeastListHeight);
}

int frmJobData::DropHintWidthTwips() const {
  // Takes the wider of the fixed width and what the label's text needs, so a larger font does not
  // cut the hint off.
  return std::max(kDragHintWidth, PixelsToTwips(pctDragHere_->sizeHint().width()));
}

int frmJobData::ReservedBelowTwips() const { return kStatusBarHeight + 30; }

void frmJobData::LoadEntries() {
  // The list's lines are the entries' identities: the record keeps them
  // one per line, and its count is theirs.
  const std::vector<std::string> lines = SplitEntryLines(Record().EntryList);
  // Splitting and joining drops empty lines and gives each line its CR LF. Line numbers used as
  // keys and the entry count rely on this form.
  Record().EntryList = JoinEntryLines(lines);
  Record().EntryCount = static_cast<std::int32_t>(lines.size());
  if (!lines.empty()) ShowBusyStatus(kScanningText);
  // The walk adds each measurement to the totals, so they must start from zero.
  ClearTotals();
  UpdateEntriesList(Record().EntryList, 0, true);
  if (!StillOpen()) return;
  UpdateEntriesTotal();
  if (!lines.empty()) ShowBusyStatus("");
}

// QLineEdit sends textChanged only when the text differs. With an equal text the handler is called
// directly, so the record gets the label either way.
void frmJobData::SetVolumeLabel(const std::string& label) {
  const QString text = Text(label);
  if (txtVolume_->text() == text)
    txtVolume_Change();
  else
    txtVolume_->setText(text);
}

void frmJobData::txtVolume_Change() {
  if (!StillOpen()) return;
  Record().VolumeLabel = txtVolume_->text().toStdString();
  MarkJobModified(Slot());
}

void frmJobData::cmbMultiSession_Click() {
  if (!StillOpen() || cmbMultiSession_->currentIndex() < 0) return;
  // The inverse of the mapping in LoadKindControls: index 0 is stored as -1 and index 6 as 5.
  Record().MultiSession = cmbMultiSession_->currentIndex() - 1;
  MarkJobModified(Slot());
}

// --- The list ---

bool frmJobData::StillOpen() const {
  // The slot may have been freed, or given to another window, while events ran. Comparing the
  // slot's window with this one stops a closed window from writing into another job's record.
  return !IsUnloaded() && Jobs().IsSlot(Slot()) && Jobs().Window(Slot()) == this;
}

// The entry condition of the editing commands; it also turns them away while a walk or a name
// check is under way.
bool frmJobData::CanEdit() const { return StillOpen() && JobIsEditable() && !walking_; }

void frmJobData::ClearTotals() {
  JobRunState& state = RunState();
  state.FolderCount = 0;
  state.FileCount = 0;
  state.DataKB = 0;
}

void frmJobData::AddToTotals(const FolderMeasure& measure) {
  JobRunState& state = RunState();
  state.FolderCount = ClampedSum(std::int64_t{state.FolderCount} + measure.folders);
  state.FileCount = ClampedSum(std::int64_t{state.FileCount} + measure.files);
  state.DataKB = ClampedSum(state.DataKB + measure.kilobytes);
}

// Uses the figures stored in the row at its last measurement, so nothing is read from disk and the
// amount equals what was added. It must run before the row is deleted.
void frmJobData::SubtractRow(const QTreeWidgetItem* row) {
  JobRunState& state = RunState();
  state.FolderCount =
      ClampedSum(std::int64_t{state.FolderCount} - row->data(0, kEntryFoldersRole).toInt());
  state.FileCount =
      ClampedSum(std::int64_t{state.FileCount} - row->data(0, kEntryFilesRole).toInt());
  state.DataKB = ClampedSum(state.DataKB - row->data(0, kEntrySizeRole).toLongLong());
}

QTreeWidgetItem* frmJobData::RowOfKey(int key) const { return RowOfKeyIn(lvwDList_, key); }

// Measures each line of entryList and shows it in a row. The index is the line number before the
// first line: with 3 existing entries a new batch gets keys 4, 5 and so on. With add set, new rows
// are made unconditionally; otherwise rows with the same key are reused. Rows without a line are
// not removed here. Returns true when each source was found, and false too when the window closed
// on the way.
bool frmJobData::UpdateEntriesList(const std::string& entryList, int index, bool add) {
  if (!StillOpen()) return false;
  // Clicks and keys wait while the walk lets messages through.
  const bool wasDisabled = testAttribute(Qt::WA_Disabled);
  // The earlier states are saved and put back at the end, so a caller that had already disabled
  // the window finds it as it left it.
  const bool wasWalking = walking_;
  setEnabled(false);
  walking_ = true;
  const bool hideList = add && entryList.size() > kLongBatch;
  if (hideList) {
    lvwDList_->hide();
    pctDragHere_->hide();
  }
  bool allFound = true;
  // Runs after each match in a folder walk, which keeps the program responsive. Returning false
  // once the window is gone ends the walk early.
  const auto keepGoing = [this] {
    GoEventsHook(0);
    return StillOpen();
  };
  for (const std::string& line : SplitEntryLines(entryList)) {
    ++index;
    const DataEntry entry = ParseEntryLine(line);
    const FolderMeasure measure = MeasureFolder(entry.source, keepGoing);
    // A closed window also makes the measurement come back as not found, so this test has to come
    // before the row is drawn as missing.
    if (!StillOpen()) return false;
    const RowContent row = ContentOf(index, entry, measure);
    Apply(RowFor(lvwDList_, index, add), row);
    MirrorIntoWizard(row, add);
    if (measure.found)
      AddToTotals(measure);
    else
      allFound = false;
  }
  if (hideList) lvwDList_->show();
  // Sorting waits until the rows are filled, so new entries take their place in the chosen order
  // once for the whole batch.
  SortAgain();
  walking_ = wasWalking;
  setEnabled(!wasDisabled);
  return allFound;
}

void frmJobData::UpdateEntriesTotal() {
  if (!StillOpen()) return;
  const std::int32_t entries = Record().EntryCount;
  // An empty job skips the estimate and counts as 0 sectors.
  const std::int32_t sectors = entries > 0 ? EstimateDataSectors(Slot()) : 0;
  const JobRunState& state = RunState();
  const std::string text = EntriesStatusText(entries, state.FolderCount, state.FileCount, sectors);
  // During a long first batch the list is hidden while the record still counts no entries, so the
  // hint has to stay hidden as well.
  pctDragHere_->setVisible(entries == 0 && !lvwDList_->isHidden());
  DrawCapacityBar(*pctUsed_, Slot(), sectors, text);
  if (WizardIsActive() && DataJobServices().wizardDataStatus) {
    if (QLabel* status = DataJobServices().wizardDataStatus()) status->setText(Text(text));
  }
}

// Measures the whole record again into the existing rows. It does not remove surplus rows: whoever
// shortens the record must delete its rows first.
void frmJobData::RebuildList() {
  ClearTotals();
  UpdateEntriesList(Record().EntryList, 0, false);
}

void frmJobData::FinishListChange() {
  UpdateEntriesTotal();
  RefreshEditCommands(Slot());
}

// Returns the rows in the order shown, from the top, so the first one follows the current sorting
// and not the order of clicking.
std::vector<QTreeWidgetItem*> frmJobData::SelectedRows() const {
  std::vector<QTreeWidgetItem*> rows;
  for (int index = 0; index < lvwDList_->topLevelItemCount(); ++index) {
    QTreeWidgetItem* item = lvwDList_->topLevelItem(index);
    if (item->isSelected()) rows.push_back(item);
  }
  return rows;
}

void frmJobData::SortAgain() {
  // A negative sort column means that no header was clicked yet, and the rows then keep the order
  // in which they were added.
  if (sortColumn_ >= 0) lvwDList_->sortItems(sortColumn_, sortOrder_);
}

void frmJobData::lvwDList_ColumnClick(int column) {
  if (column == sortColumn_) {
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  } else {
    sortColumn_ = column;
    sortOrder_ = Qt::AscendingOrder;
  }
  SortAgain();
}

// --- Adding ---

void frmJobData::AddEntries(const std::string& paths, int /*count*/) {
  AddPaths(SplitPathLines(paths));
}

// Gives the destination typed for one candidate. Cancel, an empty destination and a window closed
// meanwhile all give nothing, which CollectEntries takes as a stop.
std::optional<std::string> frmJobData::AskDestination(const PathCandidate& candidate) {
  frmModifyFolder dialog(kModifyWhileAdding, 1, candidate.partialDiscPath,
                         JoinEntryLines({candidate.source}), window());
  const int result = RunJobDialog(dialog);
  if (result != QDialog::Accepted || dialog.Destination().empty() || !StillOpen())
    return std::nullopt;
  return dialog.Destination();
}

void frmJobData::TellRefused(const std::vector<std::string>& names) {
  if (!names.empty()) ShowMessage(RefusedNamesMessage(names), MbIconExclamation);
}

void frmJobData::AddPaths(const std::vector<std::string>& paths) {
  if (!CanEdit()) return;
  // The policy is passed as a function, so a changed setting counts from the next path on. While
  // the wizard is active it is the partial path, and no destination is asked.
  const AddOutcome outcome = CollectEntries(
      paths, Record().EntryList,
      [] { return WizardIsActive() ? kDropPartialPath : Settings().DropMode; },
      [this](const PathCandidate& candidate) { return AskDestination(candidate); });
  if (!StillOpen()) return;
  TellRefused(outcome.refused);
  if (outcome.lines.empty() || !StillOpen()) return;
  MarkJobModified(Slot());
  ShowBusyStatus(std::string("Er worden bestanden toegevoegd") + "...");
  const std::vector<std::string> before = SplitEntryLines(Record().EntryList);
  // The new rows are numbered on from the existing lines. The record is extended only after the
  // walk, in the same order, so keys and line numbers agree again.
  UpdateEntriesList(JoinEntryLines(outcome.lines), static_cast<int>(before.size()), true);
  if (StillOpen()) {
    std::vector<std::string> lines = before;
    lines.insert(lines.end(), outcome.lines.begin(), outcome.lines.end());
    Record().EntryList = JoinEntryLines(lines);
    Record().EntryCount = static_cast<std::int32_t>(lines.size());
    FinishListChange();
  }
  ShowBusyStatus("");
}

void frmJobData::Command_Add() {
  if (!CanEdit()) return;
  std::string files;
  frmMain* owner = JobWindowServices().main;
  const std::int32_t count = UtilityLibrary::Instance().GetFilenameForOpenOrSave(
      owner, QZSUB_OPEN_MANY, "Aan gegevensschijf toe te voegen bestanden",
      "Alle bestanden (*.*)|*.*|", files);
  // The file dialog runs its own event loop, so the window may have closed behind it.
  if (!StillOpen()) return;
  if (count > 0) AddEntries(files, count);
  if (StillOpen()) lvwDList_->setFocus();
}

void frmJobData::Command_AddFolder() {
  if (!CanEdit()) return;
  std::string folder;
  const std::int32_t chosen = UtilityLibrary::Instance().ShellGetFolder(
      this, "Aan gegevensschijf toe te voegen map", folder);
  if (!StillOpen()) return;
  if (chosen > 0) AddEntries(folder, 1);
  if (StillOpen()) lvwDList_->setFocus();
}

void frmJobData::Command_Paste() {
  if (!CanEdit()) return;
  const std::vector<std::string> files = ClipboardFilesToPaste();
  if (files.empty()) return;
  std::vector<std::string> refused;
  std::vector<std::string> names;
  // Names that the list cannot hold are set apart first, so one message covers them together
  // instead of one for each AddPaths call.
  for (const std::string& file : files) (FitsEntryList(file) ? names : refused).push_back(file);
  TellRefused(refused);
  // One name at a time: a question answered with Cancel passes over that name only.
  for (const std::string& name : names) {
    if (!StillOpen()) return;
    AddPaths({name});
  }
}

// --- Deleting and changing ---

void frmJobData::Command_Delete() {
  if (!CanEdit()) return;
  const std::vector<QTreeWidgetItem*> rows = SelectedRows();
  if (rows.empty()) return;
  // Taken before rows disappear; SelectAfterDelete uses it to keep the selection near the same
  // place.
  const int firstPosition = lvwDList_->indexOfTopLevelItem(rows.front());
  std::vector<int> keys;
  for (const QTreeWidgetItem* row : rows) keys.push_back(row->data(0, kEntryKeyRole).toInt());
  // Highest key first, since each removal lowers the keys above it. For keys 2 and 5, removing 5
  // leaves 2 valid; removing 2 first would turn 5 into 4, and key 5 would then hit the entry that
  // used to be 6.
  std::sort(keys.begin(), keys.end(), std::greater<>());
  for (const int key : keys) {
    if (QTreeWidgetItem* row = RowOfKey(key)) {
      SubtractRow(row);
      delete row;
    }
    // Keys stay equal to line numbers.
    for (int index = 0; index < lvwDList_->topLevelItemCount(); ++index) {
      QTreeWidgetItem* item = lvwDList_->topLevelItem(index);
      const int itemKey = item->data(0, kEntryKeyRole).toInt();
      if (itemKey > key) item->setData(0, kEntryKeyRole, itemKey - 1);
    }
  }
  // The keys still hold the original line numbers, and the record has not been changed yet, so
  // both fit together here.
  const std::vector<std::string> lines =
      DeleteEntryLines(SplitEntryLines(Record().EntryList), keys);
  Record().EntryList = JoinEntryLines(lines);
  Record().EntryCount = static_cast<std::int32_t>(lines.size());
  SelectAfterDelete(firstPosition);
  FinishListChange();
  MarkJobModified(Slot());
}

void frmJobData::SelectAfterDelete(int position) {
  const int count = lvwDList_->topLevelItemCount();
  if (count == 0) return;
  // The row that moved up into the gap is selected, or the last one when the end was deleted: with
  // position 9 and 9 rows left, position 8 is taken.
  QTreeWidgetItem* item = lvwDList_->topLevelItem(std::min(position, count - 1));
  lvwDList_->clearSelection();
  lvwDList_->setCurrentItem(item);
  item->setSelected(true);
}

void frmJobData::Command_DeleteAll() {
  if (!CanEdit()) return;
  // A single entry goes without a question; with several, "no" is the default button.
  if (Record().EntryCount > 1 && ShowMessage("Weet u zeker dat u deze taak wilt verwijderen?",
                                             MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes)
    return;
  if (!CanEdit()) return;
  // The rows have to go here, because the refresh below reuses rows but does not remove them. That
  // refresh also sets the totals back to zero.
  lvwDList_->clear();
  Record().EntryCount = 0;
  Record().EntryList.clear();
  Command_Refresh();
  if (StillOpen()) MarkJobModified(Slot());
}

void frmJobData::Command_Modify() {
  if (!CanEdit()) return;
  const std::vector<QTreeWidgetItem*> rows = SelectedRows();
  if (rows.empty()) return;
  std::vector<std::string> lines = SplitEntryLines(Record().EntryList);
  std::vector<int> keys;
  std::vector<DataEntry> selected;
  std::vector<std::string> sources;
  for (const QTreeWidgetItem* row : rows) {
    const int key = row->data(0, kEntryKeyRole).toInt();
    // A key without a line in the record is skipped in all three lists, so keys, selected and
    // sources stay parallel.
    if (key < 1 || key > static_cast<int>(lines.size())) continue;
    keys.push_back(key);
    selected.push_back(ParseEntryLine(lines[key - 1]));
    sources.push_back(selected.back().source);
  }
  if (selected.empty()) return;
  const std::string discPath = selected.front().discPath;
  const std::string sourceText = JoinEntryLines(sources);
  frmModifyFolder dialog(kModifyExistingEntries, static_cast<int>(selected.size()), discPath,
                         sourceText, window());
  RunJobDialog(dialog);
  if (!CanEdit()) return;
  const std::string& destination = dialog.Destination();
  // An empty destination, or a destination and sources that are both unchanged, ends the command
  // before the job is marked as modified.
  if (destination.empty() || (destination == discPath && dialog.Entries() == sourceText)) return;
  const std::vector<DataEntry> moved = MovedEntries(selected, destination, dialog.Entries());
  // The list may have changed while the dialog was up only through this window.
  lines = SplitEntryLines(Record().EntryList);
  for (std::size_t index = 0; index < moved.size(); ++index) {
    const int key = keys[index];
    if (key > static_cast<int>(lines.size())) continue;
    // Each moved entry goes back to the line it came from. The number of lines and the keys stay
    // the same, so EntryCount needs no update and the rows can be reused.
    lines[key - 1] = EntryLineOf(moved[index]);
  }
  Record().EntryList = JoinEntryLines(lines);
  RebuildList();
  if (!StillOpen()) return;
  FinishListChange();
  MarkJobModified(Slot());
}

// --- Other commands ---

void frmJobData::Command_Refresh() {
  if (!CanEdit()) return;
  ShowBusyStatus(kScanningText);
  RebuildList();
  if (StillOpen()) FinishListChange();
  ShowBusyStatus("");
}

void frmJobData::Command_Properties() {
  if (!CanEdit()) return;
  const std::vector<QTreeWidgetItem*> rows = SelectedRows();
  if (rows.empty()) return;
  // With several rows selected, the topmost one is used. The source column can be read as shown,
  // since it gets no leading space, unlike the disc path.
  const std::string source = rows.front()->text(kColumnSource).toStdString();
  UtilityLibrary::Instance().InvokeShellProperties(WithoutFolderContents(source));
}

void frmJobData::Command_Options() {
  if (!CanEdit()) return;
  frmDataOptions options(Slot(), window());
  const int result = RunJobDialog(options);
  if (!StillOpen() || result != QDialog::Accepted) return;
  MarkJobModified(Slot());
  // The file system decides the estimate.
  UpdateEntriesTotal();
}

void frmJobData::Command_CheckNames() {
  if (!CanEdit() || Record().EntryCount == 0) return;
  const bool wasDisabled = testAttribute(Qt::WA_Disabled);
  setEnabled(false);
  // Blocks the editing commands while the scan runs. CanEdit has just shown that no walk was
  // active, so it can simply be set to false afterwards.
  walking_ = true;
  ShowBusyStatus(kScanningText);
  const auto& scan = JobExecutionHooks().scanJobFiles;
  // A missing scan hook counts as not scanned, and no message follows.
  const bool scanned = scan && scan(Slot(), 0);
  ShowBusyStatus("");
  if (!StillOpen()) return;
  walking_ = false;
  setEnabled(!wasDisabled);
  // Offending names the check has shown itself; a walk that did not run says nothing.
  if (scanned && RunState().BadNames.empty()) {
    ShowMessage(
        "Alle mappen en de bestandsnamen van deze taak lijken leesbaar en voldoen aan de regels "
        "van het gekozen bestandssysteem.",
        MbIconInformation);
  }
}

void frmJobData::Command_FileVerify() {
  if (!CanEdit() || Record().EntryCount == 0) return;
  ShowBusyStatus(kScanningText);
  ClearTotals();
  // Does the work of RebuildList, but keeps the result: verification goes on only when each source
  // was found.
  const bool allFound = UpdateEntriesList(Record().EntryList, 0, false);
  if (StillOpen()) FinishListChange();
  ShowBusyStatus("");
  if (!StillOpen()) return;
  if (!allFound) {
    ShowMessage(kMissingSources, MbIconInformation);
    return;
  }
  if (DataJobServices().showFileVerify) DataJobServices().showFileVerify(Slot());
}

// --- Enabling and layout ---

void frmJobData::MoveKindControls(int deltaTwips) {
  // The status bar and the capacity bar are left out, as LayoutKindControls places them from the
  // bottom edge of the window.
  for (QWidget* control : std::initializer_list<QWidget*>{
           lblVolumeString_, txtVolume_, btnNow_, btnDateTimeDefault_, cmbMultiSession_,
           cmbMultiSessionString_, lvwDList_, pctDragHere_})
    MoveByTwips(control, deltaTwips);
}

// The list is not in this group; its editing is held back by CanEdit and the drop condition, so it
// can still be scrolled and sorted.
void frmJobData::EnableKindControls(bool enable) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{txtVolume_, btnDateTimeDefault_, btnNow_, cmbMultiSession_})
    control->setEnabled(enable);
}

void frmJobData::LayoutKindControls() {
  const int inner = InnerWidthTwips();
  const int innerHeight = InnerHeightTwips();
  Place(cmbMultiSession_, LeftTwips(cmbMultiSession_), TopTwips(cmbMultiSession_),
        HeldWithin(inner - LeftTwips(cmbMultiSession_) - 45, kComboMinimum, kMultiSessionMaximum),
        kRowHeight);
  const int listWidth = inner - 60;
  const int listHeight = innerHeight - TopTwips(lvwDList_) - kStatusBarHeight - 30;
  // In a window too small for a list of positive size, the list keeps its last place.
  if (listWidth > 0 && listHeight > 0)
    Place(lvwDList_, LeftTwips(lvwDList_), TopTwips(lvwDList_), listWidth, listHeight);
  const int hintWidth = DropHintWidthTwips();
  Place(pctDragHere_, std::max(0, inner - kDropHintRight - hintWidth),
        TopTwips(lvwDList_) + kDropHintBelowListTop, hintWidth, kLabelHeight);
  const int barTop = innerHeight - kStatusBarHeight;
  Place(sbrJob_, 0, barTop, inner, kStatusBarHeight);
  // The bar's left edge and width depend on whether the window is maximised; max keeps the width
  // from going negative in a narrow window.
  const bool maximised = WindowState() == WindowMaximized;
  Place(pctUsed_, maximised ? 60 : 30, barTop + 15, std::max(0, inner - (maximised ? 30 : 360)),
        kStatusBarHeight - 30);
  pctUsed_->raise();
  // The capacity bar is drawn for its current size, so it has to be redrawn after being placed.
  UpdateEntriesTotal();
}

}  // namespace velto
