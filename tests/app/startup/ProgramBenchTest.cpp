/*
 * Runs the real Program object against a simulated bench in a temporary data folder, and checks
 * what starting, using and unloading it do to the windows, the drive table, the log and the files
 * on disk. The fixture prepares the environment and the global settings first; each test body then
 * makes its own Program, calls Start, acts on it and, where the ending matters, calls QueryUnload
 * before Unload. Questions to the user go to scripted answers, which have to be queued before the
 * step that asks. The drive table, jobs, settings, hooks and key reader are shared by the whole
 * process, so a test that installs a hook or key reader takes it out again.
 */
#include "app/startup/Program.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/NewJob.h"
#include "app/engine/Trays.h"
#include "app/shell/ActivityLog.h"
#include "app/shell/AppSettings.h"
#include "app/shell/AutoplayShield.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/KeyState.h"
#include "app/shell/LogWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/PacketWritingLock.h"
#include "app/shell/WindowHooks.h"
#include "app/startup/MainWindowCommands.h"
#include "app/startup/PendingSteps.h"
#include "app/startup/SingleInstance.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/Trays.h"
#include "platform/win/Registry.h"

namespace velto {
namespace {

// Part of the text of the box shown when no robotics module is connected. Answer 0 lets the start
// go on, answer 1 ends it.
constexpr char kRoboticsNotLoaded[] = "De roboticamodule is niet geladen";

// Holds what must outlive a Program: the application object and the data folder. The Program
// itself is made in the test body, after SetUp, so it finds the bench variables already set.
class ProgramOnTheBench : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("VELTODVD_BENCH", data.Folder().File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", "0.01", 1);
    // Keep this equal to the value in the variable above, so that both ways of setting the scale
    // agree.
    SetTimeScaleForTesting(0.01);
    // The settings object lives as long as the process, so values left by an earlier test would
    // otherwise carry over into this one.
    Settings() = AppSettings();
  }
  // Runs after the locals of the test body are destroyed, so a Program made there is gone before
  // its bench variables are.
  void TearDown() override {
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  // The code must stand at the very start of the row's head with a space on both sides, so 10 does
  // not match a row headed " 101 ". The message needs to contain the part only somewhere.
  bool LogHas(const Program& program, int code, const std::string& part) {
    ActivityLog& log = program.LogWindow()->Log();
    for (int row = 0; row < log.Count(); ++row)
      if (log.At(row).head.find(" " + std::to_string(code) + " ") == 0 &&
          log.At(row).message.find(part) != std::string::npos)
        return true;
    return false;
  }

  // Starts the program as a user would.
  // With its commands, the menus are connected as in the real program.
  static void StartProgram(Program& program, testing::ScriptedAnswers& answers,
                           bool withCommands = false) {
    if (withCommands) {
      // Wiring comes before the line that clears showStarter, since wiring afterwards could set it
      // again.
      WireMainCommands(program);
      program.Commands().showStarter = nullptr;  // the starter has tests of its own
    }
    // A failure here leaves only this helper; the calling test goes on with a program that is not
    // running.
    ASSERT_EQ(program.Start(""), Program::StartResult::Running);
  }

  // Lets events run until the condition holds (5 s at most).
  static bool Eventually(const std::function<bool()>& condition) {
    // Measures real time, so neither the time scale nor a faked clock changes the limit.
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition met in the last round of events still counts.
    // It must therefore give the same result when asked twice in a row.
    return condition();
  }
  // Has no early exit, unlike Eventually: it is for showing that something does not happen while
  // events keep running.
  static void RunEventsFor(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  // QApplication keeps referring to argc and argv, so they are members declared before it and
  // destroyed after it. The name takes 9 bytes: 8 letters and the closing zero.
  int argc = 1;
  char name[9] = "VeltoDVD";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  testing::ScopedDataFolder data;
};

TEST_F(ProgramOnTheBench, StartsOnTheBenchAndSavesItsSettingsAtTheEnd) {
  testing::ScriptedAnswers answers;
  Program program;
  ASSERT_EQ(program.Start(""), Program::StartResult::Running);

  std::vector<bench::Unit> units;
  // Every disc drive of the bench; its tape unit is no drive.
  ASSERT_TRUE(bench::Bench().Update([&](bench::BenchState& state) {
    for (const bench::Unit& unit : state.units)
      if (unit.kind != "tape") units.push_back(unit);
  }));
  // Stops the test on a mismatch, because the loop below uses the drive number as an index into
  // units and would read past its end.
  ASSERT_EQ(Drives().DriveCount(), static_cast<int>(units.size()));
  for (int i = 0; i < Drives().DriveCount(); ++i)
    EXPECT_EQ(Drives()[i].UnitId, units[static_cast<std::size_t>(i)].id) << i;
  EXPECT_GT(Drives().RecorderCount(), 0);

  frmMain& main = *program.MainWindow();
  // The default bench's robot answered: the caption names it.
  EXPECT_EQ(main.windowTitle(), "VeltoDVD 2.1 for Media Courier PLUS");
  EXPECT_TRUE(LogHas(program, 102, "Roboticamodule aangesloten - Media Courier PLUS"));
  EXPECT_TRUE(main.StatusPanel(4)->text().endsWith("  "));
  EXPECT_EQ(main.StatusPanel(6)->text(), "Afscherming Autorun AAN  ");
  EXPECT_TRUE(main.StatusPanel(5)->text().startsWith("Bericht bij automatisch invoegen"));
  EXPECT_TRUE(LogHas(program, 101, "VeltoDVD 2.1 Build 1.0.000 - "));
  // This counts slots, not open jobs: no job has been opened at this point. CountOpenJobs gives
  // the other number.
  EXPECT_EQ(Jobs().Count(), 4);
  main.grab().save(QString::fromStdString(data.Folder().File("main.png")));

  ASSERT_TRUE(program.QueryUnload());
  // Unload is the step that saves the settings, so the files are looked at only after it.
  program.Unload();
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath()));
  EXPECT_TRUE(std::filesystem::exists(data.Folder().File("LogEvnts.dta")));
  EXPECT_NE(data.Folder().Read("LogEvnts.dta").find("Beëindigd"), std::string::npos);
  // Read back into a fresh object, so the check sees what is on disk and not the settings still in
  // memory. The count is 1 because the data folder began without a settings file.
  AppSettings saved;
  LoadSettingsFrom(SettingsFilePath(), saved, Edition(), "/tmp/");
  EXPECT_EQ(saved.StartCount, 1);
}

TEST_F(ProgramOnTheBench, LogsASettingsTextCutOnReadingAndTellsASaveThatFails) {
  AppSettings old;
  ApplySettingsDefaults(old, Edition(), "/tmp/");
  old.LastReader = std::string(40000, '\xE9');  // Windows-1252: twice as long as UTF-8
  // Written before the program starts, because Start reads this file.
  ASSERT_TRUE(SaveSettingsTo(SettingsFilePath(), old));
  testing::ScriptedAnswers answers;
  Program program;
  StartProgram(program, answers);
  EXPECT_TRUE(LogHas(program, 220, "'" + SettingsFilePath() + "'"));
  // At two UTF-8 bytes a character, the 40000 characters would need 80000 bytes. What is kept is
  // 65534 bytes, exactly 32767 whole characters, so the cut does not split one.
  EXPECT_EQ(Settings().LastReader.size(), 65534u);

  // A folder now stands where the settings file goes.
  std::filesystem::remove(SettingsFilePath());
  // A folder of that name makes the save fail whatever the rights of the user running the test,
  // which a write-protected file would not do for root.
  std::filesystem::create_directory(SettingsFilePath());
  ASSERT_TRUE(program.QueryUnload());
  // Queued between the two calls because the box comes from Unload, not from QueryUnload.
  answers.ExpectMessage(SettingsNotSavedMessage(SettingsFilePath()), 0);
  program.Unload();
  EXPECT_TRUE(std::filesystem::is_directory(SettingsFilePath()));
}

TEST_F(ProgramOnTheBench, AWorkspaceNumberOutOfRangeLetsTheStartGoOnSilently) {
  // The last value also catches a reader that stops after the first digit and takes 12 for
  // workspace 1.
  for (const char* line : {"/W 9", "/W 0", "/W 12"}) {
    testing::ScriptedAnswers answers;
    Program program;
    std::vector<std::string> opened;
    // Set before Start, which is what acts on the command line. Both commands write to the same
    // list, so one empty list shows that neither ran.
    program.Commands().openJobFile = [&](const std::string& path) { opened.push_back(path); };
    program.Commands().loadWorkspace = [&](int n) { opened.push_back(std::to_string(n)); };
    ASSERT_EQ(program.Start(line), Program::StartResult::Running) << line;
    EXPECT_TRUE(opened.empty()) << line;
    ASSERT_TRUE(program.QueryUnload());
  }
}

TEST_F(ProgramOnTheBench, ASecondStartHandsItsCommandLineToTheFirst) {
  testing::ScriptedAnswers answers;
  Program program;
  std::vector<std::string> opened;
  program.Commands().openJobFile = [&](const std::string& path) { opened.push_back(path); };
  ASSERT_EQ(program.Start(""), Program::StartResult::Running);

  // The hand-over waits for an answer that the first program gives from its event loop. It
  // therefore needs a thread of its own while this one keeps running events; called directly, it
  // would wait for itself.
  auto second =
      std::async(std::launch::async, [] { return HandOverCommand(0, "\"/jobs/a job.qzj\""); });
  while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    QCoreApplication::processEvents();
  EXPECT_TRUE(second.get());
  QCoreApplication::processEvents();  // the command runs once the answer is sent
  // The quotes are gone and the space has not split the path in two.
  EXPECT_EQ(opened, std::vector<std::string>{"/jobs/a job.qzj"});
  ASSERT_TRUE(program.QueryUnload());
}

TEST_F(ProgramOnTheBench, ABenchWithoutRecordersGivesTheMessageAndRuns) {
  ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
    // Keeps the readers only, so the tape unit goes along with the recorders. The bench is changed
    // before Start because the drives are looked up there.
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
  // Without recorders the robotics start is not tried, and the user is asked.
  ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
    std::erase_if(state.units, [](const bench::Unit& unit) { return unit.kind != "reader"; });
    state.robots.clear();
  }));
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Er zijn geen compatibele recorders gevonden op deze computer.", 0);
  answers.ExpectMessage(kRoboticsNotLoaded, 1);
  Program program;
  EXPECT_EQ(program.Start(""), Program::StartResult::Ended);
}

