/*
 * Runs the disc movement test: modal dialogs on the user-interface thread choose its options and
 * start MoveDiscsThread, which does the moves. For every round the thread builds a list of moves,
 * puts it into the global queue, runs the queue and posts the new count back to the dialog.
 * Options and results pass through the Module state under its lock, while atomics carry the stop
 * request and the thread's end. A test ends when its count reaches zero, a queue run fails or a
 * stop is asked for, and EndTest follows in all these cases.
 */
#include "MoveTest.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>

#include "Commands.h"
#include "DebugLog.h"
#include "DialogParts.h"
#include "ErrorDialog.h"
#include "Messages.h"
#include "Moves.h"
#include "Printing.h"
#include "Queues.h"
#include "Recovery.h"
#include "Settings.h"
#include "Units.h"
#include "Waits.h"
#include "Worker.h"

namespace velto::robo {
namespace {

// A continuous test never subtracts from this value; it keeps the loop condition nonzero and is no
// limit on the discs.
constexpr int kContinuousDiscs = 9999;
// The pause after loading a recorder: 5 s (one-recorder family 15 s).
constexpr const char* kLoadPause = kPlus ? "PAUS50" : "PAUS150";
constexpr int kMoveTestDialog = 120;
constexpr int kCountValue = 1102;

// Touched just in callbacks on the user-interface thread, which is why it has no lock.
std::vector<int>& CountsShown() {
  static std::vector<int> counts;
  return counts;
}

// QPointer turns null by itself when the dialog is destroyed, so a callback that arrives late
// finds null and not a dangling pointer.
QPointer<QDialog>& MoveDialog() {
  static QPointer<QDialog> dialog;
  return dialog;
}

TestMove FrameMove(std::uint8_t opcode) { return {opcode, {}}; }
// Opcode 0 marks a text entry; QueueMoves and Describe both choose by it.
TestMove TextMove(const std::string& text) { return {0, text}; }

// Both recorders are loaded before the one pause, so a two-recorder unit waits once per round.
void AddLoads(std::vector<TestMove>& moves, const char* top, const TestSetup& setup) {
  moves.push_back(TextMove(top));
  if (setup.twoRecorders) moves.push_back(TextMove("INTOBRC"));
  moves.push_back(TextMove(kLoadPause));
}

// A disc picked at a recorder (or the input bin) and put out at the output move.
void AddKioskPass(std::vector<TestMove>& moves, std::uint8_t to, int row, const TestSetup& setup) {
  // Zero means the caller has already queued the move to the pick position, as the "MVTOINP2" case
  // does.
  if (to) moves.push_back(FrameMove(to));
  moves.push_back(FrameMove(robot::kPickDropDisc));
  moves.push_back(TextMove(DoneEntry(row)));
  moves.push_back(FrameMove(setup.outputMove));
  // The same opcode serves twice: the first use picks the disc up, this one lets it go at the
  // output.
  moves.push_back(FrameMove(robot::kPickDropDisc));
}

// A zero `from` means the disc is already at the printer. Without a usable print file the "PRINT:"
// entry is left out, but the disc still goes through the printer to the output.
void AddPrint(std::vector<TestMove>& moves, std::uint8_t from, const TestSetup& setup) {
  if (from) moves.push_back(FrameMove(from));
  if (setup.printing) moves.push_back(TextMove("PRINT:"));
  moves.push_back(TextMove("PRTOOUT"));
}

void QueueMoves(const std::vector<TestMove>& moves) {
  for (const TestMove& move : moves) {
    if (move.opcode) AppendGlobalFrame(move.opcode);
    else AppendGlobalText(move.text);
  }
}

// The count the dialog shows, posted from the test's thread.
void PostCount(int count) {
  PostToUiThread([count] {
    QPointer<QDialog>& dialog = MoveDialog();
    // The user may have closed the dialog before this callback runs; such a count is neither shown
    // nor recorded.
    if (!dialog) return;
    if (auto* value = dialog->findChild<QLabel*>(Name(kCountValue))) value->setText(QString::number(count));
    CountsShown().push_back(count);
  });
}

// Goes through the same reject() as "Stop Test", so a test that ends by itself also clears
// continuousTest and sets the stop flags.
void PostClose() {
  PostToUiThread([] {
    if (MoveDialog()) MoveDialog()->reject();
  });
}

struct TestStart {
  TestSetup setup;
  int remaining = 0;
  std::string printer;
};

// Step 1: what the test does, under the module's lock.
TestStart BeginTest(int count) {
  Module& m = M();
  TestStart start;
  std::string labelFile;
  {
    // The options are copied once, so later changes do not alter a running test. EndTest relies on
    // this: "Stop Test" clears continuousTest, yet the copy still tells it to log the continuous
    // total.
    std::lock_guard guard(m.lock);
    m.moveThreadFinished = false;
    start.printer = m.printer;
    start.setup.recorder = m.testRecorder;
    start.setup.printer = m.testPrinter;
    start.setup.continuous = m.continuousTest;
    start.setup.kiosk = m.settings.kioskMode != 0;
    // A bottomRow of -1 means there is no bottom recorder.
    start.setup.twoRecorders = kPlus && m.bottomRow >= 0;
    start.setup.outputMove = kPlus ? m.rejectPlaceMove[2] : std::uint8_t{robot::kMoveToReject};
  }
  if (start.setup.continuous) {
    LogBoth("%s : MoveDiscsThread starting Continuous Movements test", start.printer.c_str());
    start.remaining = kContinuousDiscs;
  } else {
    start.remaining = count;
  }
  if (kPlus && start.setup.printer && IniHas("MMPrintFile")) {
    const std::string file = IniString("MMPrintFile");
    if (IsPrintFileForUnit(file)) {
      start.setup.printing = true;
      std::lock_guard guard(m.lock);
      m.labelFile = file;
    } else {
      char text[600];
      std::snprintf(text, sizeof text,
                    "The print file %s is invalid, reset it in the ini file. Movements will continue without printing.",
                    file.c_str());
      // Shown without the lock: the box waits for the user-interface thread, whose handlers take
      // the same lock. Printing stays false and the test goes on.
      ShowBox("Error", text);
    }
  }
  m.movementTestRunning = true;
  return start;
}

// Undoes what BeginTest and RunMoveTest set up. It must run on every way out of the test, or the
// module would go on reporting a running test.
void EndTest(const TestSetup& setup, int moved) {
  Module& m = M();
  if (setup.kiosk) SendCarriageHome();
  Log("Exiting MoveDiscsThread");
  if (setup.continuous) LogBoth("Continuous Movements ended after %lu discs", static_cast<unsigned long>(moved));
  if (kPlus) {
    int top, bottom;
    {
      std::lock_guard guard(m.lock);
      top = m.currentRow;
      bottom = m.bottomRow;
    }
    OpenCloseTray(true, top, kTrayClosedEmpty);
    if (bottom >= 0) OpenCloseTray(true, bottom, kTrayClosedEmpty);
  }
  {
    std::lock_guard guard(m.lock);
    m.movementTestOutput = false;
    m.labelFile.clear();
  }
  m.movementTestRunning = false;
  PostClose();
  // Comes last because JoinMoveThread takes this flag as the sign that a join will return at once.
  m.moveThreadFinished = true;
}

// The spin control of the count: steps of the recorders' number, twice that
// after 2 s of holding, five times after 4 s.
class CountSpin : public QSpinBox {
public:
  CountSpin(QWidget* parent, int step) : QSpinBox(parent), step_(std::max(step, 1)) {
    lineEdit()->setObjectName(Name(1095));
  }
  // value() still gives a number when the field is blank, so the text itself has to be looked at.
  bool Empty() const { return lineEdit()->text().trimmed().isEmpty(); }

