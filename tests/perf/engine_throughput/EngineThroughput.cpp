// Records one image onto 1, 4 and 8 units at time scale 0 (as fast as the
// data moves) and puts it next to plainly copying the same bytes into as
// many files, and prints what memory the process used.
//   engine_throughput [--size-mb 200] [--units 1,4,8] [--repeats 4] [--folder DIR]
// The folder (default: a new one under /tmp) holds the image, the copies
// and the bench; a folder on tmpfs (/dev/shm) leaves the disk out of it.
//
// Both sides do the same work on the same file system: each starts with no
// dirty data of its own kind (sync), reads the image (in the page cache from
// the round before) and writes it into one file per unit; the time until the
// copies are closed (plain) or the engine says the recording is done is
// "to done". Then each side's written files are flushed to the disk with
// fsync, timed on its own ("fsync"), and only then deleted, so neither side
// leaves writeback to the other. The sides take turns at going first.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QzEngine.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/SampleDiscs.h"
#include "tests/perf/Figures.h"

namespace {

using velto::perf::LoadAverage;
using velto::perf::Median;
using Clock = std::chrono::steady_clock;
constexpr std::size_t kBlock = 1 << 20;
constexpr double kTarget = 1.3;

struct Options {
  int sizeMb = 200;
  int repeats = 4;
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

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's memory now, in kB, from /proc/self/status: resident in all,
// the part that is mapped files (the program and its shared libraries) and
// the anonymous part (heap, buffers, stacks), with the peak of the resident.
struct Memory {
  long rss = 0, file = 0, anonymous = 0, peakRss = 0;
};

Memory MemoryNow() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string name;
    long kb = 0;
    if (!(fields >> name >> kb)) continue;
    if (name == "VmRSS:") memory.rss = kb;
    if (name == "RssFile:") memory.file = kb;
    if (name == "RssAnon:") memory.anonymous = kb;
    if (name == "VmHWM:") memory.peakRss = kb;
  }
  return memory;
}

// The largest anonymous memory seen while recordings ran.
long peakAnonymousKb = 0;

long Mb(long kb) { return (kb + 512) / 1024; }

void NoteMemory() { peakAnonymousKb = std::max(peakAnonymousKb, MemoryNow().anonymous); }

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

// What one side took: until its copies were made, and then to flush them.
struct SideTimes {
  double done = 0;
  double fsync = 0;
  double Whole() const { return done + fsync; }
};

// Flushes each file to the disk, as both sides do with what they wrote;
// the seconds it took, or -1 when a file is missing or short.
double FsyncSeconds(const std::vector<std::string>& files, std::int64_t bytesEach) {
  const auto start = Clock::now();
  for (const std::string& path : files) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    const bool whole = fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size == bytesEach;
    const bool flushed = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!whole || !flushed) {
      std::fprintf(stderr, "%s: missing, short or not flushed\n", path.c_str());
      return -1;
    }
  }
  return SecondsSince(start);
}

std::vector<std::string> PlainFiles(const std::string& folder, int files) {
  std::vector<std::string> paths;
  for (int i = 0; i < files; ++i) paths.push_back(folder + "/plain" + std::to_string(i));
  return paths;
}

