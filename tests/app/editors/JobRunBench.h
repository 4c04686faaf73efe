#pragma once
// What the tests of jobs run end to end on the bench share: a fresh bench in
// the test's data folder with a quick clock, the engine stand-in started on
// it and the drive table filled from its scan, the job engine driven by the
// job windows' timers, the activity log caught, a temporary folder, settings
// that let a run go through without boxes or pauses, and the drive indexes
// of the default bench's recorders and reader.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "JobWindowTestSupport.h"
#include "app/engine/JobEngine.h"
#include "app/engine/JobRunState.h"
#include "app/engine/JobStart.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "tests/support/QuietRunSettings.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/Media.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"

namespace velto::testing {

class JobRunBenchTest : public JobWindowTest {
protected:
  struct LoggedEvent {
    int job = 0;
    int code = 0;
    std::string text;
  };

  static constexpr double kTimeScale = 0.01;

  void SetUp() override {
    JobWindowTest::SetUp();
    benchFolder_ = dataFolder_.Folder().File("bench");
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    ASSERT_TRUE(StartEngineOnTheBench(engine_, benchFolder_));
    JobWindowServices().engine = [this] { return &engine_; };
    JobExecutionHooks().engine = [this] { return &engine_; };
    JobWindowServices().jobEngineTick = JobEngineTick;
    InstallJobEngineHooks();
    JobExecutionHooks().logAdd = [this](int job, int code, const std::string& text) {
      events_.push_back({job, code, text});
    };
    tempFolder_ = dataFolder_.Folder().File("temp");
    UseQuietRunSettings(tempFolder_);
    recorder1_ = Drives().IndexOfUnit(bench::kDefaultRecorder1);
    recorder2_ = Drives().IndexOfUnit(bench::kDefaultRecorder2);
    reader_ = Drives().IndexOfUnit(bench::kDefaultReader);
    ASSERT_GE(recorder1_, 0);
    ASSERT_GE(recorder2_, 0);
    ASSERT_GE(reader_, 0);
  }

  void TearDown() override {
    JobWindowTest::TearDown();
    EndEngineAndBench();
  }

  // After the job windows are gone.
  void EndEngineAndBench() {
    EndEngine(engine_, Drives());
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  // Lets the job windows' timers run until the job has ended (or, refused
  // at Start, never began); the limit is on the test clock.
  JobRunStateCode RunUntilEnded(int slot) {
    const std::int64_t until = Clock::Instance().NowMs() + runLimitMs_;
    while (Clock::Instance().NowMs() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      const JobRunStateCode code = Jobs().RunState(slot).RunState;
      if (code <= JobRunStateCode::AbortedByUser) return code;
      QThread::msleep(1);
    }
    return Jobs().RunState(slot).RunState;
  }

  // The text the job window shows of its run.
  static std::string ResultText(JobWindowBase& window) {
    return window.lblStatus()->text().toStdString();
  }

  // Clicks the button of a job window's toolbar that carries the command, as
  // the operator would: only an enabled one.
  static void Click(JobWindowBase& window, const char* key) {
    auto* action = window.findChild<QAction*>(key);
    ASSERT_NE(action, nullptr) << key;
    QToolBar* bar = window.tbEdit()->widgetForAction(action) ? window.tbEdit() : window.tbJob();
    QWidget* button = bar->widgetForAction(action);
    ASSERT_NE(button, nullptr) << key;
    ASSERT_TRUE(action->isEnabled()) << key;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  void ChangeBench(const std::function<void(bench::BenchState&)>& change) {
    std::string error;
    ASSERT_TRUE(bench::Bench(benchFolder_).Update(change, &error)) << error;
  }

  // Both recorders on CD-Rs: a blank in each tray and blanks on their stacks.
  void LoadBlankCds() {
    ChangeBench([](bench::BenchState& state) {
      for (int id : {bench::kDefaultRecorder1, bench::kDefaultRecorder2}) {
        bench::Unit* recorder = bench::FindUnit(state, id);
        recorder->stack.blankMedia = bench::kCdR;
        bench::InsertDisc(state, *recorder, bench::AddBlank(state, bench::kCdR),
                          Clock::Instance().NowMs());
      }
    });
  }

  // The CD-Rs anywhere on the bench that hold tracks.
  std::vector<bench::Disc> WrittenCds() {
    std::vector<bench::Disc> discs;
    bench::Bench(benchFolder_).Read([&](const bench::BenchState& state) {
      for (const auto& [id, disc] : bench::AllDiscs(state))
        if (disc.mediaType == bench::kCdR && !disc.tracks.empty()) discs.push_back(disc);
    });
    return discs;
  }

  // The codes the activity log received for the job, in order.
  std::vector<int> Codes(int slot) const {
    std::vector<int> codes;
    for (const LoggedEvent& event : events_)
      if (event.job == slot) codes.push_back(event.code);
    return codes;
  }
  bool Logged(int slot, int code) const {
    const std::vector<int> codes = Codes(slot);
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }

  int runLimitMs_ = 120000;
  qz::QzEngineClient engine_;
  std::string benchFolder_;
  std::string tempFolder_;
  std::vector<LoggedEvent> events_;
  int recorder1_ = -1;
  int recorder2_ = -1;
  int reader_ = -1;
};

}  // namespace velto::testing
