// What the program adds to the engine's work. One image job of N copies on N
// simulated DVD recorders runs through the program's own path (the image job
// window, Start, the job engine on the window's timer, the engine stand-in
// loaded from the program's folder) at time scale 0, and the engine alone
// records the same image onto the same units; the two take turns, each
// going first in every other round, after one round of each that is not
// counted (warm-up). Each round gives its own job / engine ratio; the
// median of those ratios is shown for each order and for all rounds, with
// the load average beside the figures. Both sides write the same discs on
// the same file system, and neither pays for the other's write-back:
// outside the timed window, before each side the previous side's discs are
// deleted and after each side its discs are written to the disk and dropped
// from the page cache. Then jobs record on 8, 16, 32 and 64 recorders, and
// on 64 with 10,000 discs on the bench's shelf, and while each record phase
// runs the job engine's tick is called directly to weigh its CPU time.
//   job_round [--size-mb 200] [--units 8] [--ticks 200] [--repeats 6] [--folder DIR]
// (--ticks 0 leaves the ticks out.)
// The folder (default: a new one under /tmp) holds the images, the bench,
// the data folder and the temporary folder; a folder on tmpfs (/dev/shm)
// leaves the disk out of the times. The program reports; it fails (exit
// code 1) only when a run could not be made.

#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/editors/ImageJobWindow.h"
#include "app/editors/JobWindowHost.h"
#include "app/editors/JobWindowRegistry.h"
#include "app/engine/JobControl.h"
#include "app/engine/JobEngine.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobRunState.h"
#include "app/engine/JobSlots.h"
#include "app/engine/JobStart.h"
#include "app/engine/NewJob.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineStart.h"
#include "common/Clock.h"
#include "tests/perf/Figures.h"
#include "tests/perf/ProgramFolder.h"
#include "tests/perf/ProgramRun.h"
#include "tests/support/QuietRunSettings.h"
#include "common/Questions.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::size_t kBlock = 1 << 20;
constexpr int kFirstUnit = 2001;
constexpr double kJobOverheadTarget = 1.10;
constexpr double kTickTargetMs = 5.0;

// The tick is weighed on a record phase that runs long enough: a small
// image recorded at 1x while the engine's clock runs three times slower
// than nominal (about 6 s before the first sector, 18 s of writing), and
// the program's own waits at scale 0.
constexpr int kTickUnits = 64;
constexpr int kTickImageMb = 8;
struct TickCase {
  int units;
  int shelf;  // discs on the bench's shelf
};
// The empty bench of 64 is weighed again after the full shelf: the two
// around it show how much the machine itself moved meanwhile.
constexpr TickCase kTickCases[] = {{8, 0}, {16, 0}, {32, 0}, {64, 0}, {64, 10000}, {64, 0}};
constexpr const char* kTickEngineScale = "3";
constexpr std::int32_t kSlowestSpeed = 1;

struct Options {
  int sizeMb = 200;
  int units = 8;
  int ticks = 200;
  int repeats = 6;  // counted rounds, taking turns: three of each order
  std::string folder;
};

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--size-mb") options.sizeMb = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--units") options.units = std::clamp(std::atoi(argv[i + 1]), 1, kTickUnits);
    if (name == "--ticks") options.ticks = std::max(0, std::atoi(argv[i + 1]));
    if (name == "--repeats") options.repeats = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--folder") options.folder = argv[i + 1];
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

// A bench of `units` DVD recorders, each with a blank in its tray and its
// operator's endless stack of blanks behind it, and `shelf` blanks on the shelf.
bool MakeBench(const std::string& folder, int units, int shelf = 0) {
  std::filesystem::remove_all(folder + "/discs");
  return bench::Bench(folder).Update([&](bench::BenchState& state) {
    state = bench::BenchState{};
    for (int i = 0; i < units; ++i) {
      // Drive letters run out after Z:; later units have none.
      const char letter = i < 22 ? static_cast<char>('E' + i) : ' ';
      bench::Unit unit = bench::MakeDvdRecorder(kFirstUnit + i, letter, 1 + i / 2, i % 2);
      unit.tray.disc = bench::AddBlank(state, bench::kDvdR);
      state.shelf.clear();
      state.units.push_back(unit);
    }
    for (int i = 0; i < shelf; ++i) bench::AddBlank(state, bench::kDvdR);
  });
}

std::vector<std::int32_t> UnitIds(int units) {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < units; ++i) ids.push_back(kFirstUnit + i);
  return ids;
}