TEST_F(ProgramOnTheBench, ShutDownIsRefusedWhileAJobIsQueued) {
  testing::ScriptedAnswers answers;
  Program program;
  ASSERT_EQ(program.Start(""), Program::StartResult::Running);
  // No job really runs: the slot is only marked as queued, which is enough for QueryUnload to
  // refuse.
  const int slot = AllocateJobSlot();
  Jobs().Record(slot).Kind = JobKindImage;
  Jobs().RunState(slot).RunState = JobRunStateCode::Queued;
  answers.ExpectMessage("U moet alle gestarte taken stoppen", 0);
  EXPECT_FALSE(program.QueryUnload());
  // Back to idle first, so that the slot no longer counts as a started job when it is closed.
  Jobs().RunState(slot).RunState = JobRunStateCode::Idle;
  CloseJobSlot(slot);
}

TEST_F(ProgramOnTheBench, HooksItsLogAndEveryMessageBoxOverARestoredMainWindow) {
  testing::ScriptedAnswers answers;
  Program program;
  StartProgram(program, answers);
  EXPECT_TRUE(IsWindowHooked(program.MainWindow()));
  EXPECT_TRUE(IsWindowHooked(program.LogWindow()));

  program.MainWindow()->showMinimized();
  // These begin with the values that fail the checks below, so only a box that was really seen can
  // make them pass.
  bool boxHooked = false;
  bool mainMinimised = true;
  QWidget* owner = nullptr;
  // RunMyMsgBox returns only when its box is closed. The timer fires inside the box's own event
  // loop, notes the state while the box is up and then closes it; it keeps running and so serves
  // the second box as well.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<frmMyMsgBox*>(QApplication::activeModalWidget());
    if (!box) return;
    boxHooked = IsWindowHooked(box);
    owner = box->parentWidget();
    mainMinimised = program.MainWindow()->isMinimized();
    box->done(1);
  });
  closer.start(5);
  RunMyMsgBox("Bericht", 0);
  EXPECT_TRUE(boxHooked);
  EXPECT_FALSE(mainMinimised);
  EXPECT_EQ(owner, program.MainWindow());

  // While the wizard is up, the box stands over the wizard.
  QWidget wizard;
  JobExecutionHooks().wizardActive = [] { return true; };
  MainCommandExecutionHooks().wizardWindow = [&] { return &wizard; };
  RunMyMsgBox("Bericht", 0);
  // The hook below refers to the local wizard, so both are cleared before that window goes out of
  // scope.
  JobExecutionHooks().wizardActive = nullptr;
  MainCommandExecutionHooks().wizardWindow = nullptr;
  EXPECT_EQ(owner, &wizard);

  ASSERT_TRUE(program.QueryUnload());
  program.Unload();
  EXPECT_FALSE(IsWindowHooked(program.LogWindow()));
}

