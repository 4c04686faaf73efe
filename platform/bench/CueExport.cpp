/*
 * Flattens a disc into one raw image file plus a cue sheet that describes it. ExportBinCue walks
 * the tracks in order, and for each one adds lines to the sheet text in memory while RawWriter
 * appends the gap and then the track's sectors to the image. Nothing seeks in the image, so its
 * position is right only if the writes follow one another without a hole; `end` holds the sector
 * reached so far. Because the image starts at sector 0, a disc address serves directly as an INDEX
 * time. The sheet goes to disk last, after the image is closed.
 */
#include "CueExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "Bench.h"
#include "CdText.h"

namespace velto::bench {
namespace {

constexpr std::size_t kRawBytes = 2352;
constexpr int kSectorsPerBlock = 256;
// Used only for the address inside a data sector's header. The sheet's INDEX times leave it out,
// because they count from the start of the image.
constexpr int kAddressOffset = 150;  // sector 0 lies two seconds into the disc

const char* CueMode(const Track& track) {
  if (track.kind == kTrackAudio) return "AUDIO";
  return track.kind == kTrackMode2 ? "MODE2/2352" : "MODE1/2352";
}

// Splits a sector count into minutes, seconds and frames at 75 frames a second, so 4500 make a
// minute. 16350 sectors give 3 minutes, 218 % 60 = 38 seconds and 0 frames: "03:38:00".
std::string Msf(int sectors) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", sectors / 4500, sectors / 75 % 60,
                sectors % 75);
  return text;
}

// Puts the tens in the high four bits and the units in the low four, so 42 becomes 0x42. The value
// must lie in 0 to 99.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) << 4 | value % 10); }

// Sync and header of a data sector at the disc address.
void PutHeader(std::uint8_t* sector, int lba, int mode) {
  std::memset(sector, 0xFF, 12);
  sector[0] = 0;
  sector[11] = 0;
  // Sector 0 becomes address 150, which is stored as minute 00, second 02, frame 00.
  const int address = lba + kAddressOffset;
  sector[12] = Bcd(address / 4500);
  sector[13] = Bcd(address / 75 % 60);
  sector[14] = Bcd(address % 75);
  sector[15] = static_cast<std::uint8_t>(mode);
}

// One track's sectors, or its gap (no data file), raw, from `first` on.
class RawWriter {
public:
  explicit RawWriter(int out) : out_(out), block_(kRawBytes * kSectorsPerBlock) {}

  // Works in blocks of up to 256 sectors: a count of 600 goes out as 256, 256 and 88. `first` is
  // the disc address for the headers, while the data file is read from its own beginning, since it
  // holds this track alone. An empty path means a gap, whose sectors keep the zeros of the buffer
  // but still get the track's framing. A count of zero writes nothing and succeeds.
  bool Write(const Track& track, const std::string& dataPath, int first, int count) {
    const int in = dataPath.empty() ? -1 : ::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (!dataPath.empty() && in < 0) return false;
    const std::size_t size = static_cast<std::size_t>(track.sectorSize);
    std::vector<std::uint8_t> data(size * kSectorsPerBlock);
    bool ok = true;
    for (int done = 0; ok && done < count;) {
      const int n = std::min(kSectorsPerBlock, count - done);
      // Both buffers are reused from block to block, so they are cleared first; otherwise a short
      // read or the unfilled end of a data sector would repeat bytes of the previous block.
      std::fill(data.begin(), data.end(), 0);
      // A short data file reads as zero bytes, as the drive gives it.
      if (in >= 0) (void)::pread(in, data.data(), size * n, static_cast<off_t>(size) * done);
      std::fill(block_.begin(), block_.end(), 0);
      for (int i = 0; i < n; ++i) Place(track, data.data() + size * i, first + done + i, i);
      // A write that takes fewer bytes than asked counts as a failure and ends the loop, since
      // later sectors would land at the wrong place.
      ok = ::write(out_, block_.data(), kRawBytes * n) == static_cast<ssize_t>(kRawBytes * n);
      done += n;
    }
    if (in >= 0) ::close(in);
    return ok;
  }

private:
  // Audio fills the whole raw sector, so its track needs 2352-byte sectors. Data goes behind 16
  // bytes of sync and header, which leaves room for at most 2336 bytes; with 2048 the last 288
  // stay zero.
  void Place(const Track& track, const std::uint8_t* data, int lba, int index) {
    std::uint8_t* sector = block_.data() + kRawBytes * index;
    if (track.kind == kTrackAudio) {
      std::memcpy(sector, data, kRawBytes);
      return;
    }
    PutHeader(sector, lba, track.kind == kTrackMode2 ? 2 : 1);
    std::memcpy(sector + 16, data, static_cast<std::size_t>(track.sectorSize));
  }

