// The program as a user meets it: the real program object started as the
// program's main starts it (offscreen, on a bench in a temporary data
// folder), then worked only with the mouse and the keyboard on its real
// widgets, and judged by what the user sees and keeps: the job window, the
// job list, the discs on the bench and the log file on disk.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QStatusBar>
#include <QToolBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BenchDiscs.h"
#include "ProgramUserFixture.h"
#include "CdWave.h"
#include "ModalWait.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/editors/ImageBuild.h"
#include "app/editors/JobWindowBase.h"
#include "app/editors/RemoteWindow.h"
#include "app/editors/ServerJobWindow.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/DriveList.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobList.h"
#include "app/engine/JobSlots.h"
#include "app/engine/NewJob.h"
#include "app/engine/Robotics.h"
#include "app/engine/ServerJob.h"
#include "app/engine/ServerTicket.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/tools/DriveSupportWindow.h"
#include "app/tools/DrivesSettingDialogs.h"
#include "platform/win/Registry.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/LogFile.h"
#include "app/shell/LogWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowMenus.h"
#include "app/shell/OutsidePrograms.h"
#include "app/shell/StarterWindow.h"
#include "app/shell/VisitWindow.h"
#include "app/startup/DriveCommands.h"
#include "app/startup/MainWindowCommands.h"
#include "app/startup/Program.h"
#include "app/tools/DiscExplorer.h"
#include "app/tools/FileFinder.h"
#include "EventWait.h"
#include "app/shell/EngineStart.h"
#include "app/startup/StarterWiring.h"
#include "app/startup/ToolsAndHelpCommands.h"
#include "app/tools/DiscFaceEditor.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/ImageFile.h"
#include "platform/win/DriveRoots.h"

namespace velto {
namespace {

// Two minutes by the program's own Clock. RunUntilEnded gives up after this time and returns the
// state the job is in then, so a stuck job shows up as a wrong state in the caller's comparison
// and does not hang the run.
constexpr int kRunLimitMs = 120000;
// Looked for as a part of longer texts, in the job window's status label and in the job list's
// third column. The capital M matters: the message "Bewerking met succes voltooid." does not
// contain it.
constexpr char kSucceeded[] = "Met succes voltooid";

using testing::FileBytes;

// The call is what counts, not the pointer, which nothing reads. As the initialiser of a
// namespace-scope variable it runs before main does, and so before any test body needs the
// application.
[[maybe_unused]] const auto* const environment = testing::RegisterProgramApplication();

class ProgramInUsersHands : public testing::ProgramUserFixture {
protected:
  // New jobs wait for the user to choose their drives.
  void SetUp() override {
    // The base goes first, so the choice below is written over whatever settings it leaves behind.
    // Tests call StartProgram from their bodies, which run after SetUp, so the program finds the
    // saved value when it starts.
    ProgramUserFixture::SetUp();
    Settings().NewJobDrives = 0;
    SaveSettings();
  }

  // Starts the program as its main does and waits until its window is up.
  frmMain& StartProgram() {
    // The main window has to be the active window before a test types. Qt matches a window's
    // shortcuts such as Ctrl+D only while that window is active, so without the wait the first key
    // could be lost.
    StartProgramWith("");
    frmMain& main = *program_->MainWindow();
    main.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    return main;
  }

  static void LetEventsRun() {
    // Handling one event can post others, as when a click opens a window that then has to be shown
    // and laid out, so one pass may not be enough. Objects released with deleteLater are not
    // destroyed here: a plain processEvents outside a running event loop leaves those events
    // waiting, which is why some tests send DeferredDelete themselves.
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  }

  // A data job opened with Ctrl+D, with a folder the user adds through
  // "B&ewerken", "&Map toevoegen..." and the folder dialog.
  JobWindowBase& NewDataJobWithFolder(frmMain& main, const std::string& folder) {
    QTest::keyClick(&main, Qt::Key_D, Qt::ControlModifier);  // "&Gegevenstaak"
    LetEventsRun();
    JobWindowBase& dataJob = ActiveJobWindow(main);
    // The answer is set up before the menu key because the folder dialog is asked for while that
    // key is being handled. Set up afterwards, it would come too late for the question.
    answers_.ExpectPath(QuestionKind::Folder, folder);
    QTest::keyClick(&main, Qt::Key_E, Qt::AltModifier);  // "B&ewerken"
    LetEventsRun();
    // With the menu open the letter goes to the menu widget, as it would for a user. Sent to the
    // main window it would not choose the item.
    QTest::keyClick(main.Menu("mnuEdit"), Qt::Key_M);  // "&Map toevoegen..."
    LetEventsRun();
    EXPECT_GT(Jobs().Record(dataJob.Slot()).EntryCount, 0);
    return dataJob;
  }

  // The job window the main window shows as its active child.
  JobWindowBase& ActiveJobWindow(frmMain& main) {
    // currentSubWindow still names the front child when the application itself is not active,
    // where activeSubWindow would give null. A missing or foreign child throws, because a function
    // that returns a reference cannot use an ASSERT; googletest turns the exception into a failure
    // of the test.
    QMdiSubWindow* active = main.MdiArea()->currentSubWindow();
    auto* window = active ? dynamic_cast<JobWindowBase*>(active->widget()) : nullptr;
    if (!window) throw std::runtime_error("no job window is active");
    return *window;
  }

  // Finds the row by the drive it stands for and not by its position, since the list's order can
  // be turned round by a setting. The point is in the viewport's coordinates: a row whose
  // rectangle starts at x 0 is clicked at x 20, halfway down its height. A drive with no row adds
  // a failure and yields the point (0, 0).
  static QPoint CentreOfDriveRow(frmMain& main, int drive) {
    for (int row = 0; row < main.lvwDrives->topLevelItemCount(); ++row) {
      QTreeWidgetItem* item = main.lvwDrives->topLevelItem(row);
      // The row is wider than the list; the click goes on its first column.
      const QRect rect = main.lvwDrives->visualItemRect(item);
      if (DriveOfRow(item) == drive) return {rect.left() + 20, rect.center().y()};
    }
    ADD_FAILURE() << "no row for drive " << drive;
    return {};
  }

  static void ClickDrive(frmMain& main, int drive) {
    // Item views take their mouse events on the viewport, not on the view itself, so the viewport
    // is the target of the click.
    QTest::mouseClick(main.lvwDrives->viewport(), Qt::LeftButton, Qt::NoModifier,
                      CentreOfDriveRow(main, drive));
    LetEventsRun();
  }

