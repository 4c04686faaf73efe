#include "AudioJobWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <filesystem>

#include "AudioOptionsDialogs.h"
#include "AudioSources.h"
#include "CapacityBar.h"
#include "CdTextDialogs.h"
#include "DataEntries.h"
#include "DataJobWindow.h"
#include "JobFrame.h"
#include "JobWindowHost.h"
#include "app/engine/AudioTracks.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/BusyStatus.h"
#include "app/shell/JobRecord.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/Twips.h"
#include "app/shell/UtilityLibrary.h"
#include "utility/QzSub.h"

namespace velto {
namespace {

// An audio job opens at 16x, whatever speed it was saved with.
constexpr std::int32_t kAudioLoadSpeed = 16;
constexpr int kStatusBarHeight = 855;
constexpr int kLabelHeight = 255;
constexpr int kDragHintWidth = 3600;
constexpr int kDropHintRight = 120;
constexpr int kDropHintBelowListTop = 360;
constexpr char kEndRowText[] = "  <<< >>> ";
constexpr char kIsoRule[] =
    "De ISO-track moet uniek zijn en moet de eerste track van een mixed-mode-schijf zijn.";
constexpr int kTrackIconRole = Qt::UserRole + 20;

JobWindowTraits AudioTraits() {
  JobWindowTraits traits;
  traits.kind = JobKindAudio;
  traits.windowName = "frmJobAudio";
  traits.editButtons = {"btbAdd",    "btbAddFinder",  "btbAddTrackFromCD", "btbUp",
                        "btbDown",   "btbDelete",     "btbDeleteAll",      "btbSepPregap",
                        "btbPregap", "btbSepOptions", "btbOptions",        "btbCDText",
                        "btbSep1",   "btbImage",      "btbRefresh"};
  return traits;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

void RefreshEditCommands(int slot) {
  if (JobExecutionHooks().refreshEditCommands) JobExecutionHooks().refreshEditCommands(slot);
}

QIcon TrackPicture(const std::string& key) {
  const QStyle* style = QApplication::style();
  if (key == "00I") return style->standardIcon(QStyle::SP_MessageBoxWarning);
  if (key == "11I") return style->standardIcon(QStyle::SP_DriveCDIcon);
  if (key == "91I") return style->standardIcon(QStyle::SP_DriveCDIcon);
  return style->standardIcon(QStyle::SP_MediaVolume);
}

std::string TwoDigits(int number) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", number);
  return text;
}

bool IsIsoPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".iso";
}

// An ISO track's length in sectors of its own block size.
std::int32_t IsoSectors(const std::string& path) {
  std::error_code failure;
  const auto bytes = std::filesystem::file_size(path, failure);
  if (failure) return 0;
  return static_cast<std::int32_t>(bytes / 2048);
}

bool Present(const TrackEntry& track) {
  std::error_code ignored;
  return track.TrackKind == kTrackFromCd ||
         std::filesystem::is_regular_file(track.SourcePath, ignored);
}

// Lines of a CR LF list; a line that holds a line break of its own cannot be one.
std::string PopSource(std::string& list) {
  const std::size_t end = list.find('\n');
  std::string line = list.substr(0, end);
  list = end == std::string::npos ? std::string() : list.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The CR LF list of the sources and their count. A name with a line break
// of its own cannot stand in such a list: it is refused as not recognised.
std::string SourceList(const std::vector<std::string>& paths, int& count) {
  std::string list;
  count = 0;
  for (const std::string& path : paths) {
    if (path.find_first_of("\r\n") != std::string::npos) {
      ShowMessage(NotRecognisedText(path), MbIconInformation);
      continue;
    }
    list += path + "\r\n";
    ++count;
  }
  return list;
}

}  // namespace

frmJobAudio::frmJobAudio(int slot, QWidget* parent)
    : ListJobWindow(slot, AudioTraits(), "lvwAList", parent) {
  QTreeWidget* list = lvwAList();
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setHeaderLabels({"Track - Bestand", "Type", "Begininterval", "Starten", "Duur", "ISRC"});
  list->viewport()->installEventFilter(this);
  list->installEventFilter(this);
  SetGridLines(list, Settings().GridLines != 0);
  list->setColumnWidth(kColumnTrack, 320);
  list->setColumnWidth(kColumnType, 190);
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (JobIsEditable()) RefreshEditCommands(Slot());
  });
  pctDragHere_ = new QLabel("(Sleep de audiobestanden naar deze lijst)", this);
  pctDragHere_->setObjectName("pctDragHere");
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

