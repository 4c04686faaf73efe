// The drive prompt on a simulated recorder of the bench, reached through the
// engine stand-in exactly as the program reaches it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "ShellTestApp.h"
#include "TempFolder.h"
#include "app/shell/DiscPrompt.h"
#include "app/shell/MessageBox.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/DiscLayout.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

constexpr double kTimeScale = 0.01;
constexpr int kRecorder = bench::kDefaultRecorder1;

// The drive table of this test: drive 0 is the bench's first recorder.
class BenchDrives : public DiscWatchDrives {
public:
  BenchDrives(qz::QzEngineClient& engine, int handle) : engine_(engine), handle_(handle) {}

  int UnitState(int) override { return engine_.QzUnitReady(handle_, kRecorder); }
  // Only the format is asked for; the null pointers skip the other results. A failed call becomes
  // nullopt, which the watch treats as an unsuitable disc and ejects.
  std::optional<int> DiscFormatCode(int) override {
    std::int32_t format = 0;
    if (engine_.QzDiscInfo(handle_, kRecorder, 0, &format, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr) != QZ_OK)
      return std::nullopt;
    return format;
  }
  std::optional<std::int32_t> DiscIdentifier(int) override {
    std::int32_t serial = 0;
    if (engine_.QzDiscInfo(handle_, kRecorder, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                           &serial, nullptr, nullptr) != QZ_OK)
      return std::nullopt;
    return serial;
  }
  void OpenTray(int) override {
    // Counted whether or not the move succeeds, so the tests see how often the watch asked for it.
    ++trayOpenings;
    engine_.Qz_MoveTray(handle_, kRecorder, QZ_TRAY_OPEN);
  }
  // Drive 0 is the only one, and the methods above ignore the drive number they are given.
  std::vector<int> FreeDrives() override { return {0}; }

  int trayOpenings = 0;

private:
  qz::QzEngineClient& engine_;
  int handle_;
};

class DiscPromptOnTheBench : public ::testing::Test {
protected:
  // The environment is set before the engine is loaded. Then follow start, bus scan and handle,
  // and each step is asserted because the next one builds on it.
  void SetUp() override {
    ::setenv("VELTODVD_BENCH", folder.File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    std::string error;
    ASSERT_TRUE(engine.Load(std::string(), &error)) << error;
    ASSERT_EQ(engine.QzEngineStart(1), QZ_OK);
    ASSERT_GT(engine.QzScanBuses(), 0);
    handle = engine.QzOpenHandle();
    ASSERT_GE(handle, 0);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed assertion, and the engine may not have
    // been loaded by then.
    if (engine.Loaded()) engine.QzCloseHandle(handle);
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  // Puts a written sample disc into the recorder; returns its id.
  std::string InsertWrittenDisc() {
    bench::Bench bench(folder.File("bench"));
    std::string disc;
    EXPECT_TRUE(bench.Update([&](bench::BenchState& state) {
      // The disc is first added to the bench's stock and then put into the recorder by its id, in
      // one update.
      disc = bench::AddSample(bench, state, {.kind = "data-dvd"});
      bench::InsertDisc(state, *bench::FindUnit(state, kRecorder), disc, Clock::Instance().NowMs());
    }));
    return disc;
  }

  // Returns a copy taken inside the update, so later changes on the bench do not show in it; call
  // again for a new view.
  bench::Unit Recorder() {
    bench::Unit unit;
    EXPECT_TRUE(bench::Bench(folder.File("bench")).Update([&](bench::BenchState& state) {
      unit = *bench::FindUnit(state, kRecorder);
    }));
    return unit;
  }

  testing::TempFolder folder;
  qz::QzEngineClient engine;
  int handle = -1;
};

TEST_F(DiscPromptOnTheBench, EjectsAWrittenDiscAndAcceptsTheBlankTheOperatorPutsIn) {
  const std::string written = InsertWrittenDisc();
  ASSERT_FALSE(written.empty());
  BenchDrives drives(engine, handle);
  // Nobody clicks here. The watch ejects the written disc, the bench's operator swaps it for a
  // blank, and a later tick closes the prompt with OK.
  EXPECT_EQ(ShowDiscPrompt(drives, 0, "Plaats een lege schijf in de recorder", kWatchBlank), IdOk);
  EXPECT_EQ(drives.trayOpenings, 1) << "the written disc alone went out";

  const bench::Unit recorder = Recorder();
  // The pile holds what was taken out of the tray: exactly one disc, matching the single tray
  // opening.
  ASSERT_EQ(recorder.pile.size(), 1u);
  EXPECT_EQ(recorder.pile.front(), written);  // the operator took the ejected disc
  EXPECT_NE(recorder.tray.disc, written);
  // Asked through the engine, so the new disc is blank as the program sees it, not only different
  // from the old one.
  EXPECT_EQ(drives.DiscFormatCode(0), bench::kFormatBlank);
}

TEST_F(DiscPromptOnTheBench, AcceptsTheWrittenDiscWhenOneIsWanted) {
  InsertWrittenDisc();
  BenchDrives drives(engine, handle);
  // The disc already inserted suits this mode, so the prompt ends without opening the tray and
  // nothing reaches the pile.
  EXPECT_EQ(ShowDiscPrompt(drives, 0, "Plaats de te verifiëren schijf", kWatchWritten), IdOk);
  EXPECT_EQ(drives.trayOpenings, 0);
  EXPECT_TRUE(Recorder().pile.empty());
}

}  // namespace
}  // namespace velto
