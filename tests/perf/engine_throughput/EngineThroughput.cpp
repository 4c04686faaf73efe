// Records one image onto 1, 4 and 8 units at time scale 0 (as fast as the
// data moves) and prints the rate per unit next to the rate of plainly
// copying the same bytes into as many files, and the process's peak memory
// after a small and after the full-size image.
//   engine_throughput [--size-mb 200] [--units 1,4,8] [--repeats 3] [--folder DIR]
// The folder (default: a new one under /tmp) holds the image, the copies
// and the bench; a folder on tmpfs (/dev/shm) leaves the disk out of it.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QzEngine.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/SampleDiscs.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBlock = 1 << 20;

struct Options {
  int sizeMb = 200;
  int repeats = 3;
  std::vector<int> units = {1, 4, 8};
  std::string folder;
};

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--size-mb") options.sizeMb = std::atoi(argv[i + 1]);
    if (name == "--folder") options.folder = argv[i + 1];
    if (name == "--repeats") options.repeats = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--units") {
      options.units.clear();
      std::stringstream list(argv[i + 1]);
      std::string item;
      while (std::getline(list, item, ',')) options.units.push_back(std::atoi(item.c_str()));
    }
  }
  return options;
}

bool MakeImage(const std::string& path, int sizeMb) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::vector<unsigned char> block(kBlock);
  std::uint32_t value = 12345;
  for (int mb = 0; mb < sizeMb; ++mb) {
    for (unsigned char& byte : block) {
      value = value * 1103515245u + 12345u;
      byte = static_cast<unsigned char>(value >> 16);
    }
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) return false;
  }
  return ::close(fd) == 0;
}

// The plain way: read each block once and write it into every file.
double PlainCopySeconds(const std::string& image, const std::string& folder, int files) {
  const auto start = Clock::now();
  std::vector<int> outputs;
  for (int i = 0; i < files; ++i)
    outputs.push_back(::open((folder + "/plain" + std::to_string(i)).c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0644));
  const int input = ::open(image.c_str(), O_RDONLY);
  std::vector<char> block(kBlock);
  ssize_t got = 0;
  while ((got = ::read(input, block.data(), block.size())) > 0) {
    for (int fd : outputs) {
      if (::write(fd, block.data(), static_cast<std::size_t>(got)) != got) std::perror("write");
    }
  }
  for (int fd : outputs) ::close(fd);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(input);
  for (int i = 0; i < files; ++i) std::filesystem::remove(folder + "/plain" + std::to_string(i));
  return seconds;
}

// A bench of `units` DVD recorders, each holding a blank.
void MakeBench(const std::string& folder, int units) {
  std::filesystem::remove_all(folder + "/discs");
  velto::bench::Bench bench(folder);
  bench.Update([&](velto::bench::BenchState& state) {
    state = velto::bench::BenchState{};
    for (int i = 0; i < units; ++i) {
      velto::bench::Unit unit =
          velto::bench::MakeDvdRecorder(2001 + i, static_cast<char>('E' + i), 1 + i / 2, i % 2);
      unit.tray.disc = velto::bench::AddBlank(state, velto::bench::kDvdR);
      state.shelf.clear();
      state.units.push_back(unit);
    }
  });
}

double EngineSeconds(const std::string& image, int units) {
  std::vector<int> ids;
  for (int i = 0; i < units; ++i) ids.push_back(2001 + i);
  QzScanBuses();
  const int handle = QzOpenHandle();
  const auto start = Clock::now();
  if (QzWriteImage(handle, units, ids.data(), QZ_SPEED_MAX, QZ_FLAG_CLOSE, 0, image.c_str()) < 0) {
    std::fprintf(stderr, "the recording did not start\n");
    return -1;
  }
  int status = QZ_RUNNING;
  while ((status = QzRunningStatus(handle, 0, nullptr, nullptr)) == QZ_RUNNING)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (int id : ids) {
    if (QzUnitStatus(handle, id, nullptr, nullptr) != QZ_OK)
      std::fprintf(stderr, "unit %d failed\n", id);
  }
  QzCloseHandle(handle);
  return status == QZ_OK ? seconds : -1;
}

long PeakMemoryMb() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Plain copies and recordings take turns, each after the written data of
// the one before has gone, so that both meet the same page cache.
void Measure(const std::string& folder, const std::string& image, int sizeMb,
             const std::vector<int>& counts, int repeats, bool print) {
  for (int units : counts) {
    std::vector<double> plain, engine;
    for (int i = 0; i < repeats; ++i) {
      MakeBench(folder + "/bench", units);
      ::sync();
      plain.push_back(PlainCopySeconds(image, folder, units));
      ::sync();
      engine.push_back(EngineSeconds(image, units));
    }
    MakeBench(folder + "/bench", units);
    if (!print) continue;
    const double e = Median(engine), p = Median(plain);
    std::printf("%5d  %11.1f  %10.1f  %6.2f\n", units, sizeMb / e, sizeMb / p, e / p);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  std::string folder = options.folder;
  if (folder.empty()) {
    char pattern[] = "/tmp/engine-throughput-XXXXXX";
    folder = ::mkdtemp(pattern);
  }
  ::setenv("VELTODVD_BENCH", (folder + "/bench").c_str(), 1);
  ::setenv("VELTODVD_TIME_SCALE", "0", 1);
  velto::SetTimeScaleForTesting(0);
  QzEngineStart(1);

  const std::string small = folder + "/small.iso";
  const std::string image = folder + "/image.iso";
  if (!MakeImage(small, 16) || !MakeImage(image, options.sizeMb)) {
    std::fprintf(stderr, "cannot write the images in %s\n", folder.c_str());
    return 1;
  }
  Measure(folder, small, 16, options.units, 1, false);
  const long afterSmall = PeakMemoryMb();
  std::printf("image %d MB, time scale 0, folder %s\n", options.sizeMb, folder.c_str());
  std::printf("median of %d runs; MB/s per unit and per file\n", options.repeats);
  std::printf("units  engine MB/s  plain MB/s  engine/plain time\n");
  Measure(folder, image, options.sizeMb, options.units, options.repeats, true);
  std::printf("peak memory: %ld MB after a 16 MB image, %ld MB after the %d MB image\n", afterSmall,
              PeakMemoryMb(), options.sizeMb);
  if (options.folder.empty()) std::filesystem::remove_all(folder);
  return 0;
}