std::int32_t frmJobAudio::SpeedAtLoad() const { return kAudioLoadSpeed; }

void frmJobAudio::LoadKindControls() {
  lvwAList()->clear();
  UpdateTrackList(1, MaxJobTracks);
}

bool frmJobAudio::StillOpen() const { return Jobs().IsSlot(Slot()) && Jobs().Window(Slot()); }

int frmJobAudio::ReservedBelowTwips() const { return kStatusBarHeight + 30; }

void frmJobAudio::MoveKindControls(int deltaTwips) {
  ListJobWindow::MoveKindControls(deltaTwips);
  MoveByTwips(pctDragHere_, deltaTwips);
}

void frmJobAudio::LayoutKindControls() {
  const int inner = InnerWidthTwips();
  const int innerHeight = InnerHeightTwips();
  QTreeWidget* list = lvwAList();
  const int listHeight = innerHeight - TopTwips(list) - kStatusBarHeight - 30;
  if (inner > 60 && listHeight > 0)
    Place(list, LeftTwips(list), TopTwips(list), inner - 60, listHeight);
  // The hint is as wide as its text needs.
  const int hintWidth = std::max(kDragHintWidth, PixelsToTwips(pctDragHere_->sizeHint().width()));
  Place(pctDragHere_, std::max(0, inner - kDropHintRight - hintWidth),
        TopTwips(list) + kDropHintBelowListTop, hintWidth, kLabelHeight);
  pctDragHere_->raise();
  const int barTop = innerHeight - kStatusBarHeight;
  Place(sbrJob_, 0, barTop, inner, kStatusBarHeight);
  Place(pctUsed_, 30, barTop + 15, std::max(0, inner - 360), kStatusBarHeight - 30);
  pctUsed_->raise();
  UpdateTrackList(0, 0);
}

// --- The list ---

std::int32_t frmJobAudio::UpdateTrackList(int first, int last) {
  if (!StillOpen()) return -1;
  JobRecord& record = Record();
  QTreeWidget* list = lvwAList();
  const int count = std::clamp<int>(record.TrackCount, 0, MaxJobTracks);
  while (list->topLevelItemCount() > count + 1) delete list->topLevelItem(0);
  while (list->topLevelItemCount() < count + 1)
    list->insertTopLevelItem(0, new QTreeWidgetItem({" "}));
  const bool grid = Settings().GridLines != 0;
  const bool sectors = Settings().ShowSectors != 0;
  std::int32_t position = 0;
  bool missing = false;
  for (int i = 1; i <= count; ++i) {
    TrackEntry& track = record.Tracks[static_cast<std::size_t>(i - 1)];
    QTreeWidgetItem* row = list->topLevelItem(i - 1);
    const bool shown = i >= first && i <= last;
    if (shown) {
      row->setText(kColumnTrack, Text(TwoDigits(i) + " - " + track.SourcePath));
      row->setForeground(kColumnTrack, QBrush());
    }
    if (!Present(track)) {
      missing = true;
      if (shown) {
        row->setIcon(kColumnTrack, TrackPicture("00I"));
        row->setData(kColumnTrack, kTrackIconRole, "00I");
        for (int column = 1; column < kAudioListColumns; ++column)
          row->setText(column, grid ? " " : "");
      }
      continue;
    }
    if (track.TrackKind == kTrackIso) track.Length = IsoSectors(track.SourcePath);
    const std::int32_t pregap = PregapInEffect(record, i - 1);
    const std::int32_t start = i > 1 ? position + pregap : position;
    if (shown) {
      const std::string key = TwoDigits(track.TrackKind) + "I";
      row->setIcon(kColumnTrack, TrackPicture(key));
      row->setData(kColumnTrack, kTrackIconRole, Text(key));
      row->setText(kColumnType, Text(track.Description));
      row->setText(kColumnPregap, Text(FormatSectorsAsTime(pregap, sectors)));
      row->setText(kColumnStart, Text(FormatSectorsAsTime(start, sectors)));
      row->setText(kColumnLength, Text(track.TrackKind == kTrackIso
                                           ? FormatSectorsAsSize(track.Length, false, sectors)
                                           : FormatSectorsAsTime(track.Length, sectors)));
      row->setText(kColumnIsrc, Text(track.Isrc + " "));
    }
    position = start + track.Length;
    if (i < count && record.CdRecordType < 3) position += 2;
  }
  QTreeWidgetItem* end = list->topLevelItem(count);
  end->setText(kColumnTrack, kEndRowText);
  end->setIcon(kColumnTrack, QIcon());
  end->setData(kColumnTrack, kTrackIconRole, QVariant());
  end->setForeground(kColumnTrack, QBrush(Qt::gray));
  for (int column = 1; column < kAudioListColumns; ++column) end->setText(column, "");
  end->setSelected(false);

  const std::string status =
      count > 0 ? FormatText("%1 track(s)", count) + " - " +
                      FormatText("Totale lengte: %1", FormatSectorsAsTime(position, sectors))
                : std::string();
  pctDragHere_->setVisible(count == 0 && !list->isHidden());
  DrawCapacityBar(*pctUsed_, Slot(), position, status);
  return missing ? -1 : position;
}

