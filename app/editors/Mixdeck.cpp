// Mixdeck, the wizard's page 4: audio recorded track by track on an open
// CD through the wizard's own engine handle, the live input until Stop, and
// the disc closed at last. The wizard's timer follows the engine; every way
// back to rest gives the recorder's reservation and lock back and resumes
// packet writing once for each suspension.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <cctype>

#include "AudioSources.h"
#include "DataEntries.h"
#include "WizardWindow.h"
#include "app/engine/ConfirmationWindow.h"
#include "app/engine/DiscPicture.h"
#include "app/engine/EngineErrorText.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/SpeedCombo.h"
#include "app/engine/Trays.h"
#include "app/engine/WriteSpeed.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineResult.h"
#include "app/shell/EngineStart.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PacketWritingLock.h"
#include "app/shell/Progress.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "common/Clock.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// RGB(255, 255, 128) as a colour code (0x00BBGGRR).
constexpr std::int32_t kMixdeckBarColour = 0x80FFFF;
constexpr char kWaitForRecording[] = "Wacht totdat de opname is voltooid.";
// The track kind StartLiveRecording adds with an empty path; recorded files and CD tracks get
// theirs from MixdeckEngineKind.
constexpr std::int32_t kLiveKind = 256;
constexpr std::int32_t kPregap = 150;
constexpr int kCdRw = 6;
constexpr int kFinishedSound = 1012;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// One track that passed identification and is ready for the engine. The path is the file's own or,
// for a track on a disc, a locator built from the reader's unit, the start and the length.
struct PlannedTrack {
  std::int32_t kind = 0;
  std::string path;
};

// Gives 0 for a drive the table does not hold, so the table is not read out of range.
std::int32_t UnitOf(int drive) { return Drives().Has(drive) ? Drives()[drive].UnitId : 0; }

std::int16_t& AbortFlagOf(int slot) {
  static std::int16_t none = 0;
  return Jobs().IsOpen(slot) ? Jobs().RunState(slot).AbortRequested : none;
}

}  // namespace

// Derives the help text, the list's background and the command buttons together from the recorder
// state, disc format and disc type. Other pages are left alone, so callers need not check which
// page is showing.
void frmWizard::UpdateMixdeckGuidance() {
  if (page_ != kPageMixdeck) return;
  const MixdeckGuidance guidance = GuidanceFor(recorderState_, discFormat_, discType_);
  lblHelpMessage->setText(Text(guidance.text));
  QPalette palette = lvwJList->palette();
  palette.setColor(QPalette::Base, guidance.windowColour ? QApplication::palette().base().color()
                                                         : QApplication::palette().button().color());
  lvwJList->setPalette(palette);
  for (QAction* button : {btbGoFile, btbGoTrack, btbGoLive}) button->setEnabled(guidance.addEnabled);
  btbFinalize->setEnabled(guidance.finalizeEnabled);
}

// The argument is the enabled state: true puts the page at rest, false locks it while work runs
// and shows the progress bar and the small help line.
void frmWizard::SetWizardBusy(bool enable) {
  // The disc commands go off in both directions. On the way back to rest, UpdateMixdeckGuidance at
  // the end turns on the recording and finalize buttons the disc allows.
  for (QAction* button : {btbGoFile, btbGoTrack, btbGoLive, btbFinalize, btbErase})
    button->setEnabled(false);
  btbFinalize->setVisible(true);
  const std::initializer_list<QWidget*> controls = {
      cmbRec, lblSpeed, cmbSpeed, chkShowWizard, btnBack, btnGoToFull, btnClose};
  for (QWidget* control : controls)
    control->setEnabled(enable);
  for (QAction* button : {btbDiscInfo, btbEject, btbCloseTray}) button->setEnabled(enable);
  tbEjectSource->setEnabled(enable);
  pgrPlus->setVisible(!enable);
  lblHelpMessageSmall->setVisible(!enable);
  lblHelpMessage->setVisible(enable);
  // Stop is offered for recording but not while a disc is being closed. FinalizeMixdeckDisc
  // therefore has to set activity_ before it calls this method.
  btbStop->setEnabled(!enable && activity_ != kActivityClosing);
  if (enable) UpdateMixdeckGuidance();
}

void frmWizard::RecordFromDialog(const char* title, const char* filter) {
  std::string files;
  const std::int32_t count = UtilityLibrary::Instance().GetFilenameForOpenOrSave(
      this, QZSUB_OPEN_MANY, title, filter, files);
  if (count > 0) RecordMixdeckTracks(SplitPathLines(files));
}

