// Exported calls: track recordings (audio CDs, mixed mode, Video CDs), audio
// files, extraction of audio tracks, and a disc's UPC, ISRCs and CD-Text.

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "EngineCalls.h"
#include "Mp3Encoder.h"
#include "Operation.h"
#include "Planner.h"
#include "common/TextCodec.h"
#include "platform/bench/CdText.h"
#include "platform/bench/DiscLayout.h"

using velto::qz::Engine;
using velto::qz::HandleState;
using velto::qz::OperationRequest;
using velto::qz::PlannedTrack;
using velto::qz::Put;
using velto::qz::SourceTrack;
namespace bench = velto::bench;

namespace {

constexpr int kKindWave = 1;
constexpr int kKindMp3 = 2;
constexpr int kKindWma = 4;
constexpr int kKindData = 8;
constexpr int kKindMode2 = 64;
// A flag added to a base kind: a wave track with pre-emphasis is 1 + 32 = 33, and masking the flag
// off gives back the 1.
constexpr int kKindPreEmphasis = 32;
constexpr int kKindLive = 256;     // the sound input, recorded until Stop
constexpr int kKindDiscTrack = 512;  // sectors of a disc in another unit
constexpr int kPregapTao = 150;
constexpr int kVideoCdPostGap = 150;
constexpr int kTaoRunOut = 2;  // run-out and run-in between track-at-once tracks
constexpr int kMaxPregap = 4500;
// CD track numbers are two decimal digits, 01 to 99, so no disc can hold more.
constexpr int kMaxTracks = 99;
// The caller's buffer must have this size, the ending zero included. A 13-digit UPC and a
// 12-character ISRC both fit.
constexpr int kCodeBuffer = 32;    // QzDiscUPC, QzTrackISRC
constexpr int kTextBuffer = 5000;  // each list of QzCDTextGet
// QzExtractTrack: bad sectors read as silence.
constexpr int kExtractSilence = 512;

// Text that ends before the range does gives false, so the length need not be tested first. The
// cast matters because isdigit is undefined for negative char values.
bool Digits(const std::string& text, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i)
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// An empty UPC passes and stands for a disc without one. Otherwise exactly 13 digits are needed;
// the check digit is not compared with the others.
bool ValidUpc(const std::string& upc) {
  return upc.empty() || (upc.size() == 13 && Digits(upc, 0, 13));
}

// Five digits or capital letters, then seven digits: AB1232400001 passes, while lower case letters
// and hyphens fail. Empty passes as "no code".
bool ValidIsrc(const std::string& isrc) {
  if (isrc.empty()) return true;
  if (isrc.size() != 12 || !Digits(isrc, 5, 7)) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    const auto c = static_cast<unsigned char>(isrc[i]);
    if (!std::isdigit(c) && !(c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

// A C caller may pass null for "no text"; building a std::string from a null pointer would be
// undefined.
std::string Text(const char* text) { return text ? text : ""; }

// Splits a list at its line feeds and drops carriage returns. Empty lines inside the list are
// kept, because the line number ties a text to its row: "A\r\n\r\nB" gives A, an empty line and B.
// A line feed at the very end adds no further line.
std::vector<std::string> Lines(const std::string& list) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : list) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Copies into a C caller's buffer of size bytes and always ends it with a zero. A null buffer is
// skipped. The size must be at least 1, since size - 1 would wrap round at 0.
void PutText(char* out, const std::string& text, std::size_t size) {
  if (!out) return;
  // One byte is kept for the ending zero, and the cut falls between characters so that a
  // multi-byte character is not split.
  const std::size_t length = velto::CutAtCharacterBoundary(text, size - 1).size();
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// A disc track's locator: the reader's unit, the first sector and the
// sector after the last, each followed by a comma.
bool ReadLocator(const std::string& text, int& unit, int& first, int& end) {
  long values[3] = {};
  std::size_t at = 0;
  for (long& value : values) {
    const std::size_t comma = text.find(',', at);
    // The third number needs its comma too: "1,0,15000," is accepted, "1,0,15000" is not. An empty
    // field is refused as well.
    if (comma == std::string::npos || comma == at) return false;
    char* stop = nullptr;
    const std::string field = text.substr(at, comma - at);
    value = std::strtol(field.c_str(), &stop, 10);
    // strtol stops at the first character it can't use, so "12x" leaves stop on the x and fails.
    // The upper bound lets the value go into an int unchanged.
    if (*stop != '\0' || value < 0 || value > 0x7FFFFFFF) return false;
    at = comma + 1;
  }
  // The outputs are written before the range is judged, so a caller must not use them when the
  // result is false.
  unit = static_cast<int>(values[0]);
  first = static_cast<int>(values[1]);
  end = static_cast<int>(values[2]);
  return end > first;
}

// The source of one planned track with its length, or the engine's error.
int DescribeTrack(const PlannedTrack& planned, SourceTrack& source) {
  // Pre-emphasis is taken off first, so that the comparisons below see the bare kind.
  const int base = planned.kind & ~kKindPreEmphasis;
  source.track.isrc = planned.isrc;
  if (base == kKindLive || base == kKindDiscTrack) {
    // Their data comes from the bench: the planner finds it.
    source.track.kind = bench::kTrackAudio;
    source.track.sectorSize = velto::qz::kAudioSectorBytes;
    source.live = base == kKindLive;
    source.fromDisc = base == kKindDiscTrack;
    int end = 0;
    if (source.fromDisc && !ReadLocator(planned.path, source.readerUnit, source.readerStart, end))
      return QZ_ERR_ARGUMENT;
    // The end is the sector after the last, so the length is a plain difference: 0 to 15000 is
    // 15000 sectors. A live track's length isn't known yet; 1 holds its place.
    source.track.length = source.fromDisc ? end - source.readerStart : 1;
    return QZ_OK;
  }
  if (base == kKindData || base == kKindMode2) {
    struct stat info {};
    if (::stat(planned.path.c_str(), &info) != 0) return QZ_ERR_NO_FILE;
    source.path = planned.path;
    source.available = info.st_size;
    source.track.sectorSize = base == kKindData ? 2048 : 2336;
    source.track.kind = base == kKindData ? bench::kTrackMode1 : bench::kTrackMode2;
    // Rounds up, so that a last, partly filled sector counts: 4097 bytes at 2048 a sector give
    // (4097 + 2047) / 2048 = 3 sectors. An empty file gives 0 and is refused below.
    source.track.length =
        static_cast<int>((info.st_size + source.track.sectorSize - 1) / source.track.sectorSize);
    return source.track.length > 0 ? QZ_OK : QZ_ERR_BAD_IMAGE;
  }
  // Wave, MP3 and WMA tracks share this path. The probe of the file decides whether it can be
  // read, not the kind the caller named.
  const velto::qz::AudioFacts facts = velto::qz::ProbeAudioFile(planned.path);
  if (facts.format == velto::qz::kFormatUnknown || facts.length <= 0)
    return QZ_ERR_SOURCE_UNREADABLE;
  source.track.kind = bench::kTrackAudio;
  source.track.sectorSize = velto::qz::kAudioSectorBytes;
  source.track.length = facts.length;
  source.track.preEmphasis = (planned.kind & kKindPreEmphasis) != 0;
  // The stream is opened for the probed length, so the track's length and its data rest on the
  // same figure.
  source.stream = velto::qz::OpenAudioStream(planned.path, facts.length);
  return source.stream ? QZ_OK : QZ_ERR_SOURCE_UNREADABLE;
}

// Where each track begins: track 1 at 0; disc at once the previous end plus
// the pregap, track at once the previous end, the run-out and 150 sectors.
// A Video CD's tracks each follow the previous end after a pregap of 150,
// however it is recorded, and its last track carries the 150 empty sectors
// that end the disc, so that the disc's used sectors are the volume size its
// first track's file system gives.
int LayOutTracks(const velto::qz::TrackRecording& recording, std::vector<SourceTrack>& tracks) {
  // QzNewVideoCD also begins audio recordings (Mixdeck's): a Video CD's
  // tracks are mode 2.
  const bool videoCd = recording.videoCd && !recording.tracks.empty() &&
                       (recording.tracks.front().kind & ~kKindPreEmphasis) == kKindMode2;
  // A Video CD overrides the track-at-once flag, as its layout is the same either way.
  const bool trackAtOnce = (recording.flags & QZ_FLAG_TRACK_AT_ONCE) != 0 && !videoCd;
  int end = 0;
  for (std::size_t i = 0; i < recording.tracks.size(); ++i) {
    SourceTrack source;
    const int result = DescribeTrack(recording.tracks[i], source);
    if (result < 0) return result;
    // The first track gets 150 whatever the caller asked for. The caller's pregap counts just for
    // later tracks of a disc-at-once recording that is no Video CD.
    const int pregap =
        i == 0 || trackAtOnce || videoCd ? kPregapTao : recording.tracks[i].pregap;
    source.track.pregap = pregap;
    // With a first track of 1000 sectors, the second begins at 1000 + 2 + 150 = 1152 track at
    // once, at 1150 on a Video CD, and at 1000 disc at once with a pregap of 0.
    source.track.start = i == 0 ? 0 : end + (trackAtOnce ? kTaoRunOut : 0) + pregap;
    end = source.track.start + source.track.length;
    tracks.push_back(std::move(source));
  }
  // Added after the loop, so it lengthens the last track without moving any start. The list can't
  // be empty here, because videoCd requires a first track.
  if (videoCd) tracks.back().track.length += kVideoCdPostGap;
  return QZ_OK;
}

// Starts a recording that QzAddTrack and QzSetCDText then fill in and QzWriteTracks turns into an
// operation. It belongs to the handle, so one handle prepares one recording at a time.
int32_t BeginRecording(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                       int32_t flags, const std::string& upc, bool videoCd) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  // Tested before the old recording is dropped: a refused call leaves the handle's earlier
  // recording as it was.
  if (count <= 0 || count > 64 || !units || !ValidUpc(upc)) return QZ_ERR_ARGUMENT;
  // A fresh object clears the tracks and CD-Text of an earlier recording, which would otherwise
  // end up on the new disc.
  state->recording = velto::qz::TrackRecording{};
  state->recording.begun = true;
  state->recording.units.assign(units, units + count);
  state->recording.speed = speed;
  state->recording.flags = flags;
  state->recording.upc = upc;
  state->recording.videoCd = videoCd;
  return QZ_OK;
}

// The disc a unit holds, for the calls that read its codes and texts.
int32_t WithDisc(int32_t handle, int32_t unit,
                 const std::function<int32_t(const bench::Disc&, HandleState&)>& act) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  return velto::qz::WithUnit(unit, [&](bench::BenchState& bench, bench::Unit& u) -> int32_t {
    const bench::Disc* disc = bench::FindDisc(bench, u.tray.disc);
    // An open tray counts as not ready even if a disc lies in it.
    if (u.tray.open || !disc) return QZ_ERR_NOT_READY;
    if (disc->damaged) return QZ_ERR_UNREADABLE_DISC;
    // The callback runs while the engine's mutex is held, so the disc and the handle's state are
    // used under the lock.
    return act(*disc, *state);
  });
}

}  // namespace

extern "C" {

QZ_API int32_t QzNewAudioDisc(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                              int32_t flags, const char* upc) {
  return BeginRecording(handle, count, units, speed, flags, Text(upc), false);
}

// Takes no UPC, so the recording's is left empty.
QZ_API int32_t QzNewVideoCD(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                            int32_t flags) {
  return BeginRecording(handle, count, units, speed, flags, std::string(), true);
}

// Appends a track to the begun recording and gives its number, counted from 1. A refused track
// leaves the recording unchanged, since the append comes last.
QZ_API int32_t QzAddTrack(int32_t handle, const char* path, int32_t kind, int32_t pregap,
                          const char* isrc) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  if (!state->recording.begun) return QZ_ERR_ARGUMENT;
  // Live and disc tracks are compared by the whole kind below, so 256 + 32 is refused while 1 + 32
  // passes.
  const int base = kind & ~kKindPreEmphasis;
  const bool known = base == kKindWave || base == kKindMp3 || base == kKindWma ||
                     base == kKindData || base == kKindMode2 || kind == kKindLive ||
                     kind == kKindDiscTrack;
  if (!known || pregap < 0 || pregap > kMaxPregap || !ValidIsrc(Text(isrc))) return QZ_ERR_ARGUMENT;
  if (state->recording.tracks.size() >= kMaxTracks) return QZ_ERR_ARGUMENT;
  // A live track is the recording's only track: it runs until Stop.
  const auto isLive = [](const PlannedTrack& track) { return track.kind == kKindLive; };
  if (std::any_of(state->recording.tracks.begin(), state->recording.tracks.end(), isLive) ||
      (kind == kKindLive && !state->recording.tracks.empty()))
    return QZ_ERR_ARGUMENT;
  int unit = 0, first = 0, end = 0;
  // The locator is parsed here just to refuse a bad one early; the text itself is stored and read
  // again when the tracks are laid out.
  if (kind == kKindDiscTrack && !ReadLocator(Text(path), unit, first, end)) return QZ_ERR_ARGUMENT;
  struct stat info {};
  const bool fileless = kind == kKindLive || kind == kKindDiscTrack;
  // A directory exists for stat too, hence the test for a regular file.
  if (!fileless && (!path || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode)))
    return QZ_ERR_NO_FILE;
  state->recording.tracks.push_back({Text(path), kind, pregap, Text(isrc)});
  return static_cast<int32_t>(state->recording.tracks.size());
}

