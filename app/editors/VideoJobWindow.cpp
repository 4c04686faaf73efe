/*
 * Fills a track list with MPEG files for a Video CD and works out how much of the disc they take.
 * AddTracks takes the paths one by one from the text it is given, has the utility library analyse
 * each, and stores the accepted ones in the job record with their length in sectors.
 * UpdateTrackList then paints the rows from the record and adds up the disc size, including the
 * template track and the gaps. The base class supplies the ways to bring files in and the edits on
 * existing tracks.
 */
#include "VideoJobWindow.h"

#include <QApplication>

#include <algorithm>
#include <filesystem>

#include "JobFrame.h"
#include "JobWindowHost.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/VideoCdTracks.h"
#include "app/shell/AppSettings.h"
#include "app/shell/JobRecord.h"
#include "app/shell/MessageBox.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/Twips.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

constexpr char kTrackDescription[] = "Track van video-CD";
constexpr char kTooManyTracks[] =
    "Een video-CD kan maximaal 32 tracks bevatten. U kunt geen tracks meer toevoegen.";
// The sectors of a second; a track's playing time is kept in them.
constexpr std::int32_t kSectorsPerSecond = 75;
// 150 sectors are two seconds at 75 sectors a second.
constexpr std::int32_t kTrackPregap = 150;
constexpr std::int32_t kDiscPostGap = 150;
// The template "Vcd.dta" as the program's build makes it.
constexpr std::int32_t kStandardTemplateSectors = 225;

JobWindowTraits VideoTraits() {
  JobWindowTraits traits;
  traits.kind = JobKindVideoCd;
  traits.windowName = "frmJobVideo";
  // The Video CD window's job icon is empty and does nothing.
  traits.iconOpensStarter = false;
  traits.editButtons = {"btbAdd",        "btbAddFinder", "btbUp",    "btbDown",   "btbDelete",
                        "btbSepOptions", "btbSep1",      "btbImage", "btbRefresh"};
  return traits;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The template's track in sectors, as the job will record it.
std::int32_t TemplateSectors() {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(VideoCdTemplatePath(), error);
  // Counts whole units of 2336 bytes, so a 525600-byte template gives 225 sectors. If the file
  // size cannot be read, the standard size stands in and the total can still be shown.
  return error ? kStandardTemplateSectors : static_cast<std::int32_t>(bytes / 2336);
}

}  // namespace

std::string NotVideoCdText(const std::string& path) {
  return FormatText(
      "Het bestand '%1' heeft niet de juiste indeling voor een video-CD en is overgeslagen. Dit "
      "zou moeten zijn:%n%n- NTSC 352x240 29,97 Hz   of%n- PAL 352x288 25 Hz   of%n- Film "
      "352x240 23,976%n%nOok moet de audio in het MPEG-bestand 44,1 KHz, stereo zijn.",
      path);
}

// trackSectors is the sum over all tracks, while the pregap is charged per track. A template of
// 225 and two tracks of 10000 sectors together give 225 + 10000 + 300 + 150 = 10675.
std::int32_t VideoCdDiscSectors(std::int32_t templateSectors, std::int32_t trackSectors,
                                int trackCount) {
  return templateSectors + trackSectors + kTrackPregap * trackCount + kDiscPostGap;
}

frmJobVideo::frmJobVideo(int slot, QWidget* parent)
    : TrackListJobWindow(slot, VideoTraits(), "lvwVList",
                         "(Sleep de MPEG-videobestanden naar deze lijst)",
                         {"Track - Bestand", "Type", "Duur", "Grootte"}, parent) {
  // The four columns fit the window's standard width.
  const int widths[] = {TwipsToPixels(3000), TwipsToPixels(2100), TwipsToPixels(800),
                        TwipsToPixels(900)};
  for (int column = 0; column < 4; ++column) lvwVList()->setColumnWidth(column, widths[column]);
}

// A name with a line break gets the same text as a file of the wrong format.
std::string frmJobVideo::RefusedNameText(const std::string& path) const {
  return NotVideoCdText(path);
}

// --- The list ---

