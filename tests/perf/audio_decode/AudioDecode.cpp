// Decodes and resamples an hour of MP3 (44.1 and 22.05 kHz) and of WMA to CD
// audio through the engine and prints the time next to `ffmpeg` doing the
// same into /dev/null, the time QzAudioFileInfo takes on each file, and the
// time a 74-minute audio CD takes to record on four units at time scale 0
// next to the decode of its source alone.
//   audio_decode [--minutes 60] [--job-minutes 74] [--folder DIR]
// Targets: engine/ffmpeg <= 1.2; QzAudioFileInfo <= 5% of the decode; the
// recording <= 1.3x the decode alone. The sources are made with `ffmpeg`.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AudioFiles.h"
#include "QzEngine.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/Media.h"
#include "platform/bench/SampleDiscs.h"
#include "tests/perf/PeerProgram.h"
#include "tests/perf/ProgramFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
// Times the engine's audio decoder against the ffmpeg program, then a recording onto several units
// against a bare decode of its source. For each source, main makes the file, drains it through
// EngineDecodeSeconds, gives the same path to ffmpeg and to FileInfoSeconds, and prints one row.
// For the recording, MakeBench writes the units and RecordSeconds addresses them by number, so
// both must count from kFirstUnit over kRecorders. Failures of the decode and the recording come
// back as -1 seconds.
constexpr int kRecorders = 4;
constexpr int kFirstUnit = 2001;
constexpr std::size_t kBlock = 4 << 20;

struct Options {
  int minutes = 60;
  int jobMinutes = 74;
  std::string folder;
};

// Options come as name and value pairs: a last name without a value is ignored, and an unknown
// name is skipped together with its value. Text that atoi reads as 0 becomes 1 minute, so no
// source is empty.
Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--minutes") options.minutes = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--job-minutes") options.jobMinutes = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--folder") options.folder = argv[i + 1];
  }
  return options;
}

// A stereo sine tone of the minutes at the rate, encoded by ffmpeg.
bool MakeSource(const std::string& path, int minutes, int rate, const std::string& codec) {
  const std::string tone = "sine=frequency=440:sample_rate=" + std::to_string(rate) +
                           ":duration=" + std::to_string(minutes * 60);
  // The sine source is mono, so -ac 2 makes it stereo; -y lets a run in a kept folder replace the
  // file. A negative time means that ffmpeg failed.
  return velto::perf::RunPeerSeconds({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", tone, "-ac", "2", "-c:a", codec,
              "-b:a", "128k", path}) >= 0;
}

// The clock also covers probing and opening the file, as the time of the ffmpeg run does. sectors
// is set before the stream is opened, so it is filled in even when the result is -1.
double EngineDecodeSeconds(const std::string& path, int& sectors) {
  const auto begin = Clock::now();
  const velto::qz::AudioFacts facts = velto::qz::ProbeAudioFile(path);
  sectors = facts.length;
  const auto stream = velto::qz::OpenAudioStream(path, facts.length);
  if (!stream) return -1;
  // Dividing and multiplying rounds the block down to whole sectors: with 2352 bytes to a sector,
  // 4194304 becomes 1783 sectors or 4193616 bytes. Each read, the shorter last one included, then
  // ends on a sector boundary.
  std::vector<std::uint8_t> block(kBlock / velto::qz::kAudioSectorBytes *
                                  velto::qz::kAudioSectorBytes);
  // Counted in 64 bits because CD audio takes 176400 bytes a second and passes the range of an int
  // after about 203 minutes.
  for (std::int64_t left = std::int64_t(facts.length) * velto::qz::kAudioSectorBytes; left > 0;) {
    const auto bytes = static_cast<std::size_t>(std::min<std::int64_t>(left, block.size()));
    if (!stream->Read(block.data(), bytes)) return -1;
    left -= static_cast<std::int64_t>(bytes);
  }
  return velto::perf::SecondsSince(begin);
}

double FileInfoSeconds(const std::string& path) {
  const auto begin = Clock::now();
  int format = 0, valid = 0, channels = 0, rate = 0, length = 0;
  QzAudioFileInfo(path.c_str(), &format, &valid, &channels, &rate, &length);
  return velto::perf::SecondsSince(begin);
}

