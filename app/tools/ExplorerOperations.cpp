// The disc explorer's operations: the whole-disc image, track extraction,
// closing an open session, and the running mode they share.

#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QAction>
#include <QTreeWidget>

#include <cstdio>

#include "DiscExplorer.h"
#include "DiscLayoutPrint.h"
#include "ExplorerTexts.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/DriveList.h"
#include "app/engine/EngineErrorText.h"
#include "app/engine/JobHooks.h"
#include "app/engine/SpeedCombo.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ComboLists.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/EngineResult.h"
#include "app/shell/FreeSpace.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PacketWritingLock.h"
#include "app/shell/PathText.h"
#include "app/shell/Progress.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "common/Clock.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// Colours here keep red in the low byte and blue in the third, so this is 255 + 255 * 65536 =
// 16711935, and kRed is plain 255.
constexpr std::int32_t kMagenta = 255 | 0 << 8 | 255 << 16;
constexpr std::int32_t kRed = 255;
// QzRunningStatus answers this while the engine is still busy. ProgressStep takes 1 as finished
// and other answers as a failure.
constexpr std::int32_t kRunning = 80;
// Tested before CheckEngineResult, so that a rejected name gets a message of its own that shows
// the name.
constexpr std::int32_t kInvalidFileName = -22;
// The lowest 32-bit value, -2147483648, passed as the speed when a session is closed.
constexpr std::int32_t kSpeedMax = static_cast<std::int32_t>(0x80000000);
// The list items keep their key, such as "01T", under this role. btnExtract_Click reads it to tell
// tracks from other rows.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kSoundSucceeded = 1012;
constexpr int kSoundFailed = 1014;

constexpr char kRestricted[] =
    "Aan deze functie zijn beperkingen opgelegd.%n%nGa naar het tabblad Beperkingen van de "
    "opties om deze instelling te wijzigen. Als dit tabblad is beveiligd, moet u een wachtwoord "
    "opgeven.";
constexpr char kNeedDisc[] =
    "U moet een geldige schijf in het station plaatsen en wachten totdat het station gereed is.";
constexpr char kNeedFileName[] = "U moet een geldige bestandsnaam selecteren.";
constexpr char kNoRoom[] = "Er is onvoldoende vrije ruimte op het station.";
constexpr char kInvalidName[] = "De bestandsnaam '%1' is ongeldig.";
constexpr char kWriteError[] = "Fout tijdens schrijven naar bestand '%1'.";
constexpr char kSelectTracks[] =
    "U moet de tracks selecteren die u wilt extraheren. Als u meerdere tracks wilt, moeten deze "
    "van hetzelfde type zijn, bijvoorbeeld allemaal Audio of allemaal Mode 1.";

// The hook may be unset, so it is tested before the call. With sounds turned off in the settings
// the hook is not reached.
void PlaySound(int id) {
  if (Settings().PlaySounds && JobExecutionHooks().playSound) JobExecutionHooks().playSound(id);
}

// An empty path counts as not existing and is not passed to the library.
bool FileExists(const std::string& path) {
  return !path.empty() && UtilityLibrary::Instance().IsFileExisting(path);
}

}  // namespace

// ---- The running mode ---------------------------------------------------------------

