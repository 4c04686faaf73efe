/*
 * Builds the temporary file names of a Video CD job and hands them, with the template and the
 * job's source files, to the utility library for conversion. Both lists follow the track count in
 * the job record, and the targets number one more than the sources because the template takes
 * track 1. Nothing is kept between calls except a template path set for tests.
 */
#include "VideoCdTracks.h"

#include <algorithm>
#include <utility>

#include "JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/BusyStatus.h"
#include "app/shell/JobRecord.h"
#include "app/shell/OutsidePrograms.h"
#include "app/shell/PathText.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

std::string& TemplateOverride() {
  static std::string path;
  return path;
}

// Bounds the loops of both lists: a negative count gives no sources, and a count above 32 is cut
// to 32.
int TrackCountOf(int slot) {
  return std::clamp<int>(Jobs().Record(slot).TrackCount, 0, kMaxVideoCdTracks);
}

}  // namespace

std::string VideoCdTemplatePath() {
  if (!TemplateOverride().empty()) return TemplateOverride();
  return AppFolder() + "Vcd.dta";
}

ScopedVideoCdTemplateForTesting::ScopedVideoCdTemplateForTesting(std::string path) {
  TemplateOverride() = std::move(path);
}
// Clears the path instead of restoring an earlier one, so these objects are not to be nested.
ScopedVideoCdTemplateForTesting::~ScopedVideoCdTemplateForTesting() { TemplateOverride().clear(); }

std::string VideoCdTrackTempPath(int slot, int track) {
  return AddBackslash(Settings().TempFolder) + FormatText3("~QzJ%1T%2.tmp", slot, track, "");
}

std::string VideoCdSourceList(int slot) {
  const JobRecord& record = Jobs().Record(slot);
  std::string list;
  for (int i = 0; i < TrackCountOf(slot); ++i)
    list += record.Tracks[static_cast<std::size_t>(i)].SourcePath + "\r\n";
  return list;
}

std::string VideoCdTargetList(int slot) {
  std::string list;
  // Two MPEG files give three targets, tracks 1 to 3.
  for (int track = 1; track <= TrackCountOf(slot) + 1; ++track)
    list += VideoCdTrackTempPath(slot, track) + "\r\n";
  return list;
}

std::int32_t ConvertVideoCdFiles(int slot) {
  const std::string sources = VideoCdSourceList(slot);
  const std::string targets = VideoCdTargetList(slot);
  ShowBusyStatus(std::string("Bezig met converteren") + "...");
  const std::int32_t result =
      UtilityLibrary::Instance().PrepareVcdFiles(VideoCdTemplatePath(), sources, targets);
  ShowBusyStatus("");
  return result;
}

}  // namespace velto
