// The program, the robotics modules and the bench robot together: the real
// program object started on the default bench of a temporary data folder
// (which comes with the robot's module INI), jobs opened from their files
// through the File menu and started with the mouse, and what the robot did
// with the discs, as the bench tells it afterwards.

#include "app/startup/Program.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QCheckBox>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "BenchDiscs.h"
#include "EventWait.h"
#include "ModalWait.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/editors/JobWindowBase.h"
#include "app/engine/JobList.h"
#include "app/engine/JobSlots.h"
#include "app/engine/NewJob.h"
#include "app/engine/Robotics.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/JobFile.h"
#include "app/shell/LogFile.h"
#include "common/AtomicFile.h"
#include "app/shell/MainWindow.h"
#include "app/startup/MainWindowCommands.h"
#include "app/tools/DiscFaceData.h"
#include "app/tools/RobotLabels.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/RobotPrintImage.h"
#include "common/RobotProtocol.h"
#include "platform/bench/AutoLoader.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/RobotUnit.h"
#include "platform/win/Profile.h"

namespace velto {
namespace {

constexpr double kTimeScale = 0.01;

std::string ProgramFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

class ProgramWithRobot : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(ProgramFolder() + "libQzRoboMCPLUS.so"))
      GTEST_SKIP() << "the robotics modules are not built beside the program";
    ::setenv("VELTODVD_BENCH", data.Folder().File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    Settings() = AppSettings();
    program.Commands().newJob = [](int index) { NewJob(index); };
    WireMainCommands(program);
    program.Commands().showStarter = nullptr;  // the starter has tests of its own
    ASSERT_EQ(program.Start(""), Program::StartResult::Running);
    Settings().CheckReadSpeed = 0;
    // A temporary folder of its own: another test's program, starting in
    // the shared one, would take this one's images for leftovers.
    Settings().TempFolder = data.Folder().File("temp") + "/";
    std::filesystem::create_directories(Settings().TempFolder);
  }
  void TearDown() override {
    if (HasFailure()) ShowWhatTheRobotDid();
    if (program.MainWindow() && CountActiveJobs() == 0) {
      EXPECT_TRUE(program.QueryUnload());
      program.Unload();
    }
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  // A failed run leaves the module's debug logs and the robot's state in the
  // test's output: the data folder goes with the test.
  void ShowWhatTheRobotDid() {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(data.Folder().Path())) {
      const std::string name = entry.path().filename().string();
      if (name.find("_DEBUG.dbg") == std::string::npos) continue;
      const std::string log = data.Folder().Read(name);
      constexpr std::size_t kTail = 60000;
      std::cout << "---- " << name << " (end) ----\n"
                << (log.size() > kTail ? log.substr(log.size() - kTail) : log) << "\n";
    }
    bench::Bench().Update([](bench::BenchState& state) {
      for (const bench::Robot& robot : state.robots)
        std::cout << bench::DescribeRobot(state, robot, Clock::Instance().NowMs());
    });
    // The program's own account: why it judged each disc as it did.
    std::string log;
    if (ReadWholeFile(LogFilePath(), log)) std::cout << "---- activity log ----\n" << log << "\n";
  }

  frmMain& Main() { return *program.MainWindow(); }
  int DriveOf(int unit) { return Drives().IndexOfUnit(unit); }

  // An image job of the copies on the robot's recorders (by default its
  // two), each disc printed with a PRN label in the robot's format.
  JobRecord RobotImageJob(int copies, std::string label = {},
                          const std::vector<int>& units = {bench::kDefaultRobotTop, bench::kDefaultRobotBottom},
                          robot::PrnFormat format = robot::PrnFormat::kTwoRecorder) {
    const std::string image = data.Folder().Write("master.iso", testing::RandomImageBytes(600));
    const robot::PrintInk ink{3, {1200, 3400, 5600, 780}};
    if (label.empty()) label = data.Folder().Write("label.prn", robot::MakePrintImage(format, ink));
    JobRecord record;
    ApplyJobDefaults(record);
    record.Kind = JobKindImage;
    record.ImagePath = image;
    record.IsTrackImage = FlagOn;
    record.RecorderCount = static_cast<int>(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) record.Recorders[i] = DriveOf(units[i]);
    record.Copies = copies;
    record.Action = 2;  // record
    record.VerifyEvery = 0;
    record.PrintEnabled = 1;
    record.DiscFacePath = label;
    return record;
  }
  // The job saved as a job file and opened through the File menu as the
  // user opens one.
  JobWindowBase& OpenJob(const JobRecord& record) {
    const std::string path = data.Folder().File("robot.qzj");
    EXPECT_TRUE(WriteJobFile(path, record));
    answers.ExpectPath(QuestionKind::OpenFile, path);
    Main().Action("mnuFileOpen")->trigger();
    slot = JobListOrder().Row(JobListOrder().Count()).slot;
    return *dynamic_cast<JobWindowBase*>(Jobs().Window(slot));
  }
  JobWindowBase& OpenRobotImageJob(int copies, std::string label = {}) {
    return OpenJob(RobotImageJob(copies, std::move(label)));
  }