// Works in two halves. First the files are identified and the space is checked while nothing is
// held, so a plain return is enough. Then packet writing is suspended and the recorder taken, and
// from there each early exit goes through AbandonRecording.
void frmWizard::RecordMixdeckTracks(const std::vector<std::string>& given) {
  if (activity_ != kActivityNone) return;
  std::vector<std::string> lines = given;
  const TrackLimit limit = TrackLimitFor(static_cast<int>(lines.size()), discTracks_);
  if (limit.ask) {
    const int answer = ShowMessage(
        "Een audio-CD kan maximaal 99 tracks bevatten. Wilt u de tracks na nummer 99 blijven "
        "overslaan?",
        MbYesNo | MbIconQuestion);
    // After a Yes just the first takeAfterYes files are recorded. Zero means there is room for
    // none, so the call ends whatever the answer.
    if (answer != IdYes || limit.takeAfterYes == 0) return;
    lines.resize(static_cast<std::size_t>(limit.takeAfterYes));
  }
  const int recorder = Recorder();
  const std::int32_t speed =
      PickWriteSpeed(handle_, recorder, discType_, GetComboSpeed(cmbSpeed), 999999);
  std::vector<PlannedTrack> planned;
  std::int64_t needed = 0;
  bool fromCd = false;
  int reader = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    AudioSource source;
    const int identified = IdentifyAudioFile(lines[i], i + 1 == lines.size(), source);
    // A negative result ends the whole run, while zero skips this one file and goes on with the
    // next.
    if (identified < 0) return;
    if (identified == 0) continue;
    PlannedTrack track{MixdeckEngineKind(source.kind), lines[i]};
    // This kind is a track on a disc in a drive: the path's drive letter is looked up in the drive
    // table to find the reader, and an unknown letter ends the run.
    if (source.kind == 91) {
      const std::string path = DriveLetterPath(lines[i]);
      const int letter = path.empty() ? 0 : std::toupper(static_cast<unsigned char>(path[0]));
      reader = -1;
      for (int drive = 0; drive < Drives().DriveCount(); ++drive)
        if (Drives()[drive].Letter == letter) reader = drive;
      if (reader < 0) return;
      // The recorder cannot read source tracks from the disc it is writing, so one such track
      // refuses the whole list.
      if (reader == recorder) {
        ShowMessage("U kunt geen audiotracks slepen van de schijf waarnaar u opneemt.",
                    MbIconInformation);
        return;
      }
      track.path = TrackLocator(UnitOf(reader), source.start, source.length);
      fromCd = true;
    }
    planned.push_back(track);
    // Each track costs kTrackOverheadSectors on top of its audio, so many short tracks can fill a
    // disc that their playing time alone would not.
    needed += source.length + kTrackOverheadSectors;
  }
  if (planned.empty()) return;
  // An exact fit is refused too: with 5000 sectors free, 5000 needed is turned down and 4999
  // passes.
  if (needed >= discFree_) {
    ShowMessage("De schijf bevat niet voldoende vrije ruimte voor het opnemen van de track(s).",
                MbIconInformation);
    return;
  }
  lblHelpMessageSmall->setText(kWaitForRecording);
  SetWizardBusy(false);
  const int slot = WizardJob();
  // A flag left set by earlier work would make MixdeckTick ask for a stop at its first step.
  // Clearing it before GoEventsHook keeps a request that comes in during preparation.
  AbortFlagOf(slot) = FlagOff;
  // From here a second call returns at its first test, even if it arrives while GoEventsHook or a
  // message box is running.
  activity_ = kActivityPreparing;
  GoEventsHook(250);
  // Nothing is reserved yet, so a failure restores the page state alone. ReleaseRecorder would
  // also resume a suspension that was not made.
  if (!SuspendPacketWriting()) {
    SetWizardBusy(true);
    activity_ = kActivityNone;
    recorderState_ = kDiscNotLookedAt;
    return;
  }
  qz::QzEngineClient& engine = ProgramEngine();
  const std::int32_t unit = UnitOf(recorder);
  // Reservation and lock last until ReleaseRecorder, which makes the same two calls with 0 in
  // place of -1.
  engine.QzReserveUnit(unit, -1);
  engine.QzLockUnit(handle_, unit, -1);
  std::int32_t writeSpeed = speed;
  // A direct copy from CD cannot write faster than the reader delivers, so the write speed is
  // lowered to the measured one where needed: 48 chosen and 24 measured gives 24.
  if (Settings().CheckReadSpeed != 0 && fromCd && Drives()[recorder].Model != kModelSpeedClassesOnly) {
    int measured = Drives()[reader].MeasuredReadSpeed;
    // Zero means not measured yet. A positive result is kept in the drive table, so later
    // recordings skip the measurement.
    if (measured == 0) {
      measured = MeasureReaderSpeed(slot, reader, recorder, 7500, pgrPlus);
      if (measured > 0 && Drives().Has(reader)) Drives()[reader].MeasuredReadSpeed = measured;
    }
    if (measured == kReaderAborted) return AbandonRecording();
    if (measured == kReaderReadError) {
      ShowMessage(std::string("Fout tijdens lezen van schijf") + ".", MbIconInformation);
      return AbandonRecording();
    }
    if (measured == kReaderTooSlow) {
      ShowMessage(
          "U kunt de track niet direct van de bronschijf kopiëren omdat de leessnelheid te laag "
          "is. U moet deze tracks extraheren naar Wave-bestanden en deze bestanden vervolgens "
          "opnemen.",
          MbIconInformation);
      return AbandonRecording();
    }
    if (measured < writeSpeed) writeSpeed = measured;
  }
  // A speed of zero or less, or of 0x10000000 and above, is replaced by 1 for the estimate; the
  // engine still receives writeSpeed as it is.
  const std::int32_t estimate = MixdeckEstimateSeconds(
      needed, writeSpeed > 0 && writeSpeed < 0x10000000 ? writeSpeed : 1,
      static_cast<int>(planned.size()));
  if (Jobs().IsOpen(slot)) Jobs().RunState(slot).EstimateSeconds = estimate;
  // Result 2 leaves the decision to the user and 3 refuses; other results go on without a message.
  const int battery = CheckDriveBattery(recorder, estimate);
  if (battery == 2 &&
      ShowMessage("De recorder werkt op batterijen. De resterende tijd lijkt voldoende om deze "
                  "bewerking te voltooien. Weet u zeker dat u wilt doorgaan?",
                  MbYesNo | MbIconQuestion) != IdYes)
    return AbandonRecording();
  if (battery == 3) {
    ShowMessage("De recorder werkt op batterijen en de geschatte resterende hoeveelheid stroom is "
                "onvoldoende voor het voltooien van deze bewerking.",
                MbIconExclamation);
    return AbandonRecording();
  }
  if (Settings().ShowConfirmation != 0) {
    SpeedConfirmation confirmation;
    confirmation.slot = slot;
    confirmation.speedText = cmbSpeed->currentText().toStdString();
    confirmation.speedCode = writeSpeed;
    confirmation.discType = discType_;
    confirmation.writableStart = discUsed_;
    confirmation.actionText =
        "Bezig met opnemen " + FormatText("%1 track(s)", static_cast<int>(planned.size()));
    confirmation.jobKindName = "Mixdeck";
    confirmation.estimateSeconds = estimate;
    if (ShowSpeedConfirmation(confirmation, this) == 0) return AbandonRecording();
  }
  const std::int32_t flags = MixdeckWriteFlags(Settings().BurnProofMode, Drives()[recorder].LinkTech);
  // The calls form a chain: open the job, add the tracks in list order, start the write. After the
  // first failure the remaining ones are skipped and the recorder is given back.
  bool started = CheckEngineResult(engine.QzNewVideoCD(handle_, 1, &unit, writeSpeed, flags));
  for (const PlannedTrack& track : planned) {
    if (!started) break;
    started = CheckEngineResult(engine.QzAddTrack(handle_, track.path.c_str(), track.kind, kPregap, ""));
  }
  if (started) started = CheckEngineResult(engine.QzWriteTracks(handle_, 64));
  if (!started) return AbandonRecording();
  Settings().LastRecorders = DriveDisplayName(Drives()[recorder]);
  DrawProgress(*pgrPlus, -1, kMixdeckBarColour, "Bezig met initialiseren...");
  // MixdeckTick chooses its progress display by activity_, so it is set before the timer starts.
  activity_ = kActivityTracks;
  tmrTimer->start(static_cast<int>(ScaledTimerMs(1000)));
}