bool frmDiscDriveExplorer::EnterRunningMode() {
  // This comes before anything else is changed: on false the window, the reservation and the lock
  // are as they were, and the caller just returns. After true, the caller has to end through
  // StopRunning, which undoes the steps below.
  if (!SuspendPacketWriting()) return false;
  Engine().QzReserveUnit(Unit(), -1);
  // A failed lock does not stop the operation. It only leaves out the title text saying that other
  // activity on the drive is switched off.
  const bool locked = Engine().QzLockUnit(handle_, Unit(), -1) == 1;
  // Kept before the suffix is added, because StopRunning puts back exactly this text.
  keptCaption_ = windowTitle();
  if (locked)
    setWindowTitle(keptCaption_ + " (Alle andere activiteiten op dit station zijn nu uitgeschakeld)");
  btnGo->setEnabled(false);
  btnExtract->setEnabled(false);
  btnStop->setEnabled(true);
  btnClose->setEnabled(false);
  for (QAction* action : tbEject->actions()) action->setEnabled(false);
  chkAutoRefresh->setEnabled(false);
  btnCDText->setEnabled(false);
  btnPrint->setEnabled(false);
  // StopRunning works out the CD text, speed and type controls afresh, but this button simply
  // returns to the state it had, so that state must be read before the button is disabled.
  closeSessionWasEnabled_ = btnCloseSession->isEnabled();
  btnCloseSession->setEnabled(false);
  for (QWidget* control : std::initializer_list<QWidget*>{btnDCXpane, btnTrackpane, cmbFileName,
                                                          btnBrowse, cmbSpeed, cmbExtractType})
    control->setEnabled(false);
  return true;
}

// The one way out of the running mode. It frees the controls, reports the outcome, removes an
// unfinished file, resets the state and gives the drive back. The message is shown for kStopFailed
// and kStopTestResult; a success ignores it, and an empty one shows nothing.
void frmDiscDriveExplorer::StopRunning(int status, const std::string& message) {
  btnGo->setEnabled(true);
  btnExtract->setEnabled(true);
  btnClose->setEnabled(true);
  for (QAction* action : tbEject->actions()) action->setEnabled(true);
  chkAutoRefresh->setEnabled(true);
  btnStop->setEnabled(false);
  btnCDText->setEnabled(CdTextAvailable());
  btnPrint->setEnabled(true);
  btnCloseSession->setEnabled(closeSessionWasEnabled_);
  for (QWidget* control : std::initializer_list<QWidget*>{btnDCXpane, btnTrackpane, cmbFileName,
                                                          btnBrowse})
    control->setEnabled(true);
  // A speed list without entries stays disabled, and the type list below follows the disc format,
  // so neither is enabled unconditionally like the controls above.
  cmbSpeed->setEnabled(cmbSpeed->count() > 0);
  cmbExtractType->setEnabled(FormatAllowsExtractType());
  DrawProgress(*pgrSpeed, -1, kRed, "");

  if (status == kStopSucceeded) {
    SetProgress(0, "Bewerking met succes voltooid.", 0, 0);
    PlaySound(kSoundSucceeded);
  } else if (status == kStopTestResult) {
    SetProgress(0, "", 0, 0);
  } else {
    // A stop by the user arrives here with a failure status as well. operationState_ tells the two
    // apart, which is why it is not reset to kOpIdle until further down. A user's stop plays no
    // failure sound.
    if (operationState_ == kOpStopRequested) {
      SetProgress(0, "Bewerking afgebroken door gebruiker.", 0, 0);
    } else {
      SetProgress(0, "Bewerking voltooid met fouten.", 0, 0);
      PlaySound(kSoundFailed);
    }
    // Only the file this operation was writing goes: never a file of the
    // user's that merely carries the target's name.
    if (!writing_.empty()) std::remove(writing_.c_str());
  }
  // Cleared on success too, so that a later failure cannot remove a file from this operation.
  writing_.clear();
  operationState_ = kOpIdle;
  SetDriveStatus(drive_, "");
  sbrPanel1->clear();
  // StartNextTrack shows the numbered name of the current track in this box. The name the user
  // chose comes back here, so target_ has to be set before an operation can end.
  cmbFileName->setEditText(QString::fromStdString(target_));
  RefreshFreeSpace();
  if ((status == kStopFailed || status == kStopTestResult) && !message.empty())
    ShowMessage(message, MbIconInformation);
  // The counterpart of EnterRunningMode: packet writing resumes, and 0 takes back the reservation
  // and the lock that were requested with -1.
  ResumePacketWriting();
  Engine().QzReserveUnit(Unit(), 0);
  Engine().QzLockUnit(handle_, Unit(), 0);
  setWindowTitle(keptCaption_);
  // Returns to the slower interval of 3000 ms; the image build and the session close set 1000 ms.
  tmrTimer->start(static_cast<int>(ScaledTimerMs(3000)));
}