  void PressStart(JobWindowBase& window) {
    auto* toolbar = window.findChild<QToolBar*>("tbJob");
    ASSERT_NE(toolbar, nullptr);
    QTest::mouseClick(toolbar->widgetForAction(window.JobButton(RunButton::Go)), Qt::LeftButton);
  }

  // The limit only ends a hang: a job of twenty copies takes four times as
  // long on a loaded machine as on a quiet one, whatever the clock's scale.
  static bool RunUntil(const std::function<bool()>& holds) { return testing::RunEventsUntil(holds); }
  bool JobEnded() const { return IsEditableState(Jobs().RunState(slot).RunState); }

  // The robotics module's error window when it is shown.
  static QWidget* ErrorWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "ErrorDialog" && window->isVisible()) return window;
    return nullptr;
  }
  // Runs the job to its end while the operator looks at the screen every few
  // moments (also while the job waits for a move); he sees the error window
  // and its text (onShown) each time. Every text the window showed, in order.
  bool RunWatchingTheErrorWindow(std::vector<std::string>& shown,
                                 const std::function<void(QWidget&, const std::string&)>& onShown = {}) {
    QTimer operatorEye;
    QObject::connect(&operatorEye, &QTimer::timeout, [&] {
      QWidget* window = ErrorWindow();
      auto* field = window ? window->findChild<QPlainTextEdit*>("1081") : nullptr;
      if (!field) return;
      const std::string text = field->toPlainText().toStdString();
      if (shown.empty() || shown.back() != text) shown.push_back(text);
      if (onShown) onShown(*window, text);
    });
    operatorEye.start(10);
    return RunUntil([&] { return JobEnded(); });
  }

  bench::Robot TheRobot() {
    bench::Robot robot;
    bench::Bench().Update([&](bench::BenchState& state) { robot = state.robots.at(0); });
    return robot;
  }
  std::vector<std::string> Labels(const std::vector<std::string>& discs) {
    std::vector<std::string> labels;
    bench::Bench().Update([&](bench::BenchState& state) {
      for (const std::string& id : discs)
        if (const bench::Disc* disc = bench::FindDisc(state, id)) labels.push_back(disc->label);
    });
    return labels;
  }

  // What a benchctl command line prints; a refusal fails the test.
  static std::string Benchctl(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    EXPECT_EQ(bench::RunBenchCtl(args, out, err), 0) << err.str();
    return out.str();
  }
  // A written sample disc of the kind on the shelf: its id.
  static std::string SampleDisc(const std::string& kind, const std::string& sectors) {
    const std::string said = Benchctl({"sample", kind, "--sectors", sectors});
    return said.substr(0, said.find(' '));
  }
  // The data of a disc: its tracks one after the other.
  static std::string DataOf(const std::string& id) {
    std::string content;
    bench::Bench bench;
    bench.Update([&](bench::BenchState& state) {
      if (const bench::Disc* disc = bench::FindDisc(state, id)) {
        for (const bench::Track& track : disc->tracks) {
          std::string data;
          ReadWholeFile(bench.TrackPath(id, track), data);
          content += data;
        }
      }
    });
    return content;
  }

  int argc = 1;
  char name[9] = "VeltoDVD";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  testing::ScopedDataFolder data;
  testing::ScriptedAnswers answers;
  Program program;
  int slot = 0;
};

TEST_F(ProgramWithRobot, StartsWithTheRobotConnectedAndItsRecordersMapped) {
  EXPECT_TRUE(RoboticsConnected());
  const DriveInfo& top = Drives()[DriveOf(bench::kDefaultRobotTop)];
  EXPECT_EQ(top.RobotIndex, 1);
  EXPECT_EQ(top.RobotName, "Publisher Drive Top (G:)");
  EXPECT_EQ(top.PrinterBits, 17);
  EXPECT_NE(Drives()[DriveOf(bench::kDefaultRobotBottom)].RobotIndex, 0);
  EXPECT_EQ(Drives()[DriveOf(bench::kDefaultRecorder1)].RobotIndex, 0);
  EXPECT_NE(Main().windowTitle().toStdString().find(" for "), std::string::npos);
}