// Undoes reservation, lock and packet-writing suspension together, so it has to run once for each
// successful SuspendPacketWriting and not without one. It asks Recorder() afresh, so the chosen
// recorder must not change during work; SetWizardBusy(false) disables cmbRec for that time.
void frmWizard::ReleaseRecorder() {
  qz::QzEngineClient& engine = ProgramEngine();
  const std::int32_t unit = UnitOf(Recorder());
  engine.QzReserveUnit(unit, 0);
  if (handle_ >= 0) engine.QzLockUnit(handle_, unit, 0);
  ResumePacketWriting();
}

// The common way out after the recorder was taken but before the write runs. The disc state known
// until then no longer counts, so recorderState_ is reset.
void frmWizard::AbandonRecording() {
  ReleaseRecorder();
  SetWizardBusy(true);
  activity_ = kActivityNone;
  SetWizardBusy(true);
  recorderState_ = kDiscNotLookedAt;
}

// Live input arrives at playing speed, so without link protection both recorder and disc must
// manage 1x. With it the speed box is left as it is; the engine is given speed 1 either way.
void frmWizard::StartLiveRecording() {
  if (activity_ != kActivityNone) return;
  const int recorder = Recorder();
  if (!Drives().Has(recorder)) return;
  const bool linked = Settings().BurnProofMode != 0 && Drives()[recorder].LinkTech != 0;
  liveSpeedSelected_ = false;
  if (!linked) {
    // The user's choice waits in savedSpeed_ while the box shows 1x. liveSpeedSelected_ records
    // that it must be put back, by giveUp here or by EndMixdeckWork later.
    savedSpeed_ = GetComboSpeed(cmbSpeed);
    SelectComboSpeed(cmbSpeed, 1);
    liveSpeedSelected_ = true;
    // The box may have no 1x entry, so it is read back to see whether the selection took. Disc
    // type kCdRw is refused whatever the box shows.
    if (GetComboSpeed(cmbSpeed) != 1 || discType_ == kCdRw) {
      ShowMessage("Maken van 'live'-opnames is niet mogelijk omdat de recorder of de schijf geen 1x "
                  "('live') snelheid ondersteunt.",
                  MbIconInformation);
      SelectComboSpeed(cmbSpeed, savedSpeed_);
      liveSpeedSelected_ = false;
      return;
    }
  }
  // Restores just the speed box; a path that already holds the recorder must call ReleaseRecorder
  // first.
  const auto giveUp = [this] {
    if (liveSpeedSelected_) SelectComboSpeed(cmbSpeed, savedSpeed_);
    liveSpeedSelected_ = false;
  };
  if (!SuspendPacketWriting()) return giveUp();
  qz::QzEngineClient& engine = ProgramEngine();
  const std::int32_t unit = UnitOf(recorder);
  engine.QzReserveUnit(unit, -1);
  engine.QzLockUnit(handle_, unit, -1);
  const std::int32_t flags = MixdeckWriteFlags(Settings().BurnProofMode, Drives()[recorder].LinkTech);
  bool started = CheckEngineResult(engine.QzNewVideoCD(handle_, 1, &unit, 1, flags));
  if (started) started = CheckEngineResult(engine.QzAddTrack(handle_, "", kLiveKind, kPregap, ""));
  if (started) started = CheckEngineResult(engine.QzWriteTracks(handle_, 32));
  if (!started) {
    ReleaseRecorder();
    return giveUp();
  }
  // Taken after the write has started, so the setup calls do not count as recorded time.
  liveStartMs_ = Clock::Instance().NowMs();
  Settings().LastRecorders = DriveDisplayName(Drives()[recorder]);
  activity_ = kActivityLive;
  AbortFlagOf(WizardJob()) = FlagOff;
  lblHelpMessageSmall->setText(
      "Het maken van een 'live'-opname is ingeschakeld. Druk op de knop Stoppen wanneer u "
      "gereed bent.");
  SetWizardBusy(false);
  DrawProgress(*pgrPlus, -1, kMixdeckBarColour, "");
  tmrTimer->start(static_cast<int>(ScaledTimerMs(1000)));
}