// A bench of four recorders, each holding a CD-R.
bool MakeBench(const std::string& folder) {
  // A kept folder may hold the bench of an earlier run, whose discs are already recorded.
  std::filesystem::remove_all(folder);
  velto::bench::Bench bench(folder);
  return bench.Update([&](velto::bench::BenchState& state) {
    state = velto::bench::BenchState{};
    for (int i = 0; i < kRecorders; ++i) {
      // For i from 0 to 3 this gives units 2001 to 2004, letters E to H, and the last two
      // arguments 1 0, 1 1, 2 0 and 2 1.
      velto::bench::Unit unit =
          velto::bench::MakeDvdRecorder(kFirstUnit + i, static_cast<char>('E' + i), 1 + i / 2, i % 2);
      unit.tray.disc = velto::bench::AddBlank(state, velto::bench::kCdR);
      state.shelf.clear();
      state.units.push_back(unit);
    }
  });
}

double RecordSeconds(const std::string& source) {
  std::vector<std::int32_t> units;
  for (int i = 0; i < kRecorders; ++i) units.push_back(kFirstUnit + i);
  QzScanBuses();
  const int handle = QzOpenHandle();
  // Each unit must answer 17 before the clock starts, so the wait for the drives is not counted as
  // recording time.
  for (int unit : units)
    while (QzUnitReady(handle, unit) != 17) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto begin = Clock::now();
  // The checks run from left to right and stop at the first failure, so the track is added only to
  // a disc that was accepted, and writing starts only once the track is number 1.
  if (QzNewAudioDisc(handle, kRecorders, units.data(), QZ_SPEED_MAX,
                     QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE, "") != QZ_OK ||
      QzAddTrack(handle, source.c_str(), QZ_TRACK_MP3, 150, "") != 1 ||
      QzWriteTracks(handle, 0) < 0)
    return -1;
  int status = QZ_RUNNING;
  while ((status = QzRunningStatus(handle, 0, nullptr, nullptr)) == QZ_RUNNING)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double seconds = velto::perf::SecondsSince(begin);
  bool good = status == QZ_OK;
  // One failed unit spoils the whole figure, even if the job's own status is QZ_OK. The units are
  // asked before the handle is closed.
  for (int unit : units) good = good && QzUnitStatus(handle, unit, nullptr, nullptr) >= 0;
  QzCloseHandle(handle);
  return good ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  const std::string folder = velto::perf::PrepareProgramFolder(options.folder, "audio-decode");
  if (folder.empty()) return 1;

  // The 22050 Hz source makes both sides resample to 44100 Hz; the other two already have the
  // output rate.
  struct Source {
    const char* name;
    int rate;
    const char* codec;
  } sources[] = {{"mp3-44100.mp3", 44100, "libmp3lame"},
                 {"mp3-22050.mp3", 22050, "libmp3lame"},
                 {"wma-44100.wma", 44100, "wmav2"}};
  std::printf("%d minutes of each source, time scale 0, folder %s\n", options.minutes,
              folder.c_str());
  std::printf("%-14s %9s %9s %6s %12s\n", "source", "engine s", "ffmpeg s", "ratio", "info/decode");
  for (const Source& source : sources) {
    const std::string path = folder + "/" + source.name;
    if (!MakeSource(path, options.minutes, source.rate, source.codec)) {
      std::fprintf(stderr, "ffmpeg could not make %s (apt-get install ffmpeg)\n", source.name);
      return 1;
    }
    int sectors = 0;
    const double engine = EngineDecodeSeconds(path, sectors);
    // Asks for the CD's own format, 16-bit stereo at 44100 Hz, so that both sides produce the same
    // kind of data. The time includes starting the process.
    const double peer = velto::perf::RunPeerSeconds({"ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ar", "44100",
                             "-ac", "2", "-y", "/dev/null"});
    const double info = FileInfoSeconds(path);
    std::printf("%-14s %9.2f %9.2f %6.2f %11.1f%%\n", source.name, engine, peer, engine / peer,
                100 * info / engine);
  }

  const std::string job = folder + "/job.mp3";
  if (!MakeSource(job, options.jobMinutes, 44100, "libmp3lame") || !MakeBench(folder + "/bench"))
    return 1;
  // Started only after MakeBench has written the bench, so the engine does not see the units
  // change under it.
  QzEngineStart(1);
  int sectors = 0;
  // The same file is decoded alone just before it is recorded. If the decode takes 20 s and the
  // recording 25 s, the ratio is 1.25; decoding again for each of the four units in turn would
  // bring it near 4.
  const double decode = EngineDecodeSeconds(job, sectors);
  const double record = RecordSeconds(job);
  std::printf("a %d-minute audio CD on %d units: %.2f s, its decode alone %.2f s, ratio %.2f "
              "(target <= 1.3)\n",
              options.jobMinutes, kRecorders, record, decode, record / decode);
  if (options.folder.empty()) std::filesystem::remove_all(folder);
  // The exit code tells whether the recording worked, not whether the targets were met.
  return record < 0 ? 1 : 0;
}
