// Builds a data image of a generated tree (many small files in folders of
// 100 and one big file) through the engine's calls (QzNewDataImage, QzAdd*,
// QzSaveDataImageTrack) and prints the time next to that of
// "xorriso -as mkisofs -J -o out.iso tree" on the same tree. Each tool runs
// the given number of times, in turns, so both read the tree from a warm
// cache; the best run of each counts.
//   data_image_bench [--small 20000] [--big-mb 1024] [--repeats 2] [--folder DIR]
// The folder (default: a new one under /tmp) holds the tree, the images and
// the bench; it is removed at the end unless it was given.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "QzEngine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Times two image builders on one directory tree and prints the best run of each and their ratio.
// main makes the tree or reuses one, sets the engine's environment variables before QzEngineStart,
// and then alternates RunOurs and RunXorriso. One engine handle serves all the runs, while each
// run creates an image of its own. Each output is deleted before the next tool starts, so neither
// works beside the other's file. A failed engine run ends the program, but a failed xorriso run
// only loses its figure.
struct Options {
  int small = 20000;
  int bigMb = 1024;
  int repeats = 2;
  std::string folder;
};

// Zero is allowed for --small and --big-mb and leaves that part of the tree out, but at least one
// repeat is needed to have a best run.
Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--small") options.small = std::max(0, std::atoi(argv[i + 1]));
    if (name == "--big-mb") options.bigMb = std::max(0, std::atoi(argv[i + 1]));
    if (name == "--repeats") options.repeats = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--folder") options.folder = argv[i + 1];
  }
  return options;
}

// Repeats one block of up to 1 MB until size is reached, so a big file needs little memory. Size 0
// gives an empty file.
bool WriteFile(const std::string& path, std::size_t size, unsigned seed) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::vector<char> block(std::min<std::size_t>(size, 1 << 20));
  // The shift and the cast keep bits 13 to 20 of the sum. The lowest 8 bits would repeat every 256
  // bytes.
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<char>((i * 2654435761u + seed) >> 13);
  bool ok = true;
  for (std::size_t left = size; left > 0 && ok;) {
    const std::size_t piece = std::min(left, block.size());
    ok = std::fwrite(block.data(), 1, piece, file) == piece;
    left -= piece;
  }
  // fclose stands first so that the file is closed after a failed write too. It also flushes
  // buffered data, so its own failure counts as a failed write.
  return std::fclose(file) == 0 && ok;
}

