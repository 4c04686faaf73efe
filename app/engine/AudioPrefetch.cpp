/*
 * Fetches the audio CD tracks of a job into temporary files, one source disc at a time, before the
 * job runs. PrefetchAudioTracks clears old files, checks the space and hands over to Prefetch,
 * whose Run loop picks a disc, finds a drive holding it, extracts its tracks and opens the tray.
 * Progress is kept nowhere but on disk: a track counts as done as soon as its temporary file
 * exists. So old files must go before the loop starts, and a broken extraction must not leave its
 * file behind. The waits let other events run, so the slot is checked again before its state is
 * touched.
 */
#include "AudioPrefetch.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioTracks.h"
#include "DiscInfo.h"
#include "EngineDiscWatch.h"
#include "JobEngine.h"
#include "JobHooks.h"
#include "JobSlots.h"
#include "Trays.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DiscPrompt.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineResult.h"
#include "app/shell/JobRecord.h"
#include "app/shell/MessageBox.h"
#include "app/shell/PathText.h"
#include "app/shell/Progress.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr std::uint32_t kMagenta = 0xFF00FF;
// Added to the computed need both when the free space is tested and when the user is told how much
// is wanted.
constexpr std::int64_t kSpareKB = 32000;
constexpr std::int32_t kWholeSpeed = static_cast<std::int32_t>(0x80000000);
constexpr std::int32_t kSilenceBadSectors = 512;

struct CdTrack {
  int number = 0;  // from 1
  std::int32_t discId = 0;
};

// The error_code overload keeps a failed lookup from throwing; it then counts as "not there", so
// the track is extracted again.
bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// Identifiers are parsed as unsigned and then cast, because the engine reports serials as signed
// 32-bit values: "4294967295" becomes -1. An empty identifier becomes 0.
std::int32_t DiscIdOf(const TrackEntry& track) {
  return static_cast<std::int32_t>(
      std::stoul(track.SourceDiscId.empty() ? "0" : track.SourceDiscId));
}

// Worked out afresh from the files on each call, so callers see their own progress without keeping
// a list. Numbers count from 1 while Tracks counts from 0; the clamp keeps a bad TrackCount inside
// the array.
std::vector<CdTrack> MissingTracks(int slot) {
  const JobRecord& record = Jobs().Record(slot);
  std::vector<CdTrack> missing;
  for (int i = 0; i < std::clamp<int>(record.TrackCount, 0, MaxJobTracks); ++i) {
    const TrackEntry& track = record.Tracks[static_cast<std::size_t>(i)];
    if (track.TrackKind == kTrackFromCd && !Exists(CdTrackTempPath(slot, i + 1)))
      missing.push_back({i + 1, DiscIdOf(track)});
  }
  return missing;
}

// Leftovers of an earlier start (a crash mid-run leaves them) are not trusted.
void DeleteCdTrackFiles(int slot) {
  std::error_code ignored;
  // Runs to MaxJobTracks and not to the job's own count, so files of a longer job that used this
  // slot before go too.
  for (int track = 1; track <= MaxJobTracks; ++track)
    std::filesystem::remove(CdTrackTempPath(slot, track), ignored);
}

// The need in KB is 2336 bytes for each counted sector: one track of Length 14999 counts 15000
// sectors, which gives 34218 KB, and 66218 KB with the spare. The sum is 64-bit, so the
// multiplication does not overflow.
bool EnoughSpace(int slot) {
  const JobRecord& record = Jobs().Record(slot);
  std::int64_t sectors = 0;
  for (int i = 0; i < std::clamp<int>(record.TrackCount, 0, MaxJobTracks); ++i) {
    const TrackEntry& track = record.Tracks[static_cast<std::size_t>(i)];
    if (track.TrackKind == kTrackFromCd) sectors += track.Length + 1;
  }
  const std::int64_t need = 2336 * sectors / 1024;
  // The temporary folder is read again on each pass, since the user's answer may have changed it
  // or freed space; only declining ends the loop with false.
  for (;;) {
    if (UtilityLibrary::Instance().VolumeFreeKB(Settings().TempFolder) >= need + kSpareKB)
      return true;
    if (!OfferTempFolderOptions(need + kSpareKB)) return false;
  }
}