// The play command of audio CDs, "<missing>" when there is none.
std::string AudioCdPlayCommand() {
  using namespace win;
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, kAudioCdPlayCommandKey, &key) != ERROR_SUCCESS)
    return "<missing>";
  std::string data(1024, '\0');
  // Goes in as the room in the buffer and comes back as the number of bytes stored. A value that
  // does not fit gives an error status and is reported as missing.
  auto size = static_cast<std::uint32_t>(data.size());
  const long status = RegQueryValueEx(key, "", nullptr, data.data(), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return "<missing>";
  data.resize(size);
  // The stored size includes the closing zero when the writer counted it. The 20 characters of
  // "/usr/bin/cdplayer %1" are stored as 21 bytes and come back as 20.
  if (!data.empty() && data.back() == '\0') data.pop_back();
  return data;
}

TEST_F(ProgramOnTheBench, ADiscPutIntoADriveShieldsAutoplayForTenSeconds) {
  const std::string userCommand = "/usr/bin/cdplayer %1";
  {
    using namespace win;
    HKEY key = 0;
    // The user's own command has to be in the registry beforehand, so that there is something to
    // shield and later to give back.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, kAudioCdPlayCommandKey, &key), ERROR_SUCCESS);
    RegSetValueEx(key, "", REG_SZ, userCommand.c_str(),
                  static_cast<std::uint32_t>(userCommand.size() + 1));
    RegCloseKey(key);
  }
  testing::ScriptedAnswers answers;
  Program program;
  StartProgram(program, answers);
  EXPECT_FALSE(PacketWritingDriveLetters().empty());
  std::vector<int> letters;
  for (int drive = 0; drive < Drives().DriveCount(); ++drive)
    letters.push_back(Drives()[drive].Letter);
  EXPECT_EQ(PacketWritingDriveLetters(), letters);

  // From here the clock stands still but for the test's steps.
  SetTimeScaleForTesting(1);
  const std::string nowFile = data.Folder().File("now");
  // Taken from the running clock, so that the time does not jump when the file takes over.
  std::int64_t now = Clock::Instance().NowMs();
  const auto setNow = [&](std::int64_t ms) {
    now = ms;
    // The file is replaced in one step, so a reader of the clock never meets a half-written
    // number.
    ASSERT_TRUE(WriteFileAtomically(nowFile, std::to_string(now), nullptr));
  };
  // The file must exist before the variable below points the clock at it.
  setNow(now);
  ::setenv("VELTODVD_FAKE_NOW_FILE", nowFile.c_str(), 1);

  const auto moveReaderTray = [&](bool open) {
    ASSERT_TRUE(bench::Bench().Update([&](bench::BenchState& state) {
      bench::Unit& reader = *bench::FindUnit(state, bench::kDefaultReader);
      open ? bench::OpenTray(state, reader, now) : bench::CloseTray(state, reader, now);
    }));
  };
  // Opened first, so that closing it is a change the program can notice as a disc put in.
  moveReaderTray(true);
  moveReaderTray(false);
  EXPECT_TRUE(Eventually([] { return AudioCdPlayCommand() == ProgramPlayCommand(); }));
  EXPECT_EQ(program.MainWindow()->StatusPanel(6)->frameShadow(), QFrame::Raised);

  const std::int64_t arrived = now;
  // The last millisecond inside the ten seconds: the shield must still be up.
  setNow(arrived + 9999);
  // In 600 ms the timer looks at least twice, so an unchanged command means it looked and left
  // things alone, not that it had no chance to act.
  RunEventsFor(600);  // the restore timer looks at the clock every 250 ms
  EXPECT_EQ(AudioCdPlayCommand(), ProgramPlayCommand());
  setNow(arrived + 10000);
  EXPECT_TRUE(Eventually([&] { return AudioCdPlayCommand() == userCommand; }));
  EXPECT_EQ(program.MainWindow()->StatusPanel(6)->frameShadow(), QFrame::Sunken);
  ::unsetenv("VELTODVD_FAKE_NOW_FILE");
  ASSERT_TRUE(program.QueryUnload());
}