// The plain way: read each block once and write it into every file.
SideTimes PlainCopy(const std::string& image, const std::string& folder, int files) {
  const std::vector<std::string> paths = PlainFiles(folder, files);
  SideTimes times;
  const auto start = Clock::now();
  std::vector<int> outputs;
  for (const std::string& path : paths)
    outputs.push_back(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  const int input = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> block(kBlock);
  ssize_t got = 0;
  while ((got = ::read(input, block.data(), block.size())) > 0) {
    for (int fd : outputs) {
      if (::write(fd, block.data(), static_cast<std::size_t>(got)) != got) std::perror("write");
    }
  }
  for (int fd : outputs) ::close(fd);
  ::close(input);
  times.done = SecondsSince(start);
  times.fsync = FsyncSeconds(paths, std::filesystem::file_size(image));
  for (const std::string& path : paths) std::filesystem::remove(path);
  return times;
}

// A bench of `units` DVD recorders, each holding a blank; the discs of
// the bench before are deleted.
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

// The track files the recordings wrote: those of the discs in the units' trays.
std::vector<std::string> DiscFiles(const std::string& folder) {
  std::vector<std::string> paths;
  const velto::bench::Bench bench(folder);
  bench.Read([&](const velto::bench::BenchState& state) {
    for (const velto::bench::Unit& unit : state.units) {
      const velto::bench::Disc* disc = velto::bench::FindDisc(state, unit.tray.disc);
      if (!disc) continue;
      for (const velto::bench::Track& track : disc->tracks)
        paths.push_back(bench.TrackPath(disc->id, track));
    }
  });
  return paths;
}

// The engine's way: one recording of the image onto every unit.
SideTimes Record(const std::string& image, const std::string& bench, int units) {
  MakeBench(bench, units);
  ::sync();
  std::vector<int> ids;
  for (int i = 0; i < units; ++i) ids.push_back(2001 + i);
  QzScanBuses();
  const int handle = QzOpenHandle();
  SideTimes times;
  const auto start = Clock::now();
  if (QzWriteImage(handle, units, ids.data(), QZ_SPEED_MAX, QZ_FLAG_CLOSE, 0, image.c_str()) < 0) {
    std::fprintf(stderr, "the recording did not start\n");
    QzCloseHandle(handle);
    return {-1, -1};
  }
  int status = QZ_RUNNING;
  for (int polls = 0; (status = QzRunningStatus(handle, 0, nullptr, nullptr)) == QZ_RUNNING;
       ++polls) {
    if (polls % 20 == 0) NoteMemory();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  times.done = SecondsSince(start);
  for (int id : ids) {
    if (QzUnitStatus(handle, id, nullptr, nullptr) != QZ_OK)
      std::fprintf(stderr, "unit %d failed\n", id);
  }
  QzCloseHandle(handle);
  const std::vector<std::string> files = DiscFiles(bench);
  if (static_cast<int>(files.size()) != units) {
    std::fprintf(stderr, "%zu track files for %d units\n", files.size(), units);
    return {-1, -1};
  }
  times.fsync = FsyncSeconds(files, std::filesystem::file_size(image));
  std::filesystem::remove_all(bench + "/discs");
  if (status != QZ_OK) times.done = -1;
  return times;
}

struct Row {
  std::vector<SideTimes> plain, engine;
  std::vector<double> plainFirst, engineFirst;  // the ratio to done, by which side went first
  double load = 0;
  long anonymousKb = 0;  // the most anonymous memory seen while the engine recorded
};

double MedianOf(const std::vector<SideTimes>& sides, double (*part)(const SideTimes&)) {
  std::vector<double> values;
  for (const SideTimes& side : sides) values.push_back(part(side));
  return Median(values);
}

double Done(const SideTimes& side) { return side.done; }
double Fsync(const SideTimes& side) { return side.fsync; }
double Whole(const SideTimes& side) { return side.Whole(); }

// Rounds of both sides; in every other round the engine goes first. Each
// side begins after the data of the one before was flushed and deleted.
Row MeasureRow(const std::string& folder, const std::string& image, int units, int repeats) {
  Row row;
  const long peakBefore = peakAnonymousKb;
  peakAnonymousKb = 0;
  for (int round = 0; round < repeats; ++round) {
    const bool engineFirst = round % 2 == 1;
    SideTimes plain, engine;
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == engineFirst) {
        engine = Record(image, folder + "/bench", units);
      } else {
        ::sync();
        plain = PlainCopy(image, folder, units);
      }
    }
    if (plain.done <= 0 || engine.done <= 0 || plain.fsync < 0 || engine.fsync < 0) {
      std::fprintf(stderr, "round %d at %d units failed\n", round + 1, units);
      continue;
    }
    row.plain.push_back(plain);
    row.engine.push_back(engine);
    (engineFirst ? row.engineFirst : row.plainFirst).push_back(engine.done / plain.done);
  }
  row.load = LoadAverage();
  row.anonymousKb = peakAnonymousKb;
  peakAnonymousKb = std::max(peakBefore, peakAnonymousKb);
  return row;
}