  static void DoubleClickDrive(frmMain& main, int drive) {
    const QPoint at = CentreOfDriveRow(main, drive);
    // The plain click has to come first. A Qt item view reports a double click only on the item
    // that was pressed just before; without that press it treats the double click as an ordinary
    // press and the drive would not be switched in or out of the job.
    QTest::mouseClick(main.lvwDrives->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(main.lvwDrives->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    LetEventsRun();
  }

  // A new job starts with the robot's recorders when a robot is connected;
  // the user double-clicks them away to choose stand-alone recorders.
  static void ClearJobRecorders(frmMain& main, int slot) {
    // Takes the first recorder again in each round instead of walking an index, because a double
    // click takes that recorder out and shortens the list. The count of tries stops the loop if a
    // double click removes nothing; the assertion below then reports what is left.
    for (int tries = 0; Jobs().Record(slot).RecorderCount > 0 && tries < MaxJobRecorders; ++tries)
      DoubleClickDrive(main, Jobs().Record(slot).Recorders[0]);
    ASSERT_EQ(Jobs().Record(slot).RecorderCount, 0);
  }

  // Presses the job window's own Start button with the mouse.
  static void PressStart(JobWindowBase& window) {
    // The toolbar is found by its object name, and the click goes to the widget the toolbar made
    // for the Go action. An ASSERT that fails here ends this helper but not the calling test,
    // which then sees a job that never reached its expected state.
    auto* toolbar = window.findChild<QToolBar*>("tbJob");
    ASSERT_NE(toolbar, nullptr);
    QWidget* button = toolbar->widgetForAction(window.JobButton(RunButton::Go));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Lets the program run until the job has ended.
  static JobRunStateCode RunUntilEnded(int slot) {
    // The job makes progress on this thread's events, so the loop keeps handling them, at most 10
    // ms at a time, and sleeps 1 ms between looks to spare the processor. It looks at the job
    // after each slice and returns as soon as an end state is seen.
    const std::int64_t until = Clock::Instance().NowMs() + kRunLimitMs;
    while (Clock::Instance().NowMs() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      // A job whose window was closed on the way has no state left to read. The loop ends and the
      // function returns Idle, which no caller that waits for Succeeded can mistake for success.
      if (!Jobs().IsOpen(slot)) break;
      const JobRunStateCode code = Jobs().RunState(slot).RunState;
      // This range test relies on the order of the enum: the end states have to stay together from
      // Succeeded to AbortedByUser. A new end state placed outside that range would make the loop
      // run on until the time limit.
      if (code >= JobRunStateCode::Succeeded && code <= JobRunStateCode::AbortedByUser) return code;
      QThread::msleep(1);
    }
    return Jobs().IsOpen(slot) ? Jobs().RunState(slot).RunState : JobRunStateCode::Idle;
  }

  // Returns the path of the new file. The bytes are random so that a disc found later with the
  // same bytes can only come from this image, and the size is counted in sectors of 2048 bytes:
  // 600 sectors make 1,228,800 bytes.
  std::string WriteImage(const std::string& name, int sectors) {
    return data_.Folder().Write(name, testing::RandomImageBytes(sectors));
  }

  // The tests pass the whole data of a disc here, such as a complete image file, while
  // GoodDiscsWith below is given a fragment, such as one line of a recorded text file.
  int GoodDiscsHolding(const std::string& bytes) {
    return testing::GoodDiscsHolding(benchFolder_, bytes);
  }

  int GoodDiscsWith(const std::string& bytes) { return testing::GoodDiscsWith(benchFolder_, bytes); }

  // The data of the disc in a unit's tray.
  std::string DataOfDiscIn(int unitId) {
    // Reads the bench through Update, although the callback changes nothing, so that the state and
    // the track files are looked at in one go. The tracks are joined in their stored order. The
    // result stays empty when the unit is unknown, its tray is empty or its disc is not listed, so
    // callers have to check for that.
    std::string content;
    bench::Bench bench(benchFolder_);
    bench.Update([&](bench::BenchState& state) {
      for (const bench::Unit& unit : state.units) {
        if (unit.id != unitId || unit.tray.disc.empty()) continue;
        const auto& discs = bench::AllDiscs(state);
        const auto disc = discs.find(unit.tray.disc);
        if (disc == discs.end()) continue;
        for (const bench::Track& track : disc->second.tracks)
          content += FileBytes(bench.TrackPath(disc->first, track));
      }
    });
    return content;
  }

  // The job's row in the job list as the user sees it.
  QTreeWidgetItem* JobRow(frmMain& main, int slot) {
    // Positions in the job order count from 1 and rows of the widget from 0, so position 1 is row
    // 0. A position of 0 or less means the job is not in the list and gives null.
    const int index = JobListOrder().IndexOf(slot);
    return index > 0 ? main.lvwJobs->topLevelItem(index - 1) : nullptr;
  }

  // What the user sees of a job that ended well, and the log kept on disk.
  void ExpectSucceededInView(frmMain& main, JobWindowBase& window) {
    // Checks three places that have to agree: the job window's label, the job's row and the log
    // file. It fits jobs with one recorder, since the log line it looks for speaks of one good
    // disc in round 1.
    const int slot = window.Slot();
    const std::string result = window.lblStatus()->text().toStdString();
    EXPECT_NE(result.find(kSucceeded), std::string::npos) << result;
    QTreeWidgetItem* row = JobRow(main, slot);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->text(2).toStdString().find(kSucceeded), std::string::npos)
        << row->text(2).toStdString();
    // The log on disk holds the job's rounds, and its start line names the
    // engine library with its version.
    const std::string log = FileBytes(LogFilePath());
    // For the job in slot 2 this is "Taak 2 Ronde 1 Beëindigd - 1 goede". The slot number and the
    // count are part of the text, so a line of another job or a round with a different count does
    // not match.
    const std::string round = "Taak " + std::to_string(slot) + " Ronde 1 Beëindigd - 1 goede";
    EXPECT_NE(log.find(round), std::string::npos) << log;
    EXPECT_NE(log.find("libQz.so   1.0.0.0   ("), std::string::npos) << log;
  }

};

TEST_F(ProgramInUsersHands, RecordsAnImageJobMadeFromTheMenu) {
  const std::string image = WriteImage("master.iso", 600);
  frmMain& main = StartProgram();
  const int recorder = Drives().IndexOfUnit(bench::kDefaultRecorder1);
  // The tests know the bench's units by id while the program works with its own drive indexes, so
  // the id is translated first. A negative index means that the program did not list the unit, and
  // going on would address a drive that does not exist.
  ASSERT_GE(recorder, 0);

  QTest::keyClick(&main, Qt::Key_I, Qt::ControlModifier);  // "&Beeldtaak"
  LetEventsRun();
  JobWindowBase& window = ActiveJobWindow(main);
  const int slot = window.Slot();
  ASSERT_EQ(Jobs().Record(slot).Kind, JobKindImage);

  auto* file = window.findChild<QComboBox*>("txtFileName");
  ASSERT_NE(file, nullptr);
  QTest::mouseClick(file->lineEdit(), Qt::LeftButton);
  QTest::keyClicks(file->lineEdit(), QString::fromStdString(image));
  // Tab moves the focus on, which ends the editing of the field as it does for a user. The name
  // has to be taken over by the job before the drives are chosen and the job is started.
  QTest::keyClick(file->lineEdit(), Qt::Key_Tab);
  LetEventsRun();

  // Whatever recorders the new job came with are removed first, so that the double click below
  // adds the one wanted. Done on a drive already chosen, the double click would take it away
  // instead.
  ClearJobRecorders(main, slot);
  DoubleClickDrive(main, recorder);
  ASSERT_EQ(Jobs().Record(slot).RecorderCount, 1) << "the double click chose the recorder";
  EXPECT_EQ(Jobs().Record(slot).Recorders[0], recorder);
  EXPECT_EQ(window.lblDriveString()->text().toStdString(), "1 recorder(s)");

  PressStart(window);
  ASSERT_EQ(RunUntilEnded(slot), JobRunStateCode::Succeeded);
  ExpectSucceededInView(main, window);
  // The count is exact: 0 would mean nothing readable was recorded, and 2 would mean that a second
  // drive took part although one recorder was chosen.
  EXPECT_EQ(GoodDiscsHolding(FileBytes(image)), 1);
}

TEST_F(ProgramInUsersHands, CopiesTheReadersDiscAndRecordsAFolderAsADataDisc) {
  frmMain& main = StartProgram();
  const int reader = Drives().IndexOfUnit(bench::kDefaultReader);
  const int recorder = Drives().IndexOfUnit(bench::kDefaultRecorder2);
  ASSERT_GE(reader, 0);
  ASSERT_GE(recorder, 0);

  // A copy job: the reader chosen with Shift+F8, the recorder with F8.
  QTest::keyClick(&main, Qt::Key_C, Qt::ControlModifier);  // "Directe &kopieertaak"
  LetEventsRun();
  JobWindowBase& copy = ActiveJobWindow(main);
  ASSERT_EQ(Jobs().Record(copy.Slot()).Kind, JobKindCopy);
  ClearJobRecorders(main, copy.Slot());
  // The function keys act on the drive selected in the list, so the click has to come before the
  // key. The same order holds for the recorder below.
  ClickDrive(main, reader);
  QTest::keyClick(main.lvwDrives, Qt::Key_F8, Qt::ShiftModifier);
  LetEventsRun();
  EXPECT_EQ(Jobs().Record(copy.Slot()).Reader, reader);
  ClickDrive(main, recorder);
  QTest::keyClick(main.lvwDrives, Qt::Key_F8);
  LetEventsRun();
  ASSERT_EQ(Jobs().Record(copy.Slot()).RecorderCount, 1);
  // The master's data is read before the run, while the disc is known to lie in the reader's tray.
  // The check for empty data matters, because an empty text would make the comparison of discs
  // meaningless.
  const std::string master = DataOfDiscIn(bench::kDefaultReader);
  ASSERT_FALSE(master.empty());
  PressStart(copy);
  ASSERT_EQ(RunUntilEnded(copy.Slot()), JobRunStateCode::Succeeded);
  ExpectSucceededInView(main, copy);
  // The search covers the discs of the bench, and the master itself is one of them. One would
  // therefore mean that the copy is missing or differs.
  EXPECT_EQ(GoodDiscsHolding(master), 2) << "the master and its copy";

  // A data job: a folder added through the folder dialog.
  const std::string folder = data_.Folder().File("reports");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/week1.txt") << "first week\n";
  std::ofstream(folder + "/week2.txt") << "second week\n";
  QTest::keyClick(&main, Qt::Key_D, Qt::ControlModifier);  // "&Gegevenstaak"
  LetEventsRun();
  JobWindowBase& dataJob = ActiveJobWindow(main);
  ASSERT_EQ(Jobs().Record(dataJob.Slot()).Kind, JobKindData);
  answers_.ExpectPath(QuestionKind::Folder, folder);
  QTest::keyClick(&main, Qt::Key_E, Qt::AltModifier);  // "B&ewerken"
  LetEventsRun();
  QMenu* edit = main.Menu("mnuEdit");
  ASSERT_NE(edit, nullptr);
  // Checked before the letter is typed, because a key sent to a menu that did not open would
  // choose nothing and the test would fail much later, at the missing files.
  ASSERT_TRUE(edit->isVisible());
  QTest::keyClick(edit, Qt::Key_M);  // "&Map toevoegen..."
  LetEventsRun();
  ClearJobRecorders(main, dataJob.Slot());
  DoubleClickDrive(main, recorder);
  ASSERT_EQ(Jobs().Record(dataJob.Slot()).RecorderCount, 1);
  PressStart(dataJob);
  ASSERT_EQ(RunUntilEnded(dataJob.Slot()), JobRunStateCode::Succeeded);
  ExpectSucceededInView(main, dataJob);
  // A good disc on the bench carries the folder's files.
  EXPECT_EQ(GoodDiscsWith("second week\n"), 1);
}

TEST_F(ProgramInUsersHands, WritesADataJobToTheTapeUnitAsADdpMaster) {
  frmMain& main = StartProgram();
  const std::string folder = data_.Folder().File("master");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/title.txt") << "the pressing plant's master\n";
  JobWindowBase& dataJob = NewDataJobWithFolder(main, folder);

  // E&xtra, DLT-t&ape, &Gegevenstaak vastleggen op tape: the builder makes
  // the job's image, writes it to tape and says so.
  const int asked = answers_.Asked();
  answers_.ExpectMessage("Bewerking met succes voltooid.", 0);
  QTest::keyClick(&main, Qt::Key_X, Qt::AltModifier);
  LetEventsRun();
  QMenu* tools = main.Menu("mnuTools");
  ASSERT_TRUE(tools && tools->isVisible());
  // Index 2 is the item that writes the job's own data to tape. It is checked before the letter
  // keys, since a disabled item would ignore them and leave the cause unclear.
  ASSERT_TRUE(main.Action("mnuToolsDLTWrite", 2)->isEnabled());
  QTest::keyClick(tools, Qt::Key_A);
  LetEventsRun();
  QMenu* tape = main.Menu("mnuToolsDLTTape");
  ASSERT_TRUE(tape && tape->isVisible());
  QTest::keyClick(tape, Qt::Key_G);
  LetEventsRun();
  EXPECT_EQ(answers_.Asked(), asked + 1) << answers_.LastQuestion().text;

  // The tape's third file holds the image, and with it the folder's file.
  std::ostringstream listed, errors;
  // The tape is read back with the bench's own control tool and not with the program, so what is
  // compared is what really stands on the tape. The tool returns 0 on success, and its error text
  // is shown otherwise.
  ASSERT_EQ(bench::RunBenchCtl({"--bench", benchFolder_, "tape", std::to_string(bench::kDefaultTapeUnit),
                                "export", data_.Folder().File("tape")},
                               listed, errors),
            0)
      << errors.str();
  // The folder's text is looked for inside the exported image, which shows that the user's file
  // went all the way from the folder through the image to the tape.
  EXPECT_NE(FileBytes(data_.Folder().File("tape") + "/file08.dat").find("the pressing plant's master\n"),
            std::string::npos);
  // The first 8 characters are compared because "DDP 2.00" is exactly that long; what follows it
  // in the file is left open.
  EXPECT_EQ(FileBytes(data_.Folder().File("tape") + "/file02.dat").substr(0, 8), "DDP 2.00");
  EXPECT_FALSE(std::filesystem::exists(TapeImagePath(dataJob.Slot()))) << "the image is gone";
}

// ---- A recording server and its client ----------------------------------------

// The client's run of this test program names the server folder here.
constexpr char kServerFolderVariable[] = "VELTODVD_TEST_SERVER_FOLDER";

// Watches a server job's looks into its folder. Before each look it keeps a
// copy of the image of every ticket waiting there (the server deletes a
// submission once it is recorded); after the look it counts the tickets the
// look left waiting.
class ServerFolderWatch : public QObject {
public:
  // Create it once the server is in standby and before a client can send, or a look at the folder
  // could pass unseen. The copies folder has to exist already and to outlive the watch, because
  // the images are written there during the run.
  ServerFolderWatch(JobWindowBase& server, std::string folder, std::string copies)
      : slot_(server.Slot()), folder_(std::move(folder)), copies_(std::move(copies)) {
    QTimer* timer = server.tmrTimer();
    // An event filter sees the timer's event before the timer itself does, and the timer sends
    // timeout only when it handles that event. BeforeLook therefore always runs ahead of the
    // window's handler, when the ticket and its image still lie in the folder.
    timer->installEventFilter(this);
    // Connected after the window's own handler: it runs once the look is done.
    connect(timer, &QTimer::timeout, this, [this] { AfterLook(); });
  }

  // The image a ticket brought, as the server found it.
  std::string ImageOf(const std::string& base) const {
    // The name goes without its ending: "JJRJ001" reads JJRJ001.dcp from the copies folder, which
    // still holds it after the server has deleted its own.
    return FileBytes((copies_ / (base + ".dcp")).string());
  }
  int LooksThatFoundATicket() const { return looksThatFound_; }
  int TicketsLeftWaiting() const { return leftWaiting_; }

protected:
  // Only ticks that come while the server waits count as looks; ticks during a recording leave
  // waiting_ empty, so AfterLook passes them over. The result is false so that the event still
  // reaches the timer; true would swallow it and the server would never look.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer && ServerWaitsForTicket(slot_)) BeforeLook();
    return false;
  }

private:
  void BeforeLook() {
    namespace fs = std::filesystem;
    waiting_.clear();
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields no entries instead of an
    // exception, which would otherwise be thrown in the middle of Qt's event handling.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
      if (entry.path().extension() != ".go") continue;
      waiting_.push_back(entry.path().string());
      const fs::path image = fs::path(entry.path()).replace_extension(".dcp");
      // The image has the ticket's name with another ending, so JJRJ001.go leads to JJRJ001.dcp.
      // If the ticket is met again at a later look, skip_existing keeps the first copy, and a
      // missing image sets the error code and throws nothing.
      fs::copy_file(image, copies_ / image.filename(), fs::copy_options::skip_existing, error);
    }
  }
  void AfterLook() {
    // A look at a folder without tickets is not counted, so the time the client needs to start
    // does not raise the number.
    if (waiting_.empty()) return;
    ++looksThatFound_;
    // Adds 1 for each ticket file still there after the look. A ticket taken at once gives one
    // look and 0 left; a ticket taken only at the second look would give two looks and 1 left.
    for (const std::string& ticket : waiting_) leftWaiting_ += std::filesystem::exists(ticket);
    waiting_.clear();
  }