TEST_F(ProgramOnTheBench, CapsLockHeldAtTheStartAsksForTheDirectDriveLayer) {
  SetHeldKeyReader([](int key) { return key == kKeyCapsLock; });
  testing::ScriptedAnswers answers;
  Program program;
  const Program::StartResult started = program.Start("");
  // Removed before the check of the result, because a failing ASSERT returns at once and would
  // leave Caps Lock held for later tests.
  SetHeldKeyReader(nullptr);
  ASSERT_EQ(started, Program::StartResult::Running);
  EXPECT_EQ(Drives().AccessMode, 86);
  EXPECT_EQ(program.MainWindow()->StatusPanel(4)->text(), "SPTI (Qz Engine)  ");
  EXPECT_TRUE(LogHas(program, 101, " - SPTI (Qz Engine) - "));
}

TEST_F(ProgramOnTheBench, TheProgramFolderBecomesTheCurrentFolder) {
  const QString started = QDir::currentPath();
  // Moves away from the folder the test was run from, which may be the program's own; the check
  // below would then prove nothing.
  QDir::setCurrent(QString::fromStdString(data.Folder().Path()));
  testing::ScriptedAnswers answers;
  Program program;
  StartProgram(program, answers);
  EXPECT_EQ(QDir::currentPath(), QCoreApplication::applicationDirPath());
  QDir::setCurrent(started);
}