  int out_;
  std::vector<std::uint8_t> block_;
};

// A text in double quotes; a quote inside it cannot be written and becomes
// an apostrophe.
std::string Quoted(std::string text) {
  std::replace(text.begin(), text.end(), '"', '\'');
  return "\"" + text + "\"";
}

// The CD-Text lines of the disc (row 0) or a track, as the lines before it are indented.
std::string TextLines(const CdTextRow& row, const std::string& indent) {
  std::string lines;
  const std::pair<const char*, const std::string*> fields[] = {
      {"TITLE", &row.title}, {"PERFORMER", &row.performer}, {"COMPOSER", &row.composer}};
  for (const auto& [keyword, text] : fields)
    if (!text->empty()) lines += indent + keyword + " " + Quoted(Latin1Of(*text)) + "\n";
  return lines;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Only a dot after the last slash starts an extension: "/a/disc.cue" gives "/a/disc.bin", but
// "/a.b/disc" gives "/a.b/disc.bin".
std::string BinPathOf(const std::string& cuePath) {
  const std::size_t dot = cuePath.rfind('.');
  const std::size_t slash = cuePath.rfind('/');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? cuePath.substr(0, dot) : cuePath) + ".bin";
}

bool ExportBinCue(const Bench& bench, const Disc& disc, const std::string& cuePath,
                  std::string* error) {
  const std::string binPath = BinPathOf(cuePath);
  const int out = ::open(binPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    if (error) *error = "cannot create " + binPath;
    return false;
  }
  std::vector<CdTextRow> texts;
  if (!disc.cdText.empty()) ReadCdTextPacks(disc.cdText, texts);
  // The packs may name fewer tracks than the disc has, or none. Resizing gives the disc and each
  // track a row, so that texts[i + 1] below exists; an empty row adds no lines.
  texts.resize(disc.tracks.size() + 1);
  std::string cue = disc.upc.empty() ? std::string() : "CATALOG " + disc.upc + "\n";
  cue += TextLines(texts[0], "");
  cue += "FILE \"" + BaseName(binPath) + "\" BINARY\n";
  RawWriter writer(out);
  bool ok = true;
  int end = 0;
  for (std::size_t i = 0; ok && i < disc.tracks.size(); ++i) {
    const Track& track = disc.tracks[i];
    char number[8];
    std::snprintf(number, sizeof number, "%02zu", i + 1);
    cue += std::string("  TRACK ") + number + " " + CueMode(track) + "\n";
    cue += TextLines(texts[i + 1], "    ");
    if (track.preEmphasis) cue += "    FLAGS PRE\n";
    if (!track.isrc.empty()) cue += "    ISRC " + track.isrc + "\n";
    // The run-out after the previous track is of its mode, the pregap of this one's.
    const int pregapStart = std::max(end, track.start - track.pregap);
    if (pregapStart > end)
      ok = writer.Write(disc.tracks[i > 0 ? i - 1 : 0], std::string(), end, pregapStart - end);
    if (track.start > pregapStart) {
      ok = ok && writer.Write(track, std::string(), pregapStart, track.start - pregapStart);
      cue += "    INDEX 00 " + Msf(pregapStart) + "\n";
    }
    cue += "    INDEX 01 " + Msf(track.start) + "\n";
    ok = ok && writer.Write(track, bench.TrackPath(disc.id, track), track.start, track.length);
    end = track.start + track.length;
  }
  // The close stands first so that it runs even after a failed write, and its own failure counts
  // as well.
  ok = ::close(out) == 0 && ok;
  std::ofstream sheet(cuePath, std::ios::binary | std::ios::trunc);
  sheet << cue;
  sheet.close();
  if (!ok || !sheet) {
    // When the image failed, the message names the image, even if the sheet failed too.
    if (error) *error = "cannot write " + (ok ? cuePath : binPath);
    return false;
  }
  return true;
}

}  // namespace velto::bench
