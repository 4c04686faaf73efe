/*
 * Turns CD-Text rows into fields and back, gathers a job's CD-Text into lists for the recorder,
 * and settles pregaps and temporary file names. Packing and unpacking rely on one rule, that a
 * line break only ever ends a field.
 */
#include "AudioTracks.h"

#include <algorithm>

#include "app/shell/AppSettings.h"
#include "app/shell/JobRecord.h"
#include "app/shell/PathText.h"
#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::int32_t kFixedPregap = 150;

// CR and LF are replaced one by one, so a CR LF inside a text leaves two blanks. A break left in
// would shift the fields after it when the row is unpacked.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Cuts the first line off text. Without a line break it takes everything and leaves text empty, so
// a short row gives empty fields: "A\r\nB" unpacks to "A", "B" and "".
std::string PopLine(std::string& text) {
  const std::size_t end = text.find('\n');
  std::string line = text.substr(0, end);
  text = end == std::string::npos ? std::string() : text.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int TrackCountOf(const JobRecord& record) {
  return std::clamp<int>(record.TrackCount, 0, MaxJobTracks);
}

}  // namespace

std::string PackCDText(const std::string& title, const std::string& performer,
                       const std::string& composer) {
  return OneLine(title) + kLineEnd + OneLine(performer) + kLineEnd + OneLine(composer) + kLineEnd;
}

CdTextFields UnpackCDText(const std::string& row) {
  std::string rest = row;
  CdTextFields fields;
  fields.title = PopLine(rest);
  fields.performer = PopLine(rest);
  fields.composer = PopLine(rest);
  return fields;
}

int CollectCdText(const JobRecord& record, CdTextLists& lists) {
  // Emptied first and filled only at the very end, so a result of 0 or -1 never leaves half a list
  // behind.
  lists = CdTextLists{};
  const int count = TrackCountOf(record);
  bool any = !record.DiscCdText.empty();
  for (int i = 0; i < count; ++i) any = any || !record.Tracks[i].CdText.empty();
  if (!any) return 0;
  const CdTextFields disc = UnpackCDText(record.DiscCdText);
  if (disc.title.empty() || disc.performer.empty()) return -1;
  CdTextLists made;
  made.titles = disc.title + kLineEnd;
  made.performers = disc.performer + kLineEnd;
  made.composers = disc.composer + kLineEnd;
  for (int i = 0; i < count; ++i) {
    const CdTextFields track = UnpackCDText(record.Tracks[i].CdText);
    if (track.title.empty()) return -1;
    made.titles += track.title + kLineEnd;
    made.performers += track.performer + kLineEnd;
    made.composers += track.composer + kLineEnd;
  }
  lists = made;
  return 1;
}

std::int32_t PregapInEffect(const JobRecord& record, int index) {
  const bool afterIso = index == 1 && record.Tracks[0].TrackKind == kTrackIso;
  // The record type is tested as well as the position: with type 3, the second track after a wave
  // track gets its own Pregap, but with type 2 it gets 150.
  if (index == 0 || afterIso || record.CdRecordType < 3) return kFixedPregap;
  return record.Tracks[static_cast<std::size_t>(index)].Pregap;
}

std::string CdTrackTempPath(int slot, int track) {
  // Slot 2, track 5 gives "~QzJ2C5.tmp". The C between the numbers keeps slot 1, track 12 apart
  // from slot 11, track 2.
  return AddBackslash(Settings().TempFolder) + FormatText3("~QzJ%1C%2.tmp", slot, track, "");
}

}  // namespace velto
