/*
 * Runs the window of an audio job: it adds sources to the job record, shows them as rows with
 * running start times, and opens the dialogs that change pregaps, disc options and CD-Text. The
 * shared state is the JobRecord of the window's slot, whose tracks are numbered from 1 but stored
 * from index 0. AddTracks turns each path into an AudioSource, copies that into a new track entry
 * and ends with UpdateTrackList, which works out the timeline again. Modal dialogs let other
 * events run, so StillOpen() is asked again after them and in each pass of the adding loop.
 */
#include "AudioJobWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "AudioOptionsDialogs.h"
#include "AudioSources.h"
#include "CdTextDialogs.h"
#include "JobFrame.h"
#include "JobWindowHost.h"
#include "app/engine/AudioTracks.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/JobRecord.h"
#include "app/shell/MessageBox.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

// An audio job opens at 16x, whatever speed it was saved with.
constexpr std::int32_t kAudioLoadSpeed = 16;
// The speeds a double click on the speed label with Shift and Ctrl offers.
constexpr std::int32_t kFixedSpeeds[] = {16, 14, 12, 10, 8, 6, 4, 2, 1};
// Shown both when AddTracks refuses an ISO image and when TrackMayMove refuses a move.
constexpr char kIsoRule[] =
    "De ISO-track moet uniek zijn en moet de eerste track van een mixed-mode-schijf zijn.";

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

// Compares the last four characters without regard to case, so "disc.ISO" counts as an ISO image
// and a path shorter than four characters does not.
bool IsIsoPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".iso";
}

// An ISO track's length in sectors of its own block size.
std::int32_t IsoSectors(const std::string& path) {
  // The error_code overload keeps a missing or unreadable file from throwing; such a file counts
  // as 0 sectors.
  std::error_code failure;
  const auto bytes = std::filesystem::file_size(path, failure);
  if (failure) return 0;
  // Whole blocks of 2048 bytes are counted and a remainder is dropped: 5000 bytes give 2 sectors.
  return static_cast<std::int32_t>(bytes / 2048);
}

}  // namespace

frmJobAudio::frmJobAudio(int slot, QWidget* parent)
    : TrackListJobWindow(slot, AudioTraits(), "lvwAList", "(Sleep de audiobestanden naar deze lijst)",
                         {"Track - Bestand", "Type", "Begininterval", "Starten", "Duur", "ISRC"},
                         parent) {
  // A QLabel has no double-click signal, so the event filter below catches the event for it.
  lblSpeed()->installEventFilter(this);
}

std::int32_t frmJobAudio::SpeedAtLoad() const { return kAudioLoadSpeed; }

// With Shift and Ctrl held, the speed list becomes a fixed one of CD speeds.
void frmJobAudio::lblSpeed_DblClick(Qt::KeyboardModifiers keys) {
  const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
  if ((keys & both) != both) return;
  // Each entry carries its speed as item data beside the "16x" text. Index 0 is 16, the same speed
  // an audio job is loaded with.
  QComboBox* speeds = cmbSpeed();
  speeds->clear();
  for (const std::int32_t speed : kFixedSpeeds)
    speeds->addItem(QString::number(speed) + "x", speed);
  speeds->setCurrentIndex(0);
}

bool frmJobAudio::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblSpeed() && event->type() == QEvent::MouseButtonDblClick) {
    lblSpeed_DblClick(static_cast<QMouseEvent*>(event)->modifiers());
    // Returning true ends the handling of the double click here, even when the keys were not held
    // and the list stayed as it was.
    return true;
  }
  return TrackListJobWindow::eventFilter(watched, event);
}

std::string frmJobAudio::RefusedNameText(const std::string& path) const {
  return NotRecognisedText(path);
}

// A track of a CD is read from its disc at Start.
bool frmJobAudio::SourcePresent(const TrackEntry& entry) const {
  // AddTracks gives a CD track a descriptive text as its SourcePath, not a file name, so the base
  // class's check is skipped for it.
  return entry.TrackKind == kTrackFromCd || TrackListJobWindow::SourcePresent(entry);
}

// --- The list ---

std::int32_t frmJobAudio::UpdateTrackList(int first, int last) {
  // Returns the total length in sectors, or -1 when the window has closed or a track's source is
  // missing. The range first..last limits which rows are filled in, while the loop still passes
  // through every track because each start depends on the tracks before it.
  if (!StillOpen()) return -1;
  JobRecord& record = Record();
  const int count = MatchRowsToTracks();
  const bool sectors = Settings().ShowSectors != 0;
  std::int32_t position = 0;
  bool missing = false;
  for (int i = 1; i <= count; ++i) {
    TrackEntry& track = record.Tracks[static_cast<std::size_t>(i - 1)];
    QTreeWidgetItem* row = lvwAList()->topLevelItem(i - 1);
    const bool shown = i >= first && i <= last;
    // A track with a missing source adds nothing to the position, so the tracks after it are shown
    // as if it had no length. The final -1 tells the caller that the total is incomplete.
    if (!ShowTrackSource(row, i, track, shown)) {
      missing = true;
      continue;
    }
    // The length is read from the file again on each update, also for rows outside the range,
    // because the image may have changed size and later starts build on it.
    if (track.TrackKind == kTrackIso) track.Length = IsoSectors(track.SourcePath);
    const std::int32_t pregap = PregapInEffect(record, i - 1);
    // The first track starts at 0: its pregap is shown in its column but not added to the
    // timeline.
    const std::int32_t start = i > 1 ? position + pregap : position;
    if (shown) {
      SetTrackPicture(row, TwoDigits(track.TrackKind) + "I");
      row->setText(kColumnType, Text(track.Description));
      row->setText(kColumnPregap, Text(FormatSectorsAsTime(pregap, sectors)));
      row->setText(kColumnStart, Text(FormatSectorsAsTime(start, sectors)));
      row->setText(kColumnLength, Text(track.TrackKind == kTrackIso
                                           ? FormatSectorsAsSize(track.Length, false, sectors)
                                           : FormatSectorsAsTime(track.Length, sectors)));
      row->setText(kColumnIsrc, Text(track.Isrc + " "));
    }
    position = start + track.Length;
    // Record types 1 and 2 are the TAO ones and put two more sectors between tracks, with none
    // after the last. With lengths 1000 and 2000 and a pregap in effect of 150, track 2 starts at
    // 1000 + 2 + 150 = 1152 and the total is 3152.
    if (i < count && record.CdRecordType < 3) position += 2;
  }
  ShowEndRow(count);
  ShowTotal(count, position, FormatSectorsAsTime(position, sectors));
  return missing ? -1 : position;
}