  int slot_;
  std::string folder_;
  std::filesystem::path copies_;
  // Holds the tickets of the look in progress. BeforeLook fills it, AfterLook counts and empties
  // it, and between looks it stays empty.
  std::vector<std::string> waiting_;
  int looksThatFound_ = 0;
  int leftWaiting_ = 0;
};

// The client's half of the test below, run by it as a program of its own
// on its own data folder and bench: a data job of one folder, sent to the
// server folder with three copies, typed into "Externe server".
TEST_F(ProgramInUsersHands, SendsADataJobOfThreeCopiesToTheServerFolder) {
  // The variable is set only in the environment of the process that the server's test starts. In
  // an ordinary run it is missing and the test is skipped, since it would have no folder to send
  // to.
  const char* shared = std::getenv(kServerFolderVariable);
  if (!shared) GTEST_SKIP() << "the client of the recording server's test, started by it";
  frmMain& main = StartProgram();
  const std::string folder = data_.Folder().File("catalogue");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/spring.txt") << "the spring catalogue\n";
  NewDataJobWithFolder(main, folder);

  // Has to be arranged before the menu command, because the dialog runs its own event loop and the
  // key that opens it does not return to the test until then. Both fields are selected first, so
  // the typed text replaces what they held and is not added to it.
  testing::OnNextModal<frmRemote>([&](frmRemote& remote) {
    remote.txtCopies->selectAll();
    QTest::keyClicks(remote.txtCopies, "3");
    remote.txtServerFolder->selectAll();
    QTest::keyClicks(remote.txtServerFolder, shared);
    QTest::mouseClick(remote.btnOK, Qt::LeftButton);
  });
  // B&ewerken, E&xtra, "Verzenden naar exte&rne server...".
  QTest::keyClick(&main, Qt::Key_E, Qt::AltModifier);
  LetEventsRun();
  QTest::keyClick(main.Menu("mnuEdit"), Qt::Key_X);
  LetEventsRun();
  QMenu* extra = main.Menu("mnuEditDataTools");
  ASSERT_TRUE(extra && extra->isVisible());
  QTest::keyClick(extra, Qt::Key_R);
  // The submission is finished when no modal window is left. The setting checked after it shows
  // that the dialog was accepted with this folder, and the exit code of this process carries the
  // outcome to the server's test.
  ASSERT_TRUE(
      testing::RunEventsUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(Settings().LastServerFolder, shared);
}

// A recording server and a client, two programs with data folders and
// benches of their own and one shared folder: the server waits in standby;
// the client (this test program started again, as above) sends a data job
// of three copies; the server takes the ticket at the first look that finds
// it, records the copies, deletes the submission and waits again. Bad
// tickets dropped into the folder are refused and touch nothing elsewhere.
TEST_F(ProgramInUsersHands, ARecordingServerRecordsWhatAnotherProgramSendsAndWaitsAgain) {
  // Keeps a process that is itself a client from acting as a server too, which would make it start
  // yet another client.
  if (std::getenv(kServerFolderVariable)) GTEST_SKIP() << "this is the client's run";
  // Both folders are declared before the watch, so they are destroyed after it and stay in place
  // as long as it may still copy.
  testing::TempFolder shared;
  testing::TempFolder taken;
  frmMain& main = StartProgram();
  QTest::keyClick(&main, Qt::Key_E, Qt::ControlModifier);  // "&Servertaak"
  LetEventsRun();
  // The cast to a reference throws if the shortcut opened another kind of job, so the server's own
  // fields below are not used on a wrong window.
  auto& server = dynamic_cast<frmJobServer&>(ActiveJobWindow(main));
  const int slot = server.Slot();
  ClearJobRecorders(main, slot);
  DoubleClickDrive(main, Drives().IndexOfUnit(bench::kDefaultRecorder1));
  QTest::mouseClick(server.txtServerFolder(), Qt::LeftButton);
  QTest::keyClicks(server.txtServerFolder(), QString::fromStdString(shared.Path()));
  PressStart(server);
  // Start does not record yet: the server job goes to standby and looks into its folder by timer
  // until a ticket comes.
  ASSERT_TRUE(ServerWaitsForTicket(slot));
  EXPECT_EQ(server.lblGoStatus()->text().toStdString(), "Standby");
  ServerFolderWatch watch(server, shared.Path(), taken.Path());

  QProcess client;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kServerFolderVariable, QString::fromStdString(shared.Path()));
  client.setProcessEnvironment(environment);
  // Both output channels of the client are merged, so that the message of the exit code check
  // below can show all it wrote, its failed expectations included.
  client.setProcessChannelMode(QProcess::MergedChannels);
  // The same test program is started again with a filter that names just the client's test. The
  // filter repeats that test's name, so renaming the test means changing it here as well.
  client.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=ProgramInUsersHands.SendsADataJobOfThreeCopiesToTheServerFolder"});
  ASSERT_TRUE(client.waitForStarted());
  // Both conditions are needed. The server also waits before anything has come, and three good
  // discs can be counted a moment before it has cleaned up and gone back to standby.
  const auto recorded = [&] {
    return Jobs().RunState(slot).GoodCount == 3 && ServerWaitsForTicket(slot);
  };
  // The server works on timers in this process, so events have to be handled while the client
  // runs; waiting on the process alone would stop the server. A client that fails ends the wait at
  // once, while one that succeeds is waited for together with the recording.
  ASSERT_TRUE(testing::RunEventsUntil([&] {
    return client.state() == QProcess::NotRunning &&
           (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0 || recorded());
  }));
  ASSERT_EQ(client.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(client.exitCode(), 0) << client.readAll().toStdString();
  EXPECT_EQ(watch.LooksThatFoundATicket(), 1);
  EXPECT_EQ(watch.TicketsLeftWaiting(), 0) << "the first look that found the ticket took it";
  bench::ImageLayout image;
  ASSERT_EQ(bench::DescribeImage(taken.File("JJRJ001.dcp"), image), 1);
  ASSERT_EQ(image.offsets.size(), 1u);
  // The image file starts with bytes that are not disc data. The single offset tells where the
  // data begins, and what follows it is what the recorded discs have to hold. The copy kept by the
  // watch is used because the server has deleted the original.
  const std::string submitted =
      watch.ImageOf("JJRJ001").substr(static_cast<std::size_t>(image.offsets.at(0)));
  EXPECT_EQ(GoodDiscsHolding(submitted), 3);
  EXPECT_EQ(GoodDiscsWith("the spring catalogue\n"), 3);
  // An empty folder proves that the ticket and its image have both gone, and that the server left
  // no files of its own behind.
  EXPECT_TRUE(std::filesystem::is_empty(shared.Path())) << "the submission is gone";
  EXPECT_EQ(server.lblGoStatus()->text().toStdString(), "Standby");

  // Tickets with no copies and with an image up the tree are put aside.
  testing::TempFolder elsewhere;
  const std::string x = elsewhere.Write("x", "not the server's");
  // Works because the temporary folders lie side by side. With the shared folder at tmp/a and the
  // other at tmp/b the path is ../b/x, which leads from the first folder to the file in the
  // second.
  const std::string upTheTree =
      "../" + std::filesystem::path(elsewhere.Path()).filename().string() + "/x";
  // The first ticket has a proper image path but asks for 0 copies; the second asks for 1 copy but
  // points outside the folder. Each has one thing wrong, so each refusal has one cause.
  for (const auto& [name, copies, path] : {std::tuple{"JJRJ002", 0, shared.File("JJRJ002.dcp")},
                                           std::tuple{"JJRJ003", 1, upTheTree}}) {
    // The image is written before its ticket, since the server goes by the .go file and may look
    // at any moment once that exists.
    shared.Write(std::string(name) + ".dcp", "image");
    ServerTicket ticket;
    ticket.Copies = copies;
    ticket.ImagePath = path;
    ticket.TicketPath = shared.File(std::string(name) + ".go");
    ASSERT_TRUE(WriteServerTicket(ticket));
  }
  // A refused ticket is renamed with .refused at its end. It no longer ends in .go, so later looks
  // do not take it up again, while the sender can still find it.
  ASSERT_TRUE(testing::RunEventsUntil([&] {
    return std::filesystem::exists(shared.File("JJRJ002.go.refused")) &&
           std::filesystem::exists(shared.File("JJRJ003.go.refused"));
  }));
  // Still 3, so neither ticket led to a disc. The next checks show that the file outside the
  // folder and the refused image were left as they were, and that the server goes on waiting after
  // a refusal.
  EXPECT_EQ(Jobs().RunState(slot).GoodCount, 3);
  EXPECT_EQ(FileBytes(x), "not the server's");
  EXPECT_EQ(FileBytes(shared.File("JJRJ003.dcp")), "image");
  EXPECT_TRUE(ServerWaitsForTicket(slot));

  // Stop in standby: the job can be edited again.
  auto* toolbar = server.findChild<QToolBar*>("tbJob");
  QTest::mouseClick(toolbar->widgetForAction(server.JobButton(RunButton::Stop)), Qt::LeftButton);
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Idle);
  // The folder field can be changed again, which tells the user that the job has truly stopped and
  // is not just pausing between looks.
  EXPECT_TRUE(server.txtServerFolder()->isEnabled());
}

// ---- The starter -----------------------------------------------------------------

TEST_F(ProgramInUsersHands, TheStarterGreetsTheUserAndItsDataPictureOpensADataJob) {
  // The setting has to be saved before the start, because the starter is shown while the program
  // starts. For the same reason the answer to its window is arranged before StartProgram.
  Settings().ShowStarter = -1;
  SaveSettings();
  bool greeted = false;
  testing::OnNextModal<frmStarter>([&greeted](frmStarter& starter) {
    greeted = true;
    QTest::mouseClick(starter.Picture(kStarterData), Qt::LeftButton);
  });
  frmMain& main = StartProgram();
  // Checked on its own, because a data job opened in some other way would satisfy the next lines
  // without the starter ever having been shown.
  EXPECT_TRUE(greeted);
  ASSERT_EQ(CountOpenJobs(), 1);
  EXPECT_EQ(Jobs().Record(ActiveJob()).Kind, JobKindData);
  main.Action("mnuWindowCloseAll")->trigger();

  // From the File menu, "Niet opnieuw tonen" keeps it away at the next start.
  testing::OnNextModal<frmStarter>([](frmStarter& starter) {
    // The click goes 8 pixels from the left edge, halfway down, onto the box itself. A check box
    // can be wider than its box and text, and a click in the middle might then hit nothing.
    QTest::mouseClick(starter.chkStarterNoShow, Qt::LeftButton, {},
                      QPoint(8, starter.chkStarterNoShow->height() / 2));
    starter.close();
  });
  main.Action("mnuFileNew")->trigger();
  EXPECT_EQ(Settings().ShowStarter, 0);
}

TEST_F(ProgramInUsersHands, TheMastersImageLeavesTheTrayOfADriveAStartedJobReadsFrom) {
  // Without a robot the master's image is made in the first drive, the reader.
  ASSERT_TRUE(bench::Bench(benchFolder_).Update([](bench::BenchState& state) { state.robots.clear(); }));
  frmMain& main = StartProgram();
  const int reader = Drives().IndexOfUnit(bench::kDefaultReader);
  ASSERT_EQ(MasterImageDrive(), reader);
  // The reader's tray stands open: no disc can be read there.
  ClickDrive(main, reader);
  // Index 1 opens the tray of the selected drive, which is why the reader is clicked first.
  main.Action("mnuDriveEjectClose", 1)->trigger();
  // Looks the tray up on the bench each time it is called, so it shows what the drive really did
  // and not what the program believes.
  const auto trayOpen = [this] {
    bool open = false;
    bench::Bench(benchFolder_).Update([&](bench::BenchState& state) {
      for (const bench::Unit& unit : state.units)
        if (unit.id == bench::kDefaultReader) open = unit.tray.open;
    });
    return open;
  };
  ASSERT_TRUE(trayOpen());
  main.Action("mnuNewJob", NewJobIndexOfKind(JobKindCopy))->trigger();
  LetEventsRun();
  const int slot = ActiveJob();
  Jobs().Record(slot).Reader = reader;
  // The job is put into the queue by hand, without a real start. The queued state together with
  // the reader set above is enough to make the drive count as in use.
  Jobs().RunState(slot).RunState = JobRunStateCode::Queued;
  int beeps = 0;
  // The refusal can be noticed here by a beep alone, so the hook counts beeps in place of sounding
  // them. Exactly one is expected below.
  JobExecutionHooks().beep = [&beeps](std::uint32_t) { ++beeps; };
  BuildMasterImage(nullptr);  // no message: the drive is refused first
  EXPECT_EQ(beeps, 1);
  // Making an image would have to close the tray first. A tray that is still open shows that the
  // refusal came before the drive was touched.
  EXPECT_TRUE(trayOpen());
  Jobs().RunState(slot).RunState = JobRunStateCode::Idle;
  main.Action("mnuWindowCloseAll")->trigger();
}

// ---- Tools ---------------------------------------------------------------------

TEST_F(ProgramInUsersHands, ThePostGapCheckRepairsAnImageOnceAndNeverOneAStartedJobUses) {
  frmMain& main = StartProgram();
  const std::string image = WriteImage("track.iso", 300);
  // Asks the file system anew at each call, so the same expression serves before and after the
  // repairs.
  const auto size = [&] { return std::filesystem::file_size(image); };
  const auto before = size();
  QAction* check = main.Action("mnuToolsCheckAddPostGap");
  answers_.ExpectPath(QuestionKind::OpenFile, image)
      .ExpectMessage("Bewerking met succes voltooid.", 0);
  check->trigger();
  // A post-gap of 150 sectors of 2048 bytes adds 307,200 bytes: the image grows from 614,400 to
  // 921,600. The second run finds the gap already there and has to leave the size alone, or each
  // check would make the file longer.
  EXPECT_EQ(size(), before + 150 * 2048);
  answers_.ExpectPath(QuestionKind::OpenFile, image)
      .ExpectMessage("heeft reeds een geldige afsluitinterval", 0);
  check->trigger();
  EXPECT_EQ(size(), before + 150 * 2048);

  // An image job waiting in the queue writes discs from the file.
  const std::string other = WriteImage("queued.iso", 300);
  main.Action("mnuNewJob", NewJobIndexOfKind(JobKindImage))->trigger();
  LetEventsRun();
  const int slot = ActiveJob();
  ASSERT_GT(slot, 0);
  Jobs().Record(slot).ImagePath = other;
  // The state is set directly, so no recording begins and the file stays as it is unless the check
  // itself writes to it.
  Jobs().RunState(slot).RunState = JobRunStateCode::Queued;
  answers_.ExpectPath(QuestionKind::OpenFile, other)
      .ExpectMessage("wordt gebruikt door een gestarte taak", 0);
  check->trigger();
  // Still 614,400 bytes. This image has no post-gap either, so it is the queued job alone that
  // keeps the repair away from it.
  EXPECT_EQ(std::filesystem::file_size(other), 300u * 2048);
  Jobs().RunState(slot).RunState = JobRunStateCode::Idle;

  answers_.ExpectPath(QuestionKind::OpenFile, data_.Folder().File("gone.iso"))
      .ExpectMessage("Het bestand '" + data_.Folder().File("gone.iso") + "' is niet gevonden.", 0);
  check->trigger();
  main.Action("mnuWindowCloseAll")->trigger();
}

TEST_F(ProgramInUsersHands, TheDriveTuningIsRefusedWhileAJobWaitsInTheQueue) {
  frmMain& main = StartProgram();
  int shown = 0;
  // The program's own hook is kept and put back at the end, because the replacement refers to a
  // counter that lives only as long as this test.
  const auto programsOwn = ToolsCommandExecutionHooks().showDrivesSetting;
  ToolsCommandExecutionHooks().showDrivesSetting = [&shown](frmMain&) { ++shown; };
  main.Action("mnuNewJob", NewJobIndexOfKind(JobKindImage))->trigger();
  LetEventsRun();
  const int slot = ActiveJob();
  Jobs().RunState(slot).RunState = JobRunStateCode::Queued;
  answers_.ExpectMessage(kStopJobsFirst, 0);
  // The first call meets the queued job and stops at the message, so the counter stays 0. The
  // second comes after the job is idle again and gets through to the dialog.
  DrivesSettingCommand();
  EXPECT_EQ(shown, 0);
  Jobs().RunState(slot).RunState = JobRunStateCode::Idle;
  DrivesSettingCommand();
  EXPECT_EQ(shown, 1);
  // The auto-insert panel of the status bar runs the same command.
  StatusPanelDoubleClick(5);
  EXPECT_EQ(shown, 2);
  ToolsCommandExecutionHooks().showDrivesSetting = programsOwn;
  main.Action("mnuWindowCloseAll")->trigger();
}

TEST_F(ProgramInUsersHands, TheDriveTuningSwitchesAutoInsertAndOffersTheRestart) {
  frmMain& main = StartProgram();
  win::HKEY service = 0;
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE,
                                "SYSTEM\\CurrentControlSet\\Services\\Cdrom", &service),
            win::ERROR_SUCCESS);
  const std::uint32_t on = 1;
  // Auto-insert is switched on first, so that the 0 read later can only come from the dialog.
  win::RegSetValueEx(service, "Autorun", win::REG_DWORD, &on, sizeof on);
  testing::OnNextModal<frmDrivesSettingNT>([](frmDrivesSettingNT& dialog) {
    QTest::mouseClick(dialog.optOff, Qt::LeftButton);
    QTest::mouseClick(dialog.btnRestart, Qt::LeftButton);
  });
  // Two messages follow each other: the question whether to restart, then the request to restart
  // the computer. The answers are arranged in that order, before the command that leads to them.
  answers_.ExpectMessage("opnieuw wilt opstarten", 0).ExpectMessage("Start de computer opnieuw op",
                                                                    0);
  main.Action("mnuToolsDrivesSetting")->trigger();
  // Starts at 99, a value that the setting never has here. If the query failed, 99 would remain
  // and the comparison with 0 would fail too.
  std::uint32_t autorun = 99, size = sizeof autorun;
  win::RegQueryValueEx(service, "Autorun", nullptr, &autorun, &size);
  EXPECT_EQ(autorun, 0u);
  win::RegCloseKey(service);