TEST_F(ProgramWithRobot, TheRobotsOptionsAreSetFromTheRobotMenu) {
  QMenu* menu = Main().Menu("mnuRobo");
  ASSERT_TRUE(menu && menu->menuAction()->isVisible());
  bool shown = false;
  testing::OnNextModal<QDialog>([&](QDialog& options) {
    shown = options.objectName() == "119";
    auto* reject = options.findChild<QCheckBox*>("1197");
    ASSERT_NE(reject, nullptr);
    EXPECT_FALSE(reject->isChecked());
    QTest::mouseClick(reject, Qt::LeftButton, {}, QPoint(8, reject->height() / 2));
    QTest::keyClick(&options, Qt::Key_Return);
  });
  menu->popup(Main().mapToGlobal(QPoint(0, 0)));
  QTest::keyClick(menu, Qt::Key_O);  // "&Opties..."
  EXPECT_TRUE(shown);
  EXPECT_EQ(win::ReadProfileString(DataPath("Media Courier PLUS_CFG.ini"), "SETTINGS", "Print-Reject", ""), "1");
}

TEST_F(ProgramWithRobot, TwentyLabelledCopiesGoFromTheRightBinToTheLeftBin) {
  JobWindowBase& window = OpenRobotImageJob(20);
  window.show();
  PressStart(window);
  ASSERT_TRUE(RunUntil([&] { return JobEnded(); }));
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Succeeded)
      << window.lblStatus()->text().toStdString();
  EXPECT_EQ(Jobs().RunState(slot).GoodCount, 20);
  const bench::Robot robot = TheRobot();
  EXPECT_EQ(robot.bins.at(bench::kRightBin).size(), 30u);
  ASSERT_EQ(robot.bins.at(bench::kLeftBin).size(), 20u);
  EXPECT_TRUE(robot.bins.at(bench::kRejectSlide).empty());
  for (const std::string& label : Labels(robot.bins.at(bench::kLeftBin)))
    EXPECT_FALSE(label.empty()) << "every disc is labelled";
  EXPECT_EQ(robot.counters[4], 20u) << "prints";
  EXPECT_EQ(robot.counters[0], 20u * 1200u);
  EXPECT_EQ(robot.counters[3], 20u * 780u);
}

// The job ends once the last printed disc lies in the left bin, though
// fewer discs were printed than copies made.
TEST_F(ProgramWithRobot, ADiscThatFailsToRecordGoesToTheRejectSlide) {
  ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
    bench::Fault fault;
    fault.kind = "write-error";
    fault.sector = 100;
    bench::FindUnit(state, bench::kDefaultRobotTop)->faults.push_back(fault);
  }));
  JobWindowBase& window = OpenRobotImageJob(3);
  window.show();
  PressStart(window);
  ASSERT_TRUE(RunUntil([&] { return JobEnded(); }));
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::DoneWithErrors);
  EXPECT_NE(window.lblStatus()->text().toStdString().find("Voltooid, maar met fouten"),
            std::string::npos);
  const bench::Robot robot = TheRobot();
  EXPECT_EQ(robot.bins.at(bench::kRejectSlide).size(), 1u);
  EXPECT_EQ(robot.bins.at(bench::kLeftBin).size(),
            static_cast<std::size_t>(Jobs().RunState(slot).GoodCount));
}

// Support asks the robot from another process while a job runs, as the
// report program does, round after round from before the job's start until
// after its end: each round reads the status block between the module's own
// reads, and the extended read between its two frames gives the unit's
// serial number and date of manufacture; the job goes on undisturbed. The
// job prints no labels: a robot that prints answers its driver with one
// byte, which the report takes for a unit not connected.
TEST_F(ProgramWithRobot, AnotherProcessAsksTheRobotThroughoutAJobAndTheJobGoesOn) {
  const std::string tool = ProgramFolder() + "robotic_section";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "robotic_section is not built beside the test";
  const std::string stop = data.Folder().File("stop-asking");
  QProcess query;
  query.start(QString::fromStdString(tool), {"--until", QString::fromStdString(stop), "--pause", "2000"});
  std::string said;
  ASSERT_TRUE(RunUntil([&] {
    said += query.readAllStandardOutput().toStdString();
    return said.find("round 2: ") != std::string::npos || query.state() == QProcess::NotRunning;
  })) << "the query never came round";

  JobRecord job = RobotImageJob(6);
  job.PrintEnabled = 0;
  job.DiscFacePath.clear();  // a face the window finds printable is printed
  JobWindowBase& window = OpenJob(job);
  window.show();
  PressStart(window);
  ASSERT_TRUE(RunUntil([&] {
    said += query.readAllStandardOutput().toStdString();
    return JobEnded();
  }));
  data.Folder().Write("stop-asking", "");
  ASSERT_TRUE(RunUntil([&] { return query.state() == QProcess::NotRunning; }));
  said += query.readAllStandardOutput().toStdString();
  EXPECT_EQ(query.exitCode(), 0) << query.readAllStandardError().toStdString();
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Succeeded)
      << window.lblStatus()->text().toStdString();

  const bench::Robot robot = TheRobot();
  std::size_t rounds = 0, answered = 0;
  for (std::size_t at = said.find("round "); at != std::string::npos; at = said.find("\nround ", at + 1)) ++rounds;
  for (std::size_t at = said.find("Media Courier PLUS on USB001\n"); at != std::string::npos;
       at = said.find("Media Courier PLUS on USB001\n", at + 1))
    ++answered;
  EXPECT_GT(rounds, 2u) << "rounds asked while the job ran";
  EXPECT_EQ(answered, rounds) << said;
  EXPECT_EQ(said.find("(Not Connected)"), std::string::npos) << said;
  EXPECT_EQ(said.find("??????????"), std::string::npos) << "every extended read answered: " << said;
  EXPECT_NE(said.find("   Unit Serial Number " + robot.serial + "\n"), std::string::npos) << said;
  EXPECT_NE(said.find("   Date Manf " + robot.madeOn + "\n"), std::string::npos) << said;
  EXPECT_FALSE(robot.extendedRead) << "the extended read was switched off again";
  EXPECT_EQ(robot.bins.at(bench::kLeftBin).size(), 6u);
  EXPECT_TRUE(robot.bins.at(bench::kRejectSlide).empty());
}