  // A gap of more than 400 ms between steps starts a new hold. With a step of 2, one click adds 2,
  // a button held for 2.5 s adds 4 per repeat, and after 4 s it adds 10. QSpinBox keeps the result
  // within the range.
  void stepBy(int steps) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ > std::chrono::milliseconds(400)) held_ = now;
    last_ = now;
    const auto held = now - held_;
    const int factor = held >= std::chrono::seconds(4) ? 5 : held >= std::chrono::seconds(2) ? 2 : 1;
    QSpinBox::stepBy(steps * step_ * factor);
  }

private:
  int step_;
  std::chrono::steady_clock::time_point held_{};
  std::chrono::steady_clock::time_point last_{};
};

// Progress window of a running test. The button, the Esc key, the window's close box and PostClose
// all lead to reject(), so the stopping work belongs there.
class MoveTestDialog : public QDialog {
public:
  MoveTestDialog(QWidget* parent, int count) : QDialog(parent) {
    setObjectName(Name(kMoveTestDialog));
    setWindowTitle("Multiple Disc Move Test");
    bool continuous;
    {
      std::lock_guard guard(M().lock);
      continuous = M().continuousTest;
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeLabel(this, 1100, "Discs to Move:"), 0, 0);
    grid->addWidget(MakeLabel(this, 1101, continuous ? QString() : QString::number(count)), 0, 1);
    grid->addWidget(MakeLabel(this, 1199, continuous ? "Discs Moved:" : "Discs Remaining:"), 1, 0);
    grid->addWidget(MakeLabel(this, kCountValue, continuous ? "0" : QString::number(count)), 1, 1);
    auto* stop = MakeButton(this, 2, "Stop Test");
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(stop, 2, 0, 1, 2, Qt::AlignHCenter);
    setMinimumWidth(300);
  }