  // The about command with Ctrl held shows the engine's supported drives.
  testing::OnNextModal<frmDriveSupport>([](frmDriveSupport& window) {
    // The list of supported drives fills while events run, and the total appears when it is
    // complete. Counting the rows before that could find none.
    ASSERT_TRUE(testing::RunEventsUntil([&] { return window.lblTotal->isVisible(); }));
    EXPECT_GT(window.lvwDrives->topLevelItemCount(), 0);
    QTest::mouseClick(window.btnOK, Qt::LeftButton);
  });
  AboutCommand(true);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---- Every command of a fresh program ----------------------------------------

// The robotics library's own dialogs, as the Robot menu calls them.
class RobotDialogs : public RoboticsInterface {
public:
  int Robo_Services(int unit, int) override {
    calls.push_back("services " + std::to_string(unit));
    return 1;
  }
  int Robo_Movements(int unit) override {
    calls.push_back("movements " + std::to_string(unit));
    return 1;
  }
  int Robo_Options() override {
    calls.push_back("options");
    return 1;
  }
  int Robo_JobBeginsOrEnds(const std::vector<std::int32_t>&, int, int) override { return 0; }
  int Robo_PostMoveDisc(int, int, int, int) override { return 0; }
  int Robo_CheckMoveDisc(int) override { return 0; }
  int Robo_PostMoveAndPrint(int, int, int, std::string&, const std::string&, int) override {
    return 0;
  }
  int Robo_CheckPrinting(int) override { return 0; }
  int Robo_CheckAccumulator(int) override { return 0; }
  // Compared as a whole, so an extra or repeated call fails the check just as a missing one does.
  std::vector<std::string> calls;
};


// The window a command opened modally, closed again once seen: its object
// name, or its class when it has none; empty when none opened.
std::string ModalWindowOf(QAction& command) {
  std::string seen;
  // A std::function, so that the lambda can name itself and set the timer again. It looks every 10
  // ms until a modal window appears, closes that window and then stops.
  std::function<void()> watch;
  watch = [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      seen = modal->objectName().isEmpty() ? modal->metaObject()->className()
                                            : modal->objectName().toStdString();
      modal->close();
      return;
    }
    QTimer::singleShot(10, watch);
  };
  // The timer is set before the command is triggered, because trigger does not return while the
  // modal window runs its event loop. It is inside that loop that the watch finds the window and
  // closes it.
  QTimer::singleShot(0, watch);
  command.trigger();
  QCoreApplication::processEvents();
  return seen;
}