// ---- Start checks -------------------------------------------------------------------

bool frmDiscDriveExplorer::CommonStartChecks() {
  // The restriction is tested first, so a restricted user is refused before the drive is polled.
  if (Settings().RestrictExtract) {
    ShowMessage(FormatText(kRestricted, ""), MbIconInformation);
    return false;
  }
  // The poll precedes the test so that discState_ and format_ are read after it. A blank disc is
  // refused because it holds nothing to read.
  PollDisc();
  if (discState_ != kDiscAnalysed || format_ == kFormatBlank) {
    ShowMessage(kNeedDisc, MbIconInformation);
    return false;
  }
  return true;
}

// Compares in kilobytes and shows its own message on refusal, so callers simply return. Exactly
// enough room passes: 700000 needed and 700000 free is accepted, 699999 free is not.
bool frmDiscDriveExplorer::TargetHasRoom(const std::string& target, std::int64_t neededKB) {
  // -69 marks an unusable name. An empty target gets it directly, and the same value coming from
  // VolumeFreeKB leads to the same message.
  const std::int32_t free =
      target.empty() ? -69 : UtilityLibrary::Instance().VolumeFreeKB(target);
  if (free == -69) {
    ShowMessage(kNeedFileName, MbIconInformation);
    cmbFileName->setFocus();
    return false;
  }
  if (free < neededKB) {
    ShowMessage(target + "\r\n\r\n" + kNoRoom, MbIconInformation);
    return false;
  }
  return true;
}

// ---- Image build --------------------------------------------------------------------