  // "Stop Test": the test ends after the disc under way.
  void reject() override {
    Module& m = M();
    {
      std::lock_guard guard(m.lock);
      m.moveDialogOpen = false;
      m.continuousTest = false;
    }
    // MoveDiscsThread looks at this flag before each round and again after the queue has run.
    m.movementTestStop = true;
    m.jobAborted = true;
    RequestErrorDialogClose();
    QDialog::reject();
  }
};

void RunMoveTest(QWidget* parent, int count) {
  Module& m = M();
  m.movementTestStop = false;
  MoveTestDialog dialog(parent, count);
  // Set before the thread starts, so that its first posted count finds a dialog.
  MoveDialog() = &dialog;
  {
    std::lock_guard guard(m.lock);
    m.moveDialogOpen = true;
    m.movementTestOutput = m.continuousTest;
  }
  std::thread finished;
  {
    std::lock_guard guard(m.lock);
    // The earlier thread is taken out under the lock but joined without it, since EndTest needs
    // the lock to finish. The join is needed because assigning to a std::thread that is still
    // joinable terminates the process.
    finished = std::move(m.moveThread);
  }
  if (finished.joinable()) finished.join();
  {
    std::lock_guard guard(m.lock);
    // Cleared before the thread exists; otherwise JoinMoveThread could take the earlier test's
    // true for this one.
    m.moveThreadFinished = false;
    m.moveThread = std::thread(MoveDiscsThread, count);
  }
  // Returns when the dialog closes, perhaps while the thread is still finishing its round. The
  // next test or JoinMoveThread collects it.
  dialog.exec();
  MoveDialog() = nullptr;
}

class MovementsDialog : public QDialog {
public:
  explicit MovementsDialog(QWidget* host) : QDialog(host) {
    setObjectName(Name(118));
    setWindowTitle("Duplicator Movements");
    int recorders;
    bool wide;
    {
      std::lock_guard guard(M().lock);
      recorders = M().recorderCount;
      wide = M().statusKind == robot::kStatusKindPlus || M().statusKind == robot::kStatusKindPlusR;
      // Stored here because the boxes below are checked before their signals are connected, so
      // that first setChecked does not reach the module.
      M().testRecorder = true;
      M().testPrinter = true;
    }
    auto* layout = new QVBoxLayout(this);
    recorder_ = MakeCheck(this, 1093, "Recorder");
    printer_ = MakeCheck(this, 1092, "Printer");
    recorder_->setChecked(true);
    printer_->setChecked(true);
    connect(recorder_, &QCheckBox::toggled, this, [](bool on) {
      std::lock_guard guard(M().lock);
      M().testRecorder = on;
    });
    connect(printer_, &QCheckBox::toggled, this, [](bool on) {
      std::lock_guard guard(M().lock);
      M().testPrinter = on;
    });
    layout->addWidget(recorder_);
    layout->addWidget(printer_);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(MakeLabel(this, 1097, "Number of discs:"));
    count_ = Named(new CountSpin(this, recorders), 1096);
    // With two recorders on a wide unit the field runs from 2 to 100 in steps of 2.
    count_->setRange(recorders, wide ? 100 : 50);
    count_->setValue(recorders);
    countRow->addWidget(count_);
    layout->addLayout(countRow);
    auto* buttons = new QGridLayout;
    AddButton(buttons, 0, 0, 1094, "Start Test", [this] { StartTest(); });
    AddButton(buttons, 0, 1, 1198, "Continuous Test", [this] { ContinuousTest(); });
    AddButton(buttons, 1, 0, 1104, "Reset Robotics", [] { Reset(); });
    AddButton(buttons, 1, 1, 2, "Exit", [this] { reject(); });
    layout->addLayout(buttons);
  }

  void reject() override {
    {
      std::lock_guard guard(M().lock);
      M().continuousTest = false;
    }
    QDialog::reject();
  }

private:
  template <typename Act>
  void AddButton(QGridLayout* grid, int row, int column, int id, const char* text, Act act) {
    QPushButton* button = MakeButton(this, id, text);
    connect(button, &QPushButton::clicked, this, act);
    grid->addWidget(button, row, column);
  }

  void StartTest() {
    if (count_->Empty()) return;
    RunMoveTest(this, count_->value());
  }

  void ContinuousTest() {
    {
      std::lock_guard guard(M().lock);
      // Must be set before RunMoveTest, as the dialog's labels, the output choice and BeginTest
      // all read it. The count passed along is then ignored, and closing the test dialog clears
      // the flag again.
      M().continuousTest = true;
    }
    ShowBox("NOTE", "\nIMPORTANT: Make sure either the right or left bin is empty.");
    RunMoveTest(this, count_->value());
  }

  static void Reset() {
    ResetRobotics();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Pause(2500);
    QApplication::restoreOverrideCursor();
  }