// Whether the user can reach the command: it and every menu above it are
// shown and enabled.
bool Reachable(const QAction& action) {
  if (!action.isVisible() || !action.isEnabled()) return false;
  // Walks up the chain of parents and asks the menus among them, passing over other objects. An
  // item of a submenu is out of reach when the submenu is hidden, even if the item itself is shown
  // and enabled.
  for (const QObject* up = action.parent(); up; up = up->parent()) {
    if (const auto* menu = qobject_cast<const QMenu*>(up))
      if (!menu->menuAction()->isVisible() || !menu->menuAction()->isEnabled()) return false;
  }
  return true;
}

TEST_F(ProgramInUsersHands, EveryCommandOfAFreshProgramWorksOrIsDisabled) {
  frmMain& main = StartProgram();
  const auto trayOpen = [this](int unitId) {
    bool open = false;
    bench::Bench(benchFolder_).Update([&](bench::BenchState& state) {
      for (const bench::Unit& unit : state.units)
        if (unit.id == unitId) open = unit.tray.open;
    });
    return open;
  };
  // Counts on no job being open when it starts and closes its own again, so the entries can run
  // one after another. The text it returns names the step that went wrong.
  const auto jobOpened = [](std::int32_t kind) {
    return [kind](frmMain& window) -> std::string {
      window.Action("mnuNewJob", NewJobIndexOfKind(kind))->trigger();
      LetEventsRun();
      if (CountOpenJobs() != 1) return std::string("no job window");
      const int slot = ActiveJob();
      if (slot == 0 || Jobs().Record(slot).Kind != kind) return std::string("another kind");
      window.Action("mnuWindowCloseAll")->trigger();
      return CountOpenJobs() == 0 ? std::string() : std::string("not closed");
    };
  };
  // Triggers the command twice and reads the state three times. That proves both that it changes
  // something and that it changes it back, and leaves the window as the next command expects it.
  const auto toggles = [](const char* name, std::function<bool(frmMain&)> state) {
    return [name, state](frmMain& window) -> std::string {
      const bool before = state(window);
      window.Action(name)->trigger();
      const bool after = state(window);
      window.Action(name)->trigger();  // back as it was
      return after != before && state(window) == before ? std::string() : "no change";
    };
  };
  const auto explorerOpened = [](int pane) {
    return [pane](frmMain& window) -> std::string {
      window.Action("mnuDriveDiscInfo", pane)->trigger();
      LetEventsRun();
      const int reader = Drives().IndexOfUnit(bench::kDefaultReader);
      auto* explorer = qobject_cast<frmDiscDriveExplorer*>(Drives()[reader].Explorer.data());
      if (!explorer || explorer->PaneMode() != pane) return std::string("no explorer");
      explorer->close();
      // The closed explorer is destroyed only when its deferred deletion is delivered, which
      // handling events does not do here. The drive is checked after that, when nothing of the
      // window can still hold it.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return Drives()[reader].UseState == kDriveFree ? std::string() : "drive still held";
    };
  };
  const auto asksForAFile = [this](const char* name) {
    return [this, name](frmMain& window) -> std::string {
      answers_.ExpectCancel(QuestionKind::OpenFile);
      window.Action(name)->trigger();
      return answers_.LastQuestion().kind == QuestionKind::OpenFile ? "" : "no file dialog";
    };
  };
  const auto opensLink = [this](const char* name, std::string link) {
    return [this, name, link](frmMain& window) -> std::string {
      opened_.clear();
      window.Action(name)->trigger();
      // Compares the end of the opened address only, because the help file is opened with the
      // folder of the installation in front: any path that ends in /Html/Index.htm passes. The
      // count of one excludes a second page opened by the same click.
      return opened_.size() == 1 && opened_[0].size() >= link.size() &&
                     opened_[0].compare(opened_[0].size() - link.size(), link.size(), link) == 0
                 ? ""
                 : "opened " + (opened_.empty() ? std::string("nothing") : opened_[0]);
    };
  };
  // What each command a fresh program offers does; it is run by the table,
  // and an empty answer means it did what it should.
  using Effect = std::function<std::string(frmMain&)>;
  // The keys are written as the program's command list writes them, with the index in brackets for
  // commands that form a group. A key spelt differently would be reported twice, as an unknown
  // command and as one not offered.
  std::map<std::string, Effect> effects = {
      {"mnuNewJob(0)", jobOpened(JobKindCopy)},
      {"mnuNewJob(1)", jobOpened(JobKindStream)},  // offered while a robot is connected
      {"mnuNewJob(2)", jobOpened(JobKindImage)},
      {"mnuNewJob(3)", jobOpened(JobKindData)},
      {"mnuNewJob(4)", jobOpened(JobKindAudio)},
      {"mnuNewJob(5)", jobOpened(JobKindVideoCd)},
      {"mnuNewJob(6)", jobOpened(JobKindServer)},  // offered while a robot is connected
      {"mnuFileOpen",
       [this](frmMain& window) -> std::string {
         answers_.ExpectCancel(QuestionKind::OpenFile);
         window.Action("mnuFileOpen")->trigger();
         return answers_.LastQuestion().kind == QuestionKind::OpenFile ? "" : "no file dialog";
       }},
      {"mnuViewToolbar", toggles("mnuViewToolbar", [](frmMain& w) { return w.tbMain->isVisible(); })},
      {"mnuViewToolbarRobo",
       toggles("mnuViewToolbarRobo", [](frmMain& w) { return w.tbRobo->isVisible(); })},
      {"mnuViewStatusBar",
       toggles("mnuViewStatusBar", [](frmMain& w) { return w.sbrMain->isVisible(); })},
      {"mnuViewJobList", toggles("mnuViewJobList", [](frmMain& w) { return w.lvwJobs->isVisible(); })},
      {"mnuViewReverse",
       toggles("mnuViewReverse", [](frmMain&) { return Settings().ReverseDriveSort != 0; })},
      {"mnuViewShowLog",
       toggles("mnuViewShowLog", [this](frmMain&) { return program_->LogWindow()->isVisible(); })},
      {"mnuViewLargeIcons",
       [](frmMain& window) -> std::string {
         window.Action("mnuViewLargeIcons")->trigger();
         const bool large = Settings().LargeIcons != 0;
         // Switching back to the details view tests that command as well and restores the view,
         // which is why its own entry below does nothing.
         window.Action("mnuViewDetails")->trigger();
         return large && Settings().LargeIcons == 0 ? "" : "view unchanged";
       }},
      {"mnuViewDetails", [](frmMain&) { return std::string(); }},  // run with the large icons
      {"mnuDriveCheckDisc",
       [this](frmMain& window) -> std::string {
         answers_.ExpectMessage("Controleer in de kolom Status", 1);  // Annuleren
         window.Action("mnuDriveCheckDisc")->trigger();
         return answers_.LastQuestion().text.find("Controleer") != std::string::npos
                    ? ""
                    : "no check";
       }},
      {"mnuDriveEjectClose(1)",
       [trayOpen](frmMain& window) -> std::string {
         window.Action("mnuDriveEjectClose", 1)->trigger();
         return trayOpen(bench::kDefaultReader) ? "" : "tray still closed";
       }},
      {"mnuDriveEjectClose(2)",
       [trayOpen](frmMain& window) -> std::string {
         window.Action("mnuDriveEjectClose", 2)->trigger();
         return trayOpen(bench::kDefaultReader) ? "tray still open" : "";
       }},
      {"mnuToolsReScan",
       [](frmMain& window) -> std::string {
         const int before = Drives().DriveCount();
         window.Action("mnuToolsReScan")->trigger();
         // Both the program's drive table and the rows on the screen have to keep their number,
         // since a new scan could restore one and lose the other.
         return Drives().DriveCount() == before && window.lvwDrives->topLevelItemCount() == before
                    ? ""
                    : "drives lost";
       }},
      {"mnuToolsDCXFinder",
       [](frmMain& window) -> std::string {
         return ModalWindowOf(*window.Action("mnuToolsDCXFinder")) == "frmDCXFinder"
                    ? ""
                    : "no file finder";
       }},
      {"mnuDriveDiscInfo(0)", explorerOpened(0)},
      {"mnuDriveDiscInfo(1)", explorerOpened(1)},
      {"mnuDriveDiscInfo(2)", explorerOpened(2)},
      {"mnuToolsDrivesSetting",
       [](frmMain& window) -> std::string {
         return ModalWindowOf(*window.Action("mnuToolsDrivesSetting")) == "frmDrivesSettingNT"
                    ? ""
                    : "no drive tuning";
       }},
      {"mnuHelpAbout",
       [](frmMain& window) -> std::string {
         return ModalWindowOf(*window.Action("mnuHelpAbout")) == "frmAbout" ? "" : "no about window";
       }},
      {"mnuToolsDLTDetect",
       [this](frmMain& window) -> std::string {
         answers_.ExpectMessage("DLT-tape:\r\n\r\nTAPERON DLT-8000S", 0);
         window.Action("mnuToolsDLTDetect")->trigger();
         // The scripted answer matched the name of the unit; this looks in the same message for
         // its address on the bus, so both are known to be shown.
         return answers_.LastQuestion().text.find("Host:2 ID:4") != std::string::npos
                    ? ""
                    : "no tape unit shown";
       }},
      {"mnuToolsDLTWrite(1)",
       [this](frmMain& window) -> std::string {
         answers_.ExpectCancel(QuestionKind::OpenFile);
         window.Action("mnuToolsDLTWrite", 1)->trigger();
         return answers_.LastQuestion().kind == QuestionKind::OpenFile ? "" : "no file dialog";
       }},
      {"mnuFileExit", [](frmMain&) { return std::string(); }},  // run last
      {"mnuDriveExplProp(1)",
       [this](frmMain& window) -> std::string {
         window.Action("mnuDriveExplProp", 1)->trigger();
         return started_.size() == 1 && started_[0] == "xdg-open " + DriveRootFolder('D')
                    ? ""
                    : "no file manager on the drive";
       }},
      {"mnuDriveExplProp(2)", [](frmMain&) { return std::string(); }},  // the desktop's sheet
      {"mnuToolsDCXProperties", asksForAFile("mnuToolsDCXProperties")},
      {"mnuToolsCheckAddPostGap", asksForAFile("mnuToolsCheckAddPostGap")},
      {"mnuToolsTile",
       [](frmMain& window) -> std::string {
         window.Action("mnuToolsTile")->trigger();  // no file manager window to tile beside
         return window.Action("mnuToolsUntile")->isEnabled() ? "untile offered" : "";
       }},
      {"mnuFileNew",
       [](frmMain& window) -> std::string {
         return ModalWindowOf(*window.Action("mnuFileNew")) == "frmStarter" ? "" : "no starter";
       }},
      {"mnuFilePrinterSetupDlg",
       [this](frmMain& window) -> std::string {
         // The printer dialog, or where no printer is installed the message that says so.
         class Cancelling : public Answerer {
         public:
           Answer Respond(const Question& question) override {
             asked = question;
             return Answer::Cancel();
           }
           Question asked;
         } cancelling;
         InstallAnswerer(&cancelling);
         window.Action("mnuFilePrinterSetupDlg")->trigger();
         // The scripted answers have to come back before this entry ends, because the local
         // answerer is destroyed with it and the next question would reach an object that is gone.
         InstallAnswerer(&answers_);
         return cancelling.asked.kind == QuestionKind::Printer ||
                        cancelling.asked.text.find("minimaal één printer") != std::string::npos
                    ? ""
                    : "no printer dialog";
       }},
      {"mnuFilePrinterDiscSetup",
       [](frmMain& window) -> std::string {
         return ModalWindowOf(*window.Action("mnuFilePrinterDiscSetup")) == "frmPrintPosCrop"
                    ? ""
                    : "no print position window";
       }},
      {"mnuFilePrint",
       [](frmMain& window) -> std::string {
         return ModalWindowOf(*window.Action("mnuFilePrint")) == "frmPrintOnly" ? ""
                                                                                : "no print-only window";
       }},
      {"mnuToolsDiscFaceEditor",
       [](frmMain& window) -> std::string {
         window.Action("mnuToolsDiscFaceEditor")->trigger();
         LetEventsRun();
         frmDiscFaceEditor* editor = OpenDiscFaceEditor();
         if (!editor) return "no disc-face editor";
         editor->close();
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         // OpenDiscFaceEditor has to report no editor once the deferred deletion has been
         // delivered. Otherwise a later command would find a closed window and take it for an open
         // one.
         return OpenDiscFaceEditor() ? "editor not closed" : "";
       }},
      {"mnuToolsOptions",
       [](frmMain& window) -> std::string {
         return ModalWindowOf(*window.Action("mnuToolsOptions")) == "frmOptions" ? ""
                                                                                  : "no options";
       }},
      {"mnuHelpContents", opensLink("mnuHelpContents", "/Html/Index.htm")},
      {"mnuCalvoraHome", opensLink("mnuCalvoraHome", Edition().HomeLink())},
      {"mnuCalvoraStore", opensLink("mnuCalvoraStore", Edition().StoreLink())},
      {"mnuHelpTutorials", opensLink("mnuHelpTutorials", Edition().TutorialsLink())},
      {"mnuHelpKnowledgeBase", opensLink("mnuHelpKnowledgeBase", Edition().KnowledgeBaseLink())},
      {"mnuDiagpkRep",
       [this](frmMain& window) -> std::string {
         // The result depends on whether the report program lies in the program's folder. Without
         // it the message is expected; with it, exactly that program has to be started. The list
         // of started programs is cleared first, since the file manager entry may have added to
         // it.
         const std::string report = AppFolder() + "Diagpack";
         const bool installed = std::filesystem::exists(report);
         if (!installed) answers_.ExpectMessage(kSupportReportMissing, 0);
         started_.clear();
         window.Action("mnuDiagpkRep")->trigger();
         if (!installed) return "";
         return started_ == std::vector<std::string>{report} ? "" : "no support report";
       }},

  };
  // The Robot menu, shown while a robotics library runs, hands the selected
  // drive to the library's own dialogs (seen here through a stand-in).
  if (main.Menu("mnuRobo")->menuAction()->isVisible()) {
    const auto handsOn = [this](const char* name, const char* call) {
      return [this, name, call](frmMain& window) -> std::string {
        RoboticsInterface* library = Robotics();
        RobotDialogs dialogs;
        SetRobotics(&dialogs);
        window.Action(name)->trigger();
        SetRobotics(library);
        // The library is addressed by unit id, not by the program's drive index, so the expected
        // call is built from the id of the selected reader.
        const int reader = Drives()[Drives().IndexOfUnit(bench::kDefaultReader)].UnitId;
        return dialogs.calls == std::vector<std::string>{std::string(call) + " " +
                                                          std::to_string(reader)}
                   ? ""
                   : "not handed to the library";
      };
    };
    effects["mnuRoboMovements"] = handsOn("mnuRoboMovements", "movements");
    effects["mnuRoboOptions"] = [](frmMain& window) -> std::string {
      RoboticsInterface* library = Robotics();
      RobotDialogs dialogs;
      SetRobotics(&dialogs);
      window.Action("mnuRoboOptions")->trigger();
      SetRobotics(library);
      return dialogs.calls == std::vector<std::string>{"options"} ? "" : "no robot options";
    };
  }
  // A workspace never saved says so.
  for (int index = 0; index < WorkspaceCount; ++index) {
    effects[IndexedName("mnuLoadWS", index)] = [this, index](frmMain& window) -> std::string {
      // The index counts from 0 and the text from 1: index 0 gives "De werkruimte 1 is nog niet
      // opgeslagen".
      const std::string told =
          "De werkruimte " + std::to_string(index + 1) + " is nog niet opgeslagen";
      answers_.ExpectMessage(told, 0);
      window.Action("mnuLoadWS", index)->trigger();
      return answers_.LastQuestion().text.find(told) != std::string::npos ? "" : "not told";
    };
  }
  // The tray commands need a drive: the first row (the reader) is selected.
  ASSERT_EQ(SelectedDrives(), std::vector<int>{Drives().IndexOfUnit(bench::kDefaultReader)});

  std::vector<std::string> offered;
  const int reader = Drives().IndexOfUnit(bench::kDefaultReader);
  for (const std::string& name : main.Commands().Names()) {
    // The drive commands act on the reader (the view commands rebuilt the list).
    if (name.rfind("mnuDrive", 0) == 0 && SelectedDrives().empty()) ClickDrive(main, reader);
    QAction* action = main.Action(name);
    // Separators and items that merely open a submenu do nothing by themselves. Reachability is
    // judged when the command's turn comes, so it reflects what the commands before it have left
    // behind.
    if (action->isSeparator() || action->menu() || !Reachable(*action)) continue;
    if (name.rfind("btb", 0) == 0) continue;  // the buttons are checked below
    offered.push_back(name);
    const auto effect = effects.find(name);
    if (effect == effects.end()) {
      // A command added to a menu without an entry in the table fails here. Together with the loop
      // below, which finds entries that were not offered, this keeps the table and the menus in
      // step.
      ADD_FAILURE() << name << " is offered but does nothing the table knows";
      continue;
    }
    // Exit is noted as offered but not run yet, because the commands after it and the toolbar
    // check still need the main window.
    if (name != "mnuFileExit") {
      EXPECT_EQ(effect->second(main), "") << name;
    }
    LetEventsRun();
  }
  for (const auto& [name, effect] : effects)
    EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end())
        << name << " is not offered";

  // Each button shown is enabled exactly while the user can reach its
  // command; a command only hidden from its menu is reached by its button.
  for (const ToolbarButton& button : MainToolbarButtons()) {
    QAction* action = main.Action(button.key);
    // Buttons that run no command, whose name is empty, and buttons that are not shown have
    // nothing to compare.
    if (!*button.runs || !action->isVisible()) continue;
    QAction* command = main.Action(button.runs);
    // A visible command is judged by itself and the menus above it. A hidden one counts as
    // reachable through its button unless it is listed as still awaiting its window.
    const bool reachable = command->isVisible() ? Reachable(*command)
                                                : !CommandsAwaitingTheirWindow().count(button.runs);
    EXPECT_EQ(action->isEnabled(), reachable) << button.key;
  }

  // Last, the program ends from its menu.
  main.Action("mnuFileExit")->trigger();
  LetEventsRun();
  EXPECT_FALSE(main.isVisible());
}

