/*
 * Runs disc prints in which a robot moves the discs, in two styles. frmPrintOnly::Run is one long
 * call that loops over the copies and waits in nested event loops, so its window stays alive and
 * the stop button can set stopRequested_. frmPrintJob instead is a small state machine: a
 * single-shot timer calls Tick, which does one step and sets the next through Next. Because events
 * run during the waits, the robot interface is fetched anew after them and not kept.
 */
#include "PrintRuns.h"

#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QCheckBox>

#include <cmath>
#include <filesystem>

#include "DiscFacePrint.h"
#include "RobotLabels.h"
#include "app/engine/DiscDisposal.h"
#include "app/engine/JobSlots.h"
#include "app/engine/Robotics.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ComboLists.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PathText.h"
#include "app/shell/PrinterSelection.h"
#include "app/shell/TextFields.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UpDownBar.h"
#include "app/shell/UtilityLibrary.h"
#include "common/Clock.h"

namespace velto {
namespace {

// Both poll times are nominal; ScaledTimerMs turns them into the real wait where they go through
// Pause or Next.
constexpr int kMovePollMs = 250;
constexpr int kPrinterPollMs = 2000;
constexpr int kPrinterRobotBits = 16;  // and above: the robot prints itself
// Answers of Robo_CheckPrinting: below 2 the print counts as finished, 4 is an aborted print, and
// other values are asked again.
constexpr int kRobotPrinting = 2;
constexpr int kRobotPrintAborted = 4;
// Action codes for Robo_PostMoveDisc. The first loads a disc for frmPrintOnly, the last brings
// frmPrintJob the next disc of its batch, and both windows use the middle one to clear the
// printer.
constexpr int kMoveIntoPrinter = 1000;
constexpr int kMoveOutOfPrinter = 700;
constexpr int kMoveNextIntoPrinter = 600;
constexpr const char* kCompleted = "Bewerking met succes voltooid.";
constexpr const char* kAborted = "Bewerking afgebroken door gebruiker.";

// Lets window messages run for the (scaled) time.
void Pause(int nominalMs) {
  // This loop is how a click on btnCancel_ reaches reject while Run is still on the stack.
  // Whatever events may change has to be read again after a pause.
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(ScaledTimerMs(nominalMs)), &loop, &QEventLoop::quit);
  loop.exec();
}

std::string Progress(int n, int of) {
  return "Bezig met afdrukken " + std::to_string(n) + " van " + std::to_string(of);
}

// The error_code overload makes an unreadable or missing path come back as false instead of
// throwing; a folder gives false too.
bool FileMatches(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

// path is both the proposed name and the result. Work is done on a copy, so a cancelled dialog
// leaves the caller's path as it was. The filter is a row of caption and pattern pairs parted by
// bars, and a mode other than 1 or 2 gets the print image list.
bool ChooseDiscFaceOrPrintImage(QWidget* owner, int mode, std::string& path) {
  const char* filter =
      mode == 1 ? "Disc Face-bestand (*.qzf)|*.qzf|Alle bestanden (*.*)|*.*|"
      : mode == 2 ? "Disc Face-bestand (*.qzf)|*.qzf|Afdrukbeeld (*.prn)|*.prn|Alle bestanden (*.*)|*.*|"
                  : "Print Images (*.std;*.discus;*.prn)|*.std;*.discus;*.prn|Alle bestanden (*.*)|*.*|";
  std::string file = path;
  if (UtilityLibrary::Instance().GetFilenameForOpenOrSave(owner, 1, {}, filter, file) != 1)
    return false;
  TrimAtNull(file);
  path = file;
  return true;
}

frmPrintOnly::frmPrintOnly(QWidget* owner) : QDialog(owner) {
  setObjectName("frmPrintOnly");
  setWindowTitle("Disc Face-bestand afdrukken");
  auto* grid = new QGridLayout(this);
  auto* name = new QLabel("&Disc Face- of beeldbestand voor afdrukken:");
  name->setObjectName("lblDiscFaceName");
  cmbDiscFaceName_ = new QComboBox;
  cmbDiscFaceName_->setObjectName("cmbDiscFaceName");
  cmbDiscFaceName_->setEditable(true);
  cmbDiscFaceName_->setMinimumWidth(360);
  name->setBuddy(cmbDiscFaceName_);
  btnBrowse_ = new QPushButton("...");
  btnBrowse_->setObjectName("btnBrowse");
  btnBrowse_->setToolTip("Bladeren...");
  auto* copies = new QLabel("Aa&ntal:");
  copies->setObjectName("lblCopies");
  txtCopies_ = new QLineEdit("1");
  txtCopies_->setObjectName("txtCopies");
  txtCopies_->setMaxLength(4);
  copies->setBuddy(txtCopies_);
  scbCopies_ = new UpDownBar;
  scbCopies_->setObjectName("scbCopies");
  scbCopies_->setRange(1, 9999);
  scbCopies_->setPageStep(10);
  auto* pause = new QCheckBox("&Pauzeren na elk kopie");
  pause->setObjectName("chkPause");
  pause->setVisible(false);
  pause->setEnabled(false);
  auto* robotics = new QCheckBox("&Robotica gebruiken om schijven in de printer te laden");
  robotics->setObjectName("chkRobotics");
  // Fixed on and disabled because it is no choice: Run does not read it and has the robot handle
  // the disc of each copy.
  robotics->setChecked(true);
  robotics->setEnabled(false);
  btnPrint_ = new QPushButton("&Afdrukken");
  btnPrint_->setObjectName("btnPrint");
  btnPrint_->setDefault(true);
  cmdPrinterSetup_ = new QPushButton("In&stellingen...");
  cmdPrinterSetup_->setObjectName("cmdPrinterSetup");
  btnCancel_ = new QPushButton("Annuleren");
  btnCancel_->setObjectName("btnCancel");
  sbrStatusBar_ = new QStatusBar;
  sbrStatusBar_->setObjectName("sbrStatusBar");
  sbrStatusBar_->setSizeGripEnabled(false);
  grid->addWidget(name, 0, 0, 1, 3);
  grid->addWidget(cmbDiscFaceName_, 1, 0, 1, 2);
  grid->addWidget(btnBrowse_, 1, 2);
  grid->addWidget(copies, 2, 0);
  auto* copyRow = new QHBoxLayout;
  copyRow->addWidget(txtCopies_);
  copyRow->addWidget(scbCopies_);
  scbCopies_->setFixedHeight(txtCopies_->sizeHint().height());
  copyRow->addStretch();
  grid->addLayout(copyRow, 2, 1);
  grid->addWidget(robotics, 3, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdPrinterSetup_);
  buttons->addStretch();
  buttons->addWidget(btnPrint_);
  buttons->addWidget(btnCancel_);
  grid->addLayout(buttons, 4, 0, 1, 3);
  grid->addWidget(sbrStatusBar_, 5, 0, 1, 3);
  ApplyUiFont(this);

  FillComboFromList(Settings().RecentDiscFaces, cmbDiscFaceName_);
  // Looks at the file again at each change of the text, so printing is offered only for a name
  // that exists. The call below covers the text the list was filled with before the connection was
  // made.
  const auto pathChanged = [this] { btnPrint_->setEnabled(FileMatches(cmbDiscFaceName_->currentText().toStdString())); };
  connect(cmbDiscFaceName_, &QComboBox::currentTextChanged, this, pathChanged);
  pathChanged();
  // textEdited reports typing but not setText, and the bar is silenced while it follows. Otherwise
  // emptying the box would move the bar from, say, 5 to 1, and the bar would write "1" into the
  // box under the user's hands.
  connect(txtCopies_, &QLineEdit::textEdited, this, [this] {
    scbCopies_->blockSignals(true);
    scbCopies_->setValue(Copies());
    scbCopies_->blockSignals(false);
  });
  // Zero or less is replaced only when editing ends, so the box may be empty in between.
  connect(txtCopies_, &QLineEdit::editingFinished, this, [this] {
    if (LeadingNumber(txtCopies_->text().toStdString()) <= 0) txtCopies_->setText("1");
  });
  connect(scbCopies_, &QScrollBar::valueChanged, this,
          [this](int v) { txtCopies_->setText(QString::number(v)); });
  connect(btnBrowse_, &QPushButton::clicked, this, [this] {
    std::string path = cmbDiscFaceName_->currentText().toStdString();
    if (!ChooseDiscFaceOrPrintImage(this, Edition().OffersDiscFaceEditor() ? 2 : 3, path)) return;
    PushRecentName(Settings().RecentDiscFaces, path);
    FillComboFromList(Settings().RecentDiscFaces, cmbDiscFaceName_);
    // Set after the refill, so the chosen path stands in the field whatever the refill left there.
    cmbDiscFaceName_->setCurrentText(QString::fromStdString(path));
  });
  connect(cmdPrinterSetup_, &QPushButton::clicked, this, [this] {
    RunPrinterSetup(this, Settings().PrinterName,
                    [](QWidget* owner, int mode, std::string& names, std::string& deviceMode) {
                      return UtilityLibrary::Instance().PrinterSetup(owner, mode, names, deviceMode);
                    });
  });
  connect(btnPrint_, &QPushButton::clicked, this, [this] { Run(); });
  connect(btnCancel_, &QPushButton::clicked, this, &frmPrintOnly::reject);
}

// The limit of 9999 is applied while the value is still a double, so the conversion to int cannot
// overflow. Zero or less counts as one copy.
int frmPrintOnly::Copies() const {
  const double value = LeadingNumber(txtCopies_->text().toStdString());
  return value <= 0 ? 1 : static_cast<int>(std::min(9999.0, std::nearbyint(value)));
}

std::string frmPrintOnly::StatusText() const { return sbrStatusBar_->currentMessage().toStdString(); }

void frmPrintOnly::SetStatus(const std::string& text) {
  sbrStatusBar_->showMessage(QString::fromStdString(text));
}

// btnCancel_ is left out of the list on purpose: during a run it stays usable and serves as the
// stop button.
void frmPrintOnly::EnableInputs(bool on) {
  for (QWidget* input : {static_cast<QWidget*>(cmbDiscFaceName_), static_cast<QWidget*>(txtCopies_),
                         static_cast<QWidget*>(scbCopies_), static_cast<QWidget*>(btnBrowse_),
                         static_cast<QWidget*>(btnPrint_), static_cast<QWidget*>(cmdPrinterSetup_)})
    input->setEnabled(on);
  btnCancel_->setText(on ? "Annuleren" : "Stoppen");
}

// During a run this only leaves a request, which Run and its waits look at between steps. Closing
// here would take the window away while Run is still working with it.
void frmPrintOnly::reject() {
  if (running_) {
    stopRequested_ = true;
    return;
  }
  QDialog::reject();
}

// Asks until the robot no longer reports a move. The answer is judged before the stop request, so
// a move that has just ended still counts as done. A robot interface that goes away during a pause
// ends the wait as a failure.
bool frmPrintOnly::WaitForMove(int unit) {
  for (;;) {
    RoboticsInterface* robotics = Robotics();
    if (!robotics) return false;
    const int answer = robotics->Robo_CheckMoveDisc(unit);
    if (answer != kRobotMoving) return answer != kRobotMoveFailed;
    if (stopRequested_) return false;
    Pause(kMovePollMs);
  }
}

// Works like WaitForMove but at the slower printer rate; a stop request is honoured only while the
// printer is still busy.
bool frmPrintOnly::WaitForPrinter(int unit) {
  SetStatus("Bezig met wachten totdat printer gereed is...");
  for (;;) {
    RoboticsInterface* robotics = Robotics();
    if (!robotics) return false;
    const int answer = robotics->Robo_CheckPrinting(unit);
    // An aborted print ends the wait as a failure, not as still printing.
    if (answer == kRobotPrintAborted) return false;
    if (answer < kRobotPrinting) return true;
    if (stopRequested_) return false;
    Pause(kPrinterPollMs);
  }
}

// Checks the file, finds the printer, announces the job to the robot and then handles one disc per
// copy. Returns before the announcement is accepted give NotStarted and owe the robot nothing;
// after it, each way out of the loop leads to the closing report at the end. The call returns only
// when the run is over.
PrintRunEnd frmPrintOnly::Run() {
  std::string path = cmbDiscFaceName_->currentText().toStdString();
  // The file may have gone since the button was enabled, so it is checked again.
  if (!FileMatches(path)) {
    ShowMessage(FormatText("Het bestand '%1' is niet gevonden.", path), MbIconInformation);
    return PrintRunEnd::NotStarted;
  }
  PushRecentName(Settings().RecentDiscFaces, path);
  FillComboFromList(Settings().RecentDiscFaces, cmbDiscFaceName_);
  cmbDiscFaceName_->setCurrentText(QString::fromStdString(path));
  SetStatus("");
  // Takes the first drive with a printer. Unit and bits are copied below, so the pointer is not
  // needed once the waits begin.
  const DriveInfo* recorder = nullptr;
  for (const DriveInfo& drive : Drives())
    if (drive.PrinterBits != 0) {
      recorder = &drive;
      break;
    }
  RoboticsInterface* robotics = Robotics();
  if (!recorder || !robotics) return PrintRunEnd::NotStarted;
  const int unit = recorder->UnitId;
  const int bits = recorder->PrinterBits;
  // The low four bits are the printer port, while values from 16 up mean that the robot prints.
  // Bits of 18 thus give port 2 and the robot's own printing.
  const int port = bits & 0x0F;
  // The robot goes on after its wait (1) or at once (3).
  const int begun = robotics->Robo_JobBeginsOrEnds({unit}, 0, kRobotJobBegins);
  if (begun != kRobotBeginWait && begun != kRobotBeginNow) return PrintRunEnd::NotStarted;

  EnableInputs(false);
  // From here on reject asks for a stop instead of closing. The old request is cleared because an
  // earlier run may have left it set.
  running_ = true;
  stopRequested_ = false;
  const int copies = Copies();
  bool completed = false;
  bool printedEvery = true;
  // A break that leaves completed false ends the run as aborted.
  for (int n = 1;; ++n) {
    SetStatus(FormatText("Schijf %1 wordt geladen in de printer", n));
    robotics = Robotics();
    if (!robotics) break;
    // Here the robot only carries the disc and PrintDiscFace prints through the port, so the disc
    // must have arrived before printing starts.
    if (bits < kPrinterRobotBits) {
      robotics->Robo_PostMoveDisc(unit, kMoveIntoPrinter, -1, kRobotJobMoveMode);
      if (!WaitForMove(unit)) break;
      SetStatus(Progress(n, copies));
      const bool printed = PrintDiscFace(this, path, port, n, 1) == 1;
      if (stopRequested_) break;
      // Only a print that was really sent is waited for. After a failed one the disc is still
      // taken out and the next copy follows, but printedEvery keeps the failure: with 3 copies and
      // a failed second, the third is printed and the run still returns Aborted.
      if (printed && !WaitForPrinter(unit)) break;
      printedEvery = printedEvery && printed;
      SetStatus(FormatText("Schijf %1 wordt verwijderd uit de printer", n));
      if (Robotics()) Robotics()->Robo_PostMoveDisc(unit, kMoveOutOfPrinter, -1, kRobotJobMoveMode);
    } else {
      // Starts as "moving" so that the loop asks the robot at least once when there is a file to
      // print.
      int answer = kRobotMoving;
      // The robot prints print images: a disc face is drawn for this copy.
      std::string file = RobotPrintFile(path, n, 1, robotics);
      // A busy robot is asked again; any other answer but 1 is a refusal.
      while (!file.empty() && answer == kRobotMoving && !stopRequested_ && Robotics()) {
        answer = Robotics()->Robo_PostMoveAndPrint(unit, kRobotPrintOnly, -1, file, std::string(), n);
        if (answer == kRobotMoving) Pause(kMovePollMs);
      }
      // An empty print file skips the loop, so answer keeps its starting value and no print has
      // been ordered.
      if (answer != 1) break;
      SetStatus("Bezig met afdrukken");
    }
    // Shared by both branches: it waits for the disc to leave the printer in the first, and for
    // the combined move and print in the second.
    if (!WaitForMove(unit)) break;
    SetStatus("");
    if (n >= copies || stopRequested_) {
      completed = true;
      break;
    }
  }
  // A run in which a disc was not printed does not end as a success.
  const bool success = completed && printedEvery && !stopRequested_;
  SetStatus(success ? kCompleted : kAborted);
  // The job announced before the loop has to be closed at the robot too, as ended or as aborted.
  if (Robotics())
    Robotics()->Robo_JobBeginsOrEnds({unit}, 0, success ? kRobotJobEnds : kRobotJobAbortedByUser);
  EnableInputs(true);
  // EnableInputs has just enabled the button regardless of the file, so the file test is applied
  // once more.
  btnPrint_->setEnabled(FileMatches(path));
  running_ = false;
  return success ? PrintRunEnd::Completed : PrintRunEnd::Aborted;
}

// Shows the job's names, picks the first recorder of the round and starts the timer. Without a
// valid recorder, unit_ and port_ keep their defaults of 0 and 1.
frmPrintJob::frmPrintJob(QWidget* owner, int slot) : QDialog(owner), slot_(slot) {
  setObjectName("frmPrintJob");
  setWindowTitle("Bezig met afdrukken");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  const JobRecord& job = Jobs().Record(slot);
  auto* description = new QLabel(QString::fromStdString(FileNameOfPath(Jobs().RunState(slot).JobPath)));
  description->setObjectName("lblJobDescr");
  auto* file = new QLabel(QString::fromStdString(job.DiscFacePath));
  file->setObjectName("lblFilename");
  lblStatus_ = new QLabel("Bezig met initialiseren...");
  lblStatus_->setObjectName("lblStatus");
  lblStatus_->setStyleSheet("color: red");
  layout->addWidget(description);
  layout->addWidget(file);
  layout->addWidget(lblStatus_);
  ApplyUiFont(this);
  const JobRunState& state = Jobs().RunState(slot);
  // The index is tested with IsDrive before it is used on the drive table.
  if (state.RoundRecorderCount > 0 && IsDrive(state.RoundRecorders[0])) {
    const DriveInfo& recorder = Drives()[state.RoundRecorders[0]];
    unit_ = recorder.UnitId;
    port_ = recorder.PrinterBits & 0x0F;
  }
  adjustSize();
  // Top right corner, two pixels from the edges, which needs the width adjustSize has just set. On
  // a screen area 1920 wide starting at 0, a 300 wide window goes to x = 1919 - 300 - 2 = 1617.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().right() - width() - 2, screen->availableGeometry().top() + 2);
  // Single shot, so no further Tick can come while a step is still waiting for the robot; the step
  // itself starts the timer again through Next.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  Next(0, 1000);
}

// Gives up the printing mark if this window still holds it, as when the job was closed midway. The
// comparison matters because Tick may have cleared the mark earlier and another job may have taken
// it since.
frmPrintJob::~frmPrintJob() {
  if (PrintingJob() == slot_) SetPrintingJob(0);
}

std::string frmPrintJob::StatusText() const { return lblStatus_->text().toStdString(); }

void frmPrintJob::Next(int step, int intervalMs) {
  step_ = step;
  timer_.start(static_cast<int>(ScaledTimerMs(intervalMs)));
}

// Unlike frmPrintOnly, which passes -1, the move names the job's own RobotSet. The job must still
// be open, since its record is read here.
bool frmPrintJob::MoveAndWait(int action) {
  RoboticsInterface* robotics = Robotics();
  if (!robotics || !Jobs().IsOpen(slot_)) return false;
  robotics->Robo_PostMoveDisc(unit_, action, Jobs().Record(slot_).RobotSet, kRobotJobMoveMode);
  return WaitForRobotMove(unit_, kMovePollMs) != kRobotMoveFailed;
}

// Step 0 prints, step 1 waits for the printer, and step 2 clears it and either ends the batch or
// loads the next disc. A batch of 2 with good prints runs 0, 1, 2, 0, 1, 2, with step 1 repeated
// as long as the printer is busy.
void frmPrintJob::Tick() {
  // Tested before the run state is touched. close only hides the window, and deleteLater puts off
  // the deletion until this timer call has returned.
  if (!Jobs().IsOpen(slot_)) {
    close();
    deleteLater();
    return;
  }
  JobRunState& state = Jobs().RunState(slot_);
  RoboticsInterface* robotics = Robotics();
  switch (step_) {
    case 0: {
      lblStatus_->setText(QString::fromStdString(Progress(batchCount_ + 1, state.PrintBatch)));
      // This counter lives in the job's state, whereas batchCount_ belongs to this window. It goes
      // up before the print because it is the copy number handed to PrintDiscFace, so a failed
      // print uses up a number too.
      ++state.PrintCounter;
      const bool printed = PrintDiscFace(this, Jobs().Record(slot_).DiscFacePath, port_,
                                         state.PrintCounter, state.PrintRound) == 1;
      // A print that was sent gets ten seconds before the first question to the printer; a failed
      // one goes straight on to the removal of the disc.
      return printed ? Next(1, 10000) : Next(2, 250);
    }
    case 1: {
      lblStatus_->setText("Bezig met wachten totdat printer gereed is...");
      // A missing robot interface is treated as an aborted print, so the window does not poll for
      // ever.
      const int answer = robotics ? robotics->Robo_CheckPrinting(unit_) : kRobotPrintAborted;
      // An aborted print ends the wait: the disc is taken out as after a failed print.
      if (answer < kRobotPrinting || answer == kRobotPrintAborted) return Next(2, 250);
      return Next(1, kPrinterPollMs);
    }
    default: {
      MoveAndWait(kMoveOutOfPrinter);
      ++batchCount_;
      // An abort request is looked at only here, after the move out of the printer, so the disc in
      // hand is dealt with first.
      if (state.AbortRequested || batchCount_ >= state.PrintBatch) {
        SetPrintingJob(0);
        close();
        deleteLater();
        return;
      }
      MoveAndWait(kMoveNextIntoPrinter);
      return Next(0, 250);
    }
  }
}

// Returns at once and keeps no pointer, as the window deletes itself from Tick. Closing it by hand
// merely hides it; the timer carries on with the batch.
void ShowPrintJob(QWidget* owner, int slot) {
  auto* window = new frmPrintJob(owner, slot);
  window->show();
}

}  // namespace velto
