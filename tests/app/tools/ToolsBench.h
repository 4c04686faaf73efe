#pragma once
// The disc tools' tests on a bench of their own: fresh job tables, the
// engine loaded and the drive table scanned from a temporary bench, a quick
// clock, and helpers that put discs into the bench's units and look at them.

#include <QApplication>

#include <filesystem>
#include <string>

#include "EngineTestSupport.h"
#include "EventWait.h"
#include "TempFolder.h"
#include "app/engine/JobHooks.h"
#include "app/shell/EngineStart.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"

namespace velto::testing {

class ToolsOnTheBench : public JobTablesTest {
protected:
  explicit ToolsOnTheBench(double timeScale = 0.001) : timeScale_(timeScale) {}

  void SetUp() override {
    JobTablesTest::SetUp();
    ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(timeScale_).c_str(), 1);
    SetTimeScaleForTesting(timeScale_);
    std::string error;
    ASSERT_TRUE(engine_.Load(std::string(), &error)) << error;
    EngineStartHost host;
    host.debugMode = true;
    host.letEventsRun = [](int) {};
    ASSERT_TRUE(InitEngineAndScanBuses(engine_, Drives(), false, host));
    JobExecutionHooks().engine = [this] { return &engine_; };
    Settings().TempFolder = folder_.File("temp") + "/";
    std::filesystem::create_directories(Settings().TempFolder);
  }

  void TearDown() override {
    EndEngine(engine_, Drives());
    JobTablesTest::TearDown();
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  bench::Bench Bench() const { return bench::Bench(folder_.File("bench")); }

  // Puts a new disc into the unit's tray: a sample of the kind, or a blank of the media.
  std::string Insert(int unit, const std::string& sampleKind, int media = 0) {
    bench::SampleSpec spec;
    spec.kind = sampleKind;
    spec.media = media;
    return Insert(unit, spec);
  }

  std::string Insert(int unit, const bench::SampleSpec& spec) {
    bench::Bench bench = Bench();
    std::string disc;
    EXPECT_TRUE(bench.Update([&](bench::BenchState& state) {
      disc = spec.kind.empty() ? bench::AddBlank(state, spec.media)
                               : bench::AddSample(bench, state, spec);
      bench::InsertDisc(state, *bench::FindUnit(state, unit), disc, Clock::Instance().NowMs());
    }));
    return disc;
  }

  // Waits until the disc put into the unit has settled.
  void WaitUntilReady(int unit) {
    ASSERT_TRUE(RunEventsUntil([&] { return engine_.QzUnitReady(Drives().ProgramHandle, unit) == 17; }))
        << "unit " << unit << " never got ready";
  }

  bench::Disc DiscIn(int unit) {
    bench::Disc disc;
    EXPECT_TRUE(Bench().Update([&](bench::BenchState& state) {
      const bench::Unit* found = bench::FindUnit(state, unit);
      if (const bench::Disc* held = found ? bench::FindDisc(state, found->tray.disc) : nullptr)
        disc = *held;
    }));
    return disc;
  }

  // The bytes of the disc's tracks one after the other.
  std::string TrackBytes(int unit, int track) {
    std::string bytes;
    bench::Bench bench = Bench();
    const bench::Disc disc = DiscIn(unit);
    ReadWholeFile(bench.TrackPath(disc.id, disc.tracks.at(static_cast<std::size_t>(track))),
                  bytes);
    return bytes;
  }

  TempFolder folder_;
  double timeScale_;
  qz::QzEngineClient engine_;
};

}  // namespace velto::testing