// Replaces the recording's CD-Text. Line n of each list describes the same row, and a list that is
// too short gives empty texts for the rest.
QZ_API int32_t QzSetCDText(int32_t handle, int32_t unit, const char* titles, const char* performers,
                           const char* composers) {
  (void)unit;
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  if (!state->recording.begun) return QZ_ERR_ARGUMENT;
  const std::vector<std::string> lists[3] = {Lines(Text(titles)), Lines(Text(performers)),
                                             Lines(Text(composers))};
  std::size_t rows = 0;
  for (const auto& list : lists) rows = std::max(rows, list.size());
  std::vector<bench::CdTextRow> texts(rows);
  bool any = false;
  for (std::size_t row = 0; row < rows; ++row) {
    auto at = [&](int list) { return row < lists[list].size() ? lists[list][row] : std::string(); };
    texts[row] = {at(0), at(1), at(2)};
    any = any || !texts[row].title.empty() || !texts[row].performer.empty() ||
          !texts[row].composer.empty();
  }
  // The earlier text goes first, so lists without any text remove the CD-Text, and a failed build
  // leaves none either.
  state->recording.cdText.clear();
  if (!any) return QZ_OK;
  std::string packs;
  if (!bench::BuildCdTextPacks(texts, packs)) return QZ_ERR_ARGUMENT;
  state->recording.cdText = packs;
  return QZ_OK;
}