// Both positions count from 1, and looking at the lower one is enough: moves 1 to 2 and 2 to 1
// both test track 1, while a swap of tracks 2 and 3 leaves an ISO track at 1 alone.
bool frmJobAudio::TrackMayMove(int from, int to) {
  // The ISO track stays first: neither it nor a track past it may trade places.
  if (Record().Tracks[static_cast<std::size_t>(std::min(from, to) - 1)].TrackKind != kTrackIso)
    return true;
  ShowMessage(kIsoRule, MbIconInformation);
  return false;
}

// --- Adding ---

void frmJobAudio::AddTracks(int position, const std::string& sources, int count) {
  if (!StillOpen() || !JobIsEditable()) return;
  JobRecord& record = Record();
  // With 95 tracks and 10 new sources the sum is 105, so the user is asked. On Yes, count shrinks
  // to the room left and the remaining sources are not looked at.
  if (count + record.TrackCount >= 100) {
    if (ShowMessage("Een audio-CD kan maximaal 99 tracks bevatten. Wilt u de tracks na nummer 99 "
                    "blijven overslaan?",
                    MbYesNo | MbIconQuestion) != IdYes)
      return;
    if (record.TrackCount >= MaxJobTracks) return;
    count = MaxJobTracks - record.TrackCount;
  }
  // From here to the restore below the loop is left by break and not by return, otherwise the busy
  // cursor would stay on.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  std::string list = sources;
  // With 3 tracks in the list, 0 becomes 1 and 9 becomes 4, which appends.
  position = std::clamp(position, 1, record.TrackCount + 1);
  for (int i = 1; i <= count; ++i) {
    if (!StillOpen()) break;
    const std::string path = DriveLetterPath(PopSource(list));
    AudioSource source;
    if (IsIsoPath(path)) {
      bool hasIso = false;
      for (int t = 0; t < record.TrackCount; ++t)
        hasIso = hasIso || record.Tracks[t].TrackKind == kTrackIso;
      // The position moves on with each insertion, so an image listed after a Wave file in the
      // same call is refused too. The break also drops the sources after it, while tracks already
      // inserted stay.
      if (position != 1 || hasIso) {
        ShowMessage(kIsoRule, MbIconInformation);
        break;
      }
      source.description = "ISO-beeldbestand";
      source.kind = kTrackIso;
      source.length = IsoSectors(path);
    } else {
      const int result = IdentifyAudioFile(path, i == count, source);
      // The user chose Cancel, which ends the adding; a result of 0 passes over this source and
      // keeps the position for the next one.
      if (result == -1) break;
      if (result == 0) continue;
    }
    if (!StillOpen()) break;
    TrackEntry& entry = InsertTrack(position);
    // A CD track is found again by SourceStart and SourceDiscId, so its path field holds a
    // readable text instead.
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
  }
  QApplication::restoreOverrideCursor();
  if (!StillOpen()) return;
  // Reached after a break as well, so tracks inserted before a refusal still appear in the list.
  UpdateTrackList(1, MaxJobTracks);
  MarkJobModified(Slot());
}

void frmJobAudio::Command_Add() {
  AddFromDialog("Audiobestand",
                "Audiobestanden (*.wav;*.wma;*.mp3)|*.wav;*.wma;*.mp3|ISO-beeldbestand "
                "(*.iso)|*.iso|Alle bestanden (*.*)|*.*|");
}

void frmJobAudio::Command_AddFinder() { AddFromFinder(kFindAudio); }

void frmJobAudio::Command_AddFromCD() {
  AddFromDialog("Track van audio-CD", "CD-audiotrack (*.cda)|*.cda|");
}

// --- Dialogs ---

void frmJobAudio::Command_Pregap() {
  // The dialog takes its values from the first selected track, so it needs at least one.
  if (!JobIsEditable() || SelectedTracks().empty()) return;
  frmAudioOptionTrack dialog(Slot(), SelectedTracks(), window());
  if (RunJobDialog(dialog) != QDialog::Accepted || !StillOpen()) return;
  AfterChange(1, MaxJobTracks);
}

void frmJobAudio::Command_Options() {
  if (!JobIsEditable()) return;
  frmAudioOptions dialog(Slot(), window());
  if (RunJobDialog(dialog) != QDialog::Accepted || !StillOpen()) return;
  // All rows are named because the record type decides the extra sectors between tracks and so
  // moves the start times.
  AfterChange(1, MaxJobTracks);
}

void frmJobAudio::Command_CDText() {
  if (!JobIsEditable()) return;
  frmCDTextShow dialog(Slot(), window());
  // None of the columns filled in UpdateTrackList shows CD-Text, so the job is marked as modified
  // without a list update.
  if (RunJobDialog(dialog) == QDialog::Accepted && StillOpen()) MarkJobModified(Slot());
}

}  // namespace velto