// The robot of the default bench made a one-recorder "Media Courier DUO"
// with benchctl, as an operator tries the other family: its printer is
// named after the model, its one recorder is G:, and the one-recorder
// module serves it.
class ProgramWithDuo : public ProgramWithRobot {
protected:
  static constexpr const char* kDuo = "Media Courier DUO";

  void SetUp() override {
    ::setenv("VELTODVD_BENCH", data.Folder().File("bench").c_str(), 1);
    Benchctl({"robot", "#1", "model", kDuo});
    ProgramWithRobot::SetUp();
  }

  // The moves the module sent, by name, in order.
  std::vector<std::string> MovesSent() {
    std::vector<std::string> moves;
    std::istringstream log(data.Folder().Read(std::string(kDuo) + "_DEBUG.dbg"));
    const std::string sent = ">>Sent CMD:  ";
    for (std::string line; std::getline(log, line);)
      if (const std::size_t at = line.find(sent); at != std::string::npos) {
        std::string name = line.substr(at + sent.size());
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
        moves.push_back(name);
      }
    return moves;
  }
};

TEST_F(ProgramWithDuo, TheOneRecorderModuleRecordsPrintsAndStacksThreeCopies) {
  ASSERT_TRUE(RoboticsConnected());
  const DriveInfo& recorder = Drives()[DriveOf(bench::kDefaultRobotTop)];
  EXPECT_EQ(recorder.RobotIndex, 1);
  EXPECT_EQ(DriveOf(bench::kDefaultRobotBottom), -1) << "a DUO has one recorder";
  EXPECT_TRUE(std::filesystem::exists(data.Folder().File(std::string(kDuo) + "_DEBUG.dbg")));
  EXPECT_FALSE(std::filesystem::exists(data.Folder().File("Media Courier PLUS_DEBUG.dbg")))
      << "the two-recorder module found no publisher of its own";

  JobWindowBase& window = OpenJob(RobotImageJob(3, {}, {bench::kDefaultRobotTop}, robot::PrnFormat::kDuo));
  window.show();
  PressStart(window);
  ASSERT_TRUE(RunUntil([&] { return JobEnded(); }));
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Succeeded)
      << window.lblStatus()->text().toStdString();
  EXPECT_EQ(Jobs().RunState(slot).GoodCount, 3);

  const bench::Robot robot = TheRobot();
  EXPECT_EQ(robot.model, kDuo);
  EXPECT_EQ(robot.bins.at(bench::kRightBin).size(), 47u);
  ASSERT_EQ(robot.bins.at(bench::kLeftBin).size(), 3u);
  EXPECT_TRUE(robot.bins.at(bench::kRejectSlide).empty());
  const std::string image = data.Folder().Read("master.iso");
  for (const std::string& disc : robot.bins.at(bench::kLeftBin)) EXPECT_TRUE(DataOf(disc) == image) << disc;
  for (const std::string& label : Labels(robot.bins.at(bench::kLeftBin)))
    EXPECT_FALSE(label.empty()) << "every disc is labelled";
  EXPECT_EQ(robot.counters[4], 3u) << "prints";
  EXPECT_EQ(robot.counters[0], 3u * 1200u) << "the one-recorder format's ink trailer is counted";

  // Each disc: from the right bin into the recorder, from the recorder to
  // the printer, from the printer to the left bin; never a bottom recorder.
  std::map<std::string, int> count;
  for (const std::string& move : MovesSent()) {
    ++count[move];
    EXPECT_EQ(move.find("BOTTOM"), std::string::npos) << move;
  }
  EXPECT_EQ(count["MOVE_RIGHT_BIN_TO_RECORDER"], 3);
  EXPECT_EQ(count["MOVE_RECORDER_TO_PRINTER"], 3);
  EXPECT_EQ(count["MOVE_PRINTER_TO_LEFT_BIN"], 3);
}

