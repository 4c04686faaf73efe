// The Tools menu's rescan on a bench of simulated drives: what it refuses,
// what it rebuilds, and the order in which robotics and the engine go.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTreeWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedAnswers.h"
#include "ShellTestApp.h"
#include "TempFolder.h"
#include "app/shell/AppSettings.h"
#include "app/shell/BusRescan.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/MainWindow.h"
#include "app/shell/RoboticsSession.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

// Shortens a scaled second to 10 ms. SetUp gives it to this process and to the environment alike,
// so both run at the same pace.
constexpr double kTimeScale = 0.01;

// A robotics session that only writes down its calls. It shares one list with the host's
// callbacks, which is what lets the tests check the order between robotics and the rest.
class RecordingRobotics : public RoboticsSession {
public:
  explicit RecordingRobotics(std::vector<std::string>& steps) : steps_(steps) {}
  bool Connected() const override { return connected; }
  void End() override { steps_.push_back("robotics end"); }
  // Records the drive count at the moment of the call, which shows whether the table was already
  // rebuilt when robotics started.
  bool Restart(DriveTable& table) override {
    steps_.push_back("robotics start on " + std::to_string(table.DriveCount()) + " drives");
    return connected;
  }
  bool connected = true;

private:
  std::vector<std::string>& steps_;
};

// Runs the real rescan and engine client against a bench folder, while the host's callbacks only
// record their steps. Tests steer it through openJobs, the robotics flag and the bench state.
class BusRescanOnTheBench : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("VELTODVD_BENCH", folder.File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    host.engineStart.debugMode = true;  // no pauses
    host.openJobCount = [this] { return openJobs; };
    host.closeAllJobs = [this] {
      steps.push_back("close jobs");
      // The count changes only here, so a rescan that asks again after closing sees what is left
      // over.
      openJobs = jobsLeftAfterClosing;
    };
    host.clearDriveList = [this] { steps.push_back("clear list"); };
    host.showScannedDrives = [this] { steps.push_back("show drives"); };
    host.unloadMainWindow = [this] { steps.push_back("unload"); };
    host.robotics = &robotics;
    ASSERT_TRUE(InitEngineAndScanBuses(engine, table, false, host.engineStart));
    // Kept to tell later whether the engine went on running: a refused rescan leaves this handle
    // valid, a completed one does not.
    firstHandle = table.ProgramHandle;
  }
  void TearDown() override {
    // Comes before the environment is cleared, so the engine ends while the bench folder is still
    // named there.
    EndEngine(engine, table);
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  // Edits the state through a Bench object of its own on the same folder, beside the running
  // engine.
  void Change(const std::function<void(bench::BenchState&)>& change) {
    ASSERT_TRUE(bench::Bench(folder.File("bench")).Update(change));
  }
  // Only QZ_ERR_HANDLE counts as failure; a drive that is empty or busy still proves that the
  // handle is good.
  bool HandleWorks(int handle) {
    return engine.QzUnitReady(handle, bench::kDefaultReader) != QZ_ERR_HANDLE;
  }

  testing::TempFolder folder;
  qz::QzEngineClient engine;
  DriveTable table;
  std::vector<std::string> steps;
  // Holds a reference to steps, which therefore has to be declared before it.
  RecordingRobotics robotics{steps};
  RescanHost host;
  int openJobs = 0;
  int jobsLeftAfterClosing = 0;
  int firstHandle = -1;
};

TEST_F(BusRescanOnTheBench, AnOpenJobAndTheAnswerNoChangeNothing) {
  openJobs = 1;
  testing::ScriptedAnswers answers;
  // The number is the index of the chosen button: of "Ja" and "Nee", 1 is "Nee".
  answers.ExpectMessage("U moet alle taken sluiten voordat u deze actie kunt uitvoeren.", 1);
  EXPECT_EQ(RescanBuses(engine, table, host), RescanResult::Refused);
  EXPECT_EQ(answers.LastQuestion().buttons, (std::vector<std::string>{"Ja", "Nee"}));
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(table.ProgramHandle, firstHandle);
  EXPECT_TRUE(HandleWorks(firstHandle));  // the engine keeps running
  EXPECT_EQ(table.DriveCount(), 5);
}

TEST_F(BusRescanOnTheBench, AJobThatStaysOpenAfterClosingStopsTheRescan) {
  openJobs = 2;
  jobsLeftAfterClosing = 1;  // its owner would not let it go
  testing::ScriptedAnswers answers;
  // Answer 0 is "Ja", so closing runs and brings the count from 2 to 1. That is still not zero,
  // and the rescan stops before robotics or the drive list is touched.
  answers.ExpectMessage("Wilt u ze nu sluiten?", 0);
  EXPECT_EQ(RescanBuses(engine, table, host), RescanResult::Refused);
  EXPECT_EQ(steps, std::vector<std::string>{"close jobs"});
  EXPECT_TRUE(HandleWorks(firstHandle));
}

TEST_F(BusRescanOnTheBench, AnOpenDiscExplorerStopsTheRescan) {
  // A job is open as well, so the test also shows which of the two obstacles is met first.
  openJobs = 1;
  table[2].UseState = kDriveExplorerOpen;
  testing::ScriptedAnswers answers;  // asked about the explorer only, not about the jobs
  answers.ExpectMessage("Eigenschappen van Schijfverkenner en stations sluiten", 0);
  EXPECT_EQ(RescanBuses(engine, table, host), RescanResult::Refused);
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(HandleWorks(firstHandle));
}

