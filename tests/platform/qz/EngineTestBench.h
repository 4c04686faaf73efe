#pragma once
// A fresh bench in a temporary folder for each engine test, a quick clock
// that a test may stop and move on by hand, an engine handle, and helpers to
// make images and read discs back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QzEngine.h"
#include "TempFolder.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"

namespace velto::testing {

class EngineTest : public ::testing::Test {
protected:
  explicit EngineTest(double timeScale = 0.01) : timeScale_(timeScale) {}

  void SetUp() override {
    ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(timeScale_).c_str(), 1);
    // Set before any engine thread runs; the clock stands still only once
    // StopClock writes the file.
    ::setenv("VELTODVD_FAKE_NOW_FILE", folder_.File("now").c_str(), 1);
    SetTimeScaleForTesting(timeScale_);
    ASSERT_EQ(QzEngineStart(1), QZ_OK);
    ASSERT_EQ(QzScanBuses(), 6);
    handle_ = QzOpenHandle();
    ASSERT_GE(handle_, 0);
  }

  void TearDown() override {
    QzCloseHandle(handle_);
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    ::unsetenv("VELTODVD_FAKE_NOW_FILE");
    SetTimeScaleForTesting(-1);
  }

  bench::Bench Bench() const { return bench::Bench(folder_.File("bench")); }

  // Changes the bench as benchctl would.
  void Change(const std::function<void(bench::BenchState&)>& change) {
    ASSERT_TRUE(Bench().Update(change));
  }

  // An image file of `sectors` sectors of 2048 bytes, each sector telling its number.
  std::string MakeImage(const std::string& name, int sectors, std::size_t trailingBytes = 0) const;
  static std::string SectorBytes(int sector);

  // Stops the clock of this process, of the engine and of every benchctl the
  // test runs, at the present time: trays, discs and passes stand still in
  // whatever state the test looks at until StepClockMs moves the clock on.
  void StopClock();
  void StepClockMs(std::int64_t ms);

  // Polls the handle's operation until it ends; the final running status.
  // The deadlines are generous: they only turn a hang into a failure.
  int WaitForEnd(int handle, int timeoutMs = 60000);
  int UnitStatus(int unit, int* done = nullptr);
  // Waits until a disc put into the unit has settled (the clock must run).
  void WaitUntilReady(int unit, int timeoutMs = 30000);
  // Waits until the engine's worker has moved every sector of the unit's
  // running pass (the pass's copied count in the bench reaches its total),
  // so that from then on the clock alone decides its progress; the pass.
  bench::Activity WaitForData(int unit, int timeoutMs = 60000);

  // The sectors of one track of the disc in a unit, read through the engine.
  std::string ReadTrack(int unit, int track, int sectorSize = 2048);

  TempFolder folder_;
  double timeScale_;
  int handle_ = -1;
  std::int64_t stoppedNowMs_ = 0;
};

}  // namespace velto::testing