std::vector<int> frmJobAudio::SelectedTracks() const {
  std::vector<int> tracks;
  const QTreeWidget* list = lvwAList();
  const int count = std::clamp<int>(Jobs().Record(Slot()).TrackCount, 0, MaxJobTracks);
  for (int i = 0; i < count && i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) tracks.push_back(i + 1);
  return tracks;
}

int frmJobAudio::InsertPosition() const {
  const std::vector<int> selected = SelectedTracks();
  return selected.empty() ? Jobs().Record(Slot()).TrackCount + 1 : selected.front();
}

void frmJobAudio::AfterChange(int first, int last) {
  UpdateTrackList(first, last);
  RefreshEditCommands(Slot());
  MarkJobModified(Slot());
}

void frmJobAudio::SelectRow(int row) {
  QTreeWidget* list = lvwAList();
  if (row < 0 || row >= list->topLevelItemCount()) return;
  list->clearSelection();
  QTreeWidgetItem* item = list->topLevelItem(row);
  list->setCurrentItem(item);
  item->setSelected(true);
  list->scrollToItem(item);
}

// --- Adding ---

void frmJobAudio::AddTracks(int position, const std::string& sources, int count) {
  if (!StillOpen() || !JobIsEditable()) return;
  JobRecord& record = Record();
  if (count + record.TrackCount >= 100) {
    if (ShowMessage("Een audio-CD kan maximaal 99 tracks bevatten. Wilt u de tracks na nummer 99 "
                    "blijven overslaan?",
                    MbYesNo | MbIconQuestion) != IdYes)
      return;
    if (record.TrackCount >= MaxJobTracks) return;
    count = MaxJobTracks - record.TrackCount;
  }
  QApplication::setOverrideCursor(Qt::BusyCursor);
  std::string list = sources;
  position = std::clamp(position, 1, record.TrackCount + 1);
  for (int i = 1; i <= count; ++i) {
    if (!StillOpen()) break;
    const std::string path = DriveLetterPath(PopSource(list));
    AudioSource source;
    if (IsIsoPath(path)) {
      bool hasIso = false;
      for (int t = 0; t < record.TrackCount; ++t)
        hasIso = hasIso || record.Tracks[t].TrackKind == kTrackIso;
      if (position != 1 || hasIso) {
        ShowMessage(kIsoRule, MbIconInformation);
        break;
      }
      source.description = "ISO-beeldbestand";
      source.kind = kTrackIso;
      source.length = IsoSectors(path);
    } else {
      const int result = IdentifyAudioFile(path, i == count, source);
      if (result == -1) break;
      if (result == 0) continue;
    }
    if (!StillOpen()) break;
    for (int t = record.TrackCount; t >= position; --t) record.Tracks[t] = record.Tracks[t - 1];
    TrackEntry& entry = record.Tracks[static_cast<std::size_t>(position - 1)];
    entry = TrackEntry{};
    entry.SourcePath =
        source.kind == kTrackFromCd
            ? FormatText3("Track %1 van schijfnummer:%2", TwoDigits(source.track),
                          FormatDiscSerial(static_cast<std::int32_t>(source.discId)), "")
            : path;
    entry.Description = source.description;
    entry.TrackKind = source.kind;
    entry.Length = source.length;
    entry.Pregap = source.kind == kTrackIso ? 150 : 0;
    entry.SourceStart = source.start;
    entry.SourceDiscId = std::to_string(source.discId);
    ++position;
    ++record.TrackCount;
  }
  QApplication::restoreOverrideCursor();
  if (!StillOpen()) return;
  UpdateTrackList(1, MaxJobTracks);
  MarkJobModified(Slot());
}