const char* Verdict(double ratio) { return ratio > 0 && ratio <= kTarget ? "met" : "NOT met"; }

void PrintHeader() {
  std::printf("       %-25s  %-17s  %-24s  %-19s\n", "--------- to done ---------",
              "----- fsync -----", "----- done + fsync -----", "-- ratio by order --");
  std::printf("units  %8s %8s %7s  %8s %8s  %8s %8s %6s  %9s %9s  %5s %5s  %s\n", "plain s",
              "engine s", "ratio", "plain s", "engine s", "plain s", "engine s", "ratio",
              "plain 1st", "engine 1st", "anon", "load", "target: to done, done + fsync");
}

void PrintRow(int units, const Row& row) {
  const double plainDone = MedianOf(row.plain, Done), engineDone = MedianOf(row.engine, Done);
  const double plainWhole = MedianOf(row.plain, Whole), engineWhole = MedianOf(row.engine, Whole);
  const double ratio = plainDone > 0 ? engineDone / plainDone : -1;
  const double wholeRatio = plainWhole > 0 ? engineWhole / plainWhole : -1;
  std::printf(
      "%5d  %8.2f %8.2f %7.2f  %8.2f %8.2f  %8.2f %8.2f %6.2f  %9.2f %9.2f  %5ld %5.1f  %s, %s\n",
      units, plainDone, engineDone, ratio, MedianOf(row.plain, Fsync), MedianOf(row.engine, Fsync),
      plainWhole, engineWhole, wholeRatio, Median(row.plainFirst), Median(row.engineFirst),
      Mb(row.anonymousKb), row.load, Verdict(ratio), Verdict(wholeRatio));
}

std::string FileSystemOf(const std::string& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return "?";
  switch (info.f_type) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    default: return "other";
  }
}

void PrintMemory(const std::string& when, const Memory& memory, long peakAnonymous) {
  std::printf("memory %s: peak resident %ld MB; now %ld MB, of which %ld MB mapped files (the "
              "program and its libraries) and %ld MB anonymous (heap, buffers, stacks); anonymous "
              "at most %ld MB while recording\n",
              when.c_str(), Mb(memory.peakRss), Mb(memory.rss), Mb(memory.file),
              Mb(memory.anonymous), Mb(peakAnonymous));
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
  const Memory atStart = MemoryNow();

  const std::string small = folder + "/small.iso";
  const std::string image = folder + "/image.iso";
  if (!MakeImage(small, 16) || !MakeImage(image, options.sizeMb)) {
    std::fprintf(stderr, "cannot write the images in %s\n", folder.c_str());
    return 1;
  }
  for (int units : options.units) MeasureRow(folder, small, units, 1);
  const Memory afterSmall = MemoryNow();
  const long smallPeakAnonymous = peakAnonymousKb;

  std::printf("image %d MB, %d processors, time scale 0, folder %s (%s), load %.1f\n",
              options.sizeMb, get_nprocs(), folder.c_str(), FileSystemOf(folder).c_str(),
              LoadAverage());
  std::printf("medians of %d rounds, the engine first in every other; target: engine/plain <= "
              "%.2f; anon: MB of anonymous memory at most while recording\n",
              options.repeats, kTarget);
  PrintHeader();
  for (int units : options.units)
    PrintRow(units, MeasureRow(folder, image, units, options.repeats));
  PrintMemory("at the start", atStart, atStart.anonymous);
  PrintMemory("after a 16 MB image", afterSmall, smallPeakAnonymous);
  PrintMemory("after the " + std::to_string(options.sizeMb) + " MB image", MemoryNow(),
              peakAnonymousKb);
  if (options.folder.empty()) std::filesystem::remove_all(folder);
  return 0;
}