// Lays out the prepared tracks and starts the recording operation. Files are examined again here,
// so one that has vanished since QzAddTrack makes the call fail before anything starts.
QZ_API int32_t QzWriteTracks(int32_t handle, int32_t cache) {
  (void)cache;
  OperationRequest request;
  {
    Engine& engine = Engine::Instance();
    std::lock_guard lock(engine.Mutex());
    HandleState* state = engine.Handle(handle);
    if (!state) return QZ_ERR_HANDLE;
    const velto::qz::TrackRecording& recording = state->recording;
    if (!recording.begun || recording.tracks.empty()) return QZ_ERR_ARGUMENT;
    request.kind = OperationRequest::kWriteTracks;
    request.units = recording.units;
    request.speed = recording.speed;
    request.flags = recording.flags;
    request.upc = recording.upc;
    request.cdText = recording.cdText;
    // Source files are probed and their streams opened at this point, with the engine's mutex
    // held.
    const int result = LayOutTracks(recording, request.tracks);
    if (result < 0) return result;
  }
  // The lock ended with the block above. The request carries its own copy of the settings, so the
  // operation doesn't read them from the handle's recording.
  return velto::qz::StartOperation(handle, request);
}

QZ_API int32_t QzAudioFileInfo(const char* path, int32_t* format, int32_t* valid, int32_t* channels,
                               int32_t* rate, int32_t* length) {
  velto::qz::AudioFacts facts;
  // Without a path the facts keep their defaults. The outputs are filled in either way, also when
  // the result is an error.
  if (path && *path) facts = velto::qz::ProbeAudioFile(path);
  Put(format, int32_t(facts.format));
  Put(valid, int32_t(facts.valid ? 1 : 0));
  Put(channels, int32_t(facts.channels));
  Put(rate, int32_t(facts.rate));
  Put(length, int32_t(facts.length));
  return facts.format == velto::qz::kFormatUnknown ? QZ_ERR_BAD_IMAGE : QZ_OK;
}