void frmWizard::FinalizeMixdeckDisc() {
  if (activity_ != kActivityNone) return;
  if (!SuspendPacketWriting()) return;
  qz::QzEngineClient& engine = ProgramEngine();
  const std::int32_t unit = UnitOf(Recorder());
  engine.QzReserveUnit(unit, -1);
  engine.QzLockUnit(handle_, unit, -1);
  // The page is made busy only after this call succeeds, so a failure needs no more than giving
  // the recorder back.
  if (!CheckEngineResult(engine.QzCloseSession(handle_, unit, 8, 8))) {
    ReleaseRecorder();
    return;
  }
  Settings().LastRecorders = DriveDisplayName(Drives()[Recorder()]);
  activity_ = kActivityClosing;
  AbortFlagOf(WizardJob()) = FlagOff;
  SetWizardBusy(false);
  lblHelpMessageSmall->setText("Wacht totdat de schijf is afgesloten.");
  DrawProgress(*pgrPlus, -1, kMixdeckBarColour, "Schijf wordt voltooid...");
  tmrTimer->start(static_cast<int>(ScaledTimerMs(1000)));
}

// One timer step during work: it polls the engine, draws the progress for the current activity and
// hands over to EndMixdeckWork once the engine no longer reports QZ_RUNNING.
void frmWizard::MixdeckTick() {
  if (recorderState_ != kDiscBusy) {
    SetRecorderStatus(kDiscBusy, "(Bezet)");
    DrawRecorderDisc(kDiscTypeDriveBusy, 0, 0);
  }
  qz::QzEngineClient& engine = ProgramEngine();
  const std::int32_t unit = UnitOf(Recorder());
  const bool abort = IsFlagSet(AbortFlagOf(WizardJob()));
  std::int32_t done = 0, total = 0;
  // A stop request travels with the status query as its second argument. The engine may still be
  // running afterwards, so polling goes on until it reports an end.
  const std::int32_t running = engine.QzRunningStatus(handle_, abort ? 1 : 0, &done, &total);
  // Uses the same done and total, so figures written here replace those of the call before.
  const std::int32_t unitStatus = engine.QzUnitStatus(handle_, unit, &done, &total);
  if (activity_ == kActivityTracks) {
    DrawProgress(*pgrPlus, done, total,
                 "Bezig met opnemen: " + FormatSectorsAsTime(done, false) + " van " +
                     FormatSectorsAsTime(total, false));
  } else if (activity_ == kActivityLive) {
    if (abort) {
      DrawProgress(*pgrPlus, -1, kMixdeckBarColour, "Bezig met leegmaken...");
    } else {
      const std::int64_t elapsed =
          NominalElapsedMs(Clock::Instance().NowMs() - liveStartMs_, TimeScale());
      // Seventy-five sectors hold one second of audio, so 4000 ms gives 300. Multiplying before
      // dividing keeps part seconds: 500 ms gives 37 instead of 0.
      const auto sectors = static_cast<std::int32_t>(elapsed * 75 / 1000);
      DrawProgress(*pgrPlus, done, total,
                   FormatSectorsAsTime(sectors, false) + " van " + FormatSectorsAsTime(total, false));
    }
  }
  if (running == QZ_RUNNING) return;
  EndMixdeckWork(running, unitStatus);
}

