/*
 * Brings the module up and down for its host and answers the host's calls in between. Init takes
 * over the host's arguments, asks the unit for its version when a printer is already known,
 * matches the recorders and looks for label programs; End raises the stop flag and waits for the
 * threads. GetRoboVersion fills the model facts, such as the recorder counts and the R mark, that
 * later checks and message texts depend on. All of this lives in the shared Module, whose lock is
 * released before a message or dialog is shown.
 */
#include "Lifecycle.h"

#include <cstring>

#include "Accessory.h"
#include "AccessoryDialogs.h"
#include "Commands.h"
#include "DebugLog.h"
#include "ErrorDialog.h"
#include "LabelPrograms.h"
#include "Ink.h"
#include "Messages.h"
#include "MoveTest.h"
#include "OptionsDialog.h"
#include "Module.h"
#include "Printing.h"
#include "PublisherChooser.h"
#include "Recovery.h"
#include "Settings.h"
#include "Units.h"
#include "Waits.h"
#include "Worker.h"
#include "common/Clock.h"
#include "platform/win/Profile.h"

namespace velto::robo {
namespace {

// End waits this long for the threads it stopped.
constexpr double kEndWaitMs = 15000;
// However fast the clock runs, a thread gets this long (real) to see the stop flag.
constexpr std::int64_t kLeastEndWaitMs = 1000;

// The result is terminated and cut to size - 1 characters; a null buffer or a size of 0 leaves
// everything untouched. With size 1 only the terminator is written, which is how Init empties a
// buffer.
void CopyText(char* buffer, std::size_t size, const std::string& text) {
  if (!buffer || size == 0) return;
  const std::size_t n = std::min(size - 1, text.size());
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

void SetRejectMoves() {
  Module& m = M();
  std::lock_guard guard(m.lock);
  const Frame frame = MakeFrame(m.accessoryPresent ? robot::kMovePrinterToLeftBin : robot::kMovePrinterToReject);
  const Frame place = MakeFrame(m.accessoryPresent ? robot::kMoveToLeftBin : robot::kMoveToReject);
  // The arrays are cleared first so that bytes beyond a shorter new frame are 0 and not left over
  // from the previous one.
  m.rejectFrame.fill(0);
  m.rejectPlaceMove.fill(0);
  std::copy(frame.begin(), frame.end(), m.rejectFrame.begin());
  std::copy(place.begin(), place.end(), m.rejectPlaceMove.begin());
}

void KeepFirmwareLine(const UnitStatus& s) {
  char line[128];
  if (!kPlus) std::snprintf(line, sizeof line, "%s  (%c)  (%hu)", s.firmware.c_str(), s.configuration, static_cast<unsigned short>(s.firmwareSub));
  else if (s.kind == 5 || s.kind == 7)
    std::snprintf(line, sizeof line, "PLUS FW: %s (%c)(%hu)(%u)", s.firmware.c_str(), s.configuration,
                  static_cast<unsigned short>(s.firmwareSub), static_cast<unsigned>(s.engineFirmware));
  else if (s.kind == 4)
    std::snprintf(line, sizeof line, "DUO FW: %s (%c)(%hu)", s.firmware.c_str(), s.configuration,
                  static_cast<unsigned short>(s.firmwareSub));
  else std::snprintf(line, sizeof line, "FW: %s (%c)(%hu)", s.firmware.c_str(), s.configuration,
                     static_cast<unsigned short>(s.firmwareSub));
  std::lock_guard guard(M().lock);
  M().firmwareLine = line;
}

// Recorders of the model by its configuration letter; false for an unknown letter.
bool RecordersOfLetter(char letter, int& recorders, int& dvd) {
  // A model without recorders ('A') is still a known model, so it answers true with both counts 0.
  // An unknown letter leaves the same zeros but answers false. For 'C' the two-recorder family
  // gets 2 and 2, the other 1 and 1.
  recorders = dvd = 0;
  if (letter == 'A') return true;
  if (letter == 'B') {
    recorders = kPlus ? 2 : 1;
    return true;
  }
  if (letter == 'C' || (!kPlus && (letter == 'D' || letter == 'E'))) {
    recorders = dvd = kPlus ? 2 : 1;
    return true;
  }
  return false;
}

int CartridgeService(int code) {
  const std::string printer = RobotPrinter();
  switch (code) {
    case 600: return CheckPrinterCartStatus(printer);
    case 610: return SendAlignmentPrint(printer, false);
    case 620: return CheckAlignmentValues(printer);
    case 630: return SendAlignmentPrint(printer, true);
    default: return UpdateWarnLevels(printer);
  }
}

}  // namespace

HostMode ModeOfHost(const std::string& host, bool& quiet) {
  quiet = host == "Job Processor Quiet";
  if (host == "Job Processor" || quiet) return HostMode::Sdk;
  if (host == "Discmark") return HostMode::PrintOnly;
  return HostMode::Normal;
}

// True needs both an answer from the unit and a configuration letter that RecordersOfLetter knows.
// The steps after the query run in either case, so accessory state and reject moves are refreshed
// even when the result is false.
bool GetRoboVersion() {
  Module& m = M();
  Log("GetRoboVersion");
  UnitStatus s;
  int recorders = 0, dvd = 0;
  const bool answered = QueryUnitStatus(RobotPrinter(), s, false);
  const bool known = answered && RecordersOfLetter(s.configuration, recorders, dvd);
  {
    std::lock_guard guard(m.lock);
    // Stored without an answer too: the counts then drop to 0 and do not keep the figures of an
    // earlier unit.
    m.recorderCount = recorders;
    m.dvdCount = dvd;
    if (answered) {
      m.statusKind = s.kind;
      if (kPlus) {
        m.ninetyByteModel = s.kind == 4;
        m.twoRecorderModel = s.kind == 5 || s.kind == 7;
        // Kinds 1 and 7 set the mark and kind 5 clears it; for another kind it keeps its earlier
        // value.
        if (s.kind == 1 || s.kind == 7) m.rMark = 1;
        else if (s.kind == 5) m.rMark = 0;
      } else {
        m.ninetyByteModel = s.duo;
        m.rMark = s.rMark ? 1 : 0;
      }
    }
  }
  if (kPlus) Log("GetRoboVersion: %hu drives  DVD Drives=%hu  RM=%d", static_cast<unsigned short>(recorders),
                 static_cast<unsigned short>(dvd), m.rMark);
  else {
    Log("Firmware: %s", s.firmware.c_str());
    Log("%s  Type: %c  KVD=%d RM=%d", s.firmware.c_str(), s.configuration ? s.configuration : ' ', dvd, m.rMark);
  }
  DetectAccessory(answered && s.blockSize == kWideBlockSize);
  if (AccessoryPresent()) {
    SendOpcode(RobotPrinter(), robot::kOpAccessoryNotice);
    if (answered && FirmwareBelow(s.firmware, kPlus ? 117 : 127)) ShowFirmwareNotice();
  }
  // Has to follow DetectAccessory, because the choice between left bin and reject position rests
  // on accessoryPresent.
  SetRejectMoves();
  if (answered) KeepFirmwareLine(s);
  Log(known ? "GetRoboVersion returning TRUE" : "GetRoboVersion returning FALSE");
  return known;
}

int Init(const InitArguments& a) {
  Module& m = M();
  bool quiet = false;
  {
    std::lock_guard guard(m.lock);
    m.engineHandle = a.engineHandle;
    m.hostWindow = a.hostWindow;
    m.hostName = a.hostName;
    m.mode = ModeOfHost(a.hostName, quiet);
    m.quiet = quiet;
    // End leaves the flag set, and Ask in the messages code shows no box while it is, so it must
    // be cleared before Init can report anything.
    m.stop = false;
  }
  // Emptied before the first check, so that a host whose Init returns 0 early finds empty strings
  // in these buffers.
  CopyText(a.recorderMap, kMapTextSize, "");
  CopyText(a.robotSetList, 1, "");
  Log("Surething 5.0 is NOT installed");
  Log("Surething 3.0 is NOT installed");
  std::string printer;
  // On a first Init no printer is chosen yet, so the unit is not queried and the name falls back
  // to the default below. printerChosen is set further down, which makes the next Init read the
  // INI and query the unit.
  if (m.printerChosen) {
    // The INI a chooser or an earlier Init located: the printer's, under
    // the data path of now.
    BuildPaths(a.savedState);
    printer = IniString("Printer");
  }
  if (!printer.empty()) {
    {
      std::lock_guard guard(m.lock);
      m.printer = printer;
    }
    if (!GetRoboVersion()) {
      ShowRoboMessage(130);
      return 0;
    }
    // This is the 'A' model, which has no recorders: acceptable to a print-only host, refused for
    // the other modes.
    if (kPlus && m.recorderCount == 0 && m.mode != HostMode::PrintOnly) {
      ShowRoboMessage(214);
      return 0;
    }
  } else {
    std::lock_guard guard(m.lock);
    m.printer = "Media Courier";
  }
  BuildPaths(a.savedState);
  m.printerChosen = true;
  Log("QzRobo Config file: %s", m.iniPath.c_str());
  Log("********************* QzRoboInit ***************************************");
  Log(kVersionLogFormat, kModuleVersion);
  m.initialised = true;
  int reported = 0;
  if (m.mode != HostMode::PrintOnly) {
    Log("%s", a.recorderList ? a.recorderList : "");
    const ListResult list = ParseRecorderList(a.recorderList);
    if (list == ListResult::BadLine) {
      ShowRoboMessage(175);
      return 0;
    }
    if (list == ListResult::Empty) {
      ShowRoboMessage(102);
      return 0;
    }
    ReadSerials();
    Log("Finished drive enum");
    if (!IdentifyRecorders()) return 0;
    reported = WriteMapText(a.recorderMap, kMapTextSize);
    // A negative count is a failure of the map text and is turned into the 0 that Init's other
    // failures return.
    if (reported < 0) return 0;
  }
  CopyText(a.modelName, kModelNameSize, kModelName);
  Log("See if Print App installed");
  // Detection runs first and in every mode, as it also sets the module's flags. The message then
  // needs all three: no program found, a host outside SDK mode, and the INI question not switched
  // off (a missing entry counts as 1).
  if (!DetectLabelPrograms() && m.mode != HostMode::Sdk && IniInt("Show SureThing Question", 1) != 0)
    ShowRoboMessage(170);
  AccessoryInitChecks();
  Log("QzRobo_Init returning");
  return reported;
}

int End(char* stateText) {
  Module& m = M();
  Log("********************* QzRoboEnd ***************************************");
  CopyText(stateText, kStateTextSize, kRoboStateText);
  if (m.powerButtonDisabled) {
    Log("Resetting the Tondo to re-enable the power button");
    SendOpcode(RobotPrinter(), robot::kOpReset);
    m.powerButtonDisabled = false;
  }
  WriteIni("InUse", "0");
  // Every wait of the module's threads ends on the stop flag; End then
  // waits for them, and never pulls the state from under one still running.
  m.stop = true;
  // One deadline serves all three joins, so the waits do not add up. If the clock scaling shrank
  // 15000 ms to 150, the floor of 1000 ms would apply instead.
  const std::int64_t deadline = NowMs() + std::max(ScaledMs(kEndWaitMs), kLeastEndWaitMs);
  JoinMoveThread(deadline);
  JoinWorker(deadline);
  JoinPrintThread(deadline);
  RequestErrorDialogClose();
  ClosePrintingDialog();
  m.initialised = false;
  return 1;
}

// Codes without a case answer 1, and mode matters only to 500-502.
int Services(int mode, int code) {
  Module& m = M();
  switch (code) {
    case 0:
      return Options();
    case 100:
      return m.discus ? 1 : 0;
    case 101:
      return m.sureThing5 || m.sureThing3 ? 1 : 0;
    case 200:
      if (m.discus)
        StartDiscus();
      else if (m.sureThing5 || m.sureThing3)
        ShowRoboMessage(153);
      return 1;
    case 300:
      return TrayCheck();
    case 500: case 501: case 502: {
      {
        std::lock_guard guard(m.lock);
        m.mode = mode == 1 ? HostMode::Sdk : mode == 2 ? HostMode::PrintOnly : HostMode::Normal;
        m.quiet = false;
        // The chooser may be called before Init or after End, when a stop flag left set would
        // suppress its boxes. While the module is initialised the flag is left alone, since
        // running threads may depend on it.
        if (!m.initialised) m.stop = false;
      }
      return ChoosePublisher(code - 500);
    }
    case 600: case 610: case 620: case 630: case 640:
      return kPlus ? CartridgeService(code) : 0;
    case 650:
      SendOpcode(RobotPrinter(), robot::kCheckDiscsLeft, true);
      return 1;
    case 660: {
      UnitStatus status;
      if (QueryUnitStatus(RobotPrinter(), status, false)) KillError(status);
      return 1;
    }
    default:
      return 1;
  }
}

int CheckValidPrint(int mode, const std::string& file) {
  Log("QzRobo_CheckValidPrint Called");
  if (!FileExists(file)) {
    if (mode == 2000) {
      Log("File not found - return 1 anyway");
      return 1;
    }
    Log("File not found - return 0");
    return 0;
  }
  // Stands for an unknown extension; each known type replaces it with its own refusal when it
  // cannot be printed.
  int message = 122;
  if (HasExtension(file, "PRN")) {
    if (IsPrintFileForUnit(file)) {
      Log("CheckValidPrint returning 1");
      return 1;
    }
    message = 183;
  } else if (HasExtension(file, "STD")) {
    const bool installed = M().sureThing5 || M().sureThing3;
    const bool needsFive = !M().sureThing5 && LabelFileNeedsVersion5(file);
    if (installed && !needsFive) {
      Log("CheckValidPrint returning 1");
      return 1;
    }
    message = 169;
  } else if (HasExtension(file, "DISCUS")) {
    if (M().discus) {
      Log("CheckValidPrint returning 1");
      return 1;
    }
    message = 109;
  }
  ShowRoboMessage(message);
  return 0;
}

// With no answer the length is 0 and the result is 1 while a print runs, otherwise 0. The kind is
// written before the buffer is checked, so a caller with a small or null buffer gets 0 but still
// learns the kind; length is then left untouched.
int GetRoboStatus(std::uint8_t* buffer, int size, int* length, int* kind) {
  UnitStatus s;
  if (!QueryUnitStatus(RobotPrinter(), s, false)) {
    if (length) *length = 0;
    return M().printing ? 1 : 0;
  }
  if (kPlus) {
    if (kind) *kind = s.robo[0];
    if (size < static_cast<int>(kRoboStatusSize) || !buffer) return 0;
    std::memcpy(buffer, s.robo.data(), kRoboStatusSize);
    if (length) *length = static_cast<int>(kRoboStatusSize);
    return 1;
  }
  // Without a 'B' at index 2 the kind is 1; with it, an 'R' at index 87 makes it 6 and anything
  // else 4.
  if (kind) *kind = s.wide[2] != 'B' ? 1 : s.wide[87] == 'R' ? 6 : 4;
  if (size < static_cast<int>(kWideBlockSize) || !buffer) return 0;
  std::memcpy(buffer, s.wide.data(), kWideBlockSize);
  if (length) *length = static_cast<int>(kWideBlockSize);
  return 1;
}

namespace {

// The options and the movements are refused while a job runs (in the
// two-recorder family's SDK mode they are always offered).
int ShowUnlessJobsRun(void (*show)(), const char* refusal) {
  Module& m = M();
  // Decided under the lock but acted on after its release, so that an open dialog does not hold up
  // other users of the module's lock.
  bool refuse;
  {
    std::lock_guard guard(m.lock);
    refuse = m.jobsRunning > 0 && (!kPlus || m.mode != HostMode::Sdk);
  }
  if (refuse) ShowPlainBox(refusal);
  else show();
  // A refusal answers 1 as well, so the caller cannot tell from the result whether the dialog was
  // shown.
  return 1;
}

}  // namespace

int Options() { return ShowUnlessJobsRun(ShowOptionsDialog, "Cannot display Options dialog while jobs are running"); }

int Movements() { return ShowUnlessJobsRun(ShowMovementsDialog, "Cannot do Manual Movements while jobs are running"); }

}  // namespace velto::robo