TEST_F(ProgramOnTheBench, TheWindowStaysOpenWhileATrayCommandRuns) {
  testing::ScriptedAnswers answers;
  Program program;
  StartProgram(program, answers);
  {
    TrayCommandScope trays;
    EXPECT_FALSE(program.QueryUnload());
    // A refused close must not leave the line in the log that says the program ended.
    EXPECT_FALSE(LogHas(program, 199, "Beëindigd"));
  }
  EXPECT_TRUE(program.QueryUnload());
}

TEST_F(ProgramOnTheBench, TheParagonEditionInvitesToItsSiteEveryTenthStart) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_SHORTTITLE"] = "CD Paragon";
  ScopedEditionForTesting edition(table);
  // The rule looks at the count before this start is added: 0 and 10 bring the message, 1 and 9 do
  // not. It therefore appears at the 1st and 11th start, not at the 10th.
  for (const int previousStarts : {0, 10, 1, 9}) {
    SCOPED_TRACE(previousStarts);
    Settings() = AppSettings();
    Settings().StartCount = previousStarts;
    // Start takes the count from the file, so setting it in memory alone would have no effect.
    SaveSettings();
    testing::ScriptedAnswers answers;
    if (previousStarts % 10 == 0) answers.ExpectMessage("Visit the Lindera News", 1);
    Program program;
    StartProgram(program, answers);
    ASSERT_TRUE(program.QueryUnload());
    program.Unload();
  }
}