void frmWizard::EndMixdeckWork(int running, int unitStatus) {
  // Remembers what ran, because activity_ is cleared before the steps below that depend on it.
  const int ended = activity_;
  tmrTimer->start(static_cast<int>(ScaledTimerMs(3000)));
  activity_ = kActivityNone;
  // The recorder is given back before the error message can appear, so it is not held until the
  // user answers.
  ReleaseRecorder();
  SetWizardBusy(true);
  DrawProgress(*pgrPlus, -1, 0, "");
  if (ended == kActivityLive && liveSpeedSelected_) {
    SelectComboSpeed(cmbSpeed, savedSpeed_);
    liveSpeedSelected_ = false;
  }
  // Closing a disc opens the tray whatever the outcome, while the sound needs both statuses to be
  // 1. Recorded tracks leave the disc in the drive.
  if (ended == kActivityClosing) {
    OpenTray(Recorder());
    if (running == 1 && unitStatus == 1 && Settings().PlaySounds != 0 &&
        JobExecutionHooks().playSound)
      JobExecutionHooks().playSound(kFinishedSound);
  }
  recorderState_ = kDiscNotLookedAt;
  // Either status can carry the failure, so the message shows both next to the engine's last error
  // text.
  if (running < 0 || unitStatus < 0) {
    const std::string error = LastErrorText(handle_, Recorder());
    ShowMessage("ReplyGetStatus: " + std::to_string(running) +
                    "   ReplyUnit: " + std::to_string(unitStatus) + "\r\n\r\n" + error,
                MbIconInformation);
  }
}

// Closing the wizard while Mixdeck records: the work is stopped as Stop
// would, its end awaited, and the recorder given back.
void frmWizard::StopMixdeckWork() {
  if (activity_ == kActivityNone || handle_ < 0) return;
  qz::QzEngineClient& engine = ProgramEngine();
  std::int32_t done = 0, total = 0;
  // A disc being closed is left to finish, so the stop argument is 0 there and 1 for recordings.
  // GoEventsHook between polls keeps the loop from spinning.
  while (engine.QzRunningStatus(handle_, activity_ == kActivityClosing ? 0 : 1, &done, &total) ==
         QZ_RUNNING)
    GoEventsHook(250);
  // The page's controls are not restored, since the wizard is going away.
  activity_ = kActivityNone;
  ReleaseRecorder();
}

}  // namespace velto