TEST_F(ProgramInUsersHands, BuildsADiscImageInTheExplorerOpenedFromTheKeyboard) {
  frmMain& main = StartProgram();
  const int reader = Drives().IndexOfUnit(bench::kDefaultReader);
  ClickDrive(main, reader);
  QTest::keyClick(&main, Qt::Key_F4);
  LetEventsRun();
  auto* explorer = qobject_cast<frmDiscDriveExplorer*>(Drives()[reader].Explorer.data());
  ASSERT_NE(explorer, nullptr);
  // The explorer reads the disc while events run. The image pane is used only after the analysis
  // is complete, since there is nothing to build from before that.
  ASSERT_TRUE(testing::RunEventsUntil([&] { return explorer->DiscState() == kDiscAnalysed; }));
  QTest::mouseClick(explorer->btnDCXpane, Qt::LeftButton);
  ASSERT_TRUE(explorer->pctDCXPane->isVisible());
  const std::string image = data_.Folder().File("reader.dcp");
  QTest::keyClicks(explorer->cmbFileName->lineEdit(), QString::fromStdString(image));
  QTest::mouseClick(explorer->btnGo, Qt::LeftButton);
  ASSERT_TRUE(testing::RunEventsUntil([&] { return explorer->OperationState() == kOpIdle; }));
  std::int32_t format = 0;
  // The finished file is opened with the engine itself, which returns 1 for an image it can read.
  // An idle explorer alone would not prove that a usable image was written.
  ASSERT_EQ(ProgramEngine().QzImageDiscInfo(Drives().ProgramHandle, image.c_str(), &format,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(format, 209);
  QTest::mouseClick(explorer->btnClose, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Checked after the deferred deletion, so the explorer is really gone. A drive it still held
  // could not be used by the next job.
  EXPECT_EQ(Drives()[reader].UseState, kDriveFree);
}

// The user picks found rows with the mouse, the second with Shift held.
void PickFoundRows(frmDCXFinder& finder, int first, int last) {
  QTreeWidget* list = finder.lvwFoundDCX;
  const auto centre = [list](int row) {
    return list->visualItemRect(list->topLevelItem(row)).center();
  };
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre(first));
  // The Shift click extends the selection from the first row to the last. For a single row it is
  // left out, as the first click has already selected it.
  if (last != first)
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(last));
}

TEST_F(ProgramInUsersHands, TheFinderHandsAudioFilesToAnAudioJobAndAnImageToAnImageJob) {
  const std::string tree = data_.Folder().File("found");
  data_.Folder().Write("found/one.wav", testing::SilentCdWave(150));
  data_.Folder().Write("found/two.wav", testing::SilentCdWave(300));
  const std::string image = data_.Folder().Write("found/master.iso", std::string(600 * 2048, 'm'));
  // Limits the search to this one folder, so the counts below do not depend on what else lies on
  // the machine. It holds for its scope and therefore stands at the top of the test.
  ScopedFinderPlacesForTesting places({tree});
  frmMain& main = StartProgram();

  QTest::keyClick(&main, Qt::Key_A, Qt::ControlModifier);  // "&Audiotaak"
  LetEventsRun();
  JobWindowBase& audio = ActiveJobWindow(main);
  ASSERT_EQ(Jobs().Record(audio.Slot()).Kind, JobKindAudio);
  int found = 0;
  testing::OnNextModal<frmDCXFinder>([&found](frmDCXFinder& finder) {
    QTest::mouseClick(finder.btnFind, Qt::LeftButton);
    // Counted while the finder is open, because its list is gone once the window has closed. The
    // rows are picked only if both are there, since a click on a missing row would have no item to
    // aim at.
    found = finder.lvwFoundDCX->topLevelItemCount();
    if (found == 2) PickFoundRows(finder, 0, 1);
    QTest::mouseClick(finder.btnSelect, Qt::LeftButton);
  });
  QTest::mouseClick(audio.tbEdit()->widgetForAction(audio.EditButtonByKey("btbAddFinder")),
                    Qt::LeftButton);
  LetEventsRun();
  EXPECT_EQ(found, 2) << "the two Wave files, not the image";
  const JobRecord& tracks = Jobs().Record(audio.Slot());
  ASSERT_EQ(tracks.TrackCount, 2);
  // Compared as a set, because the order in which the finder meets the two files is not fixed. The
  // same file added twice would leave one element and fail.
  std::set<std::string> sources = {tracks.Tracks[0].SourcePath, tracks.Tracks[1].SourcePath};
  EXPECT_EQ(sources, (std::set<std::string>{tree + "/one.wav", tree + "/two.wav"}));
  EXPECT_EQ(tracks.Tracks[0].Description, "Wave 44,1 KHz 16-bits stereo");

  // The finder gone, the main window is the user's again.
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QTest::keyClick(&main, Qt::Key_I, Qt::ControlModifier);  // "&Beeldtaak"
  LetEventsRun();
  JobWindowBase& imageJob = ActiveJobWindow(main);
  ASSERT_EQ(Jobs().Record(imageJob.Slot()).Kind, JobKindImage);
  testing::OnNextModal<frmDCXFinder>([](frmDCXFinder& finder) {
    QTest::mouseClick(finder.btnFind, Qt::LeftButton);
    if (finder.lvwFoundDCX->topLevelItemCount() == 1) PickFoundRows(finder, 0, 0);
    QTest::mouseClick(finder.btnSelect, Qt::LeftButton);
  });
  QTest::mouseClick(imageJob.tbEdit()->widgetForAction(imageJob.EditButtonByKey("btbAddFinder")),
                    Qt::LeftButton);
  LetEventsRun();
  auto* file = imageJob.findChild<QComboBox*>("txtFileName");
  ASSERT_NE(file, nullptr);
  // The image job takes a single file, so the path appears in its file field and not in a list of
  // tracks. The finder has to offer exactly one row here, the image without the Wave files, or
  // nothing is picked and the field does not match.
  EXPECT_EQ(file->currentText().toStdString(), image);
}

}  // namespace
}  // namespace velto