// The default bench's robot with the auto-loader accessory on top, its bin
// '3' loaded, calibrated and used before.
class ProgramWithAccessory : public ProgramWithRobot {
protected:
  void SetUp() override {
    ::setenv("VELTODVD_BENCH", data.Folder().File("bench").c_str(), 1);
    ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
      bench::Robot& robot = state.robots.at(0);
      robot.accessory = bench::NewAutoLoader();
      bench::AddBlanksToAutoLoaderBin(state, robot, '3', 10);
      // The publisher's right bin keeps room for a recorded disc parked while the printer is busy.
      bench::ClearBin(state, robot, bench::kRightBin);
      bench::AddBlanksToBin(state, robot, bench::kRightBin, 40);
    }));
    const std::string ini = DataPath(std::string(bench::kDefaultRobotPrinter) + "_CFG.ini");
    win::WritePrivateProfileString("SETTINGS", "QBNCalibrated", "1", ini);
    win::WritePrivateProfileString("SETTINGS", "QBNWarnedFirstUse", "1", ini);
    ProgramWithRobot::SetUp();
  }
};

TEST_F(ProgramWithAccessory, ALabelledJobTakesItsBlanksFromTheAccessoryAndPutsThemInTheBinToTheLeft) {
  const std::vector<std::string> blanks = TheRobot().accessory->bins[2];
  JobWindowBase& window = OpenRobotImageJob(4);
  window.show();
  PressStart(window);
  ASSERT_TRUE(RunUntil([&] { return JobEnded(); }));
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Succeeded)
      << window.lblStatus()->text().toStdString();
  const bench::Robot robot = TheRobot();
  ASSERT_TRUE(robot.accessory);
  EXPECT_EQ(robot.accessory->bins[2].size(), 6u) << "four blanks from bin '3'";
  std::vector<std::string> recorded = robot.accessory->bins[3];
  std::sort(recorded.begin(), recorded.end());
  std::vector<std::string> taken(blanks.begin(), blanks.begin() + 4);
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(recorded, taken) << "recorded into bin '4'";
  EXPECT_EQ(robot.bins.at(bench::kRightBin).size(), 40u) << "the publisher's own bin untouched";
  if (HasFailure()) {
    std::ifstream log(DataPath(std::string(bench::kDefaultRobotPrinter) + "_DEBUG.dbg"));
    std::cerr << log.rdbuf();
  }
}

// The operator stacks the robot's input bin with a master, its blanks, a
// second master and its blanks, opens a stream job and presses Start.
TEST_F(ProgramWithRobot, AStreamJobCopiesEachMasterOfTheBinOntoTheBlanksThatFollowIt) {
  const std::string first = SampleDisc("data-cd", "3000");
  const std::string second = SampleDisc("data-cd", "2000");
  Benchctl({"robot", "#1", "bin", "right", "clear"});
  Benchctl({"robot", "#1", "bin", "right", "stack", first, "5", second, "3"});
  Main().Action("mnuNewJob", NewJobIndexOfKind(JobKindStream))->trigger();
  slot = JobListOrder().Row(JobListOrder().Count()).slot;
  auto& window = *dynamic_cast<JobWindowBase*>(Jobs().Window(slot));
  ASSERT_EQ(Jobs().Record(slot).RecorderCount, 2) << "a new job takes the robot's recorders";
  window.show();
  PressStart(window);
  // The bin running empty ends a stream job without a word.
  std::vector<std::string> shown;
  ASSERT_TRUE(RunWatchingTheErrorWindow(shown));
  EXPECT_TRUE(shown.empty()) << shown.front();
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Succeeded)
      << window.lblStatus()->text().toStdString();
  std::string log;
  ReadWholeFile(LogFilePath(), log);
  EXPECT_NE(log.find("Met succes voltooid  <<<<<<< 2 master(s) (5+3 lege schijf/schijven "
                     "volgden) - 8 goede schijf/schijven >>>>>>>"),
            std::string::npos)
      << log;
  // The output holds each master followed by the copies made from it.
  const bench::Robot robot = TheRobot();
  EXPECT_TRUE(robot.bins.at(bench::kRightBin).empty());
  EXPECT_TRUE(robot.bins.at(bench::kRejectSlide).empty());
  // A bin lists its discs top first: the first disc out lies at the bottom.
  const std::vector<std::string> output(robot.bins.at(bench::kLeftBin).rbegin(),
                                        robot.bins.at(bench::kLeftBin).rend());
  ASSERT_EQ(output.size(), 10u);
  EXPECT_EQ(output[0], first);
  EXPECT_EQ(output[6], second);
  const std::string firstData = DataOf(first);
  const std::string secondData = DataOf(second);
  ASSERT_FALSE(firstData.empty());
  for (std::size_t i = 1; i < 6; ++i) EXPECT_TRUE(DataOf(output[i]) == firstData) << i;
  for (std::size_t i = 7; i < 10; ++i) EXPECT_TRUE(DataOf(output[i]) == secondData) << i;
}

