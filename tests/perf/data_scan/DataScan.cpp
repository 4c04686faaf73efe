// The data job's scanner (the name check pass, then the build pass that
// adds every folder and file to the engine's data image) over two trees: many
// files in folders of 100, and fewer files all in one folder. The engine is
// the stand-in loaded from the program's folder, as the program loads it.
// A folder of many files must cost about what many small folders do per
// file: the one-folder tree's time per file is compared with the other's.
//   data_scan [--many 200000] [--per-folder 100] [--one 80000] [--folder DIR]
// The folder (default: a new one under /tmp) holds the trees, the bench and
// the data folder; it is removed at the end unless it was given. A tree
// already there from an earlier run with the same sizes is used again.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/editors/DataScanner.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/AppSettings.h"
#include "common/Clock.h"
#include "tests/perf/ProgramFolder.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
constexpr double kOneFolderTarget = 2.0;

struct Options {
  int many = 200000;
  int perFolder = 100;
  int one = 80000;
  std::string folder;
};

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--many") options.many = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--per-folder") options.perFolder = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--one") options.one = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--folder") options.folder = argv[i + 1];
  }
  return options;
}

bool Touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, "x", 1) == 1;
  return ::close(fd) == 0 && ok;
}

// `files` small files in folders of `perFolder`; a marker names the sizes
// so that a later run may use the tree again.
bool MakeTree(const std::string& tree, int files, int perFolder) {
  const std::string marker = tree + "/.made-" + std::to_string(files) + "-" +
                             std::to_string(perFolder);
  if (fs::exists(marker)) return true;
  fs::remove_all(tree);
  for (int i = 0; i < files; ++i) {
    const std::string folder = tree + "/d" + std::to_string(100000 + i / perFolder);
    if (i % perFolder == 0) fs::create_directories(folder);
    if (!Touch(folder + "/file-" + std::to_string(100000 + i) + ".txt")) return false;
  }
  return Touch(marker);
}

struct ScanFigures {
  double checkSeconds = -1;
  double buildSeconds = -1;
};

class Scanner {
public:
  bool Start(std::string* error) {
    if (!engine_.Load(std::string(), error)) return false;
    engine_.QzEngineStart(1);
    handle_ = engine_.QzOpenHandle();
    JobExecutionHooks().engine = [this] { return &engine_; };
    JobExecutionHooks().goEvents = [](int) {};
    Settings().CheckReadable = -1;
    return handle_ >= 0;
  }

  // Both passes over one entry: the tree's contents at the disc's root.
  ScanFigures Scan(const std::string& tree) {
    ScanFigures figures;
    const int slot = AllocateJobSlot();
    if (slot == 0) return figures;
    JobRecord& record = Jobs().Record(slot);
    record.Kind = JobKindData;
    record.CdFileSystem = 3;  // Joliet: names are checked by their length alone
    record.EntryList = "/|" + tree + "/*.*|\r\n";
    record.EntryCount = 1;
    const int image = engine_.QzNewDataImage(handle_, QZ_MODE_JOLIET | QZ_MODE_LONG_NAMES, 0,
                                             nullptr, nullptr);
    if (image < 1) return figures;
    Jobs().RunState(slot).ImageHandle = image;
    auto start = SteadyClock::now();
    if (ScanJobFiles(slot, ScanCheck)) figures.checkSeconds = Since(start);
    start = SteadyClock::now();
    if (ScanJobFiles(slot, ScanBuild)) figures.buildSeconds = Since(start);
    engine_.QzCloseImage(image);
    CloseJobSlot(slot);
    return figures;
  }

  void End() {
    engine_.QzCloseHandle(handle_);
  }

private:
  static double Since(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
  }

  qz::QzEngineClient engine_;
  int handle_ = -1;
};

double PerFileUs(double seconds, int files) { return seconds < 0 ? -1 : seconds * 1e6 / files; }

void PrintFigures(const char* name, const ScanFigures& figures, int files) {
  std::printf("%-34s %10.3f %10.3f %12.2f %12.2f\n", name, figures.checkSeconds,
              figures.buildSeconds, PerFileUs(figures.checkSeconds, files),
              PerFileUs(figures.buildSeconds, files));
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) {
  using namespace velto;
  const Options options = Parse(argc, argv);
  const std::string folder = perf::PrepareProgramFolder(options.folder, "data-scan");
  if (folder.empty()) return 1;
  QApplication app(argc, argv);

  const std::string many = folder + "/many", one = folder + "/one";
  if (!MakeTree(many, options.many, options.perFolder) || !MakeTree(one, options.one, options.one)) {
    std::fprintf(stderr, "cannot make the trees in %s\n", folder.c_str());
    return 1;
  }
  Scanner scanner;
  std::string error;
  if (!scanner.Start(&error)) {
    std::fprintf(stderr, "the engine did not start: %s\n", error.c_str());
    return 1;
  }
  // The one-folder tree first, then the other: neither gains from going second.
  const ScanFigures oneFigures = scanner.Scan(one);
  const ScanFigures manyFigures = scanner.Scan(many);
  scanner.End();
  if (oneFigures.buildSeconds < 0 || manyFigures.buildSeconds < 0) {
    std::fprintf(stderr, "a scan failed; the folder %s is left as it was\n", folder.c_str());
    return 1;
  }
  std::printf("%-34s %10s %10s %12s %12s\n", "tree", "check (s)", "build (s)", "check us/file",
              "build us/file");
  const std::string manyName = std::to_string(options.many) + " files in folders of " +
                               std::to_string(options.perFolder);
  const std::string oneName = std::to_string(options.one) + " files in one folder";
  PrintFigures(manyName.c_str(), manyFigures, options.many);
  PrintFigures(oneName.c_str(), oneFigures, options.one);
  const double ratio = PerFileUs(oneFigures.checkSeconds + oneFigures.buildSeconds, options.one) /
                       PerFileUs(manyFigures.checkSeconds + manyFigures.buildSeconds, options.many);
  std::printf("%-34s %10.3f  < %.2f  %s\n", "one folder / folders, per file", ratio,
              kOneFolderTarget, ratio < kOneFolderTarget ? "PASS" : "FAIL");
  if (options.folder.empty()) fs::remove_all(folder);
  return 0;
}
