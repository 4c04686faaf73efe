// Extracts one long audio track of a sample CD at time scale 0 (as fast as
// the data moves) to a Wave file and to an MP3 file at 128 kbit/s, and
// prints the times next to those of the peers: a plain copy of the same
// bytes for the Wave, Debian's `lame` at the same settings on the same PCM
// for the MP3.
//   extract_track [--minutes 60] [--folder DIR]
// Targets: the Wave within 1.3x of the plain copy, the MP3 within 1.2x of
// `lame`.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "QzEngine.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"
#include "tests/perf/PeerProgram.h"
#include "tests/perf/ProgramFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kUnit = 2001;
constexpr int kSectorsAMinute = 4500;
constexpr std::int32_t kMp3At128 = 0x800000 + 0x200000;

struct Options {
  int minutes = 60;
  std::string folder;
};

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--minutes") options.minutes = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--folder") options.folder = argv[i + 1];
  }
  return options;
}

// A bench of one reader holding a sample audio CD of one track.
bool MakeBench(const std::string& folder, int sectors) {
  std::filesystem::remove_all(folder);
  velto::bench::Bench bench(folder);
  return bench.Update([&](velto::bench::BenchState& state) {
    state = velto::bench::BenchState{};
    velto::bench::Unit unit = velto::bench::MakeReader(kUnit, 'E', 1, 0);
    state.units.push_back(unit);
    velto::bench::SampleSpec spec;
    spec.kind = "audio-cd";
    spec.trackLengths = {sectors};
    const std::string disc = velto::bench::AddSample(bench, state, spec);
    velto::bench::InsertDisc(state, state.units.back(), disc, 0);
  });
}

// Seconds the engine takes to extract the track with the flags; -1 on failure.
double ExtractSeconds(const std::string& path, int sectors, std::int32_t flags) {
  const int handle = QzOpenHandle();
  while (QzUnitReady(handle, kUnit) != 17) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int session = 0, mode = 0, pregap = 0, start = 0, length = 0;
  QzDiscInfo(handle, kUnit, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             nullptr);
  QzTrackInfo(handle, 0, &session, &mode, &pregap, &start, &length);
  const auto begin = Clock::now();
  if (QzExtractTrack(handle, kUnit, start, sectors, 0, 0, QZ_SPEED_MAX, path.c_str(), flags) < 0)
    return -1;
  int status = QZ_RUNNING;
  while ((status = QzRunningStatus(handle, 0, nullptr, nullptr)) == QZ_RUNNING)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double seconds = velto::perf::SecondsSince(begin);
  const bool good = status == QZ_OK && QzUnitStatus(handle, kUnit, nullptr, nullptr) >= 0;
  QzCloseHandle(handle);
  return good ? seconds : -1;
}

double PlainCopySeconds(const std::string& from, const std::string& to) {
  const auto begin = Clock::now();
  const int input = ::open(from.c_str(), O_RDONLY);
  const int output = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> block(4 << 20);
  ssize_t got = 0;
  while ((got = ::read(input, block.data(), block.size())) > 0)
    if (::write(output, block.data(), static_cast<std::size_t>(got)) != got) std::perror("write");
  ::close(output);
  ::close(input);
  return velto::perf::SecondsSince(begin);
}

// `lame` at the engine's settings: 128 kbit/s constant, joint stereo, its
// default quality.
double LameSeconds(const std::string& wave, const std::string& mp3) {
  return velto::perf::RunPeerSeconds(
      {"lame", "--silent", "-b", "128", "--cbr", "-m", "j", wave, mp3});
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  const std::string folder = velto::perf::PrepareProgramFolder(options.folder, "extract-track");
  if (folder.empty()) return 1;
  const int sectors = options.minutes * kSectorsAMinute;
  if (!MakeBench(folder + "/bench", sectors)) {
    std::fprintf(stderr, "cannot make the bench in %s\n", folder.c_str());
    return 1;
  }
  QzEngineStart(1);
  QzScanBuses();

  const std::string wave = folder + "/track.wav";
  ::sync();
  const double engineWave = ExtractSeconds(wave, sectors, 0);
  ::sync();
  const double plain = PlainCopySeconds(wave, folder + "/copy.wav");
  std::filesystem::remove(folder + "/copy.wav");
  ::sync();
  const double engineMp3 = ExtractSeconds(folder + "/track.mp3", sectors, kMp3At128);
  const double lame = LameSeconds(wave, folder + "/lame.mp3");

  std::printf("a %d-minute audio track (%d sectors, %.0f MB), time scale 0, folder %s\n",
              options.minutes, sectors, sectors * 2352.0 / 1e6, folder.c_str());
  std::printf("Wave: engine %.2f s, plain copy %.2f s, ratio %.2f (target <= 1.3)\n", engineWave,
              plain, engineWave / plain);
  if (lame < 0)
    std::printf("MP3:  engine %.2f s; `lame` did not run (apt-get install lame)\n", engineMp3);
  else
    std::printf("MP3:  engine %.2f s, lame %.2f s, ratio %.2f (target <= 1.2)\n", engineMp3, lame,
                engineMp3 / lame);
  if (options.folder.empty()) std::filesystem::remove_all(folder);
  return engineWave < 0 || engineMp3 < 0 ? 1 : 0;
}