// The print-only window, driven with mouse and keyboard against the bench
// robot: each copy is a fresh disc that leaves the robot printed with the
// face merged for its copy number, and the exported label is that picture.
class PrintOnlyWithRobot : public ProgramWithRobot {
protected:
  void SetUp() override {
    ProgramWithRobot::SetUp();
    if (IsSkipped()) return;
    Settings().TempFolder = data.Folder().Path();
    face_.TextBlock().State = kElementText;
    face_.TextBlock().Text = "Kopie {c1,1,1}";
    face_.TextBlock().Font = kDefaultDiscFaceFont;
    path_ = data.Folder().File("face.qzf");
    ASSERT_TRUE(WriteDiscFaceFile(path_, face_));
  }

  // Opens "&Disc Face-bestand afdrukken...", types the face and the copies,
  // clicks "&Afdrukken" and, once the run has ended, "Annuleren"; the
  // status the run ended with.
  std::string PrintOnly(const std::string& copies) {
    std::string status;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* name = dialog->findChild<QComboBox*>("cmbDiscFaceName");
      name->lineEdit()->clear();
      QTest::keyClicks(name->lineEdit(), QString::fromStdString(path_));
      auto* count = dialog->findChild<QLineEdit*>("txtCopies");
      count->selectAll();
      QTest::keyClicks(count, QString::fromStdString(copies));
      QTest::mouseClick(dialog->findChild<QPushButton*>("btnPrint"), Qt::LeftButton);
      status = dialog->findChild<QStatusBar*>("sbrStatusBar")->currentMessage().toStdString();
      QTest::mouseClick(dialog->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    });
    Main().Action("mnuFilePrint")->trigger();
    return status;
  }

  // The discs that came out of the robot's printer this run, oldest first.
  std::vector<std::string> PrintedDiscs() {
    std::vector<std::string> discs;
    const bench::Robot robot = TheRobot();
    for (const std::string& id : robot.bins.at(bench::kLeftBin))
      if (!Labels({id}).empty() && !Labels({id}).front().empty()) discs.insert(discs.begin(), id);
    return discs;
  }

  DiscFaceData face_;
  std::string path_;
};

TEST_F(PrintOnlyWithRobot, ThreeCopiesPrintThreeDiscsWhoseFacesShowTheirCopyNumbers) {
  EXPECT_EQ(PrintOnly("3"), "Bewerking met succes voltooid.");
  const std::vector<std::string> discs = PrintedDiscs();
  ASSERT_EQ(discs.size(), 3u);
  EXPECT_EQ(Labels(discs), (std::vector<std::string>{"Kopie 1", "Kopie 2", "Kopie 3"}));
  for (int copy = 1; copy <= 3; ++copy) {
    const std::string exported = data.Folder().File("face" + std::to_string(copy) + ".png");
    std::ostringstream out, err;
    ASSERT_EQ(bench::RunBenchCtl({"label", discs[copy - 1], "export", exported}, out, err), 0) << err.str();
    std::string picture;
    ASSERT_TRUE(ReadWholeFile(exported, picture));
    const std::string expected = DrawRobotPrintImage(face_, data.Folder().Path(), copy, 1, {});
    EXPECT_EQ(picture, std::string(*robot::PrintImagePicture(expected))) << "copy " << copy;
  }
}

TEST_F(PrintOnlyWithRobot, APrinterFaultEndsTheRunWithoutTheSuccessText) {
  ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
    state.robots.at(0).faults.push_back({"printer-error", 0, -1});
  }));
  // The operator answers the robot's error window with "ABORT Job".
  std::string shown;
  QTimer operatorHand;
  QObject::connect(&operatorHand, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* abort = window->findChild<QPushButton*>("1178");
      if (window->objectName() != "ErrorDialog" || !window->isVisible() || !abort) continue;
      if (auto* text = window->findChild<QPlainTextEdit*>("1081")) shown = text->toPlainText().toStdString();
      operatorHand.stop();
      QTest::mouseClick(abort, Qt::LeftButton);
      return;
    }
  });
  operatorHand.start(20);
  const std::string status = PrintOnly("2");
  EXPECT_EQ(status, "Bewerking afgebroken door gebruiker.");
  EXPECT_NE(shown.find("print"), std::string::npos) << "shown: [" << shown << "]";
  EXPECT_TRUE(PrintedDiscs().empty());
}