void frmJobAudio::AddFromDialog(const char* title, const char* filter) {
  if (!JobIsEditable()) return;
  std::string files;
  const std::int32_t count = UtilityLibrary::Instance().GetFilenameForOpenOrSave(
      JobWindowServices().main, QZSUB_OPEN_MANY, title, filter, files);
  if (!StillOpen() || count <= 0) return;
  GoEventsHook(100);
  ShowBusyStatus(std::string("Er worden bestanden toegevoegd") + "...");
  int sources = 0;
  const std::string list = SourceList(SplitPathLines(files), sources);
  AddTracks(InsertPosition(), list, sources);
  if (StillOpen()) RefreshEditCommands(Slot());
  ShowBusyStatus("");
}

void frmJobAudio::Command_Add() {
  AddFromDialog("Audiobestand",
                "Audiobestanden (*.wav;*.wma;*.mp3)|*.wav;*.wma;*.mp3|ISO-beeldbestand "
                "(*.iso)|*.iso|Alle bestanden (*.*)|*.*|");
}

void frmJobAudio::Command_AddFromCD() {
  AddFromDialog("Track van audio-CD", "CD-audiotrack (*.cda)|*.cda|");
}

void frmJobAudio::Command_Paste() {
  if (!JobIsEditable()) return;
  const std::vector<std::string> files = GetClipboardFiles();
  if (files.empty()) {
    ShowMessage(
        "Voordat u kunt plakken, moet u een aantal bestanden of mappen markeren in de "
        "Windows-shell of in de Verkenner er vervolgens op Kopiëren klikken.",
        MbIconInformation);
    return;
  }
  // The count is that of the lines present, whatever the clipboard claimed.
  int sources = 0;
  const std::string list = SourceList(files, sources);
  AddTracks(InsertPosition(), list, sources);
  if (StillOpen()) RefreshEditCommands(Slot());
}

// --- Deleting and moving ---

void frmJobAudio::Command_Delete() {
  if (!JobIsEditable()) return;
  const std::vector<int> selected = SelectedTracks();
  if (selected.empty()) return;
  JobRecord& record = Record();
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    for (int t = *it; t < record.TrackCount; ++t) record.Tracks[t - 1] = record.Tracks[t];
    record.Tracks[record.TrackCount - 1] = TrackEntry{};
    --record.TrackCount;
  }
  lvwAList()->clearSelection();
  UpdateTrackList(1, MaxJobTracks);
  SelectRow(selected.front() - 1);
  RefreshEditCommands(Slot());
  MarkJobModified(Slot());
}