std::int32_t frmJobVideo::UpdateTrackList(int first, int last) {
  if (!StillOpen()) return -1;
  JobRecord& record = Record();
  const int count = MatchRowsToTracks();
  const bool sectors = Settings().ShowSectors != 0;
  std::int32_t tracks = 0;
  bool missing = false;
  for (int i = 1; i <= count; ++i) {
    const TrackEntry& track = record.Tracks[static_cast<std::size_t>(i - 1)];
    QTreeWidgetItem* row = lvwVList()->topLevelItem(i - 1);
    const bool shown = i >= first && i <= last;
    if (!ShowTrackSource(row, i, track, shown)) {
      missing = true;
      continue;
    }
    // Must come before the test of shown, or a partial repaint would lose the tracks outside its
    // range from the total.
    tracks += track.Length;
    if (!shown) continue;
    SetTrackPicture(row, "VCD");
    row->setText(kVideoColumnType, Text(track.Description));
    // A playing time the analysis could not measure shows nothing.
    row->setText(kVideoColumnLength,
                 Text(track.VcdDuration < 0 ? std::string()
                                            : FormatSectorsAsTime(track.VcdDuration, sectors)));
    row->setText(kVideoColumnSize, Text(FormatSectorsAsSize(track.Length, false, sectors)));
  }
  // What the disc takes: the tracks with the template before them and the
  // gaps between; an empty list takes nothing yet.
  const std::int32_t total = count == 0 ? 0 : VideoCdDiscSectors(TemplateSectors(), tracks, count);
  ShowEndRow(count);
  ShowTotal(count, total, FormatSectorsAsSize(total, false, sectors));
  return missing ? -1 : total;
}

// --- Adding ---

void frmJobVideo::AddTracks(int position, const std::string& sources, int count) {
  if (!StillOpen() || !JobIsEditable()) return;
  JobRecord& record = Record();
  // A full list is reported once, before any file is analysed. The same test inside the loop
  // catches the list filling up halfway.
  if (record.TrackCount >= kMaxVideoCdTracks) {
    ShowMessage(kTooManyTracks, MbIconInformation);
    return;
  }
  // The override cursor is a stack in Qt, so the loop is left by break and not by return, to reach
  // the matching restore below.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  std::string list = sources;
  position = std::clamp(position, 1, record.TrackCount + 1);
  for (int i = 1; i <= count; ++i) {
    const std::string path = PopSource(list);
    if (record.TrackCount >= kMaxVideoCdTracks) {
      ShowMessage(kTooManyTracks, MbIconInformation);
      break;
    }
    MpegFacts facts;
    const std::int32_t result = UtilityLibrary::Instance().AnalyzeMpeg(path, facts);
    if (result == -1 || facts.isVideoCd == 0) {
      const int answer = ShowMessage(NotVideoCdText(path), MbOkCancel | MbIconQuestion);
      // Cancel ends the adding but keeps the tracks already inserted; OK skips just this file. The
      // window is checked first because the question may have outlasted it.
      if (!StillOpen() || answer == IdCancel) break;
      continue;
    }
    TrackEntry& entry = InsertTrack(position);
    entry.SourcePath = path;
    entry.Description = kTrackDescription;
    entry.Length = facts.sectors;
    // The analysis gives seconds and the record keeps sectors: 90 seconds become 6750. Any
    // negative duration is stored as -1, which the list shows as an empty cell.
    entry.VcdDuration = facts.duration < 0 ? -1 : facts.duration * kSectorsPerSecond;
    // The next file goes after this one, which keeps the order of the source list; a skipped file
    // does not move the position.
    ++position;
  }
  QApplication::restoreOverrideCursor();
  if (!StillOpen()) return;
  UpdateTrackList(1, kMaxVideoCdTracks);
  MarkJobModified(Slot());
}

// The filter only narrows what the dialog shows; AddTracks decides by the analysis whether a file
// is accepted, whatever its extension.
void frmJobVideo::Command_Add() {
  GoEventsHook(0);
  AddFromDialog(kTrackDescription,
                "MPEG-videobestanden (*.mpg;*.mpeg;*.dat)|*.mpg;*.mpeg;*.dat|Alle bestanden "
                "(*.*)|*.*|");
}

void frmJobVideo::Command_AddFinder() { AddFromFinder(kFindVideo); }

}  // namespace velto