// Small files of 1 to 8 KB in folders of 100, and the big file at the top.
bool MakeTree(const std::string& tree, const Options& options) {
  for (int i = 0; i < options.small; ++i) {
    const std::string folder = tree + "/set" + std::to_string(i / 100);
    // The first file of each hundred makes the folder for the rest: file 200 creates set2, and
    // file 250 goes into it.
    if (i % 100 == 0) fs::create_directories(folder);
    // Sizes follow from the index, so equal options give equal trees: file 1 has 1024 + 751 = 1775
    // bytes, file 2 has 1024 + 1502 = 2526.
    const std::size_t size = 1024 + static_cast<std::size_t>((i * 7919) % 7168);
    if (!WriteFile(folder + "/file" + std::to_string(i) + ".txt", size, static_cast<unsigned>(i)))
      return false;
  }
  // With --small 0 the loop has made no folder, and the big file needs one.
  fs::create_directories(tree);
  // The cast comes before the shift because 2048 MB and more would not fit in an int.
  return options.bigMb == 0 ||
         WriteFile(tree + "/big.bin", static_cast<std::size_t>(options.bigMb) << 20, 7);
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// ok starts as false, so each early return from RunOurs already reports a failed run. bytes is
// filled in only for a good one.
struct OurRun {
  double add = 0, save = 0;
  std::uintmax_t bytes = 0;
  bool ok = false;
};

// The walk adds what the program's scanner would: each folder, then its files.
OurRun RunOurs(int handle, const std::string& tree, const std::string& out) {
  OurRun run;
  const auto start = Clock::now();
  const int image = QzNewDataImage(
      handle, QZ_MODE_ISO_LEVEL2 | QZ_MODE_JOLIET | QZ_MODE_NO_VIDEO_TS, 0, nullptr, nullptr);
  if (image < 0) return run;
  bool added = QzAddFolder(image, "/", QZ_ATTRIBUTE_FOLDER, 0, 0) >= 0;
  // The iterator gives a folder before its contents, so a folder is in the image before its files
  // are added. The first refused entry ends the walk.
  for (auto it = fs::recursive_directory_iterator(tree); added && it != fs::end(it); ++it) {
    // The file tree/set0/file5.txt becomes /set0/file5.txt; folders get a closing slash below, as
    // in /set0/.
    const std::string disc = "/" + fs::relative(it->path(), tree).string();
    struct stat info {};
    if (::stat(it->path().c_str(), &info) != 0) return run;
    const auto time = static_cast<std::int64_t>(info.st_mtime);
    // The engine takes 64-bit values as two 32-bit halves: 5000000000 is passed as low 705032704
    // and high 1. A low half of 2^31 or more turns negative but keeps its bits.
    const auto low = static_cast<int32_t>(time & 0xFFFFFFFF);
    const auto high = static_cast<int32_t>(time >> 32);
    if (S_ISDIR(info.st_mode)) {
      added = QzAddFolder(image, (disc + "/").c_str(), QZ_ATTRIBUTE_FOLDER, low, high) >= 0;
    } else {
      const auto size = static_cast<std::int64_t>(info.st_size);
      added = QzAddFile64(image, disc.c_str(), it->path().c_str(), QZ_ATTRIBUTE_ARCHIVE,
                          static_cast<int32_t>(size & 0xFFFFFFFF), static_cast<int32_t>(size >> 32),
                          low, high, 0) >= 0;
    }
  }
  // The add time includes walking the tree and the stat calls, since xorriso's time includes its
  // own walk.
  run.add = Seconds(start);
  const auto saving = Clock::now();
  // The path goes into a writable buffer padded with zeros, which also end the string. It must be
  // shorter than QZ_PATH_SIZE, because resize would cut a longer one.
  std::vector<char> file(out.begin(), out.end());
  file.resize(QZ_PATH_SIZE, '\0');
  char label[40] = "BENCH", empty[40] = "";
  // A failed walk gives -1 here, which skips both the save and the polling and leaves ok false.
  int status = added
                   ? QzSaveDataImageTrack(handle, image, file.data(),
                                          QZ_MODE_ISO_LEVEL2 | QZ_MODE_JOLIET | QZ_MODE_NO_VIDEO_TS,
                                          label, empty, empty, empty, 40)
                   : -1;
  // A negative result means that saving did not start; otherwise the status is polled until it
  // leaves QZ_RUNNING. The 5 ms sleep limits how finely the save time is measured.
  while (status >= 0 && (status = QzRunningStatus(handle, 0, nullptr, nullptr)) == QZ_RUNNING)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run.save = Seconds(saving);
  QzCloseImage(image);
  run.ok = status == QZ_OK;
  std::error_code ignored;
  run.bytes = run.ok ? fs::file_size(out, ignored) : 0;
  return run;
}

// The time includes starting the shell and the program. Both output streams go to the log, which
// main names if no run succeeds.
double RunXorriso(const std::string& tree, const std::string& out, const std::string& log) {
  const std::string command =
      "xorriso -as mkisofs -J -o '" + out + "' '" + tree + "' >'" + log + "' 2>&1";
  const auto start = Clock::now();
  const int result = std::system(command.c_str());
  return result == 0 ? Seconds(start) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  std::string folder = options.folder;
  if (folder.empty()) {
    // mkdtemp writes the chosen name over the X's, so this must be an array and not a pointer to a
    // literal.
    char name[] = "/tmp/data_image_bench.XXXXXX";
    if (!::mkdtemp(name)) return 1;
    folder = name;
  }
  const std::string tree = folder + "/tree";
  std::printf("tree: %d small files in folders of 100, one file of %d MB (%s)\n", options.small,
              options.bigMb, tree.c_str());
  if (!fs::exists(tree) && !MakeTree(tree, options)) {
    std::fprintf(stderr, "cannot make the tree in %s\n", folder.c_str());
    return 1;
  }
  ::setenv("VELTODVD_BENCH", (folder + "/bench").c_str(), 1);
  ::setenv("VELTODVD_TIME_SCALE", "0", 1);
  if (QzEngineStart(1) != QZ_OK || QzScanBuses() < 0) return 1;
  const int handle = QzOpenHandle();
  // Asked once before the runs, so that a missing program is told apart from one that fails.
  const bool haveXorriso = std::system("command -v xorriso >/dev/null 2>&1") == 0;
  if (!haveXorriso) std::printf("xorriso is missing: only the engine's time is measured\n");

  OurRun best;
  double xorriso = -1;
  for (int i = 0; i < options.repeats; ++i) {
    const OurRun run = RunOurs(handle, tree, folder + "/ours.iso");
    if (!run.ok) {
      std::fprintf(stderr, "the engine's image failed\n");
      return 1;
    }
    // Runs are compared by their sum, and both parts come from the same run: of 1.0 + 3.0 and 1.5
    // + 2.2 the second is kept, although its add time is longer.
    if (!best.ok || run.add + run.save < best.add + best.save) best = run;
    fs::remove(folder + "/ours.iso");
    if (haveXorriso) {
      const double seconds = RunXorriso(tree, folder + "/xorriso.iso", folder + "/xorriso.log");
      // A failed run gives -1 and is passed over, so one good run is enough for a figure.
      if (seconds >= 0 && (xorriso < 0 || seconds < xorriso)) xorriso = seconds;
      fs::remove(folder + "/xorriso.iso");
    }
  }
  QzCloseHandle(handle);

  // The speed printed below divides by this whole time, adding included, and counts a MB as
  // 1000000 bytes: an image of 1100 MB in 4 s gives 275 MB/s.
  const double ours = best.add + best.save;
  std::printf(
      "engine  (ISO 9660 + Joliet + Rock Ridge): %.2f s (adding %.2f s, writing %.2f s), "
      "%.1f MB/s, image %.1f MB\n",
      ours, best.add, best.save, static_cast<double>(best.bytes) / 1e6 / ours,
      static_cast<double>(best.bytes) / 1e6);
  if (haveXorriso && xorriso > 0)
    std::printf(
        "xorriso -as mkisofs -J (ISO 9660 + Joliet): %.2f s\nratio engine / xorriso: %.2f\n",
        xorriso, ours / xorriso);
  else if (haveXorriso)
    std::printf("xorriso failed: see %s/xorriso.log\n", folder.c_str());
  if (options.folder.empty()) fs::remove_all(folder);
  return 0;
}