void frmDiscDriveExplorer::btnGo_Click() {
  // The checks run from cheap to lasting: the disc, the name, the overwrite question, the free
  // space, and last the running mode. Up to EnterRunningMode a plain return is enough; after it, a
  // failure has to go through StopRunning.
  if (!CommonStartChecks()) return;
  std::string target = cmbFileName->currentText().toStdString();
  // "disc" becomes "disc.dcp", while "disc.bin" is kept. An empty name stays empty, so that
  // TargetHasRoom refuses it instead of a file named just ".dcp" being written.
  if (!target.empty() && !NameHasExtension(target)) {
    target += ".dcp";
    cmbFileName->setEditText(QString::fromStdString(target));
  }
  if (FileExists(target)) {
    if (ShowMessage(FormatText("Het bestand '%1' bestaat reeds. Weet u zeker dat u dit wilt "
                               "overschrijven?",
                               target),
                    MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes)
      return;
    // Tested before the removal, so a file that cannot be erased ends the attempt with a message
    // before the drive is reserved.
    if (!UtilityLibrary::Instance().IsFileErasable(target)) {
      ShowMessage(FormatText(kWriteError, target), MbIconInformation);
      return;
    }
    // The old file goes before the room check, so the space it held counts as free.
    std::remove(target.c_str());
  }
  if (!TargetHasRoom(target, usedKB_)) return;
  if (!EnterRunningMode()) return;
  // Set as soon as the running mode is entered, since StopRunning writes it back to the file box
  // on every path below.
  target_ = target;
  SetProgress(kMagenta, "Bezig met initialiseren...", 0, 0);
  SetDriveStatus(drive_, "Bezig met lezen");
  GoEventsHook(0);
  // The flags are built for three formats; other formats pass 0. The second setting adds 16384 -
  // 32768 = -16384, so both settings together give 2 - 16384 = -16382.
  std::int32_t flags = 0;
  if (format_ == 161 || format_ == 162 || format_ == 164) {
    if (Settings().CopyPregaps) flags += 2;
    if (Settings().CopyUpcIsrc) flags += 16384 + (-32768);
  }
  // Kept for the progress caption, which counts an audio disc in time and other discs in size.
  audioDisc_ = IsAudioFormat(format_);
  // The timer rests while QzDiscInfo runs and comes back at 1000 ms. The eight outputs are not
  // used afterwards; the return value alone decides whether the image is started.
  tmrTimer->stop();
  std::int32_t outs[8] = {};
  std::int32_t result = Engine().QzDiscInfo(handle_, Unit(), flags, &outs[0], &outs[1], &outs[2],
                                            &outs[3], &outs[4], &outs[5], &outs[6], &outs[7]);
  tmrTimer->start(static_cast<int>(ScaledTimerMs(1000)));
  if (CheckEngineResult(result)) {
    // Read-error option 1 sets 512, the same value AudioExtractFlags uses for audio tracks.
    const std::int32_t readFlags = Settings().ReadErrorMode == 1 ? 512 : 0;
    result = Engine().QzSaveDiscImage(handle_, Unit(), target.c_str(), GetComboSpeed(cmbSpeed),
                                      readFlags);
    // The name was refused, so writing_ is still empty and StopRunning removes nothing. Its
    // message is empty because the user has just seen one.
    if (result == kInvalidFileName) {
      ShowMessage(FormatText(kInvalidName, target), MbIconInformation);
      StopRunning(kStopFailed, "");
      return;
    }
    if (CheckEngineResult(result)) {
      // Set after the engine has accepted the job: from here on a failure or a stop removes the
      // partial file.
      writing_ = target;
      // A stop pressed during the calls above has already set kOpStopRequested. Overwriting it
      // would lose the request; kept, it makes the next ProgressStep pass -1 to the engine.
      if (operationState_ == kOpIdle) operationState_ = kOpImageBuild;
      // Both clocks start together and both counts at 0, so the first speed shown is the same for
      // the overall and the current value.
      startTick_ = previousTick_ = Clock::Instance().NowMs();
      done_ = 0;
      previousDone_ = 0;
      PushRecentName(Settings().RecentImages, target);
      FillComboFromList(Settings().RecentImages, cmbFileName);
      return;
    }
  }
  // Reached when either engine call failed; result holds the code of the one that did.
  StopRunning(kStopFailed, EngineErrorMessage(result));
}

// ---- Track extraction ---------------------------------------------------------------

bool frmDiscDriveExplorer::ConfirmOverwrite(const std::vector<std::string>& paths) {
  // Asks one question for the whole set instead of one per file. Paths that do not exist are left
  // out, and if none exists the answer is true without a question.
  std::string list;
  std::vector<std::string> existing;
  for (const std::string& path : paths) {
    if (!FileExists(path)) continue;
    existing.push_back(path);
    list += "   " + path + "\r\n";
  }
  if (existing.empty()) return true;
  if (ShowMessage(FormatText("De bestanden %n%n%1% bestaan reeds. Weet u zeker dat u deze wilt "
                             "overschrijven?",
                             list),
                  MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes)
    return false;
  // After the consent the files are removed here, before btnExtract_Click measures the free space,
  // so their space counts as free.
  for (const std::string& path : existing) {
    if (!UtilityLibrary::Instance().IsFileErasable(path)) {
      ShowMessage(FormatText(kWriteError, path), MbIconInformation);
      return false;
    }
    std::remove(path.c_str());
  }
  return true;
}

void frmDiscDriveExplorer::btnExtract_Click() {
  if (!CommonStartChecks()) return;
  // Row 0 is not a track. It is deselected here and the loop below starts at row 1.
  if (lvwDisc->topLevelItemCount() > 0) lvwDisc->topLevelItem(0)->setSelected(false);
  extractList_.clear();
  totalSectors_ = 0;
  totalKB_ = 0;
  bool mixed = false;
  for (int row = 1; row < lvwDisc->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = lvwDisc->topLevelItem(row);
    if (!item->isSelected()) continue;
    const std::string key = item->data(0, kKeyRole).toString().toStdString();
    // Track keys end in "T", as in "03T". A selected session row such as "01S" is deselected and
    // skipped, so the selection left on screen matches what is extracted.
    if (key.empty() || key.back() != 'T') {
      item->setSelected(false);
      continue;
    }
    const int number = NumberOfKey(key);
    int session = 0, mode = 0, pregap = 0, start = 0, length = 0;
    // The engine counts tracks from 0: key "03T" gives number 3 and is asked for as 2.
    Engine().QzTrackInfo(handle_, number - 1, &session, &mode, &pregap, &start, &length);
    // The first selected track sets the mode and the others must match it, because they share one
    // extension and one kind of progress text.
    if (extractList_.empty())
      extractMode_ = mode;
    else if (mode != extractMode_)
      mixed = true;
    extractList_.push_back(number);
    totalSectors_ += length;
    // The kilobytes are rounded down per track before they are added: two audio tracks of 1000
    // sectors count 2296 + 2296 = 4592.
    totalKB_ += ExtractedKB(mode, length);
  }
  // Refused before a file name is looked at, so a mixed or empty selection leaves existing files
  // untouched.
  if (mixed || extractList_.empty()) {
    ShowMessage(kSelectTracks, MbIconInformation);
    return;
  }
  std::string target = cmbFileName->currentText().toStdString();
  // A type list without a current entry gives -1, which is taken as 0, the Wave type.
  const int extractType = cmbExtractType->currentIndex() < 0 ? 0 : cmbExtractType->currentIndex();
  if (!target.empty() && !NameHasExtension(target)) {
    target += ExtractExtension(extractMode_, extractType);
    cmbFileName->setEditText(QString::fromStdString(target));
  }
  std::vector<std::string> files;
  // A single track takes the target name as it is; several take a numbered name each.
  // StartNextTrack builds its names by the same rule, and the two must agree, or the user would
  // confirm other files than those written.
  for (const int number : extractList_)
    files.push_back(extractList_.size() == 1 ? target : NumberedFileName(target, number));
  // The empty name is tested first, so the overwrite question is skipped for it. TargetHasRoom is
  // then called with 0 kilobytes just for its message about the missing name.
  if (target.empty() || !ConfirmOverwrite(files)) {
    if (target.empty()) TargetHasRoom(target, 0);
    return;
  }
  if (!TargetHasRoom(target, totalKB_)) return;
  if (!EnterRunningMode()) return;
  Settings().ExplorerExtractType = extractType;
  target_ = target;
  SetProgress(kMagenta, "Bezig met initialiseren...", 0, 0);
  SetDriveStatus(drive_, "Bezig met lezen");
  GoEventsHook(0);
  // extractIndex_ is a position in extractList_, not a track number. sectorsBefore_ sums the
  // tracks already finished, so progress can run over the whole selection.
  extractIndex_ = 0;
  sectorsBefore_ = 0;
  // No track is started here. The next ProgressStep sees this state and calls StartNextTrack, the
  // same route that later tracks take.
  operationState_ = kOpNextTrack;
  startTick_ = previousTick_ = Clock::Instance().NowMs();
  done_ = 0;
  previousDone_ = 0;
  PushRecentName(Settings().RecentExtractFolders, target);
  FillComboFromList(Settings().RecentExtractFolders, cmbFileName);
  cmbFileName->setEditText(QString::fromStdString(target));
}

// Needs extractIndex_ to be inside extractList_, which btnExtract_Click and FinishOperation
// ensure. It starts one track and returns; ProgressStep follows it to its end.
void frmDiscDriveExplorer::StartNextTrack() {
  const int number = extractList_.at(extractIndex_);
  const std::string file = extractList_.size() == 1 ? target_ : NumberedFileName(target_, number);
  cmbFileName->setEditText(QString::fromStdString(file));
  // Fills the track fields again for this track. FinishOperation later adds trackLength_ to
  // sectorsBefore_, so the field must describe the track being extracted.
  Engine().QzTrackInfo(handle_, number - 1, &trackSession_, &trackMode_, &trackPregap_,
                       &trackStart_, &trackLength_);
  std::int32_t result = 0;
  // Data tracks and audio tracks have separate engine calls. The read-error option and the MP3
  // type are passed for audio alone.
  if (trackMode_ != kModeAudio) {
    result = Engine().QzExtractDataTrack(handle_, Unit(), trackStart_, trackLength_,
                                         GetComboSpeed(cmbSpeed), file.c_str(), 0);
  } else {
    result = Engine().QzExtractTrack(handle_, Unit(), trackStart_, trackLength_, 0, 0,
                                     GetComboSpeed(cmbSpeed), file.c_str(),
                                     AudioExtractFlags(Settings().ReadErrorMode,
                                                       Edition().HasMp3Encoder(),
                                                       cmbExtractType->currentIndex()));
  }
  // At this point writing_ is empty: FinishOperation cleared it after the previous track. A
  // failure to start therefore leaves the tracks already finished on disk.
  if (result == kInvalidFileName) {
    ShowMessage(FormatText(kInvalidName, file), MbIconInformation);
    StopRunning(kStopFailed, "");
    return;
  }
  if (!CheckEngineResult(result)) {
    StopRunning(kStopFailed, "");
    return;
  }
  // From here on this track's file counts as unfinished, and StopRunning removes it unless
  // FinishOperation clears the name first.
  writing_ = file;
  operationState_ = kOpExtracting;
}

// ---- Closing a session --------------------------------------------------------------

void frmDiscDriveExplorer::btnCloseSession_Click() {
  // The same disc test as in CommonStartChecks, but without the restriction on extraction, since
  // closing a session extracts nothing.
  PollDisc();
  if (discState_ != kDiscAnalysed || format_ == kFormatBlank) {
    ShowMessage(kNeedDisc, MbIconInformation);
    return;
  }
  if (!EnterRunningMode()) return;
  // The close writes no file: a failure never removes an earlier output.
  target_ = cmbFileName->currentText().toStdString();
  writing_.clear();
  const std::int32_t result = Engine().QzCloseSession(handle_, Unit(), kSpeedMax, 8);
  if (CheckEngineResult(result)) {
    operationState_ = kOpClosingSession;
    // Shortens the interval while the close runs. ProgressStep then asks the engine for its state
    // until the answer is no longer kRunning.
    tmrTimer->start(static_cast<int>(ScaledTimerMs(1000)));
  } else {
    StopRunning(kStopFailed, "");
  }
}

// ---- Progress -----------------------------------------------------------------------

void frmDiscDriveExplorer::btnStop_Click() {
  // Merely records the wish. For a read, ProgressStep passes it to the engine as -1, and
  // StopRunning cleans up once the engine has answered. A running test gets a stop state of its
  // own.
  operationState_ = operationState_ == kOpTestRunning ? kOpTestStopRequested : kOpStopRequested;
}

// For -10 the text comes from LastErrorText, in brackets; another status appears as its number, so
// -7 gives "Fout -7 in Qz-engine...".
std::string frmDiscDriveExplorer::UnitFailureText(std::int32_t status) {
  const std::string detail =
      status == -10 ? "(" + LastErrorText(handle_, drive_) + ")" : std::to_string(status);
  return FormatText("Fout %1 in Qz-engine tijdens lezen van schijf.", detail);
}

// Advances the current operation by one step and returns, so it has to be called repeatedly.
// Closing a session and starting a track are handled first, because neither has a read under way
// whose sectors could be shown.
void frmDiscDriveExplorer::ProgressStep() {
  if (operationState_ == kOpClosingSession) {
    SetProgress(kMagenta, "Schijf wordt voltooid...", 0, 0);
    const std::int32_t answer = Engine().QzRunningStatus(handle_, 0, nullptr, nullptr);
    if (answer != kRunning) FinishSessionClose(answer);
    return;
  }
  if (operationState_ == kOpNextTrack) {
    StartNextTrack();
    return;
  }
  std::int32_t done = 0, total = 0;
  // The second argument carries the user's wish: -1 asks the engine to stop, 0 just asks for its
  // state. After a stop request the step still waits until the engine no longer answers kRunning.
  const std::int32_t answer =
      Engine().QzRunningStatus(handle_, operationState_ == kOpStopRequested ? -1 : 0, &done, &total);
  const std::int64_t now = Clock::Instance().NowMs();
  // The first two seconds show no figures, as a speed over so short a time says little. After a
  // stop request the display is left alone.
  if (now - startTick_ >= ScaledMs(2000) && operationState_ != kOpStopRequested)
    ShowOperationProgress(done, total);
  if (answer == kRunning) return;
  // Also the way out after a stop: StopRunning sees kOpStopRequested and reports a cancellation
  // instead of an error.
  if (answer != 1) {
    StopRunning(kStopFailed, "");
    return;
  }
  FinishOperation(answer);
}

void frmDiscDriveExplorer::ShowOperationProgress(int done, int total) {
  const std::int64_t now = Clock::Instance().NowMs();
  std::string caption;
  int shownDone = done, shownTotal = total;
  // Extraction is shown over the whole selection. With tracks of 4500 and 9000 sectors, sector
  // 1500 of the second one appears as 6000 of 13500.
  if (operationState_ == kOpExtracting) {
    shownDone = static_cast<int>(sectorsBefore_ + done);
    shownTotal = static_cast<int>(totalSectors_);
    const auto text = [this](int sectors) {
      return extractMode_ == kModeAudio ? FormatSectorsAsTime(sectors, false)
                                        : FormatSectorsAsSize(sectors, false, false);
    };
    char number[8];
    std::snprintf(number, sizeof number, "%02d", extractList_.at(extractIndex_));
    caption = FormatText("Track %1", std::string(number)) + ": " + text(shownDone) + " van " +
              text(shownTotal);
  } else {
    const auto text = [this](int sectors) {
      return audioDisc_ ? FormatSectorsAsTime(sectors, false)
                        : FormatSectorsAsSize(sectors, false, false);
    };
    caption = "Disc-Capsule: " + text(done) + " van " + text(total);
  }
  SetProgress(kMagenta, caption, shownDone, shownTotal);
  RefreshFreeSpace();
  // The overall speed covers the time since the start, the current speed the time since the last
  // display. 750 sectors in 1000 ms give 750 * 200 / 15000 = 10.0.
  const double overall = SpeedFactor(shownDone, now - startTick_);
  const double current = SpeedFactor(shownDone - previousDone_, now - previousTick_);
  sbrPanel1->setText(QString::fromStdString(FormatText3(
      "Algemene snelheid: %1   Momentele snelheid: %2", SpeedText(overall), SpeedText(current), "")));
  DrawProgress(*pgrSpeed, -1, kRed, "");
  // The bar takes whole numbers, so the speed is rounded: 9.6 is drawn as 10 and 9.4 as 9.
  DrawProgress(*pgrSpeed, static_cast<int>(current + 0.5), 32, "");
  previousTick_ = now;
  // Stores the sum over the selection, not the count within the track. The next difference
  // therefore stays right when a new track starts again at 0.
  previousDone_ = shownDone;
}

void frmDiscDriveExplorer::FinishOperation(std::int32_t answer) {
  (void)answer;
  // The end of the run is not yet a success: a negative unit status still makes it a failure, and
  // as writing_ is still set, StopRunning removes the file.
  const std::int32_t status = Engine().QzUnitStatus(handle_, Unit(), nullptr, nullptr);
  if (status < 0) {
    StopRunning(kStopFailed, UnitFailureText(status));
    return;
  }
  writing_.clear();  // the file is whole
  // The sum avoids subtracting from an unsigned size. After a stop request the state is no longer
  // kOpExtracting, so no further track is begun.
  if (operationState_ == kOpExtracting && extractIndex_ + 1 < extractList_.size()) {
    // Has to happen before the next track is started, because StartNextTrack overwrites
    // trackLength_.
    sectorsBefore_ += trackLength_;
    ++extractIndex_;
    operationState_ = kOpNextTrack;
    return;
  }
  GoEventsHook(1000);
  StopRunning(kStopSucceeded, "");
}

// A close that failed is a failure, and the disc is looked at again either way.
void frmDiscDriveExplorer::FinishSessionClose(std::int32_t answer) {
  const std::int32_t status = Engine().QzUnitStatus(handle_, Unit(), nullptr, nullptr);
  // Success needs both an answer of 1 and a status that is not negative. If both are bad, the
  // status supplies the message: answer 1 with status -5 reports -5, answer -3 with status 0
  // reports -3.
  if (answer == 1 && status >= 0)
    StopRunning(kStopSucceeded, "");
  else
    StopRunning(kStopFailed, status < 0 ? EngineErrorMessage(status) : EngineErrorMessage(answer));
  // Comes after StopRunning, which has by then released the drive and set the state to idle.
  RequestAnalysis();
}

// ---- File box -----------------------------------------------------------------------

void frmDiscDriveExplorer::cmbExtractType_Click() {
  // An empty box stays empty; otherwise the name would become a bare extension.
  const std::string name = cmbFileName->currentText().toStdString();
  if (name.empty()) return;
  cmbFileName->setEditText(
      QString::fromStdString(NameForExtractType(name, cmbExtractType->currentIndex())));
}

void frmDiscDriveExplorer::btnBrowse_Click() {
  std::string title = "Disc-Capsule";
  std::string filter = "Disc-Capsule (*.dcp)|*.dcp|";
  const std::string iso = "ISO-beeldbestand (*.iso)|*.iso|";
  const std::string wave = "Wave-bestand (*.wav)|*.wav|";
  const std::string mp3 = "MP3-bestand (*.mp3)|*.mp3|";
  const bool ripper = Edition().HasMp3Encoder();
  if (paneMode_ == kTrackPane) {
    title = "Track";
    if (discState_ == kDiscAnalysed && !IsAudioFormat(format_)) {
      // The entry put first is the one that fits the disc best: ISO for data discs, with Wave
      // added for formats below 183.
      filter = format_ < 183 ? iso + wave : iso;
    } else if (discState_ == kDiscAnalysed) {
      // Without the MP3 encoder, MP3 is not offered. With it, the type chosen in cmbExtractType
      // comes first in the list.
      if (!ripper)
        filter = wave;
      else
        filter = cmbExtractType->currentIndex() == kExtractWave ? wave + mp3 : mp3 + wave;
      if (ripper && format_ > 163) filter += iso;
    } else {
      // With no analysed disc the kind of track is unknown, so the list offers each type this
      // edition can write.
      filter = wave + (ripper ? mp3 : "") + iso;
    }
  }
  filter += "Alle bestanden (*.*)|*.*|";
  std::string file = cmbFileName->currentText().toStdString();
  // An answer of 1 means that a file was chosen. The name is cut at the first NUL; without one,
  // find gives npos and the whole name is kept.
  if (UtilityLibrary::Instance().GetFilenameForOpenOrSave(this, 6, title, filter, file) == 1)
    cmbFileName->setEditText(QString::fromStdString(file.substr(0, file.find('\0'))));
  RefreshFreeSpace();
}

void frmDiscDriveExplorer::btnPrint_Click() { PrintDiscLayout(*this); }

}  // namespace velto