  QCheckBox* recorder_ = nullptr;
  QCheckBox* printer_ = nullptr;
  CountSpin* count_ = nullptr;
};

}  // namespace

std::string TestMove::Describe() const { return opcode ? CommandName(opcode) : text; }

// The first matching case wins: recorder with printer comes before continuous, and continuous
// before kiosk. With both recorders, the printer and a print file on the kPlus family the list has
// nine entries: "INTORSP", "INTOBRC", "PAUS50", then for each recorder its move to the printer,
// "PRINT:" and "PRTOOUT".
std::vector<TestMove> MovesOfOneDisc(const TestSetup& s, int topRow, int bottomRow) {
  std::vector<TestMove> moves;
  if (s.recorder && s.printer) {
    AddLoads(moves, kPlus ? "INTORSP" : "INTOREC", s);
    AddPrint(moves, robot::kMoveRecorderToPrinter, s);
    if (s.twoRecorders) AddPrint(moves, robot::kBottomRecorderToPrinter, s);
  } else if (s.recorder && s.continuous) {
    AddLoads(moves, "INTOREC", s);
    moves.push_back(TextMove("RECTOUT"));
    if (s.twoRecorders) moves.push_back(TextMove("BRCTOUT"));
  } else if (s.recorder && s.kiosk) {
    AddLoads(moves, "INTOREC", s);
    AddKioskPass(moves, robot::kMoveToRecorder, topRow, s);
    if (s.twoRecorders) AddKioskPass(moves, robot::kToBottomRecorder, bottomRow, s);
  } else if (s.recorder) {
    AddLoads(moves, "INTOREC", s);
    moves.push_back(FrameMove(robot::kMoveRecorderToLeftBin));
    if (s.twoRecorders) moves.push_back(FrameMove(robot::kBottomRecorderToLeftBin));
  } else if (s.printer) {
    moves.push_back(TextMove("INTOPTR"));
    AddPrint(moves, 0, s);
  } else if (s.continuous) {
    moves.push_back(TextMove("INTOOUT"));
  } else if (s.kiosk) {
    moves.push_back(TextMove("MVTOINP2"));
    AddKioskPass(moves, 0, topRow, s);
  } else {
    moves.push_back(FrameMove(robot::kMoveRightBinToLeftBin));
  }
  return moves;
}

void MoveDiscsThread(int count) {
  Module& m = M();
  // Comes before BeginTest, which reads the kiosk setting.
  LoadSettings();
  TestStart start = BeginTest(count);
  int moved = 0;
  if (!ClearDiscsBeforeJob()) {
    Log("MoveDiscsThread returning because printer could not be cleared");
    // No early return here: a zero count skips the loop, and EndTest still clears the flags and
    // closes the dialog.
    start.remaining = 0;
  }
  int top, bottom;
  bool quickPickFirst;
  {
    std::lock_guard guard(m.lock);
    top = m.currentRow;
    bottom = m.bottomRow;
    quickPickFirst = !kPlus && m.ninetyByteModel;
  }
  for (bool first = true; start.remaining != 0 && !m.stop && !m.movementTestStop; first = false) {
    std::vector<TestMove> moves = MovesOfOneDisc(start.setup, top, bottom);
    // A 90-byte unit of the one-recorder family checks its picker before the first disc.
    if (first && quickPickFirst) moves.insert(moves.begin(), {FrameMove(robot::kMoveToRecorder), FrameMove(robot::kQuickPick)});
    QueueMoves(moves);
    // A round that failed or was stopped is not counted. A test of 3 posts 2, 1, 0; a continuous
    // one posts 1, 2, 3 and so on.
    if (!RunQueue() || m.movementTestStop) break;
    if (start.setup.continuous) ++moved;
    else --start.remaining;
    PostCount(start.setup.continuous ? moved : start.remaining);
  }
  EndTest(start.setup, moved);
}

// Waits until the deadline at most. A thread that has not ended by then is detached, because
// destroying a joinable std::thread would terminate the process.
void JoinMoveThread(std::int64_t deadlineMs) {
  Module& m = M();
  const bool ended = AwaitUntil([&] { return m.moveThreadFinished.load(); }, deadlineMs);
  std::thread thread;
  {
    std::lock_guard guard(m.lock);
    thread = std::move(m.moveThread);
  }
  if (!thread.joinable()) return;
  if (ended) thread.join();
  else thread.detach();
}

std::vector<int> MoveTestCountsShown() {
  std::vector<int> counts;
  RunOnUiThread([&] { counts = CountsShown(); });
  return counts;
}

void ShowMovementsDialog() {
  RunOnUiThread([] {
    if (M().quiet) return;
    // Cleared once per opening, so the counts of several tests run from one dialog follow each
    // other in the list.
    CountsShown().clear();
    MovementsDialog dialog(HostWindow());
    dialog.exec();
  });
}

}  // namespace velto::robo