// A job of two rounds on the robot's two recorders with its disc face: the
// robot prints each good disc after its round, numbered by the job's count.
TEST_F(PrintOnlyWithRobot, AJobOfTwoRoundsPrintsEveryGoodDiscAfterItsRound) {
  JobWindowBase& window = OpenRobotImageJob(4, path_);
  window.show();
  PressStart(window);
  ASSERT_TRUE(RunUntil([&] { return JobEnded(); }));
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Succeeded)
      << window.lblStatus()->text().toStdString();
  EXPECT_EQ(Jobs().RunState(slot).GoodCount, 4);
  std::vector<std::string> labels = Labels(PrintedDiscs());
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"Kopie 1", "Kopie 2", "Kopie 3", "Kopie 4"}));
  EXPECT_EQ(TheRobot().counters[4], 4u) << "prints";
  EXPECT_EQ(Jobs().Record(slot).DiscFacePath, path_) << "the job keeps its disc face";
}


// Faults of the robot in the middle of a labelled image job, injected with
// the bench robot's fault kinds: the module's error window shows its text,
// the operator does on the robot what the text asks (or presses "ABORT Job"
// in the window), and the job goes on to its end or ends aborted.
enum class OperatorAct {
  kLeftButton,     // clears the error; the robot runs the stopped move again
  kRefillAndLeft,  // puts blanks on the right bin, then the left button
  kCloseCover,
  kPowerCycle,     // switches the robot off and on instead
  kAbortJob,       // "ABORT Job" in the module's error window
};

struct RobotFaultCase {
  const char* name;
  std::vector<std::vector<std::string>> robot;  // benchctl commands to the robot, after "robot #1"
  int copies;
  const char* shown;  // part of the text the error window shows
  OperatorAct act;
  JobRunStateCode ends;
  const char* box = nullptr;  // part of the text of a box answered with OK instead of the window
  const char* logged = nullptr;  // a line the module's debug log holds as often as
  int timesLogged = 0;           // this, the way it recovered
};

std::ostream& operator<<(std::ostream& out, const RobotFaultCase& c) { return out << c.name; }

class RobotFaultInAJob : public ProgramWithRobot, public ::testing::WithParamInterface<RobotFaultCase> {
protected:
  void Act(OperatorAct act, QWidget* window) {
    switch (act) {
      case OperatorAct::kLeftButton: Benchctl({"robot", "#1", "button", "left"}); break;
      case OperatorAct::kRefillAndLeft:
        Benchctl({"robot", "#1", "bin", "right", "add", "10"});
        Benchctl({"robot", "#1", "button", "left"});
        break;
      case OperatorAct::kCloseCover: Benchctl({"robot", "#1", "cover", "close"}); break;
      case OperatorAct::kPowerCycle: Benchctl({"robot", "#1", "power-cycle"}); break;
      case OperatorAct::kAbortJob:
        QTest::mouseClick(window->findChild<QPushButton*>("1178"), Qt::LeftButton);
        break;
    }
  }

  // Runs the job to its end; the operator acts once, when the window first
  // shows the expected text. Every text the window showed.
  std::vector<std::string> RunWithTheOperator(const RobotFaultCase& c) {
    std::vector<std::string> shown;
    bool acted = false;
    EXPECT_TRUE(RunWatchingTheErrorWindow(shown, [&](QWidget& window, const std::string& text) {
      if (acted || text.find(c.shown) == std::string::npos) return;
      acted = true;
      Act(c.act, &window);
    }));
    return shown;
  }
};

