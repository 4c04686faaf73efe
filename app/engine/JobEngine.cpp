/*
 * Holds the helpers the job steps share: names and time estimates for a job, removal of its
 * temporary files, its window timer, its progress text and the input of the speed confirmation.
 * They take a slot number and look up the record, run state and window in the job tables. The
 * timer functions go through TimerOf, so a slot without a window or timer is passed over quietly.
 */
#include "JobEngine.h"

#include <QComboBox>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <regex>
#include <system_error>

#include "ConfirmationWindow.h"
#include "JobHooks.h"
#include "JobSlots.h"
#include "JobWindow.h"
#include "app/shell/AppSettings.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/Progress.h"
#include "app/shell/TextTemplates.h"
#include "common/Clock.h"

namespace velto {

std::string JobKindName(std::int32_t kind) {
  switch (kind) {
    case JobKindCopy:
      return "Directe kopieertaak";
    case JobKindStream:
      return "Stream-taak";
    case JobKindImage:
      return "Beeldtaak";
    case JobKindData:
      return "Gegevenstaak";
    case JobKindAudio:
      return "Audiotaak";
    case JobKindVideoCd:
      return "Video CD-taak";
    case JobKindServer:
      return "Servertaak";
    default:
      return "";
  }
}

std::string JobTypeName(int slot) { return JobKindName(Jobs().Record(slot).Kind); }

// One phase takes (lead + data) / speed + extra seconds; the action sets how many phases a round
// has, and the copies set the number of rounds. For 330000 sectors, one session, speed 10 and a
// disc type not listed below, a phase is (150 + 4400) / 10 + 12 = 467. Action 2 makes it 477, and
// 3 copies on 2 recorders need 2 rounds, so 954, which is rounded to 960.
std::int32_t EstimateRecordTime(int slot) {
  const JobRecord& record = Jobs().Record(slot);
  const JobRunState& state = Jobs().RunState(slot);
  std::int64_t lead = 150;
  std::int64_t data = state.SizeSectors / 75;
  std::int64_t extra = 12 * static_cast<std::int64_t>(state.SourceSessions);
  switch (state.DiscType) {
    case 8:
    case 9:
    case 10:
    case 77:
    case 79:
      lead = 60;
      // For these disc types the session count plays no part; extra is a fixed 12.
      data = state.SizeSectors / 675;
      extra = 12;
      break;
    default:
      break;
  }
  // A speed below 1 counts as 1, which also keeps the division below from dividing by zero.
  const std::int64_t speed = state.Speed >= 1 ? state.Speed : 1;
  const std::int64_t phase = (lead + data) / speed + extra;
  std::int64_t seconds = phase;
  switch (record.Action) {
    case 2:
      seconds = 10 + phase;
      break;
    case 1:
    case 4:
      seconds = 10 + 2 * phase;
      break;
    case 3:
      seconds = 10 + 3 * phase;
      break;
    default:
      break;
  }
  // A last round that fills only some recorders still takes a full round, so the quotient is
  // rounded up. Without recorders the estimate stays that of one round.
  if (record.RecorderCount > 0) {
    std::int64_t rounds = record.Copies / record.RecorderCount;
    if (record.Copies % record.RecorderCount != 0) ++rounds;
    seconds *= rounds;
  }
  // A remainder of 7 goes down and 8 goes up: 952 becomes 945, 953 becomes 960.
  const std::int64_t rest = seconds % 15;
  seconds = rest > 7 ? seconds + (15 - rest) : seconds - rest;
  return static_cast<std::int32_t>(std::min<std::int64_t>(seconds, INT32_MAX));
}

void DeleteJobTempFiles(int slot) {
  namespace fs = std::filesystem;
  // The slot number is followed by a letter, so slot 1 never matches the
  // files of slots 10 to 19.
  const std::regex name("~QzJ" + std::to_string(slot) + "[A-Za-z].*\\.(tmp|dcp)",
                        std::regex::icase);
  std::error_code error;
  // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
  // an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(Settings().TempFolder, error)) {
    const std::string file = entry.path().filename().string();
    if (std::regex_match(file, name)) fs::remove(entry.path(), error);
  }
}

bool CheckResultMessage(int result, const std::string& text) {
  if (result >= 0) return true;
  ShowMessage(text, MbIconInformation);
  return false;
}

namespace {

// The slot number is checked before the window is looked up, so callers may pass a slot that does
// not exist.
QTimer* TimerOf(int slot) {
  if (!Jobs().IsSlot(slot)) return nullptr;
  JobWindow* window = Jobs().Window(slot);
  return window ? window->tmrTimer() : nullptr;
}

void StartJobTimer(int slot, std::int64_t realMs) {
  if (QTimer* timer = TimerOf(slot)) {
    timer->setInterval(static_cast<int>(realMs));
    // Starting a timer that already runs begins its interval anew, so a later call replaces the
    // earlier wait.
    timer->start();
  }
}

}  // namespace

void SetJobTimer(int slot, int intervalMs) { StartJobTimer(slot, ScaledTimerMs(intervalMs)); }

void SetJobStepTimer(int slot, int intervalMs) { StartJobTimer(slot, ScaledMs(intervalMs)); }

void StopJobTimer(int slot) {
  if (QTimer* timer = TimerOf(slot)) timer->stop();
}

void ShowJobProgressText(int slot, std::uint32_t colour, const std::string& text) {
  if (!Jobs().IsSlot(slot)) return;
  if (ProgressBox* bar = Jobs().RunState(slot).ProgressBar) {
    DrawProgress(*bar, -1, static_cast<std::int32_t>(colour), text);
  }
}

// The two texts are read from the window as they stand now and stay empty when the window or a box
// is missing; the numbers come from the run state, so EstimateSeconds must have been set before.
SpeedConfirmation SpeedConfirmationOf(int slot) {
  SpeedConfirmation input;
  input.slot = slot;
  if (JobWindow* window = Jobs().Window(slot)) {
    if (window->cmbSpeed()) input.speedText = window->cmbSpeed()->currentText().toStdString();
    if (window->cmbAction()) input.actionText = window->cmbAction()->currentText().toStdString();
  }
  const JobRunState& state = Jobs().RunState(slot);
  input.speedCode = state.Speed;
  input.discType = state.DiscType;
  input.writableStart = state.WritableStart;
  input.jobKindName = JobTypeName(slot);
  input.estimateSeconds = state.EstimateSeconds;
  return input;
}

// The one instance is made on the first call and lasts until the program ends, so the reference
// may be kept; changes through it are seen by all jobs.
JobEngineShared& JobEngineState() {
  static JobEngineShared shared;
  return shared;
}

}  // namespace velto