TEST_F(ProgramOnTheBench, RescanClosesTheOpenJobsWhenTheUserAgrees) {
  testing::ScriptedAnswers answers;
  Program program;
  StartProgram(program, answers, true);
  ASSERT_NE(NewJob(3), 0);
  ASSERT_EQ(CountOpenJobs(), 1);
  // Answer 0 agrees to closing the jobs. The box comes up because one job is open, which the check
  // above makes sure of.
  answers.ExpectMessage("Wilt u ze nu sluiten?", 0);
  program.MainWindow()->Action("mnuToolsReScan")->trigger();
  EXPECT_EQ(CountOpenJobs(), 0);
  EXPECT_GT(Drives().RecorderCount(), 0);
}

// Answers every question with Cancel and keeps its kind and text.
class CancellingAnswers : public Answerer {
public:
  // Takes the place of the answerer installed before and puts it back when destroyed, so it must
  // be destroyed before that one. Declaring it later in the same scope ensures this.
  CancellingAnswers() : previous_(InstalledAnswerer()) { InstallAnswerer(this); }
  ~CancellingAnswers() override { InstallAnswerer(previous_); }
  Answer Respond(const Question& question) override {
    asked.push_back(question);
    return Answer::Cancel();
  }
  std::vector<Question> asked;

private:
  Answerer* previous_;
};

TEST_F(ProgramOnTheBench, ThePrinterSetUpCommandOpensThePrinterDialog) {
  testing::ScriptedAnswers answers;
  Program program;
  StartProgram(program, answers, true);
  // Installed only after the start, so the list holds nothing but what the menu command asks.
  CancellingAnswers dialog;
  program.MainWindow()->Action("mnuFilePrinterSetupDlg")->trigger();
  // Must stop the test when nothing was asked, since front() on an empty list is undefined.
  ASSERT_EQ(dialog.asked.size(), 1u);
  // The dialog itself, or where no printer is installed the message that says so.
  const Question& asked = dialog.asked.front();
  EXPECT_TRUE(asked.kind == QuestionKind::Printer ||
              asked.text.find("minimaal één printer") != std::string::npos)
      << asked.text;
}

// A part of the program that is not there yet says so, on screen and in
// the log, and the action it belongs to ends.
TEST_F(ProgramOnTheBench, AStepNotBuiltYetSaysSoAndEndsItsAction) {
  testing::ScriptedAnswers answers;
  Program program;
  StartProgram(program, answers);
  struct Pending {
    const char* part;
    std::function<bool()> run;  // true when the action goes on
  };
  const Pending pending[] = {{"De Disc Face-editor", [&] {
                                program.Commands().openDiscFace("/jobs/face.qzf");
                                return false;
                              }}};
  for (const Pending& step : pending) {
    SCOPED_TRACE(step.part);
    // The same sentence is expected in the box and in the log: the name of the part followed by
    // the fixed text.
    const std::string notice = std::string(step.part) + " is in deze versie nog niet beschikbaar.";
    answers.ExpectMessage(notice, 0);
    EXPECT_FALSE(step.run());
    EXPECT_TRUE(LogHas(program, kLogNotAvailable, notice));
  }
}

}  // namespace
}  // namespace velto
