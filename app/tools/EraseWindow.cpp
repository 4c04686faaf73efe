/*
 * A modal window erases discs in several drives through one engine call, driven by a single timer.
 * The first tick runs Prepare, which holds off packet writing, checks the drives and calls
 * StartErase; elapsedMs_ then becomes nonzero, and later ticks run FollowErase until the engine
 * stops reporting a running job. Every way out, whether cancelled, failed or finished, leads
 * through End, which undoes what suspended_ and reserved_ record and closes the window. Drive
 * status and UseState live in the shared drive table, so they must be reset there too.
 */
#include "EraseWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "app/engine/DriveList.h"
#include "app/engine/JobHooks.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineResult.h"
#include "app/shell/EngineStart.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/LogEventCodes.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PacketWritingLock.h"
#include "app/shell/PlainCaption.h"
#include "app/shell/Progress.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/ThemeIcons.h"
#include "app/shell/Twips.h"
#include "app/shell/UtilityLibrary.h"
#include "app/shell/WindowHooks.h"
#include "common/Clock.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr int kFirstTickMs = 50;
constexpr int kTickMs = 1000;
constexpr std::int32_t kReady = 17;
constexpr std::int32_t kRunning = 80;
constexpr int kSlowestUnknownSpeed = 2;
// Starting point for the search for the slowest speed: with drives at 10 and 4, speed_ goes from
// 69 to 10 to 4.
constexpr int kNoSpeedYet = 69;

constexpr char kEraseMenuCaption[] = "Herschrijfb&are schijf wissen";
constexpr char kErasingText[] = "Bezig met wissen";
constexpr char kPacketWritingMountingPrompt[] =
    "De Packet Writing-software die is geïnstalleerd op deze computer is momenteel bezig met het "
    "koppelen van een schijf. Als u wilt doorgaan en de schijf wilt wissen, werpt u deze nu uit en "
    "klikt u vervolgens op OK.";
constexpr char kReinsertPrompt[] =
    "Plaats de schijf die u wilt formatteren opnieuw en klik op OK wanneer u gereed bent.";
constexpr char kNotAllReadyPrompt[] =
    "Niet alle gemarkeerde stations zijn gereed of bevatten een wisbare schijf.";
constexpr char kFailedText[] = "Bewerking voltooid met fouten.";

// Type 6 is accepted here but has no case of its own in EraseExpectedMs, so it gets the default
// times there.
bool IsErasableDiscType(std::int32_t type) {
  return type == 6 || type == 9 || type == 10 || type == 79 || type == 89 || type == 93;
}

// The pointer is dereferenced unchecked, so the recording engine must exist before an eraser is
// shown.
qz::QzEngineClient& Engine() { return *RecordingEngine(); }
std::int32_t Handle() { return Drives().ProgramHandle; }

}  // namespace

std::int64_t EraseExpectedMs(int discType, int mode, int speed) {
  const bool full = mode == kEraseFull;
  int seconds = full ? 4000 : 190;  // CD-RW and anything unknown
  if (discType == 89) seconds = full ? 9280 : 190;
  if (discType == 9 || discType == 10 || discType == 79 || discType == 93)
    seconds = full ? 2200 : 92;
  // A speed below 1 counts as 1, which avoids dividing by zero. Type 10, quick, at speed 2 gives
  // 92000 / 2 + 8000 = 54000 ms; type 89, full, at speed 4 gives 9280000 / 4 = 2320000 ms.
  const std::int64_t expected = 1000LL * seconds / std::max(speed, 1);
  return full ? expected : expected + 8000;
}