// Packs the arguments into an extraction request. Just the path is checked here; the unit and the
// sector range go on as given.
QZ_API int32_t QzExtractTrack(int32_t handle, int32_t unit, int32_t start, int32_t length,
                              int32_t reserved1, int32_t reserved2, int32_t speed, const char* path,
                              int32_t flags) {
  (void)reserved1;
  (void)reserved2;
  if (!path || !*path) return QZ_ERR_FILE;
  OperationRequest request;
  request.kind = OperationRequest::kExtractAudio;
  request.reader = unit;
  request.speed = speed;
  request.path = path;
  request.start = start;
  request.length = length;
  request.silenceBadSectors = (flags & kExtractSilence) != 0;
  // The same flags word carries the MP3 bit rate beside the silence bit.
  request.mp3Kbps = velto::qz::Mp3BitRateOfFlags(flags);
  return velto::qz::StartOperation(handle, request);
}

QZ_API int32_t QzDiscUPC(int32_t handle, int32_t unit, char* upc) {
  return WithDisc(handle, unit, [&](const bench::Disc& disc, HandleState&) -> int32_t {
    PutText(upc, disc.upc, kCodeBuffer);
    // 0 tells a disc without a UPC from a failure, which is negative; the buffer then holds an
    // empty string.
    return disc.upc.empty() ? 0 : QZ_OK;
  });
}

