/*
 * Turns a request into an Operation whose passes are laid out before its data moves.
 * StartOperation holds the engine's lock and runs one Planner inside the bench state: Plan
 * describes the source, checks the units, prepares the image file, plans each recorder and the
 * reader, and merges their failures. A request that cannot start comes back as a negative code
 * before the units' activities are replaced. What is wrong with one unit's disc becomes a failure
 * at a sector of that unit's pass, so the other units can go on. The worker is started after the
 * state has been handed back.
 */
#include "Planner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "AudioFiles.h"
#include "DiscRangeStream.h"
#include "Operation.h"
#include "QzEngine.h"
#include "SoundInput.h"
#include "Speeds.h"
#include "common/Clock.h"
#include "platform/bench/Advance.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DiscLayout.h"
#include "platform/bench/Faults.h"
#include "platform/bench/ImageFile.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"

namespace velto::qz {
namespace {

// Nominal times around the data of a pass: the lead-in before the first
// sector and the finishing after the last.
constexpr double kRecordLeadMs = 2000;
constexpr double kRecordCloseMs = 2000;
constexpr double kTestCloseMs = 1000;
constexpr double kReadLeadMs = 1000;
// Closing an open session writes its lead-in and lead-out.
constexpr double kCloseSessionMs = 30000;

constexpr int kMaxUnits = 64;
// Between two tracks recorded at once: the run-out and run-in, and the pregap.
constexpr int kTrackGap = 2 + 150;

using bench::BenchState;
using bench::Disc;
using bench::SenseData;
using bench::Unit;

// Verify wins when both flags are set; with neither, the pass records.
Pass PassOf(int flags) {
  if (flags & QZ_FLAG_VERIFY) return Pass::kVerify;
  if (flags & QZ_FLAG_TEST) return Pass::kTest;
  return Pass::kRecord;
}

// The name under which a pass stands in the unit's activity. kRecord leaves the switch and shares
// the last return.
const char* PassName(Pass pass) {
  switch (pass) {
    case Pass::kTest:
      return "test";
    case Pass::kVerify:
      return "verify";
    case Pass::kRead:
      return "read";
    case Pass::kRecord:
      break;
  }
  return "record";
}

// Recordings that add a track after the disc's last one, rather than write a whole disc.
bool AppendsTrack(OperationRequest::Kind kind) {
  return kind == OperationRequest::kWriteTrackImage || kind == OperationRequest::kWriteDataImage;
}

// Tracks recorded one by one with their session left open go after the
// disc's last track, each a gap after the one before.
bool AppendsTracks(const OperationRequest& request) {
  return AppendsTrack(request.kind) || (request.kind == OperationRequest::kWriteTracks &&
                                        (request.flags & QZ_FLAG_SESSION_OPEN) != 0);
}

// Where an appended track of audio begins on the disc.
int AppendedAudioStart(const Disc& disc) {
  // With 10000 sectors used, the next track begins at 10152. A disc without tracks needs no gap.
  return bench::UsedSectors(disc) + (disc.tracks.empty() ? 0 : kTrackGap);
}

// These requests write a file and no disc: CheckUnits asks for no recorders, and StartImageFile
// creates the file.
bool SavesImage(OperationRequest::Kind kind) {
  return kind == OperationRequest::kSaveDiscImage || kind == OperationRequest::kSaveDataImage ||
         kind == OperationRequest::kExtractTrack || kind == OperationRequest::kExtractAudio;
}

// Passes that move no data: the drive works on the disc for a time.
bool WorksOnDiscOnly(OperationRequest::Kind kind) {
  return kind == OperationRequest::kErase || kind == OperationRequest::kCloseSession;
}

// Seconds an erase takes at 1x: quick or full, by the disc's kind.
double EraseSecondsAt1x(int media, bool full) {
  // PlanDiscWork divides these by the speed: a full erase of a CD-RW takes 4000 s at 1x and 1000 s
  // at 4x. Media other than the two named take the last line's times.
  if (media == bench::kDdcdRw) return full ? 9280 : 190;
  if (media == bench::kCdRw) return full ? 4000 : 190;
  return full ? 2200 : 92;
}

// The disc a whole-disc image of one data track describes: the requested
// media, else the smallest that holds the track.
int DataImageMedia(int requested, int sectors) {
  if (requested != 0) return requested;
  // The sizes are tried in this order, and the first with enough room is taken. A track too long
  // for all three still gets the last one.
  for (const int media : {bench::kCdR, bench::kDvdR, bench::kBdR}) {
    if (sectors <= bench::FindMedia(media)->capacity) return media;
  }
  return bench::kBdR;
}

// A lock counts while its process lives. Another handle of this same process is an other too; only
// the same process with the same handle is not.
bool LockedByOther(const Unit& unit, int handle) {
  return unit.lock.pid != 0 && bench::ProcessAlive(unit.lock.pid) &&
         !(unit.lock.pid == ProcessId() && unit.lock.handle == handle);
}

// What the planning knows about one unit before anything is changed.
struct UnitPlan {
  // `unit` and `disc` point into the bench state, so a plan is good only while that state is held.
  // `disc` is null for a recorder that is not ready.
  Unit* unit = nullptr;
  Disc* disc = nullptr;
  std::unique_ptr<UnitWork> work;
  bench::Activity activity;
  // Faults this pass uses up. They point into the unit's own list, which stays unchanged until the
  // end of Plan.
  std::vector<const bench::Fault*> spent;
};

// Serves for one call of Plan: members such as source_, total_ and plans_ fill up as its steps
// run, and later steps read what earlier ones left. It keeps references to the state and the
// request and must not outlive them.
class Planner {
public:
  Planner(BenchState& state, const OperationRequest& request, int handle, HandleState& handleState)
      : state_(state),
        request_(request),
        handle_(handle),
        handleState_(handleState),
        bench_(Engine::Instance().BenchFolder()) {}