// Holds one engine handle from construction to destruction. The engine itself is borrowed and must
// outlive this object, because the destructor still calls it.
class Prefetch {
public:
  Prefetch(int slot, qz::QzEngineClient& engine)
      : slot_(slot), engine_(engine), handle_(engine.QzOpenHandle()) {}
  ~Prefetch() { engine_.QzCloseHandle(handle_); }

  bool Run() {
    for (;;) {
      const std::vector<CdTrack> missing = MissingTracks(slot_);
      if (missing.empty()) return true;
      int drive = -1;
      CdTrack found;
      std::vector<std::int32_t> wanted;
      for (const CdTrack& track : missing) {
        // Each disc is looked for once, however many of its tracks are missing: tracks 1 and 2
        // from disc 7 and track 3 from disc 9 give two searches.
        if (std::find(wanted.begin(), wanted.end(), track.discId) != wanted.end()) continue;
        wanted.push_back(track.discId);
        drive = DriveHolding(track.discId);
        if (drive >= 0) {
          found = track;
          break;
        }
      }
      if (drive < 0) {
        // Reached only after the inner loop ran to its end, so the list names every disc still
        // needed. Afterwards the drives are searched again from the start.
        if (!AskForDiscs(wanted)) return GiveUp();
        continue;
      }
      const Extraction outcome = ExtractFromDrive(drive, found);
      if (outcome == Extraction::Failed) return GiveUp();
      if (outcome == Extraction::Refused) {
        // Without this note the next pass would pick the same drive again and the loop would never
        // get past it. Entries stay for the whole run.
        passedOver_.push_back(drive);
        continue;
      }
      OpenTray(drive);
    }
  }

private:
  // A free drive whose disc has the identifier; -1 when none. A drive
  // another job holds (its reservation refused) is passed over.
  int DriveHolding(std::int32_t discId) {
    for (int drive = 0; drive < Drives().DriveCount(); ++drive) {
      const DriveInfo& info = Drives()[drive];
      if (info.UseState != kDriveFree ||
          std::find(passedOver_.begin(), passedOver_.end(), drive) != passedOver_.end())
        continue;
      // The serial counts only together with QZ_OK; otherwise its starting value 0 would match a
      // track with an empty identifier after a failed query.
      std::int32_t serial = 0;
      if (engine_.QzDiscInfo(handle_, info.UnitId, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                             &serial, nullptr, nullptr) == QZ_OK &&
          serial == discId)
        return drive;
    }
    return -1;
  }

  bool AskForDiscs(const std::vector<std::int32_t>& wanted) {
    std::string list;
    for (const std::int32_t id : wanted) list += "      " + FormatDiscSerial(id) + "\r\n";
    EngineDiscWatch watch(&engine_, handle_);
    const int answer = ShowDiscPrompt(
        watch, -1,
        FormatText("Plaats in een willekeurig station een schijf met het volgende "
                   "serienummer(s):%n%n%1%nWe moeten de track(s) extraheren waarnaar in deze "
                   "compilatie worden verwezen.",
                   list),
        kWatchWantedDiscs, wanted);
    return answer == 1;
  }

  enum class Extraction { Done, Failed, Refused };

  // The track and every further missing track of the same disc. A drive
  // whose reservation is refused is another job's: it is left alone.
  Extraction ExtractFromDrive(int drive, CdTrack track) {
    const std::int32_t unit = Drives()[drive].UnitId;
    if (engine_.QzReserveUnit(unit, -1) < 0) return Extraction::Refused;
    // Reserve, then lock; the end of this method undoes both in reverse order. The loop is left
    // only by break, so a failed track also gets there.
    engine_.QzLockUnit(handle_, unit, -1);
    bool ok = true;
    for (;;) {
      ok = ExtractOne(unit, track);
      if (!ok) break;
      // The track just written has dropped out of this list, so the search moves on to the next
      // one of the same disc and ends when none is left.
      const std::vector<CdTrack> missing = MissingTracks(slot_);
      const auto next = std::find_if(missing.begin(), missing.end(), [&](const CdTrack& other) {
        return other.discId == track.discId;
      });
      if (next == missing.end()) break;
      track = *next;
    }
    engine_.QzLockUnit(handle_, unit, 0);
    engine_.QzReserveUnit(unit, 0);
    ClearBar();
    GoEventsHook(0);
    return ok ? Extraction::Done : Extraction::Failed;
  }

