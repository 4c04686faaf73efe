#include "app/startup/Program.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <future>

#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/engine/JobSlots.h"
#include "app/shell/ActivityLog.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/LogWindow.h"
#include "app/shell/MainWindow.h"
#include "app/startup/SingleInstance.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"

namespace velto {
namespace {

constexpr char kRoboticsNotLoaded[] = "De roboticamodule is niet geladen";

class ProgramOnTheBench : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("VELTODVD_BENCH", data.Folder().File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", "0.01", 1);
    SetTimeScaleForTesting(0.01);
    Settings() = AppSettings();
  }
  void TearDown() override {
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  bool LogHas(const Program& program, int code, const std::string& part) {
    ActivityLog& log = program.LogWindow()->Log();
    for (int row = 0; row < log.Count(); ++row)
      if (log.At(row).head.find(" " + std::to_string(code) + " ") == 0 &&
          log.At(row).message.find(part) != std::string::npos)
        return true;
    return false;
  }

  int argc = 1;
  char name[9] = "VeltoDVD";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  testing::ScopedDataFolder data;
};

TEST_F(ProgramOnTheBench, StartsOnTheBenchAndSavesItsSettingsAtTheEnd) {
  testing::ScriptedAnswers answers;
  answers.ExpectMessage(kRoboticsNotLoaded, 0);
  Program program;
  ASSERT_EQ(program.Start(""), Program::StartResult::Running);

  std::vector<bench::Unit> units;
  ASSERT_TRUE(bench::Bench().Update([&](bench::BenchState& state) { units = state.units; }));
  ASSERT_EQ(Drives().DriveCount(), static_cast<int>(units.size()));
  for (int i = 0; i < Drives().DriveCount(); ++i)
    EXPECT_EQ(Drives()[i].UnitId, units[static_cast<std::size_t>(i)].id) << i;
  EXPECT_GT(Drives().RecorderCount(), 0);

  frmMain& main = *program.MainWindow();
  EXPECT_EQ(main.windowTitle(), "VeltoDVD 2.1");
  EXPECT_TRUE(main.StatusPanel(4)->text().endsWith("  "));
  EXPECT_EQ(main.StatusPanel(6)->text(), "Afscherming Autorun AAN  ");
  EXPECT_TRUE(main.StatusPanel(5)->text().startsWith("Bericht bij automatisch invoegen"));
  EXPECT_TRUE(LogHas(program, 101, "VeltoDVD 2.1 Build 1.0.000 - "));
  EXPECT_EQ(Jobs().Count(), 4);
  main.grab().save(QString::fromStdString(data.Folder().File("main.png")));

  ASSERT_TRUE(program.QueryUnload());
  program.Unload();
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath()));
  EXPECT_TRUE(std::filesystem::exists(data.Folder().File("LogEvnts.dta")));
  EXPECT_NE(data.Folder().Read("LogEvnts.dta").find("Beëindigd"), std::string::npos);
  AppSettings saved;
  LoadSettingsFrom(SettingsFilePath(), saved, Edition(), "/tmp/");
  EXPECT_EQ(saved.StartCount, 1);
}

TEST_F(ProgramOnTheBench, ASecondStartHandsItsCommandLineToTheFirst) {
  testing::ScriptedAnswers answers;
  answers.ExpectMessage(kRoboticsNotLoaded, 0);
  Program program;
  std::vector<std::string> opened;
  program.Commands().openJobFile = [&](const std::string& path) { opened.push_back(path); };
  ASSERT_EQ(program.Start(""), Program::StartResult::Running);

  auto second =
      std::async(std::launch::async, [] { return HandOverCommand(0, "\"/jobs/a job.qzj\""); });
  while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    QCoreApplication::processEvents();
  EXPECT_TRUE(second.get());
  QCoreApplication::processEvents();  // the command runs once the answer is sent
  EXPECT_EQ(opened, std::vector<std::string>{"/jobs/a job.qzj"});
  ASSERT_TRUE(program.QueryUnload());
}

TEST_F(ProgramOnTheBench, ABenchWithoutRecordersGivesTheMessageAndRuns) {
  ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
    std::erase_if(state.units, [](const bench::Unit& unit) { return unit.kind != "reader"; });
    state.robots.clear();
  }));
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Er zijn geen compatibele recorders gevonden op deze computer.", 0);
  answers.ExpectMessage(kRoboticsNotLoaded, 0);
  Program program;
  ASSERT_EQ(program.Start(""), Program::StartResult::Running);
  EXPECT_EQ(Drives().RecorderCount(), 0);
}

TEST_F(ProgramOnTheBench, CancellingTheRoboticsQuestionEndsTheStart) {
  testing::ScriptedAnswers answers;
  answers.ExpectMessage(kRoboticsNotLoaded, 1);
  Program program;
  EXPECT_EQ(program.Start(""), Program::StartResult::Ended);
}

TEST_F(ProgramOnTheBench, ShutDownIsRefusedWhileAJobIsQueued) {
  testing::ScriptedAnswers answers;
  answers.ExpectMessage(kRoboticsNotLoaded, 0);
  Program program;
  ASSERT_EQ(program.Start(""), Program::StartResult::Running);
  const int slot = AllocateJobSlot();
  Jobs().Record(slot).Kind = JobKindImage;
  Jobs().RunState(slot).RunState = JobRunStateCode::Queued;
  answers.ExpectMessage("U moet alle gestarte taken stoppen", 0);
  EXPECT_FALSE(program.QueryUnload());
  Jobs().RunState(slot).RunState = JobRunStateCode::Idle;
  CloseJobSlot(slot);
}

}  // namespace
}  // namespace velto