  int Plan(std::shared_ptr<Operation>& operation);

private:
  int DescribeSource();
  int DescribeImageSource();
  int DescribeTrackImageSource();
  int DescribeDiscSource();
  int DescribeDataImageSource();
  int DescribeExtractSource();
  int DescribeTracksSource();
  int DescribeExtractAudioSource();
  int CheckReader();
  int CheckUnits();
  int StartImageFile(Operation& operation);
  void PlanRecorder(UnitPlan& plan);
  void PlanReader(UnitPlan& plan, int rate);
  void PlanDiscWork(UnitPlan& plan);
  bool CheckWritable(UnitPlan& plan);
  int DescribeDiscTrack(SourceTrack& track);
  int PrepareLiveTrack(Operation& operation);
  void PlanRecordTargets(UnitPlan& plan);
  void PlanVerifyTargets(UnitPlan& plan);
  void FailAt(UnitPlan& plan, int sector, int code, const SenseData& sense);
  void ApplyFaults(UnitPlan& plan, const std::vector<std::string>& kinds, int code);
  void PlanOperationFaults(Operation& operation);
  std::string NewTrackFile(int number) const;

  BenchState& state_;
  const OperationRequest& request_;
  int handle_;
  HandleState& handleState_;
  bench::Bench bench_;
  std::string operationId_;
  std::vector<SourceTrack> source_;
  // What the new disc takes over besides its tracks: state, catalogue number, CD-Text and format.
  // It is a copy, so changes to it do not reach the disc in the bench.
  Disc sourceDisc_;
  int total_ = 0;
  Unit* reader_ = nullptr;
  std::vector<UnitPlan> plans_;
  UnitPlan readerPlan_;
  int dataStart_ = 0;  // a data image: the sector its file system was made for
  // The earliest sector at which the whole operation fails, counted from its start; -1 for none.
  // The three members below belong to that failure.
  int operationFailAt_ = -1;
  int operationError_ = 0;
  int readerCode_ = 0;
  SenseData readerSense_;
};

// Each track of the image becomes a source of its own, with the same path and its own offset in
// the file.
int Planner::DescribeImageSource() {
  bench::ImageLayout layout;
  const int result = bench::DescribeImage(request_.path, layout);
  if (result < 0) return result == bench::kImageMissing ? QZ_ERR_NO_FILE : QZ_ERR_BAD_IMAGE;
  for (std::size_t i = 0; i < layout.disc.tracks.size(); ++i) {
    SourceTrack track;
    track.path = request_.path;
    track.offset = layout.offsets[i];
    track.available = layout.packed ? -1 : layout.fileSize;
    track.track = layout.disc.tracks[i];
    source_.push_back(track);
  }
  sourceDisc_ = layout.disc;
  return 1;
}

int Planner::DescribeTrackImageSource() {
  struct stat info {};
  if (::stat(request_.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return QZ_ERR_NO_FILE;
  SourceTrack track;
  track.path = request_.path;
  track.available = info.st_size;
  // The 2336 flag wins over the 2352 one; with neither, sectors have 2048 bytes.
  track.track.sectorSize = (request_.flags & QZ_FLAG_BLOCK_2336)   ? 2336
                           : (request_.flags & QZ_FLAG_BLOCK_2352) ? 2352
                                                                   : 2048;
  track.track.kind = track.track.sectorSize == 2336 ? bench::kTrackMode2 : bench::kTrackMode1;
  // Rounded up: 5000 bytes at 2048 make 3 sectors. `available` keeps the true size, so ReadSource
  // fills the rest of the last one with zeros.
  const std::int64_t sectors = (info.st_size + track.track.sectorSize - 1) / track.track.sectorSize;
  // Refuses an empty file and one whose sector count does not fit an int.
  if (sectors <= 0 || sectors > 0x7FFFFFFF) return QZ_ERR_BAD_IMAGE;
  track.track.length = static_cast<int>(sectors);
  source_.push_back(track);
  sourceDisc_.state = bench::DiscState::kClosed;
  return 1;
}

// Finds the unit that reads and copies its disc into sourceDisc_. It runs before CheckUnits, which
// needs reader_ to refuse a request that names one unit both as reader and as recorder.
int Planner::CheckReader() {
  reader_ = bench::FindUnit(state_, request_.reader);
  if (!reader_) return QZ_ERR_NO_UNIT;
  if (bench::HasStateFault(*reader_, "unplugged")) return QZ_ERR_NOT_READY;
  if (LockedByOther(*reader_, handle_) || reader_->activity.status == bench::kRunning)
    return QZ_ERR_UNIT_BUSY;
  if (bench::ReadinessAt(*reader_, Clock::Instance().NowMs()) != bench::kReady)
    return QZ_ERR_NOT_READY;
  const Disc* disc = bench::FindDisc(state_, reader_->tray.disc);
  if (!disc || disc->damaged || disc->tracks.empty()) return QZ_ERR_UNREADABLE_DISC;
  sourceDisc_ = *disc;
  return 1;
}

int Planner::DescribeDiscSource() {
  const int checked = CheckReader();
  if (checked < 0) return checked;
  const Disc* disc = &sourceDisc_;
  const int readFlags = handleState_.readFlags;
  // Taken by value, since the fields the read flags leave out are changed below and the disc
  // itself must keep them.
  for (bench::Track track : disc->tracks) {
    SourceTrack piece;
    piece.path = bench_.TrackPath(disc->id, track);
    // Without the flag every pregap counts as the usual two seconds, 150 sectors.
    if (!(readFlags & QZ_READ_PREGAPS)) track.pregap = 150;
    if (!(readFlags & QZ_READ_ISRC)) track.isrc.clear();
    piece.track = track;
    source_.push_back(piece);
  }
  if (!(readFlags & QZ_READ_UPC)) sourceDisc_.upc.clear();
  return 1;
}

int Planner::DescribeDataImageSource() {
  // The file system is made for the sector where the first unit's disc takes
  // its next track, or, for a verify pass, where its last track begins.
  int start = 0;
  // A unit that does not exist is not reported here; CheckUnits does that afterwards. Until then
  // the start stays 0, as it does for an image saved to a file.
  const Unit* first = request_.units.empty() ? nullptr : bench::FindUnit(state_, request_.units[0]);
  const Disc* disc = first ? bench::FindDisc(state_, first->tray.disc) : nullptr;
  if (request_.kind == OperationRequest::kWriteDataImage && disc) {
    start = PassOf(request_.flags) == Pass::kVerify && !disc->tracks.empty()
                ? disc->tracks.back().start
                : bench::UsedSectors(*disc);
  }
  SourceTrack track;
  track.track.sectorSize = 2048;
  track.track.kind = bench::kTrackMode1;
  if (!request_.dataImage) return QZ_ERR_ARGUMENT;
  // The request's function gets the wanted start and fills in the track, its length and its data.
  const int result = request_.dataImage(start, track);
  if (result < 0) return result;
  // The start is kept for CheckWritable, which compares it with each disc. In the track itself it
  // goes back to 0, because PlanRecordTargets adds the place on the disc.
  dataStart_ = track.track.start;
  track.track.start = 0;
  source_.push_back(track);
  sourceDisc_.mediaType = DataImageMedia(request_.media, track.track.length);
  const bench::MediaInfo* media = bench::FindMedia(sourceDisc_.mediaType);
  // An image longer than its media holds raises the capacity, so that the disc described still
  // contains its track.
  sourceDisc_.capacity = std::max(track.track.length, media ? media->capacity : 0);
  sourceDisc_.state = bench::DiscState::kClosed;
  return 1;
}

// One track's sectors from the requested start on, as the disc stores them.
int Planner::DescribeExtractSource() {
  const int result = DescribeDiscSource();
  if (result < 0) return result;
  std::vector<SourceTrack> all;
  // The swap empties source_, into which just the one wanted track goes back.
  all.swap(source_);
  for (SourceTrack& piece : all) {
    const bench::Track& track = piece.track;
    if (request_.start < track.start || request_.start >= track.start + track.length) continue;
    // For a track at 10000 and a start of 10250, 250 sectors are skipped; at 2352 bytes each, that
    // is an offset of 588000.
    const int skip = request_.start - track.start;
    piece.offset = static_cast<std::int64_t>(skip) * track.sectorSize;
    piece.track.start = 0;
    // Cut at the end of the track, so an extraction does not run on into the next one.
    piece.track.length = std::min(request_.length, track.length - skip);
    if (piece.track.length <= 0) return QZ_ERR_ARGUMENT;
    source_.push_back(piece);
    return 1;
  }
  return QZ_ERR_ARGUMENT;
}

namespace {

// A Video CD's first track holds its information file, "VIDEO_CD" first, in sector 150.
bool HoldsVideoCd(const std::vector<SourceTrack>& tracks) {
  // A stream is left out because it can be read just once, in order; looking into it here would
  // take data from the recording.
  if (tracks.empty() || tracks.front().track.kind != bench::kTrackMode2 || tracks.front().stream)
    return false;
  const SourceTrack& first = tracks.front();
  // Sector 150 of 2336 bytes, then past the 8 bytes of subheader that begin such a sector: byte
  // 350408.
  constexpr std::int64_t kInfoData = 150 * 2336 + 8;
  char mark[8] = {};
  const int file = ::open(first.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  const bool read = ::pread(file, mark, sizeof mark, first.offset + kInfoData) == sizeof mark;
  ::close(file);
  return read && std::memcmp(mark, "VIDEO_CD", sizeof mark) == 0;
}

}  // namespace

int Planner::DescribeTracksSource() {
  // A copy, since the request is constant and DescribeDiscTrack gives tracks of other discs a
  // stream.
  source_ = request_.tracks;
  if (HoldsVideoCd(source_)) sourceDisc_.format = bench::kFormatVideoCd;
  sourceDisc_.state = bench::DiscState::kClosed;
  sourceDisc_.upc = request_.upc;
  sourceDisc_.cdText = request_.cdText;
  if (source_.empty()) return QZ_ERR_ARGUMENT;
  for (SourceTrack& track : source_) {
    if (!track.fromDisc) continue;
    const int result = DescribeDiscTrack(track);
    if (result < 0) return result;
  }
  return 1;
}

// A track of the disc in another unit: its sectors as audio, read while the
// pass runs.
int Planner::DescribeDiscTrack(SourceTrack& track) {
  Unit* reader = bench::FindUnit(state_, track.readerUnit);
  if (!reader) return QZ_ERR_NO_UNIT;
  const Disc* disc = bench::FindDisc(state_, reader->tray.disc);
  const std::int64_t now = Clock::Instance().NowMs();
  if (reader->tray.open || !disc || bench::ReadinessAt(*reader, now) != bench::kReady)
    return QZ_ERR_NOT_READY;
  if (disc->damaged) return QZ_ERR_UNREADABLE_DISC;
  // Added in 64 bits, so a large start and length cannot overflow and slip past the check.
  if (static_cast<std::int64_t>(track.readerStart) + track.track.length > bench::UsedSectors(*disc))
    return QZ_ERR_ARGUMENT;
  std::vector<DiscTrackFile> files;
  for (const bench::Track& held : disc->tracks)
    files.push_back({held, bench_.TrackPath(disc->id, held)});
  track.stream = OpenDiscRange(std::move(files), track.readerStart, {});
  return track.stream ? 1 : QZ_ERR_SOURCE_UNREADABLE;
}

// A live track lasts until Stop, at most until the disc is full.
int Planner::PrepareLiveTrack(Operation& operation) {
  // Needs plans_, so it runs after CheckUnits. One input feeds one track on one unit; more of
  // either is refused.
  if (source_.size() != 1 || plans_.size() != 1) return QZ_ERR_ARGUMENT;
  operation.liveInput = OpenSoundInput(state_.soundInput);
  if (!operation.liveInput) return QZ_ERR_SOURCE_UNREADABLE;
  operation.live = true;
  const Disc* disc = bench::FindDisc(state_, plans_.front().unit->tray.disc);
  // With 300000 sectors free on a disc that has tracks, the gap leaves 299848.
  const int room = disc ? bench::FreeSectors(*disc) - (disc->tracks.empty() ? 0 : kTrackGap) : 0;
  // At least one sector, even with a full or missing disc; PlanRecorder then plans the failure for
  // that unit.
  source_.front().track.length = std::max(1, room);
  return 1;
}

int Planner::DescribeExtractAudioSource() {
  const int checked = CheckReader();
  if (checked < 0) return checked;
  // Added in 64 bits. After this check the end fits an int, as it lies within the disc's used
  // sectors.
  if (request_.start < 0 || request_.length <= 0 ||
      static_cast<std::int64_t>(request_.start) + request_.length > bench::UsedSectors(sourceDisc_))
    return QZ_ERR_ARGUMENT;
  const int end = request_.start + request_.length;
  std::vector<int> silent;
  const bench::Fault* first = nullptr;
  // With silenceBadSectors each read error in the range becomes a silent sector and the pass goes
  // on. Without it, the one with the lowest sector ends the operation. Faults outside the range
  // stay for later.
  for (const bench::Fault& fault : reader_->faults) {
    if (fault.kind != "read-error" || fault.sector < request_.start || fault.sector >= end)
      continue;
    if (request_.silenceBadSectors) {
      silent.push_back(fault.sector);
      readerPlan_.spent.push_back(&fault);
    } else if (!first || fault.sector < first->sector) {
      first = &fault;
    }
  }
  if (first) {
    // Counted from the start of the extraction: a bad sector 1200 with a start of 1000 fails at
    // 200. The sense data names 1200, the sector on the disc.
    operationFailAt_ = first->sector - request_.start;
    operationError_ = QZ_ERR_SOURCE_UNREADABLE;
    readerCode_ = QZ_ERR_DRIVE;
    readerSense_ = bench::FaultSense(*first, first->sector);
    readerPlan_.spent.push_back(first);
  }
  std::vector<DiscTrackFile> files;
  for (const bench::Track& track : sourceDisc_.tracks)
    files.push_back({track, bench_.TrackPath(sourceDisc_.id, track)});
  SourceTrack piece;
  piece.track.kind = bench::kTrackAudio;
  piece.track.sectorSize = 2352;
  piece.track.length = request_.length;
  piece.stream = OpenDiscRange(std::move(files), request_.start, std::move(silent));
  source_.push_back(piece);
  return 1;
}

// Fills source_ and sourceDisc_ for the request's kind and, for kinds that read a unit, reader_.
// Below zero is an error. An erase and a session close have no source, so total_ stays 0.
int Planner::DescribeSource() {
  switch (request_.kind) {
    case OperationRequest::kExtractTrack:
      return DescribeExtractSource();
    case OperationRequest::kErase:
    case OperationRequest::kCloseSession:
      return 1;
    case OperationRequest::kWriteImage:
      return DescribeImageSource();
    case OperationRequest::kWriteTrackImage:
      return DescribeTrackImageSource();
    case OperationRequest::kWriteDataImage:
    case OperationRequest::kSaveDataImage:
      return DescribeDataImageSource();
    case OperationRequest::kWriteTracks:
      return DescribeTracksSource();
    case OperationRequest::kExtractAudio:
      return DescribeExtractAudioSource();
    case OperationRequest::kCopyDisc:
    case OperationRequest::kSaveDiscImage:
      break;
  }
  return DescribeDiscSource();
}

int Planner::CheckUnits() {
  // An image save has no recorders; plans_ stays empty.
  if (SavesImage(request_.kind)) return 1;
  if (request_.units.empty() || request_.units.size() > kMaxUnits) return QZ_ERR_ARGUMENT;
  std::set<int> seen;
  for (int id : request_.units) {
    Unit* unit = bench::FindUnit(state_, id);
    if (!unit) return QZ_ERR_NO_UNIT;
    // A unit named twice, or one that is the reader too, would need two activities at once.
    if (!seen.insert(id).second || (reader_ && id == reader_->id)) return QZ_ERR_ARGUMENT;
    if (LockedByOther(*unit, handle_) || unit->activity.status == bench::kRunning)
      return QZ_ERR_UNIT_BUSY;
    UnitPlan plan;
    plan.unit = unit;
    plans_.push_back(std::move(plan));
  }
  return 1;
}

// Plans the end of one unit's pass. The earliest sector wins, and at the same sector the first
// call stays, so a refusal at sector 0 is not replaced by a fault there.
void Planner::FailAt(UnitPlan& plan, int sector, int code, const SenseData& sense) {
  bench::Activity& a = plan.activity;
  if (a.failAt >= 0 && a.failAt <= sector) return;
  a.failAt = sector;
  a.failCode = code;
  a.failSense = sense;
}

void Planner::ApplyFaults(UnitPlan& plan, const std::vector<std::string>& kinds, int code) {
  const bench::Fault* fault = bench::FirstSectorFault(*plan.unit, kinds, total_);
  if (!fault) return;
  // The fault's sector counts from the start of the pass, the sense data's on the disc: for a
  // track appended at 10152, fault sector 40 gives 10192. Test and verify passes have no new
  // tracks, so there both are the same.
  const int lba =
      (plan.activity.newTracks.empty() ? 0 : plan.activity.newTracks.front().start) + fault->sector;
  const int status = fault->kind == "underrun" ? QZ_ERR_UNDERRUN : code;
  FailAt(plan, fault->sector, status, bench::FaultSense(*fault, lba));
  plan.spent.push_back(fault);
}

// Whether the unit can write this request to its disc. When it cannot, a failure at sector 0 is
// planned and the caller goes no further, so this unit gets no track files.
bool Planner::CheckWritable(UnitPlan& plan) {
  const bench::MediaInfo* media = bench::FindMedia(plan.disc->mediaType);
  const bool unitWrites =
      media && media->recordable && (plan.unit->capabilities & media->writeCapability) != 0;
  const bool wholeDisc = !AppendsTracks(request_);
  // A whole disc needs a blank one; appended tracks also go on a disc that is still open.
  const bool stateFits = plan.disc->state == bench::DiscState::kBlank ||
                         (!wholeDisc && plan.disc->state == bench::DiscState::kAppendable);
  // Tracks of audio and Video CDs go on CDs only.
  const bool mediaFits = request_.kind != OperationRequest::kWriteTracks ||
                         (media && media->family == bench::MediaFamily::kCd);
  if (!unitWrites || !stateFits || !mediaFits || plan.disc->damaged) {
    FailAt(plan, 0, QZ_ERR_NOT_WRITABLE, bench::MakeSense(0x2A, 0, 0x05, 0x30, 0x05));
    return false;
  }
  // A data image's file system points at the sectors it was made for.
  if (request_.kind == OperationRequest::kWriteDataImage &&
      bench::UsedSectors(*plan.disc) != dataStart_) {
    // The image was made for the first unit's disc. A unit whose disc has another number of used
    // sectors ends here, while the others go on.
    FailAt(plan, 0, QZ_ERR_NOT_WRITABLE,
           bench::MakeSense(0x2A, bench::UsedSectors(*plan.disc), 0x05, 0x21, 0x02));
    return false;
  }
  return true;
}

std::string Planner::NewTrackFile(int number) const {
  char name[96];
  // Track 2 of operation "4711-9" becomes "t02-4711-9.dat". The operation's id keeps the name
  // apart from files that earlier recordings left in the disc's folder.
  std::snprintf(name, sizeof name, "t%02d-%s.dat", number, operationId_.c_str());
  return name;
}

// Lays out the tracks the disc will have after the pass, and one file for each, in the order of
// source_, as Work looks them up by that index.
void Planner::PlanRecordTargets(UnitPlan& plan) {
  bench::Activity& a = plan.activity;
  const bool wholeDisc = !AppendsTracks(request_);
  a.replaceTracks = wholeDisc;
  const int firstNumber = wholeDisc ? 1 : static_cast<int>(plan.disc->tracks.size()) + 1;
  // A track joins an open session; otherwise it begins a session of its own.
  const int session =
      wholeDisc ? 0 : bench::SessionCount(*plan.disc) + (plan.disc->sessionOpen ? 0 : 1);
  const bool audioTracks = request_.kind == OperationRequest::kWriteTracks;
  // Data goes directly after the used sectors, the place for which DescribeDataImageSource had the
  // file system made. Audio keeps the gap.
  const int start = wholeDisc     ? 0
                    : audioTracks ? AppendedAudioStart(*plan.disc)
                                  : bench::UsedSectors(*plan.disc);
  for (std::size_t i = 0; i < source_.size(); ++i) {
    bench::Track track = source_[i].track;
    if (!wholeDisc) {
      track.session = session;
      // Laid out from 0 as on a blank disc; moved to where the disc goes on.
      track.start = start + (audioTracks ? track.start : 0);
      track.pregap = 150;
    }
    track.file = NewTrackFile(firstNumber + static_cast<int>(i));
    a.newTracks.push_back(track);
    plan.work->targets.push_back(bench_.TrackPath(plan.disc->id, track));
  }
  a.sessionOpen = !wholeDisc && (request_.flags & QZ_FLAG_SESSION_OPEN) != 0;
  // A flag that leaves the disc open wins over QZ_FLAG_CLOSE. With none of them a whole disc takes
  // the state of its source, and an appended track closes the disc.
  if (request_.flags & (QZ_FLAG_LEAVE_OPEN | QZ_FLAG_SESSION_OPEN))
    a.newState = bench::DiscState::kAppendable;
  else if (wholeDisc && !(request_.flags & QZ_FLAG_CLOSE))
    a.newState = sourceDisc_.state == bench::DiscState::kAppendable ? bench::DiscState::kAppendable
                                                                    : bench::DiscState::kClosed;
  else
    a.newState = bench::DiscState::kClosed;
  // A disc that gets more tracks is still the same disc and keeps its serial. One written whole,
  // or without a serial so far, gets a new one.
  a.newSerial =
      plan.disc->serial != 0 && !wholeDisc ? plan.disc->serial : bench::NewDiscSerial(state_);
  a.newUpc = sourceDisc_.upc;
  if (request_.kind == OperationRequest::kWriteTracks && a.newState == bench::DiscState::kClosed)
    a.newFormat = sourceDisc_.format;
  // Only a unit that writes CD-Text puts it into the lead-in.
  if (plan.unit->cdText == 'U') a.newCdText = sourceDisc_.cdText;
  std::error_code ignored;
  // The worker's open creates files but no folders, so the folder must exist before it starts.
  std::filesystem::create_directories(bench_.DiscFolder(plan.disc->id), ignored);
  const int free = bench::FreeSectors(*plan.disc);
  // The sectors that fit are still recorded: with 300000 free and 300100 to write, the pass fails
  // at 300000.
  if (total_ > free)
    FailAt(plan, free, QZ_ERR_DRIVE, bench::MakeSense(0x2A, start + free, 0x05, 0x21, 0x00));
}

// Fills three lists that Work reads by the index of the source track, so each needs an entry for
// every one of them.
void Planner::PlanVerifyTargets(UnitPlan& plan) {
  const Disc& disc = *plan.disc;
  if (disc.damaged || disc.tracks.empty()) {
    FailAt(plan, 0, QZ_ERR_DRIVE, bench::MakeSense(0x28, 0, 0x03, 0x11, 0x00));
    return;
  }
  // Appended tracks are the disc's last ones.
  const std::size_t first = AppendsTracks(request_) && disc.tracks.size() >= source_.size()
                                ? disc.tracks.size() - source_.size()
                                : 0;
  for (std::size_t i = 0; i < source_.size(); ++i) {
    const std::size_t index = first + i;
    if (index >= disc.tracks.size() ||
        disc.tracks[index].sectorSize != source_[i].track.sectorSize) {
      // No track to compare with, or one of another sector size. The empty entry keeps the lists
      // in step, and its length of 0 makes the pass fail at this track's first sector.
      plan.work->targets.push_back(std::string());
      plan.work->targetLengths.push_back(0);
      plan.work->targetStarts.push_back(bench::UsedSectors(disc));
      continue;
    }
    const bench::Track& track = disc.tracks[index];
    plan.work->targets.push_back(bench_.TrackPath(disc.id, track));
    plan.work->targetLengths.push_back(track.length);
    plan.work->targetStarts.push_back(track.start);
  }
}

// Plans one unit's pass: its activity for the bench and its work for the worker. It returns
// nothing, because whatever stops this unit is planned with FailAt and does not refuse the
// request.
void Planner::PlanRecorder(UnitPlan& plan) {
  const std::int64_t now = Clock::Instance().NowMs();
  Unit& unit = *plan.unit;
  const Pass pass = PassOf(request_.flags);
  plan.work = std::make_unique<UnitWork>();
  plan.work->unit = unit.id;
  plan.work->pass = pass;
  bench::Activity& a = plan.activity;
  a.operation = operationId_;
  a.pid = ProcessId();
  a.pass = PassName(pass);
  a.startMs = now;
  a.total = total_;
  a.status = bench::kRunning;
  a.disc = unit.tray.disc;
  plan.disc = bench::FindDisc(state_, unit.tray.disc);

  const bool unplugged = bench::HasStateFault(unit, "unplugged");
  // The pass still starts and ends at sector 0. The work has no targets then, so the worker opens
  // no file for this unit.
  if (unplugged || bench::ReadinessAt(unit, now) != bench::kReady || !plan.disc) {
    FailAt(plan, 0, QZ_ERR_NOT_READY, bench::MakeSense(0x00, 0, 0x02, 0x04, 0x01));
    plan.disc = nullptr;
    return;
  }
  if (WorksOnDiscOnly(request_.kind)) {
    PlanDiscWork(plan);
    return;
  }
  // A verify pass reads, so the unit's reading speed applies, not its writing speed.
  const int factor = pass == Pass::kVerify ? ReadFactor(unit, *plan.disc, request_.speed)
                                           : WriteFactor(unit, *plan.disc, request_.speed);
  a.sectorsPerMs = RealSectorsPerMs(plan.disc->mediaType, factor);
  a.leadMs = ScaledMs(pass == Pass::kVerify ? kReadLeadMs : kRecordLeadMs);
  a.closeMs = ScaledMs(pass == Pass::kRecord ? kRecordCloseMs
                       : pass == Pass::kTest ? kTestCloseMs
                                             : 0);
  if (pass == Pass::kVerify) {
    PlanVerifyTargets(plan);
    // Both kinds may be present. Each is planned and used up, and FailAt keeps the one with the
    // lower sector.
    ApplyFaults(plan, {"verify-error"}, QZ_ERR_VERIFY);
    ApplyFaults(plan, {"read-error"}, QZ_ERR_DRIVE);
    return;
  }
  if (!CheckWritable(plan)) return;
  if (pass == Pass::kRecord) {
    PlanRecordTargets(plan);
  } else {
    // A test pass has no files, so the worker just counts its sectors. Room and write faults are
    // checked as for a recording.
    plan.work->targets.assign(source_.size(), std::string());
    const int free = bench::FreeSectors(*plan.disc);
    if (total_ > free)
      FailAt(plan, free, QZ_ERR_DRIVE, bench::MakeSense(0x2A, free, 0x05, 0x21, 0x00));
  }
  ApplyFaults(plan, {"write-error", "underrun"}, QZ_ERR_DRIVE);
}

// An erase or a session close: the disc changes when the time has passed;
// a disc that cannot take it is refused at once.
void Planner::PlanDiscWork(UnitPlan& plan) {
  bench::Activity& a = plan.activity;
  const Disc& disc = *plan.disc;
  const bench::MediaInfo* media = bench::FindMedia(disc.mediaType);
  const bool unitWrites = media && (plan.unit->capabilities & media->writeCapability) != 0;
  const bool erase = request_.kind == OperationRequest::kErase;
  a.pass = erase ? "erase" : "close";
  a.sectorsPerMs = 1;  // no sectors move: the pass ends when its time is over
  const bool fits = erase ? media && media->rewritable
                          : disc.state == bench::DiscState::kAppendable && !disc.damaged;
  // Nothing of the disc has changed at this point, so a refused erase leaves it as it was.
  if (!unitWrites || !fits) {
    FailAt(plan, 0, QZ_ERR_NOT_WRITABLE, bench::MakeSense(0x2A, 0, 0x05, 0x30, 0x05));
    return;
  }
  if (erase) {
    a.replaceTracks = true;
    a.newState = bench::DiscState::kBlank;
    const std::vector<int> speeds = WriteSpeedList(*plan.unit, disc.mediaType);
    // The last speed of the unit's list, or 1 when it is empty, lowered to the disc's own limit:
    // with 10 and a limit of 4, a quick erase of a CD-RW takes 190 / 4 = 47.5 s.
    int speed = speeds.empty() ? 1 : speeds.back();
    if (disc.speedLimit > 0 && disc.speedLimit < speed) speed = disc.speedLimit;
    // An erase does not use the requested speed as a speed: the value 2 asks for a full erase,
    // others for a quick one.
    a.leadMs = ScaledMs(1000 * EraseSecondsAt1x(disc.mediaType, request_.speed == 2) / speed);
  } else {
    a.newState = bench::DiscState::kClosed;
    a.newSerial = disc.serial;
    a.leadMs = ScaledMs(kCloseSessionMs);
  }
  // No sectors are counted here, so a write error anywhere, whatever its sector, ends the pass at
  // 0.
  if (const bench::Fault* fault = bench::FirstSectorFault(*plan.unit, {"write-error"}, INT_MAX)) {
    FailAt(plan, 0, QZ_ERR_DRIVE, bench::FaultSense(*fault, bench::UsedSectors(disc)));
    plan.spent.push_back(fault);
  }
}

// Plans the unit that reads. CheckReader has found its disc already. For a copy the recorders must
// be planned first, since their rates are used below.
void Planner::PlanReader(UnitPlan& plan, int rate) {
  (void)rate;
  const std::int64_t now = Clock::Instance().NowMs();
  plan.unit = reader_;
  plan.disc = bench::FindDisc(state_, reader_->tray.disc);
  plan.work = std::make_unique<UnitWork>();
  plan.work->unit = reader_->id;
  plan.work->pass = Pass::kRead;
  bench::Activity& a = plan.activity;
  a.operation = operationId_;
  a.pid = ProcessId();
  a.pass = "read";
  a.disc = reader_->tray.disc;
  a.startMs = now;
  a.total = total_;
  a.status = bench::kRunning;
  a.leadMs = ScaledMs(kReadLeadMs);
  a.sectorsPerMs =
      RealSectorsPerMs(plan.disc->mediaType, ReadFactor(*reader_, *plan.disc, request_.speed));
  if (request_.kind == OperationRequest::kCopyDisc) {
    // A direct copy reads as fast as its fastest recorder writes.
    double fastest = 0;
    bool unbounded = false;
    for (const UnitPlan& recorder : plans_) {
      // A rate of 0 or less stands for no limit, so one such recorder takes the limit from the
      // reader as well.
      unbounded = unbounded || recorder.activity.sectorsPerMs <= 0;
      fastest = std::max(fastest, recorder.activity.sectorsPerMs);
    }
    a.sectorsPerMs = unbounded ? 0 : fastest;
    a.leadMs = ScaledMs(kRecordLeadMs);
  }
}

// Looks for faults that end the operation for all units and keeps the earliest.
// DescribeExtractAudioSource may have set one already; a fault here replaces it only at a lower
// sector.
void Planner::PlanOperationFaults(Operation& operation) {
  std::vector<UnitPlan*> all;
  for (UnitPlan& plan : plans_) all.push_back(&plan);
  if (reader_) all.push_back(&readerPlan_);
  for (UnitPlan* plan : all) {
    // The source is shared, so this fault ends everything, whichever unit carries it.
    const bench::Fault* fault = bench::FirstSectorFault(*plan->unit, {"unreadable-source"}, total_);
    if (fault && (operationFailAt_ < 0 || fault->sector < operationFailAt_)) {
      operationFailAt_ = fault->sector;
      operationError_ = QZ_ERR_SOURCE_UNREADABLE;
      // The source failed, not the drive, so the reader gets no error code of its own.
      readerCode_ = 0;
      plan->spent.push_back(fault);
    }
  }
  if (reader_) {
    const bool save = request_.kind == OperationRequest::kSaveDiscImage;
    // An extraction found its read errors by their sectors on the disc.
    const bool extracts = request_.kind == OperationRequest::kExtractAudio;
    const bench::Fault* read =
        extracts ? nullptr : bench::FirstSectorFault(*reader_, {"read-error"}, total_);
    if (read && (operationFailAt_ < 0 || read->sector < operationFailAt_)) {
      operationFailAt_ = read->sector;
      operationError_ = QZ_ERR_SOURCE_UNREADABLE;
      readerCode_ = QZ_ERR_DRIVE;
      readerSense_ = bench::FaultSense(*read, read->sector);
      readerPlan_.spent.push_back(read);
    }
    // This fault concerns the file being written, so it counts just when a disc image is saved.
    const bench::Fault* full =
        save ? bench::FirstSectorFault(*reader_, {"temp-full"}, total_) : nullptr;
    if (full && (operationFailAt_ < 0 || full->sector < operationFailAt_)) {
      operationFailAt_ = full->sector;
      operationError_ = QZ_ERR_FILE;
      readerCode_ = 0;
      readerPlan_.spent.push_back(full);
    }
  }
  // The operation's works hold their own failures by now, and those that come earlier stay.
  if (operationFailAt_ >= 0)
    operation.PlanOperationFailure(operationFailAt_, operationError_, readerCode_, readerSense_);
}

// Creates the file and writes what stands before the data; the worker opens it again and goes on
// from there.
int Planner::StartImageFile(Operation& operation) {
  const int file = ::open(request_.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return QZ_ERR_FILE;
  std::string header;
  // The length is known beforehand, so the header is final. An MP3 file gets none: its encoder
  // writes from byte 0 and later puts its information frame there.
  if (request_.kind == OperationRequest::kExtractAudio && request_.mp3Kbps == 0)
    header = CdWaveHeader(request_.length);
  if (request_.kind == OperationRequest::kSaveDiscImage || request_.packed) {
    bench::Disc description = sourceDisc_;
    description.tracks.clear();
    // The tracks come from source_, where the read flags have already been applied, so the header
    // describes the data that follows it.
    for (const SourceTrack& track : source_) description.tracks.push_back(track.track);
    header = bench::PackedDiscHeader(description);
  }
  // With an empty header 0 bytes are written, which counts as success, and the data begins at 0.
  const bool written =
      ::write(file, header.data(), header.size()) == static_cast<ssize_t>(header.size());
  ::close(file);
  if (!written) {
    ::unlink(request_.path.c_str());
    return QZ_ERR_FILE;
  }
  operation.imagePath = request_.path;
  operation.imageDataStart = static_cast<std::int64_t>(header.size());
  operation.mp3Kbps = request_.mp3Kbps;
  return 1;
}

// Gives the operation's number, or an error below zero. The order of its steps matters: each one
// uses what those before it left in the members.
int Planner::Plan(std::shared_ptr<Operation>& operation) {
  int result = DescribeSource();
  if (result == QZ_ERR_DVD_LAYOUT) {
    // Nothing is written: the operation ends with the error as it starts.
    const int number = state_.nextOperation++;
    // This operation has no source and no units, so its worker ends at once, and Error() keeps the
    // code for whoever asks.
    operation = std::make_shared<Operation>(
        std::to_string(ProcessId()) + "-" + std::to_string(number), number);
    operation->PlanOperationFailure(0, result, 0, SenseData{});
    return number;
  }
  if (result < 0) return result;
  result = CheckUnits();
  if (result < 0) return result;
  // Only looked at here. The number is used up further down, after the last step that can refuse
  // the request.
  const int number = state_.nextOperation;
  // The process id is part of it because several processes may share the bench; SyncInto and
  // StatusIn know their units by this id.
  operationId_ = std::to_string(ProcessId()) + "-" + std::to_string(number);
  operation = std::make_shared<Operation>(operationId_, number);
  const auto isLive = [](const SourceTrack& track) { return track.live; };
  if (std::any_of(source_.begin(), source_.end(), isLive)) {
    // Comes before the sum below, because it sets the live track's length.
    result = PrepareLiveTrack(*operation);
    if (result < 0) return result;
  }
  for (const SourceTrack& track : source_) total_ += track.track.length;

  operation->unitsShareFailure = request_.dataImage != nullptr;
  if (SavesImage(request_.kind)) {
    result = StartImageFile(*operation);
    if (result < 0) return result;
  }
  // No step below returns an error, so from here on the units may be changed.
  ++state_.nextOperation;

  for (UnitPlan& plan : plans_) PlanRecorder(plan);
  if (reader_) PlanReader(readerPlan_, 0);
  // The first sound on the track is the one that arrives when the lead-in is over.
  if (operation->live)
    operation->liveStartMs = plans_.front().activity.startMs + plans_.front().activity.leadMs;

  operation->source = source_;
  operation->total = total_;
  operation->benchFolder = bench_.Folder();
  for (UnitPlan& plan : plans_) operation->units.push_back(std::move(plan.work));
  if (reader_) {
    // The reader's work stands after those of the recorders. `all` below is built in the same
    // order, so one index fits both lists.
    operation->readerIndex = static_cast<int>(operation->units.size());
    operation->units.push_back(std::move(readerPlan_.work));
  }
  // Each unit's own failure first, then the failures of the whole operation.
  std::vector<UnitPlan*> all;
  for (UnitPlan& plan : plans_) all.push_back(&plan);
  if (reader_) all.push_back(&readerPlan_);
  for (std::size_t i = 0; i < all.size(); ++i) {
    UnitWork& work = *operation->units[i];
    const bench::Activity& a = all[i]->activity;
    if (a.failAt >= 0) {
      work.stopAt = a.failAt;
      work.failCode = a.failCode;
      work.failSense = a.failSense;
    }
  }
  PlanOperationFaults(*operation);
  for (std::size_t i = 0; i < all.size(); ++i) {
    UnitPlan& plan = *all[i];
    const UnitWork& work = *operation->units[i];
    // Takes back the failure that won, the unit's own or the operation's, so that the bench shows
    // the pass's end from the start. The worker is not running yet, so no lock is needed.
    plan.activity.failAt = work.stopAt;
    plan.activity.failCode = work.failCode;
    plan.activity.failSense = work.failSense;
    plan.unit->activity = plan.activity;
    plan.unit->tray.attention = false;
    // Copied first: the pointers lead into the list that SpendFault is given to change, so they
    // are not used once the first fault is spent.
    std::vector<bench::Fault> spent;
    for (const bench::Fault* fault : plan.spent) spent.push_back(*fault);
    for (const bench::Fault& fault : spent) {
      for (const bench::Fault& held : plan.unit->faults) {
        if (held.kind == fault.kind && held.sector == fault.sector) {
          bench::SpendFault(*plan.unit, held);
          // The loop ends here because the list it walks may have changed.
          break;
        }
      }
    }
  }
  return number;
}

}  // namespace

// Starts an operation on a handle and gives its number, or an error below zero. The engine's lock
// is held throughout, so two calls cannot both take the same handle.
int StartOperation(int handle, const OperationRequest& request) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* handleState = engine.Handle(handle);
  if (!handleState) return QZ_ERR_HANDLE;
  if (handleState->operation) {
    // A worker that has finished does not block the handle. Units whose passes still run by the
    // clock are refused later, by CheckUnits.
    if (handleState->operation->Moving()) {
      bool running = false;
      engine.WithBench(
          [&](BenchState& state) { running = handleState->operation->StatusIn(state).running; });
      if (running) return QZ_ERR_HANDLE_BUSY;
    }
    // Waits for a worker that is still finishing, so that the old operation is done with its files
    // before a new one is planned.
    handleState->operation->Join();
    handleState->operation.reset();
  }
  std::shared_ptr<Operation> operation;
  int result = QZ_ERR_BENCH;
  const bool reached = engine.WithBench([&](BenchState& state) {
    Planner planner(state, request, handle, *handleState);
    result = planner.Plan(operation);
  });
  // Without the bench nothing is kept; an operation that may have been planned is dropped
  // unstarted.
  if (!reached) return QZ_ERR_BENCH;
  if (result < 0 || !operation) return result;
  handleState->operation = operation;
  // Started after WithBench has returned, because the worker's saves open the bench themselves and
  // look there for units that carry this operation's id.
  operation->Start();
  return result;
}

}  // namespace velto::qz