void frmJobAudio::Command_DeleteAll() {
  if (!JobIsEditable()) return;
  if (Record().TrackCount > 1 && ShowMessage("Weet u zeker dat u deze taak wilt verwijderen?",
                                             MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes)
    return;
  if (!StillOpen()) return;
  Record().TrackCount = 0;
  UpdateTrackList(1, MaxJobTracks);
  RefreshEditCommands(Slot());
  MarkJobModified(Slot());
}

void frmJobAudio::MoveTrack(int from, int to) {
  JobRecord& record = Record();
  std::swap(record.Tracks[static_cast<std::size_t>(from - 1)],
            record.Tracks[static_cast<std::size_t>(to - 1)]);
  SelectRow(to - 1);
  AfterChange(std::min(from, to), std::max(from, to));
}

void frmJobAudio::Command_Up() {
  if (EditListMouseDown()) return RefreshEditCommands(Slot());
  const std::vector<int> selected = SelectedTracks();
  if (!JobIsEditable() || selected.empty() || selected.front() < 2) return;
  const int track = selected.front();
  if (Record().Tracks[track - 2].TrackKind == kTrackIso)
    return (void)ShowMessage(kIsoRule, MbIconInformation);
  MoveTrack(track, track - 1);
}

void frmJobAudio::Command_Down() {
  if (EditListMouseDown()) return RefreshEditCommands(Slot());
  const std::vector<int> selected = SelectedTracks();
  if (!JobIsEditable() || selected.empty() || selected.front() >= Record().TrackCount) return;
  const int track = selected.front();
  if (Record().Tracks[track - 1].TrackKind == kTrackIso)
    return (void)ShowMessage(kIsoRule, MbIconInformation);
  MoveTrack(track, track + 1);
}

void frmJobAudio::Command_Play() {
  const std::vector<int> selected = SelectedTracks();
  if (selected.empty()) return;
  QDesktopServices::openUrl(
      QUrl::fromLocalFile(Text(Record().Tracks[selected.front() - 1].SourcePath)));
}

// --- Dialogs ---

void frmJobAudio::Command_Pregap() {
  if (!JobIsEditable() || SelectedTracks().empty()) return;
  frmAudioOptionTrack dialog(Slot(), SelectedTracks(), window());
  if (RunJobDialog(dialog) != QDialog::Accepted || !StillOpen()) return;
  AfterChange(1, MaxJobTracks);
}

void frmJobAudio::Command_Options() {
  if (!JobIsEditable()) return;
  frmAudioOptions dialog(Slot(), window());
  if (RunJobDialog(dialog) != QDialog::Accepted || !StillOpen()) return;
  AfterChange(1, MaxJobTracks);
}

void frmJobAudio::Command_CDText() {
  if (!JobIsEditable()) return;
  frmCDTextShow dialog(Slot(), window());
  if (RunJobDialog(dialog) == QDialog::Accepted && StillOpen()) MarkJobModified(Slot());
}

void frmJobAudio::Command_Refresh() { UpdateTrackList(1, MaxJobTracks); }

// --- Keys and mouse ---

bool frmJobAudio::MainActionEnabled(const char* name) const {
  frmMain* main = JobWindowServices().main;
  QAction* action = main ? main->Action(name) : nullptr;
  return !action || action->isEnabled();
}

void frmJobAudio::ShowListMenu() {
  frmMain* main = JobWindowServices().main;
  QMenu* edit = main ? main->Menu("mnuEdit") : nullptr;
  if (!edit) return;
  QAction* previous = edit->defaultAction();
  edit->setDefaultAction(main->Action("mnuEditPlay"));
  edit->exec(QCursor::pos());
  edit->setDefaultAction(previous);
}

void frmJobAudio::OnListMouse(QEvent* event) {
  if (!JobIsEditable()) return;
  if (FollowEditListMouse(event, [this] { ShowListMenu(); }) && MainActionEnabled("mnuEditPlay"))
    Command_Play();
}

bool frmJobAudio::eventFilter(QObject* watched, QEvent* event) {
  QTreeWidget* list = lvwAList();
  if (watched == list && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->text() == "-" || key->text() == "+") {
      if (key->text() == "-" && MainActionEnabled("mnuEditUp")) Command_Up();
      if (key->text() == "+" && MainActionEnabled("mnuEditDown")) Command_Down();
      return true;
    }
  }
  if (watched == list && event->type() == QEvent::KeyRelease && JobIsEditable())
    RefreshEditCommands(Slot());
  if (watched == list->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        OnListMouse(event);
        break;
      default:
        break;
    }
  }
  return ListJobWindow::eventFilter(watched, event);
}

}  // namespace velto