TEST_F(BusRescanOnTheBench, ClosedJobsLetTheRescanRebuildTheTable) {
  openJobs = 1;
  // The second recorder vanishes while the engine is running; the table keeps its five drives
  // until the rescan finds four.
  Change([](bench::BenchState& state) {
    bench::Fault unplugged;
    unplugged.kind = "unplugged";
    unplugged.times = 0;
    bench::FindUnit(state, bench::kDefaultRecorder2)->faults.push_back(unplugged);
  });
  // Unlike an open disc explorer, this state does not block the rescan. It is set to show that the
  // rebuilt entry does not inherit it.
  table[1].UseState = kDriveInUseGood;
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("U moet alle taken sluiten", 0);
  EXPECT_EQ(RescanBuses(engine, table, host), RescanResult::Rescanned);

  // Robotics ends before the list is cleared and starts only once the table holds the four drives;
  // the view is filled last.
  EXPECT_EQ(steps, (std::vector<std::string>{"close jobs", "robotics end", "clear list",
                                             "robotics start on 4 drives", "show drives"}));
  EXPECT_EQ(table.DriveCount(), 4);
  EXPECT_EQ(table.IndexOfUnit(bench::kDefaultRecorder2), -1);
  EXPECT_EQ(table[1].UseState, kDriveFree);  // run-time fields start afresh
  // The old handle failing while the table's new one works shows that the engine was really
  // started afresh.
  EXPECT_FALSE(HandleWorks(firstHandle));
  EXPECT_TRUE(HandleWorks(table.ProgramHandle));
}

TEST_F(BusRescanOnTheBench, WithoutRoboticsTheRescanOnlyScans) {
  // An unconnected session gets neither End nor Restart, the same outcome as the null pointer
  // below. With no job open, no question is asked either.
  robotics.connected = false;
  testing::ScriptedAnswers answers;
  EXPECT_EQ(RescanBuses(engine, table, host), RescanResult::Rescanned);
  EXPECT_EQ(steps, (std::vector<std::string>{"clear list", "show drives"}));

  host.robotics = nullptr;
  steps.clear();
  EXPECT_EQ(RescanBuses(engine, table, host), RescanResult::Rescanned);
  EXPECT_EQ(steps, (std::vector<std::string>{"clear list", "show drives"}));
  EXPECT_EQ(table.DriveCount(), 5);
}

TEST_F(BusRescanOnTheBench, AnEngineThatDoesNotStartAgainUnloadsTheMainWindow) {
  // The state file can no longer be parsed, so the engine fails to start after the old one has
  // already gone.
  folder.Write("bench/state.json", "{ not a bench");
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("De QzHelper-service en WinASPI zijn niet correct geladen.", 0);
  EXPECT_EQ(RescanBuses(engine, table, host), RescanResult::EngineFailed);
  // By the time of the failure robotics has ended and the list is empty. Neither is brought back;
  // the window is unloaded instead, and the handle of -1 marks that there is no engine.
  EXPECT_EQ(steps, (std::vector<std::string>{"robotics end", "clear list", "unload"}));
  EXPECT_EQ(table.ProgramHandle, -1);
}

TEST_F(BusRescanOnTheBench, ARescanAskedForDuringItsOwnPausesIsRefused) {
  std::vector<RescanResult> nested;
  // Pauses are switched back on, because the nested calls are made from them. Both pauses ask for
  // a rescan and both are refused; without that, each nested rescan would start another inside its
  // own pauses.
  host.engineStart.debugMode = false;
  host.engineStart.letEventsRun = [&](int) { nested.push_back(RescanBuses(engine, table, host)); };
  testing::ScriptedAnswers answers;
  EXPECT_EQ(RescanBuses(engine, table, host), RescanResult::Rescanned);
  EXPECT_EQ(nested, (std::vector<RescanResult>{RescanResult::Refused, RescanResult::Refused}));
  EXPECT_EQ(table.DriveCount(), 5);
  EXPECT_TRUE(HandleWorks(table.ProgramHandle));
}

TEST_F(BusRescanOnTheBench, TheToolsMenuCommandRescansTheProgramsTable) {
  testing::ScopedDataFolder data;
  testing::TempFolder temp;
  ApplySettingsDefaults(Settings(), Edition(), temp.Path());
  Settings().TempFolder = temp.Path();
  // Must reach the fill hook as false, which is the one entry expected in fills.
  Settings().LargeIcons = 0;
  frmMain main;
  main.Hooks().systemTempFolder = [] { return std::string(); };
  std::vector<bool> fills;
  main.Hooks().fillDriveList = [&](bool largeIcons, bool) {
    fills.push_back(largeIcons);
    main.lvwDrives->clear();
    for (const DriveInfo& drive : Drives())
      main.lvwDrives->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(drive.Name)}));
  };
  main.Load(true);
  // A stale row: five rows afterwards show that the list was filled anew, not added to.
  main.lvwDrives->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("old")}));

  RescanHost commandHost;
  commandHost.engineStart.debugMode = true;
  ConnectRescanCommand(main, commandHost);
  testing::ScriptedAnswers answers;
  main.Action("mnuToolsReScan")->trigger();

  // From here on the checks concern the program's own table and engine, not the fixture's members.
  EXPECT_EQ(Drives().DriveCount(), 5);
  EXPECT_GE(Drives().ProgramHandle, 0);
  EXPECT_EQ(fills, std::vector<bool>{false});
  EXPECT_EQ(main.lvwDrives->topLevelItemCount(), 5);
  EXPECT_EQ(main.lvwDrives->currentItem(), main.lvwDrives->topLevelItem(0));
  EXPECT_NE(Settings().DriveReport.find("Optivex DVR-2216A 2.05 - 9,32519,2216"),
            std::string::npos);
  // TearDown ends only the fixture's engine, so the program's engine has to be ended here.
  EndEngine(ProgramEngine(), Drives());
}

}  // namespace
}  // namespace velto