double CpuMs(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool Recording(int slot) { return Jobs().RunState(slot).RunState == JobRunStateCode::Recording; }

struct JobTimes {
  double total = -1;  // seconds; -1 when the job failed
  double recordStart = -1;
  double recordEnd = -1;
  double recordCpuMs = 0;  // of the program's own thread in its record phase
};

// The engine's share of a tick: the client's two status calls, which are
// all a tick of a running phase asks of the engine, timed on the way through.
class EngineCallMeter {
public:
  static inline decltype(&::QzRunningStatus) running = nullptr;
  static inline decltype(&::QzUnitStatus) unit = nullptr;
  static inline int calls = 0;
  static inline double cpuMs = 0;

  template <class Call>
  static std::int32_t Timed(Call call) {
    const double before = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    const std::int32_t result = call();
    cpuMs += CpuMs(CLOCK_THREAD_CPUTIME_ID) - before;
    ++calls;
    return result;
  }
  static std::int32_t RunningStatus(std::int32_t h, std::int32_t abort, std::int32_t* done,
                                    std::int32_t* total) {
    return Timed([&] { return running(h, abort, done, total); });
  }
  static std::int32_t UnitStatus(std::int32_t h, std::int32_t id, std::int32_t* done,
                                 std::int32_t* total) {
    return Timed([&] { return unit(h, id, done, total); });
  }

  explicit EngineCallMeter(qz::QzEngineClient& engine) : engine_(engine) {
    running = std::exchange(engine.QzRunningStatus, &RunningStatus);
    unit = std::exchange(engine.QzUnitStatus, &UnitStatus);
  }
  ~EngineCallMeter() {
    engine_.QzRunningStatus = running;
    engine_.QzUnitStatus = unit;
  }

private:
  qz::QzEngineClient& engine_;
};

struct TickFigures {
  int ticks = 0;
  double processCpuMs = 0;
  double threadCpuMs = 0;
  double wallMs = 0;
  double engineCalls = 0;
  double engineCpuMs = 0;
};

// Means per tick; a tick that ends the phase does the round's end as well
// and is not counted.
TickFigures TickRepeatedly(int slot, int ticks, qz::QzEngineClient& engine) {
  TickFigures figures;
  double processMs = 0, threadMs = 0, wallMs = 0, engineMs = 0;
  int calls = 0;
  EngineCallMeter meter(engine);
  for (int i = 0; i < ticks && Recording(slot); ++i) {
    EngineCallMeter::calls = 0;
    EngineCallMeter::cpuMs = 0;
    const double process = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const double thread = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    const auto wall = SteadyClock::now();
    JobEngineTick(slot);
    if (!Recording(slot)) break;
    processMs += CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process;
    threadMs += CpuMs(CLOCK_THREAD_CPUTIME_ID) - thread;
    wallMs += std::chrono::duration<double, std::milli>(SteadyClock::now() - wall).count();
    engineMs += EngineCallMeter::cpuMs;
    calls += EngineCallMeter::calls;
    ++figures.ticks;
  }
  const double count = std::max(1, figures.ticks);
  figures.processCpuMs = processMs / count;
  figures.threadCpuMs = threadMs / count;
  figures.wallMs = wallMs / count;
  figures.engineCpuMs = engineMs / count;
  figures.engineCalls = calls / count;
  return figures;
}

// One counted round: the job and the engine alone, one after the other.
struct Round {
  bool jobFirst = true;
  JobTimes job;
  double engine = -1;
  double Ratio() const { return job.total > 0 && engine > 0 ? job.total / engine : 0; }
};

class JobRound {
public:
  explicit JobRound(std::string folder) : folder_(std::move(folder)) {}

  // The engine from the program's folder on a bench of `units` recorders.
  bool StartEngine(int units, bool rescan, int shelf = 0) {
    if (!MakeBench(BenchFolder(), units, shelf)) return Fail("cannot write the bench");
    EngineStartHost host;
    host.debugMode = true;
    host.letEventsRun = [](int) {};
    std::string error;
    if (!engine_.Loaded() && !engine_.Load(std::string(), &error)) return Fail(error);
    if (!InitEngineAndScanBuses(engine_, Drives(), rescan, host))
      return Fail("the engine did not start");
    return true;
  }

  void InstallProgramParts() {
    InstallAnswerer(&questions_);
    JobWindowServices().engine = [this] { return &engine_; };
    JobWindowServices().jobEngineTick = JobEngineTick;
    JobExecutionHooks().engine = [this] { return &engine_; };
    InstallJobEngineHooks();
    JobExecutionHooks().logAdd = [this](int, int code, const std::string& text) {
      if (code >= 200) problems_.push_back(text);
    };
    RegisterJobWindows();
    testing::UseQuietRunSettings(folder_ + "/temp");
  }

  // The job's wall time from Start to its end, and where the record phase
  // began and ended in it (as often as the event loop looks).
  JobTimes TimeJob(const std::string& image, int units) {
    if (!BeginSide(units)) return {};
    frmJobImage* window = OpenImageJob(image, units, JobRecord{}.WriteSpeed);
    if (!window) return {};
    const int slot = window->Slot();
    const auto start = SteadyClock::now();
    auto since = [&start] {
      return std::chrono::duration<double>(SteadyClock::now() - start).count();
    };
    JobTimes times;
    StartJob(slot);
    double cpuAtStart = 0;
    const bool ended = perf::RunEventsUntil([&] {
      if (Recording(slot) && times.recordStart < 0) {
        times.recordStart = since();
        cpuAtStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
      }
      if (!Recording(slot) && times.recordStart >= 0 && times.recordEnd < 0) {
        times.recordEnd = since();
        times.recordCpuMs = CpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuAtStart;
      }
      return perf::JobEnded(slot);
    });
    times.total = since();
    const JobRunState& state = Jobs().RunState(slot);
    phaseFlags_ = state.PhaseFlags;
    const bool good = ended && state.RunState == JobRunStateCode::Succeeded &&
                      state.GoodCount == units && questions_.asked == 0;
    if (!good) {
      Report("the job", slot);
      times.total = -1;
    }
    Close(*window);
    EndSide();
    return times;
  }

  // The engine alone recording the image onto the same units, with the job's
  // record flags, polled as often as it can answer.
  double EngineSeconds(const std::string& image, int units) {
    if (!BeginSide(units)) return -1;
    const std::vector<std::int32_t> ids = UnitIds(units);
    const std::int32_t handle = engine_.QzOpenHandle();
    const auto start = SteadyClock::now();
    if (engine_.QzWriteTrackImage(handle, units, ids.data(), QZ_SPEED_MAX, phaseFlags_, 0,
                                  image.c_str()) < 0) {
      engine_.QzCloseHandle(handle);
      Fail("the engine's recording did not start");
      return -1;
    }
    std::int32_t status = QZ_RUNNING;
    while ((status = engine_.QzRunningStatus(handle, 0, nullptr, nullptr)) == QZ_RUNNING)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    bool good = status == QZ_OK;
    for (std::int32_t id : ids)
      good = good && engine_.QzUnitStatus(handle, id, nullptr, nullptr) == 1;
    engine_.QzCloseHandle(handle);
    EndSide();
    if (!good) Fail("the engine's recording failed");
    return good ? seconds : -1;
  }

  // The job engine's tick on a running record phase of `units` recorders,
  // called directly `ticks` times (fewer when the phase ends first).
  TickFigures MeasureTicks(const std::string& image, int units, int ticks) {
    // The bench as the engine started on it: its shelf stays.
    frmJobImage* window = OpenImageJob(image, units, kSlowestSpeed);
    if (!window) return {};
    const int slot = window->Slot();
    StartJob(slot);
    perf::RunEventsUntil([slot] { return perf::JobEnded(slot) || Recording(slot); });
    TickFigures figures;
    if (Recording(slot)) {
      // The tick is called here alone, once the first sectors show progress.
      StopJobTimer(slot);
      WaitForFirstSectors(Jobs().RunState(slot).EngineHandle);
      figures = TickRepeatedly(slot, ticks, engine_);
      // The rest of the phase is of no interest: the job is stopped.
      SetJobTimer(slot, 1000);
      StopJob(slot);
      perf::RunEventsUntil([slot] { return perf::JobEnded(slot); });
    } else {
      Report("the tick's job", slot);
    }
    Close(*window);
    return figures;
  }

  void End() { EndEngine(engine_, Drives()); }
  bool Failed() const { return failed_; }
  std::string BenchFolder() const { return folder_ + "/bench"; }

private:
  // Outside the timed window: the previous side's discs are deleted (they
  // were on the disk already) and the deletes committed, so each side starts
  // on the same empty folder with nothing of the other's to write back.
  bool BeginSide(int units) {
    if (!MakeBench(BenchFolder(), units)) return Fail("cannot write the bench");
    perf::FlushFileSystem(folder_);
    return true;
  }

  // Outside the timed window: this side's discs go to the disk now, or the
  // kernel would write them back while the next side runs, on its time.
  void EndSide() { perf::FlushFileSystem(folder_); }

  // A job of `units` copies on the first `units` recorders, opened as from
  // its file: the record filled in, then the window made for it.
  frmJobImage* OpenImageJob(const std::string& image, int units, std::int32_t speed) {
    const int slot = AllocateJobSlot();
    if (slot == 0) {
      Fail("no free job slot");
      return nullptr;
    }
    JobRecord& record = Jobs().Record(slot);
    record.Kind = JobKindImage;
    record.ImagePath = image;
    record.IsTrackImage = FlagOn;
    record.RecorderCount = units;
    for (int i = 0; i < units; ++i) record.Recorders[i] = Drives().IndexOfUnit(kFirstUnit + i);
    record.Copies = units;
    record.WriteSpeed = speed;
    record.Action = 2;  // record
    record.VerifyEvery = 0;
    Jobs().RunState(slot).JobPath = folder_ + "/job.qzj";
    auto* window = dynamic_cast<frmJobImage*>(CreateJobWindow(slot));
    if (!window) {
      Fail("no image job window");
      return nullptr;
    }
    window->SetVisible(true);
    return window;
  }

  void WaitForFirstSectors(std::int32_t handle) {
    std::int32_t done = 0, total = 0;
    while (engine_.QzRunningStatus(handle, 0, &done, &total) == QZ_RUNNING && done == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  static void Close(frmJobImage& window) {
    window.Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void Report(const char* what, int slot) {
    const JobRunState& state = Jobs().RunState(slot);
    std::fprintf(stderr, "%s ended in run state %d with %d good discs: %s\n", what,
                 static_cast<int>(state.RunState), state.GoodCount, state.ErrorText.c_str());
    for (const std::string& line : problems_) std::fprintf(stderr, "  %s\n", line.c_str());
    failed_ = true;
  }

  bool Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    failed_ = true;
    return false;
  }

  std::string folder_;
  qz::QzEngineClient engine_;
  perf::NoQuestions questions_;
  std::vector<std::string> problems_;
  std::int32_t phaseFlags_ = 0;
  bool failed_ = false;
};

const char* Verdict(bool pass) { return pass ? "PASS" : "FAIL"; }

template <class Figure>
std::vector<double> Each(const std::vector<Round>& rounds, Figure figure) {
  std::vector<double> values;
  for (const Round& round : rounds) values.push_back(figure(round));
  return values;
}

void PrintRound(int number, const Round& round) {
  std::printf("round %d, %s first: job %.3f s (record phase %.3f s, %.1f ms CPU), engine %.3f s, "
              "job / engine %.3f, %s\n",
              number, round.jobFirst ? "job" : "engine", round.job.total,
              round.job.recordEnd - round.job.recordStart, round.job.recordCpuMs, round.engine,
              round.Ratio(), perf::LoadText().c_str());
}

// Medians of the rounds that went each way and of all of them; the ratio is
// the median of the rounds' own ratios, each taken of two runs side by side.
void PrintJobFigures(const Options& options, const std::vector<Round>& rounds) {
  std::vector<Round> columns[3];
  for (const Round& round : rounds) {
    columns[round.jobFirst ? 0 : 1].push_back(round);
    columns[2].push_back(round);
  }
  std::printf("image %d MB, %d copies on %d recorders, time scale 0, medians, %s\n",
              options.sizeMb, options.units, options.units, perf::LoadText().c_str());
  std::printf("%-40s %13s %13s %13s  %s\n", "figure", "job first", "engine first",
              "all rounds", "target");
  std::printf("%-40s %13zu %13zu %13zu\n", "rounds", columns[0].size(), columns[1].size(),
              columns[2].size());
  auto row = [&](const char* name, int decimals, auto figure, const std::string& tail = "") {
    std::printf("%-40s", name);
    for (const std::vector<Round>& column : columns) {
      if (column.empty())
        std::printf(" %13s", "-");
      else
        std::printf(" %13.*f", decimals, perf::Median(Each(column, figure)));
    }
    std::printf("%s\n", tail.c_str());
  };
  const auto ratio = [](const Round& r) { return r.Ratio(); };
  std::string verdicts = "  < " + std::to_string(kJobOverheadTarget).substr(0, 4);
  for (const std::vector<Round>& column : columns) {
    const double median = perf::Median(Each(column, ratio));
    verdicts += std::string(" ") + Verdict(median > 0 && median < kJobOverheadTarget);
  }
  row("job through the program (s)", 3, [](const Round& r) { return r.job.total; });
  row("  until its record phase runs (s)", 3, [](const Round& r) { return r.job.recordStart; });
  row("  its record phase (s)", 3, [](const Round& r) { return r.job.recordEnd - r.job.recordStart; });
  row("    the program's thread's CPU in it (ms)", 1, [](const Round& r) { return r.job.recordCpuMs; });
  row("  after its record phase (s)", 3, [](const Round& r) { return r.job.total - r.job.recordEnd; });
  row("engine alone, same work (s)", 3, [](const Round& r) { return r.engine; });
  row("job / engine (median of the rounds')", 3, ratio, verdicts);
}

struct TickRow {
  TickCase tickCase;
  TickFigures figures;
};

void PrintTickFigures(const std::vector<TickRow>& rows) {
  std::printf("engine tick in a record phase, mean per tick (target: %d recorders < %.2f ms "
              "process CPU)\n",
              kTickUnits, kTickTargetMs);
  std::printf("%9s %7s %6s %12s %12s %12s %7s %10s\n", "recorders", "shelf", "ticks",
              "process ms", "thread ms", "engine ms", "calls", "wall ms");
  for (const TickRow& row : rows) {
    const TickFigures& tick = row.figures;
    std::printf("%9d %7d %6d %12.3f %12.3f %12.3f %7.1f %10.3f", row.tickCase.units,
                row.tickCase.shelf, tick.ticks, tick.processCpuMs, tick.threadCpuMs,
                tick.engineCpuMs, tick.engineCalls, tick.wallMs);
    if (row.tickCase.units == kTickUnits)
      std::printf("  %s", Verdict(tick.ticks > 0 && tick.processCpuMs < kTickTargetMs));
    std::printf("\n");
  }
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) {
  using namespace velto;
  const Options options = Parse(argc, argv);
  const std::string folder = perf::PrepareProgramFolder(options.folder, "job-round");
  if (folder.empty()) return 1;
  QApplication app(argc, argv);

  const std::string image = folder + "/image.iso";
  const std::string small = folder + "/tick.iso";
  if (!MakeImage(image, options.sizeMb) || !MakeImage(small, kTickImageMb)) {
    std::fprintf(stderr, "cannot write the images in %s\n", folder.c_str());
    return 1;
  }
  JobRound round(folder);
  round.InstallProgramParts();
  if (!round.StartEngine(options.units, false)) return 1;
  // One round of each side that is not counted: the first job and the first
  // recording of a process pay for what every later one finds ready (the
  // windows' first layout, the engine's first files, the page cache's first
  // fill), and neither side may be weighed with that alone.
  if (round.TimeJob(image, options.units).total < 0 || round.EngineSeconds(image, options.units) < 0)
    return 1;
  std::vector<Round> rounds;
  for (int i = 0; i < options.repeats && !round.Failed(); ++i) {
    Round counted;
    counted.jobFirst = i % 2 == 0;
    if (!counted.jobFirst) counted.engine = round.EngineSeconds(image, options.units);
    if (!round.Failed()) counted.job = round.TimeJob(image, options.units);
    if (counted.jobFirst && !round.Failed())
      counted.engine = round.EngineSeconds(image, options.units);
    if (round.Failed()) break;
    rounds.push_back(counted);
    PrintRound(i + 1, counted);
  }
  // The engine takes the slower clock at its next start; the program keeps scale 0.
  ::setenv("VELTODVD_TIME_SCALE", kTickEngineScale, 1);
  round.End();
  std::vector<TickRow> ticks;
  for (const TickCase& tickCase : kTickCases) {
    if (options.ticks == 0) break;
    if (round.Failed() || !round.StartEngine(tickCase.units, true, tickCase.shelf)) break;
    ticks.push_back({tickCase, round.MeasureTicks(small, tickCase.units, options.ticks)});
    round.End();
  }

  if (round.Failed()) {
    std::fprintf(stderr, "a run failed; the folder %s is left as it was\n", folder.c_str());
    return 1;
  }
  if (!rounds.empty()) PrintJobFigures(options, rounds);
  if (!ticks.empty()) PrintTickFigures(ticks);
  if (options.folder.empty()) std::filesystem::remove_all(folder);
  return 0;
}