  bool ExtractOne(std::int32_t unit, const CdTrack& track) {
    // A copy, not a reference: its path is still used for the progress text after waits during
    // which the slot may change.
    const TrackEntry entry =
        Jobs().Record(slot_).Tracks[static_cast<std::size_t>(track.number - 1)];
    const std::string file = CdTrackTempPath(slot_, track.number);
    const std::int32_t flags = Settings().ReadErrorMode == 1 ? kSilenceBadSectors : 0;
    if (!CheckEngineResult(engine_.QzExtractTrack(handle_, unit, entry.SourceStart, entry.Length, 0,
                                                  0, kWholeSpeed, file.c_str(), flags),
                           slot_))
      return false;
    ShowJobProgressText(slot_, kMagenta, "");
    GoEventsHook(1000);
    std::int32_t status = QZ_RUNNING;
    // The engine works in the background and is asked about once a second. The abort flag travels
    // with each query, and the progress bar is looked up anew because it may disappear between two
    // waits.
    while (status == QZ_RUNNING && Jobs().IsSlot(slot_)) {
      std::int32_t done = 0, total = 0;
      status =
          engine_.QzRunningStatus(handle_, Jobs().RunState(slot_).AbortRequested, &done, &total);
      if (ProgressBox* bar = Jobs().RunState(slot_).ProgressBar)
        DrawProgress(*bar, done, total, std::string("Bezig met lezen") + " " + entry.SourcePath);
      if (status == QZ_RUNNING) GoEventsHook(1000);
    }
    // An abort is tested first, so it is not passed to CheckEngineResult. The partial file is
    // removed because MissingTracks would take it for a finished track.
    if (status == QZ_ABORTED || !CheckEngineResult(status, slot_)) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
      return false;
    }
    return true;
  }

  void ClearBar() {
    if (!Jobs().IsSlot(slot_)) return;
    if (ProgressBox* bar = Jobs().RunState(slot_).ProgressBar) DrawProgress(*bar, 0, 0, "");
  }

  // Returns false in every case, so Run can hand the result straight on.
  bool GiveUp() {
    ClearBar();
    if (Jobs().IsSlot(slot_)) DeleteJobTempFiles(slot_);
    return false;
  }

  int slot_;
  qz::QzEngineClient& engine_;
  std::int32_t handle_;
  std::vector<int> passedOver_;  // drives other jobs hold
};

// Marks the slot's prefetch for Stop while it runs.
class PrefetchMark {
public:
  explicit PrefetchMark(int slot) : slot_(slot) { Jobs().RunState(slot_).Prefetching = true; }
  ~PrefetchMark() {
    // The slot may have been closed during the run; its state is then left alone.
    if (Jobs().IsSlot(slot_)) Jobs().RunState(slot_).Prefetching = false;
  }

private:
  int slot_;
};

}  // namespace

bool PrefetchAudioTracks(int slot) {
  const JobRecord& record = Jobs().Record(slot);
  bool fromCd = false;
  for (int i = 0; i < std::clamp<int>(record.TrackCount, 0, MaxJobTracks); ++i)
    fromCd = fromCd || record.Tracks[static_cast<std::size_t>(i)].TrackKind == kTrackFromCd;
  if (!fromCd) return true;
  // Comes before the space check, so the room taken by old files already counts as free.
  DeleteCdTrackFiles(slot);
  if (!EnoughSpace(slot)) return false;
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return false;
  // Declared before prefetch and so destroyed after it: the engine handle is closed while the slot
  // is still marked.
  const PrefetchMark mark(slot);
  Prefetch prefetch(slot, *engine);
  return prefetch.Run();
}

}  // namespace velto
