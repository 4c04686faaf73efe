#pragma once
// A fresh bench in a temporary folder for each engine test, a quick clock,
// an engine handle, and helpers to make images and read discs back.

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
    SetTimeScaleForTesting(timeScale_);
    ASSERT_EQ(QzEngineStart(1), QZ_OK);
    ASSERT_EQ(QzScanBuses(), 5);
    handle_ = QzOpenHandle();
    ASSERT_GE(handle_, 0);
  }

  void TearDown() override {
    QzCloseHandle(handle_);
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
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

  // Polls the handle's operation until it ends; the final running status.
  int WaitForEnd(int handle, int timeoutMs = 20000);
  int UnitStatus(int unit, int* done = nullptr);
  // Waits until a disc put into the unit has settled.
  void WaitUntilReady(int unit, int timeoutMs = 10000);

  // The sectors of one track of the disc in a unit, read through the engine.
  std::string ReadTrack(int unit, int track, int sectorSize = 2048);

  TempFolder folder_;
  double timeScale_;
  int handle_ = -1;
};

}  // namespace velto::testing
