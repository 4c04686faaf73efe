// AnalyzeMpeg and PrepareVcdFiles on a long MPEG stream, made by repeating
// the packs of a generated Video CD stream up to the size asked for.
// AnalyzeMpeg must take at most 20 ms and read at most 252,288 bytes
// (counted by the system, /proc/self/io); PrepareVcdFiles at most 1.2 times
// what "cp" takes for the same file on the same disk. Each runs the given
// number of times, in turns with cp, so both find the file in the same
// cache; the best run of each counts. The window events the conversion lets
// run are counted too. Exit code 0 when every limit holds.
//   vcd_prepare_bench [--mb 600] [--repeats 2] [--folder DIR]

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MpegFixtures.h"
#include "utility/QzSub.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kAnalyzeLimitMs = 20;
constexpr long long kAnalyzeByteLimit = 252288;
constexpr double kPrepareLimit = 1.2;

struct Options {
  long long mb = 600;
  int repeats = 2;
  std::string folder;
};

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--mb") options.mb = std::max(1LL, std::atoll(argv[i + 1]));
    if (name == "--repeats") options.repeats = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--folder") options.folder = argv[i + 1];
  }
  return options;
}

// Bytes this process has read so far, as the system counts them.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The packs of a short generated stream repeated to `bytes`, whole packs only.
bool MakeLongStream(const std::string& folder, const std::string& path, long long bytes) {
  const std::string seed = folder + "/seed.mpg";
  std::string error;
  if (!velto::testing::WriteVcdStream(seed, velto::testing::NtscPicture(4), &error)) {
    std::fprintf(stderr, "cannot make the stream: %s\n", error.c_str());
    return false;
  }
  const std::string packs = velto::testing::ReadWholeFile(seed);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (long long written = 0; written + static_cast<long long>(packs.size()) <= bytes;
       written += static_cast<long long>(packs.size()))
    out.write(packs.data(), static_cast<std::streamsize>(packs.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QCoreApplication app(argc, argv);
  std::string folder = options.folder;
  if (folder.empty()) {
    std::string pattern = "/tmp/vcd_prepare-XXXXXX";
    if (!::mkdtemp(pattern.data())) return 2;
    folder = pattern;
  }
  const std::string stream = folder + "/long.mpg";
  if (!MakeLongStream(folder, stream, options.mb << 20)) return 2;
  const auto size = static_cast<long long>(fs::file_size(stream));
  std::printf("stream: %lld bytes\n", size);

  double analyzeMs = 1e9;
  long long analyzeBytes = 0;
  for (int i = 0; i < options.repeats; ++i) {
    std::int32_t ok = 0, sectors = 0;
    // Reading the count is itself a read: what one costs is taken off.
    const long long first = BytesRead();
    const long long counting = BytesRead() - first;
    const long long before = BytesRead();
    const auto start = Clock::now();
    const std::int32_t result = AnalyzeMpeg(stream.c_str(), &ok, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, &sectors);
    analyzeMs = std::min(analyzeMs, Milliseconds(start));
    analyzeBytes = std::max(analyzeBytes, BytesRead() - before - counting);
    if (result != 1) std::fprintf(stderr, "AnalyzeMpeg: %d\n", result);
  }

  // Window events arrive every few milliseconds; the conversion lets them run now and then.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(5);
  double prepareMs = 1e9;
  double copyMs = 1e9;
  std::string templatePath = VELTO_VCD_TEMPLATE;
  const std::string outputs = folder + "/T1.tmp\r\n" + folder + "/T2.tmp\r\n";
  const std::string copyCommand = "cp '" + stream + "' '" + folder + "/copy.mpg'";
  for (int i = 0; i < options.repeats; ++i) {
    auto start = Clock::now();
    if (std::system(copyCommand.c_str()) != 0) return 2;
    copyMs = std::min(copyMs, Milliseconds(start));
    fs::remove(folder + "/copy.mpg");
    ticks = 0;
    start = Clock::now();
    const std::int32_t result =
        PrepareVcdFiles(templatePath.data(), 0, (stream + "\r\n").c_str(), outputs.c_str());
    prepareMs = std::min(prepareMs, Milliseconds(start));
    if (result != 1) std::fprintf(stderr, "PrepareVcdFiles: %d\n", result);
    fs::remove(folder + "/T2.tmp");
  }

  const bool analyzeFast = analyzeMs <= kAnalyzeLimitMs;
  const bool analyzeSmall = analyzeBytes <= kAnalyzeByteLimit;
  const bool prepareFast = prepareMs <= kPrepareLimit * copyMs;
  std::printf("AnalyzeMpeg:     %8.2f ms (limit %.0f), %lld bytes read (limit %lld)\n", analyzeMs,
              kAnalyzeLimitMs, analyzeBytes, kAnalyzeByteLimit);
  std::printf("PrepareVcdFiles: %8.0f ms, cp %8.0f ms, ratio %.2f (limit %.1f), %d timer events\n",
              prepareMs, copyMs, prepareMs / copyMs, kPrepareLimit, ticks);
  if (options.folder.empty()) fs::remove_all(folder);
  return analyzeFast && analyzeSmall && prepareFast ? 0 : 1;
}