frmErase::frmErase(int mode, std::vector<int> drives, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mode_(mode),
      drives_(std::move(drives)) {
  setObjectName("frmErase");
  setModal(true);
  CreateControls();
  ApplyUiFont(this);
  setWindowTitle(QString::fromStdString(PlainCaption(kEraseMenuCaption) + " - " +
                                        (mode_ == kEraseQuick ? "Versneld" : "Volledig")));
  tmrTimer = new QTimer(this);
  tmrTimer->setObjectName("tmrTimer");
  connect(tmrTimer, &QTimer::timeout, this, &frmErase::tmrTimer_Timer);
  // The timer can fire only once exec() runs the event loop, so Prepare starts inside that loop
  // and End can finish it with done().
  tmrTimer->start(static_cast<int>(ScaledTimerMs(kFirstTickMs)));
  HookWindow(this, HookedWindow::Eraser);
}

// Pairs with the HookWindow call at the end of the constructor.
frmErase::~frmErase() { UnhookWindow(this); }

void frmErase::CreateControls() {
  resize(TwipsToPixels(6000), TwipsToPixels(1500));
  pctIcon = new QLabel(this);
  pctIcon->setObjectName("pctIcon");
  pctIcon->setPixmap(ThemeIcon("media-optical", [](QPainter& painter) {
                       painter.drawEllipse(2, 2, 28, 28);
                       painter.drawEllipse(13, 13, 6, 6);
                     }).pixmap(32, 32));
  pctIcon->setGeometry(TwipsToPixels(120), TwipsToPixels(120), 32, 32);
  lblTargetDrive = new QLabel(this);
  lblTargetDrive->setObjectName("lblTargetDrive");
  lblTargetDrive->setGeometry(TwipsToPixels(840), TwipsToPixels(150), TwipsToPixels(4200),
                              TwipsToPixels(255));
  lblSpeed = new QLabel(this);
  lblSpeed->setObjectName("lblSpeed");
  lblSpeed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblSpeed->setGeometry(TwipsToPixels(5100), TwipsToPixels(150), TwipsToPixels(780),
                        TwipsToPixels(255));
  pgrPlus = new ProgressBox(this);
  pgrPlus->setObjectName("pgrPlus");
  pgrPlus->setGeometry(TwipsToPixels(840), TwipsToPixels(600), TwipsToPixels(5040),
                       TwipsToPixels(315));
}

void frmErase::closeEvent(QCloseEvent* event) {
  // The window closes itself when the erase is over, never before.
  if (!ended_) event->ignore();
}

void frmErase::tmrTimer_Timer() {
  if (elapsedMs_ == 0) {
    // Stopped before Prepare because its message boxes run their own event loops; with elapsedMs_
    // still 0, another tick there would start Prepare a second time.
    tmrTimer->stop();
    Prepare();
  } else {
    FollowErase();
  }
}

bool frmErase::SuspendForErase() {
  UtilityLibrary& utility = UtilityLibrary::Instance();
  if (utility.EnableezPW(kPacketWritingQuery) == kPacketWritingBusy) {
    // The state is queried again after each OK, so the prompt returns until the software is no
    // longer busy or the user cancels.
    while (utility.EnableezPW(kPacketWritingQuery) == kPacketWritingBusy) {
      if (ShowMessage(kPacketWritingMountingPrompt, MbIconInformation | MbOkCancel) != IdOk)
        return false;
    }
    if (!SuspendPacketWriting()) return false;
    // Recorded before the next prompt, so that End resumes packet writing even if the user cancels
    // there.
    suspended_ = true;
    return ShowMessage(kReinsertPrompt, MbIconInformation | MbOkCancel) == IdOk;
  }
  suspended_ = SuspendPacketWriting();
  return suspended_;
}

// One look at every drive: ready, and holding a disc that can be erased.
bool frmErase::ReadinessPass() {
  qz::QzEngineClient& engine = Engine();
  bool allReady = true;
  for (const int drive : drives_) {
    const std::int32_t unit = Drives()[drive].UnitId;
    // The second query runs only when the first doesn't answer ready, giving each drive one more
    // chance before it counts as not ready.
    const bool ready = engine.QzUnitReady(Handle(), unit) == kReady ||
                       engine.QzUnitReady(Handle(), unit) == kReady;
    SetDriveStatus(drive, ready ? "Gereed" : "Niet gereed");
    // The loop doesn't stop at the first failure, so every drive gets its own status in the list.
    allReady = allReady && ready;
  }
  GoEventsHook(1000);
  if (!allReady) return false;
  // Reset on every pass, since discs may have been swapped before a retry.
  speed_ = kNoSpeedYet;
  highestSpeed_ = 0;
  bool erasable = true;
  for (const int drive : drives_) {
    const std::int32_t unit = Drives()[drive].UnitId;
    std::int32_t format = 0, discType = 0, tracks = 0, used = 0, free = 0, serial = 0;
    std::int32_t capacity = 0, mediaCode = 0;
    if (engine.QzDiscInfo(Handle(), unit, 0, &format, &discType, &tracks, &used, &free, &serial,
                          &capacity, &mediaCode) != 1) {
      // A disc whose details can't be read doesn't fail the pass; it only holds the speed used for
      // the estimate to 2 or less.
      speed_ = std::min(speed_, kSlowestUnknownSpeed);
      continue;
    }
    // With several drives this keeps the type of the last disc that could be read, and the time
    // estimate is based on that one.
    lastDiscType_ = discType;
    if (!IsErasableDiscType(discType)) {
      erasable = false;
      continue;
    }
    SetDriveStatus(drive, "Wisbaar");
    std::int32_t speed = engine.QzRewritableSpeed(Handle(), unit);
    if (speed < 1) speed = 2;
    highestSpeed_ = std::max(highestSpeed_, speed);
    // The slowest drive sets the estimate, because one erase call covers them all and ends with
    // the last.
    speed_ = std::min(speed_, speed);
  }
  return erasable;
}

bool frmErase::WaitForErasableDiscs() {
  while (!ReadinessPass()) {
    if (ShowMessage(kNotAllReadyPrompt, MbIconQuestion | MbRetryCancel) != IdRetry) return false;
  }
  return true;
}

void frmErase::Prepare() {
  // SuspendForErase runs even with an empty drive list; End then resumes packet writing if it was
  // suspended.
  if (!SuspendForErase() || drives_.empty()) {
    End();
    return;
  }
  lblTargetDrive->setText(QString::fromStdString(FormatText(
      "Bezig met wissen van %1 herschrijfbare schijf/schijven", static_cast<int>(drives_.size()))));
  if (!WaitForErasableDiscs()) {
    End();
    return;
  }
  GoEventsHook(1000);
  if (lastDiscType_ != 0 && lastDiscType_ != 10)
    lblSpeed->setText(QString::number(speed_) + "x");
  expectedMs_ = EraseExpectedMs(lastDiscType_, mode_, speed_);
  StartErase();
}

void frmErase::StartErase() {
  qz::QzEngineClient& engine = Engine();
  for (const int drive : drives_) {
    engine.QzReserveUnit(Drives()[drive].UnitId, -1);
    engine.QzLockUnit(Handle(), Drives()[drive].UnitId, -1);
  }
  // Tells End that the drives are reserved and locked, including when the erase fails to start
  // just below.
  reserved_ = true;
  for (const int drive : drives_) {
    SetDriveStatus(drive, kErasingText);
    Drives()[drive].UseState = kDriveInUseGood;
  }
  DrawProgress(*pgrPlus, -1, 0xFFFFFF, "Bezig met initialiseren...");
  // The engine takes unit ids rather than drive table indexes, so the list is translated in the
  // same order.
  units_.clear();
  for (const int drive : drives_) units_.push_back(Drives()[drive].UnitId);
  const std::int32_t started = engine.QzErase(Handle(), static_cast<std::int32_t>(units_.size()),
                                              units_.data(), mode_);
  if (!CheckEngineResult(started)) {
    End();
    return;
  }
  // A nonzero value is what switches tmrTimer_Timer from Prepare to FollowErase.
  elapsedMs_ = 1000;
  tmrTimer->start(static_cast<int>(ScaledTimerMs(kTickMs)));
}

void frmErase::FollowErase() {
  qz::QzEngineClient& engine = Engine();
  std::int32_t done = 0, total = 0;
  const std::int32_t answer = engine.QzRunningStatus(Handle(), 0, &done, &total);
  for (const int drive : drives_) {
    // A drive already marked as failed is skipped, so its error status stays until End even if
    // later queries succeed.
    if (Drives()[drive].UseState != kDriveInUseGood) continue;
    // A negative overall answer marks every remaining drive as failed without asking each one;
    // otherwise the drive's own status decides.
    if (answer < 0 ||
        engine.QzUnitStatus(Handle(), Drives()[drive].UnitId, &done, &total) < 0) {
      SetDriveStatus(drive, "Fout");
      Drives()[drive].UseState = kDriveInUseFailed;
    }
  }
  if (answer == kRunning) {
    // elapsedMs_ counts ticks, not measured time: the ticks at 1000 and 2000 leave the
    // initializing text, and the one at 3000 draws the first bar. With 54000 expected, the bar
    // stays full from that point on if the erase takes longer.
    if (elapsedMs_ > 2000)
      DrawProgress(*pgrPlus, static_cast<int>(std::min(elapsedMs_, expectedMs_)),
                   static_cast<std::int32_t>(expectedMs_), "Bezig met wissen...");
    elapsedMs_ += 1000;
    return;
  }
  tmrTimer->stop();
  if (answer == 1) {
    // The job as a whole can finish while single drives failed on earlier ticks, so success also
    // needs every drive to be free of that mark.
    const bool failed = std::any_of(drives_.begin(), drives_.end(), [](int drive) {
      return Drives()[drive].UseState == kDriveInUseFailed;
    });
    if (failed) {
      ShowMessage(kFailedText, MbIconInformation);
    } else {
      // Fills the bar to the end, as the erase may finish sooner than estimated.
      DrawProgress(*pgrPlus, static_cast<int>(expectedMs_),
                   static_cast<std::int32_t>(expectedMs_), "Bezig met wissen...");
      GoEventsHook(500);
      result_ = 1;
    }
  } else {
    // Any answer other than running or 1 is an engine error; result_ keeps its 0, so the caller
    // sees a failure.
    ShowMessage(EngineErrorMessage(answer), MbIconInformation);
    LogJobEvent(0, LogEngineError, EngineErrorLogText(answer, 0));
  }
  End();
}

void frmErase::End() {
  qz::QzEngineClient& engine = Engine();
  // End is also reached before StartErase, when nothing has been reserved and there is nothing to
  // release.
  if (reserved_) {
    for (const int drive : drives_) {
      engine.QzReserveUnit(Drives()[drive].UnitId, 0);
      engine.QzLockUnit(Handle(), Drives()[drive].UnitId, 0);
    }
    reserved_ = false;
  }
  for (const int drive : drives_) {
    SetDriveStatus(drive, "");
    Drives()[drive].UseState = kDriveFree;
  }
  if (suspended_) ResumePacketWriting();
  suspended_ = false;
  // Must come before done(): closeEvent refuses to close the window while ended_ is false.
  ended_ = true;
  done(result_ == 1 ? Accepted : Rejected);
}

int ShowEraser(int mode, const std::vector<int>& drives, QWidget* owner) {
  frmErase eraser(mode, drives, owner);
  eraser.exec();
  // The result is read while the window object still exists; it is 1 on success and 0 after a
  // cancel or an error.
  return eraser.Result();
}

}  // namespace velto