TEST_P(RobotFaultInAJob, TheOperatorSeesTheFaultAndTheJobEndsAsHeChose) {
  const RobotFaultCase& c = GetParam();
  for (std::vector<std::string> command : c.robot) {
    command.insert(command.begin(), {"robot", "#1"});
    Benchctl(command);
  }
  JobWindowBase& window = OpenRobotImageJob(c.copies);
  if (c.box) answers.ExpectMessage(c.box, 0);
  window.show();
  PressStart(window);
  const std::vector<std::string> shown = RunWithTheOperator(c);
  const JobRunState& run = Jobs().RunState(slot);
  EXPECT_EQ(run.RunState, c.ends) << window.lblStatus()->text().toStdString();
  if (!c.box) {
    ASSERT_FALSE(shown.empty()) << "the error window never showed";
    EXPECT_NE(shown.front().find(c.shown), std::string::npos) << shown.front();
  }
  // The module clears the robot's error and closes its window on its own
  // thread, which may finish just after the job's end.
  EXPECT_TRUE(RunUntil([&] { return ErrorWindow() == nullptr && TheRobot().error == 0; }))
      << "the error window closed";
  const bench::Robot robot = TheRobot();
  if (c.ends == JobRunStateCode::Succeeded) {
    EXPECT_EQ(run.GoodCount, c.copies);
    EXPECT_EQ(robot.bins.at(bench::kLeftBin).size(), static_cast<std::size_t>(c.copies));
    for (const std::string& label : Labels(robot.bins.at(bench::kLeftBin)))
      EXPECT_FALSE(label.empty()) << "every disc is labelled";
  } else {
    EXPECT_NE(window.lblStatus()->text().toStdString().find("Afgebroken met fouten"), std::string::npos)
        << window.lblStatus()->text().toStdString();
  }
  EXPECT_TRUE(robot.picker.empty()) << "no disc left in the picker";
  EXPECT_EQ(robot.error, 0);
  if (c.logged) {
    const std::string log = data.Folder().Read(std::string(bench::kDefaultRobotPrinter) + "_DEBUG.dbg");
    int times = 0;
    for (std::size_t at = log.find(c.logged); at != std::string::npos; at = log.find(c.logged, at + 1)) ++times;
    EXPECT_EQ(times, c.timesLogged) << c.logged;
  }
}

INSTANTIATE_TEST_SUITE_P(
    OnTheBenchRobot, RobotFaultInAJob,
    ::testing::Values(
        RobotFaultCase{"JamMidLoad", {{"fault", "jam", "--opcode", "0x83"}}, 2, "Arm picker error",
                       OperatorAct::kLeftButton, JobRunStateCode::Succeeded},
        RobotFaultCase{"AbortJobInTheErrorWindow", {{"fault", "jam", "--opcode", "0x83"}}, 2, "Arm picker error",
                       OperatorAct::kAbortJob, JobRunStateCode::AbortedWithErrors},
        RobotFaultCase{"ArmErrorLoadingTheRecorder", {{"fault", "arm", "--opcode", "0x83"}}, 2, "", OperatorAct::kLeftButton,
                       JobRunStateCode::Succeeded, "multiple discs have been placed into the recorder"},
        RobotFaultCase{"ArmErrorLoadingThePrinter", {{"fault", "arm", "--opcode", "0x86"}}, 2, "", OperatorAct::kLeftButton,
                       JobRunStateCode::Succeeded, "multiple discs have been placed into the printer"},
        RobotFaultCase{"InputBinRunsEmpty", {{"bin", "right", "clear"}, {"bin", "right", "add", "1"}}, 3,
                       "The input bin is empty", OperatorAct::kRefillAndLeft, JobRunStateCode::Succeeded},
        RobotFaultCase{"CoverOpenedMidLoad", {{"fault", "cover-open", "--opcode", "0x9E"}}, 2,
                       "The duplicator cover is open", OperatorAct::kCloseCover, JobRunStateCode::Succeeded},
        RobotFaultCase{"DropIntoTheTopRecorder", {{"fault", "picker-drop", "--opcode", "0x83"}}, 2,
                       "dropped moving into the top recorder", OperatorAct::kLeftButton, JobRunStateCode::Succeeded},
        RobotFaultCase{"DropIntoTheBottomRecorder", {{"fault", "picker-drop", "--opcode", "0x9E"}}, 2,
                       "dropped moving into the bottom recorder", OperatorAct::kLeftButton, JobRunStateCode::Succeeded},
        RobotFaultCase{"DropIntoThePrinter", {{"fault", "picker-drop", "--opcode", "0x86"}}, 2,
                       "dropped moving into the Printer", OperatorAct::kLeftButton, JobRunStateCode::Succeeded},
        RobotFaultCase{"DropIntoTheLeftBin", {{"fault", "picker-drop", "--opcode", "0x8B"}}, 2,
                       "dropped moving into the Left output bin", OperatorAct::kLeftButton, JobRunStateCode::Succeeded},
        // The robot is switched off and on while a load stands still: the
        // module finds it reset and looks into the recorder before loading.
        RobotFaultCase{"PowerCycleMidLoad", {{"fault", "jam", "--opcode", "0x83"}}, 2, "Arm picker error",
                       OperatorAct::kPowerCycle, JobRunStateCode::Succeeded, nullptr,
                       "Check for disc in the recorder...", 1},
        RobotFaultCase{"PrinterErrorAfterTwoResets", {{"fault", "printer-error", "--times", "3"}}, 2,
                       "internal printer communications error", OperatorAct::kLeftButton, JobRunStateCode::Succeeded,
                       nullptr, "RESET Robotics..", 2}),
    [](const ::testing::TestParamInfo<RobotFaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto
