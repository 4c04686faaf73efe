#pragma once
// What the job-window tests share: the application object, and a fixture
// that gives every test fresh job tables, job list, hooks, host and
// settings, its own data folder, and closes what the test left open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "TempFolder.h"
#include "app/editors/JobWindowBase.h"
#include "app/editors/JobWindowHost.h"
#include "app/editors/JobWindowRegistry.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobList.h"
#include "app/engine/JobSlots.h"
#include "app/engine/NewJob.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineStart.h"
#include "common/Questions.h"
#include "platform/qz/QzEngineClient.h"

namespace velto::testing {

class EditorsTestApp : public ::testing::Environment {
public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

private:
  int argc_ = 1;
  char name_[16] = "editors-test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment* RegisterEditorsTestApp() {
  return ::testing::AddGlobalTestEnvironment(new EditorsTestApp);
}

// The menu index of each job kind's new-job command.
constexpr int kNewCopy = 0;
constexpr int kNewStream = 1;
constexpr int kNewImage = 2;
constexpr int kNewData = 3;
constexpr int kNewAudio = 4;
constexpr int kNewVideo = 5;

// The engine stand-in started on the bench in the folder, and the drive
// table filled from its scan.
inline ::testing::AssertionResult StartEngineOnTheBench(qz::QzEngineClient& engine,
                                                        const std::string& benchFolder) {
  ::setenv("VELTODVD_BENCH", benchFolder.c_str(), 1);
  std::string error;
  if (!engine.Load(std::string(), &error)) return ::testing::AssertionFailure() << error;
  EngineStartHost host;
  host.debugMode = true;
  host.letEventsRun = [](int) {};
  if (!InitEngineAndScanBuses(engine, Drives(), false, host))
    return ::testing::AssertionFailure() << "the bus scan failed";
  return ::testing::AssertionSuccess();
}

class JobWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    savedSettings_ = Settings();
    Settings().MaximizeFirstJob = 0;
    Settings().NewJobDrives = 9;  // no recorders chosen for new jobs
    Jobs().ResetAll();
    JobListOrder().Clear();
    JobListOrder().changed = nullptr;
    JobExecutionHooks() = JobHooks{};
    JobWindowServices() = JobWindowHost{};
    Drives().Clear();
    ResetUntitledCounterForTesting();
    RegisterJobWindows();
  }

  void TearDown() override {
    // A question the test did not script must not block the clean-up.
    for (int slot = 1; slot <= Jobs().Count(); ++slot) {
      if (auto* window = dynamic_cast<JobWindowBase*>(Jobs().Window(slot))) window->Unload();
    }
    DeleteClosedWindows();
    Jobs().ResetAll();
    JobListOrder().Clear();
    JobExecutionHooks() = JobHooks{};
    JobWindowServices() = JobWindowHost{};
    Drives().Clear();
    Settings() = savedSettings_;
  }

  // The window of a new job of the menu index.
  template <class Window>
  Window& Open(int index) {
    const int slot = NewJob(index);
    EXPECT_NE(slot, 0);
    auto* window = dynamic_cast<Window*>(Jobs().Window(slot));
    if (!window) throw std::runtime_error("no window of that type");
    return *window;
  }

  // The window of a job opened as from its file: the record filled in
  // first, then the window made for it.
  template <class Window>
  Window& OpenJob(std::int32_t kind, const std::function<void(JobRecord&)>& fill = {},
                  const std::string& path = "/jobs/job.qzj") {
    const int slot = AllocateJobSlot();
    EXPECT_NE(slot, 0);
    Jobs().Record(slot).Kind = kind;
    if (fill) fill(Jobs().Record(slot));
    Jobs().RunState(slot).JobPath = path;
    auto* window = dynamic_cast<Window*>(CreateJobWindow(slot));
    if (!window) throw std::runtime_error("no window of that type");
    window->SetVisible(true);
    return *window;
  }

  static void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static bool Modified(int slot) { return IsFlagSet(Jobs().RunState(slot).Modified); }

  ScopedDataFolder dataFolder_;

private:
  AppSettings savedSettings_;
};

}  // namespace velto::testing