QZ_API int32_t QzTrackISRC(int32_t handle, int32_t unit, int32_t track, char* isrc) {
  return WithDisc(handle, unit, [&](const bench::Disc& disc, HandleState&) -> int32_t {
    // Tracks count from 0 here, so the last of 12 tracks is 11, unlike the numbers QzAddTrack
    // returns.
    if (track < 0 || track >= static_cast<int32_t>(disc.tracks.size())) return QZ_ERR_ARGUMENT;
    const std::string& code = disc.tracks[static_cast<std::size_t>(track)].isrc;
    PutText(isrc, code, kCodeBuffer);
    return code.empty() ? 0 : QZ_OK;
  });
}

// Keeps a copy of the disc's packs in the handle for QzCDTextGet, which must come after this call
// and name the same unit.
QZ_API int32_t QzCDTextRead(int32_t handle, int32_t unit) {
  return WithDisc(handle, unit, [&](const bench::Disc& disc, HandleState& state) -> int32_t {
    state.cdTextUnit = unit;
    // Stored even when empty, so the texts of a disc read earlier can't be taken for this one's.
    state.cdText = disc.cdText;
    return disc.cdText.empty() ? 0 : QZ_OK;
  });
}

QZ_API int32_t QzCDTextGet(int32_t handle, int32_t unit, char* titles, char* performers,
                           char* composers) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  std::vector<bench::CdTextRow> rows;
  // Another unit, no packs or unreadable packs all lead to no rows. The three buffers then get
  // empty strings and the result is 0.
  if (state->cdTextUnit != unit || state->cdText.empty() ||
      !bench::ReadCdTextPacks(state->cdText, rows))
    rows.clear();
  std::string lists[3];
  for (const bench::CdTextRow& row : rows) {
    // Each row adds a line to all three lists, even an empty one, so that line n means the same
    // row in each.
    lists[0] += row.title + "\r\n";
    lists[1] += row.performer + "\r\n";
    lists[2] += row.composer + "\r\n";
  }
  // A list longer than 4999 bytes is cut, possibly in the middle of a line.
  PutText(titles, lists[0], kTextBuffer);
  PutText(performers, lists[1], kTextBuffer);
  PutText(composers, lists[2], kTextBuffer);
  return rows.empty() ? 0 : QZ_OK;
}

}  // extern "C"
