/*
 * Derives what is reported about a disc from its track list, state and capacity, without changing
 * the disc. FormatCode picks the code, by way of the track mix for a CD; ReportedTracks combines
 * the session count with the used and free sectors to describe the space that is left. The results
 * rely on tracks listed in disc order with sessions numbered from 1.
 */
#include "DiscLayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace velto::bench {
namespace {

struct TrackMix {
  bool audio = false;
  bool mode1 = false;
  bool mode2 = false;
  bool dataBeforeAudio = false;  // a data track opens a session that also holds audio
  bool audioSessionThenData = false;
};

// Compares each track with those before it, so list order matters. Audio in session 1 followed by
// data in session 2 sets audioSessionThenData, whereas data and audio sharing session 1 do not.
// Anything that is neither audio nor mode 2 counts as mode 1.
TrackMix MixOf(const Disc& disc) {
  TrackMix mix;
  int lastAudioSession = 0;
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    const Track& track = disc.tracks[i];
    if (track.kind == kTrackAudio) {
      mix.audio = true;
      lastAudioSession = track.session;
      if (i > 0 && disc.tracks[i - 1].kind != kTrackAudio &&
          disc.tracks[i - 1].session == track.session)
        mix.dataBeforeAudio = true;
    } else {
      (track.kind == kTrackMode2 ? mix.mode2 : mix.mode1) = true;
      if (lastAudioSession > 0 && track.session > lastAudioSession) mix.audioSessionThenData = true;
    }
  }
  return mix;
}

// The order of the tests decides. Audio with data in a later session also has `audio` set, so 164
// must be tested before the general mixed codes 177 and 178. A disc with both data modes gets the
// mode 1 codes.
int CdFormat(const Disc& disc) {
  const TrackMix mix = MixOf(disc);
  const bool open = disc.state == DiscState::kAppendable;
  const int sessions = SessionCount(disc);
  if (mix.audio && !mix.mode1 && !mix.mode2) {
    if (!open) return 161;
    return sessions > 1 ? 162 : 165;
  }
  if (mix.audioSessionThenData) return 164;
  if (mix.audio) return open ? 178 : 177;
  if (mix.mode2 && !mix.mode1) {
    if (open) return 217;
    return sessions > 1 ? 212 : 213;
  }
  if (open) return 216;
  return sessions > 1 ? 211 : 209;
}

int DvdFormat(const Disc& disc) {
  if (disc.state == DiscState::kAppendable) return 248;
  return SessionCount(disc) > 1 ? 243 : 241;
}

}  // namespace

// A blank disc reports blank even if it has a stored format; otherwise a stored format wins over
// the derived one. An unknown media type is treated as a CD.
int FormatCode(const Disc& disc) {
  if (disc.state == DiscState::kBlank) return kFormatBlank;
  if (disc.format != 0) return disc.format;
  const MediaInfo* media = FindMedia(disc.mediaType);
  const MediaFamily family = media ? media->family : MediaFamily::kCd;
  if (family == MediaFamily::kDvd || family == MediaFamily::kBd) return DvdFormat(disc);
  return CdFormat(disc);
}

// Gives the highest session number rather than a count of distinct ones, and 0 for a disc without
// tracks.
int SessionCount(const Disc& disc) {
  int sessions = 0;
  for (const Track& track : disc.tracks) sessions = std::max(sessions, track.session);
  return sessions;
}

// Looks only at the last track in the list, so gaps before it count as used. A negative length
// counts as 0.
int UsedSectors(const Disc& disc) {
  if (disc.tracks.empty()) return 0;
  const Track& last = disc.tracks.back();
  // Read descriptions are checked; a made one is held to the largest disc all the same.
  return static_cast<int>(std::min<std::int64_t>(
      INT_MAX, static_cast<std::int64_t>(last.start) + std::max(0, last.length)));
}

int FreeSectors(const Disc& disc) {
  if (disc.state == DiscState::kClosed) return 0;
  return std::max(0, disc.capacity - UsedSectors(disc));
}

// With sessions 1 and 2 written, the empty track gets session 2 while that session is open and 3
// once it is closed. On a disc without tracks it gets session 1, whatever sessionOpen says.
std::vector<Track> ReportedTracks(const Disc& disc) {
  std::vector<Track> tracks = disc.tracks;
  if (disc.state != DiscState::kClosed) {
    Track empty;
    // The empty track continues an open session, else it begins the next.
    empty.session = SessionCount(disc) + (disc.sessionOpen && !disc.tracks.empty() ? 0 : 1);
    empty.kind = kTrackEmpty;
    empty.pregap = 150;
    empty.start = UsedSectors(disc);
    empty.length = FreeSectors(disc);
    empty.sectorSize = 2048;
    tracks.push_back(empty);
  }
  return tracks;
}

// The range includes 164, which CdFormat also gives to a disc whose audio session is followed by
// data.
bool IsAudioFormat(int format) { return format >= 161 && format <= 165; }

}  // namespace velto::bench
