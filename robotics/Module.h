#pragma once
// The state of a loaded module: one instance per process and family, shared
// by the host's thread, the queue worker, the print thread and the error
// dialog's watcher. Everything the Parts call "under the module lock" is
// read and written while holding Module::lock; the flags that threads only
// poll are atomics.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AccessoryState.h"
#include "Family.h"
#include "common/RobotProtocol.h"
#include "UnitStatus.h"

namespace velto::robo {

enum class HostMode { Normal, Sdk, PrintOnly };

// Tray states of a recorder row.
enum : std::uint8_t {
  kTrayOpenEmpty = 0,
  kTrayClosedEmpty = 1,
  kTrayOpenDisc = 2,
  kTrayClosedDisc = 3,
  kTrayUnknown = 4,
};

// Move states of a recorder row.
constexpr int kMovesQueued = 2;
constexpr int kMovesDone = 3;

// Places of a disc: the protocol's, and the bottom recorder of the
// two-recorder units, which only the picker place names.
using robot::kPlaceNone;
using robot::kPlaceRecorder;
using robot::kPlacePrinter;
using robot::kPlaceLeftBin;
using robot::kPlaceRightBin;
using robot::kPlaceReject;
constexpr int kPlaceBottomRecorder = 6;

struct UnitEntry {
  std::int32_t unitId = 0;
  std::int32_t unitClass = 0;
  std::int32_t host = 0;
  std::int32_t target = 0;
  char letter = 0;
  std::string vendorProduct;
  std::string name;
  bool publisher = false;
  int moveState = 0;
  std::uint8_t trayState = 0;
  std::string serial;
  std::string bridgeSerial;
};

constexpr int kMaxUnits = 17;
constexpr int kQueueCapacity = 100;

struct Queue {
  std::array<std::array<std::uint8_t, kQueueEntrySize>, kQueueCapacity> entries{};
  int count = 0;
  int read = 0;  // the worker's read index: the next entry it takes
};

// Settings of the module INI, loaded at job begin (and partly at Init).
struct ModuleSettings {
  int recordPrint = 1;
  int driveDelay = 2000;
  int driveDelayBottom = 500;
  int kioskMode = 0;
  int printReject = 0;
  int useQbnTop = 1;
  int minimizePrint = 0;
};

struct Module {
  std::recursive_mutex lock;

  // Lifecycle.
  std::atomic<bool> initialised{false};
  std::atomic<bool> stop{false};
  std::int32_t engineHandle = 0;
  std::intptr_t hostWindow = 0;
  std::string hostName;
  HostMode mode = HostMode::Normal;
  bool quiet = false;

  // Where the robot and the files are.
  std::string printer = "Media Courier";
  std::string iniPath;
  std::string logPath;
  bool printerChosen = false;  // a chooser or an earlier Init located the INI

  // Units.
  std::vector<UnitEntry> units;
  int currentRow = -1;
  std::int32_t currentUnit = 0;
  int bottomRow = -1;

  // From GetRoboVersion.
  int recorderCount = 0;
  int dvdCount = 0;
  bool ninetyByteModel = false;  // kind 4 (one-recorder family: a DUO unit)
  bool twoRecorderModel = false;  // kind 5 or 7
  int rMark = 0;
  std::string firmwareLine;
  bool accessoryPresent = false;
  AccessoryState accessory;
  int statusKind = 0;
  std::uint8_t lastCartridgeCode = 99;
  std::uint32_t lastCartridgeSetting = 99;  // the driver's, as last read

  // Channel memory.
  std::atomic<std::uint8_t> lastOpcodeSent{0};
  int lastFrom = 0;
  int lastTo = 0;
  std::int64_t lastNoStatusLogMs = -1000000000;

  // Label programs (none exist on this system).
  bool sureThing5 = false;
  bool sureThing3 = false;
  bool discus = false;

  // Jobs.
  int jobsRunning = 0;
  bool powerButtonDisabled = false;
  std::atomic<bool> jobAborted{false};
  ModuleSettings settings;
  int discsInJob = 0;
  bool jobRunning = false;
  bool firstRound = false;
  bool driveCheckedTop = false;
  bool driveCheckedBottom = false;
  int discsInRound = 0;
  bool specialLoadToggle = false;
  bool namedBin = false;
  bool streamJob = false;
  bool jobStart = false;
  int printsPending = 0;
  std::uint8_t printCounter = 1;
  int sdkDiscNumber = 0;

  // Queues and the worker.
  Queue global;
  Queue prn;
  bool route = false;
  std::atomic<bool> busy{false};
  bool killMainQueue = false;
  int killMainQueueBefore = 0;  // the GLOBAL entries the notice drops end here
  int pickerPlace = kPlaceNone;
  int inputBin = kPlaceRightBin;
  int outputBin = kPlaceLeftBin;
  bool accumulator = false;
  int accumulatorSide = 0;
  bool loadedSinceParking = false;  // a load was posted after the disc was parked
  bool nextRoundQueued = false;
  std::atomic<bool> recordingDone{false};
  bool alignmentPending = false;
  std::atomic<bool> printing{false};
  std::array<std::uint8_t, kQueueEntrySize> rejectFrame{};
  std::array<std::uint8_t, kQueueEntrySize> rejectPlaceMove{};
  bool movementTestOutput = false;  // the movement test sends printed discs to the other bin
  std::thread worker;

  // Errors.
  int lastErrorLogged = -1;
  int stallCount = 0;
  int emptyBinCount = 0;
  bool binSwitched = false;
  int busyReadings = 0;
  bool mispickRetryAllowed = true;
  std::atomic<bool> recorderCheckPending{false};
  bool heldBehindCartridge = false;  // a command waits behind a cartridge change
  int disposalRetries = 0;  // OK answers to the printer-disc question without a disc

  // Error dialog (lives on the user-interface thread).
  std::atomic<bool> errorDialogOpen{false};
  int errorMessageId = 0;
  bool errorAutoClose = false;
  std::atomic<bool> errorCloseRequested{false};

  // Movement test (the test dialogs and MoveDiscsThread).
  std::atomic<bool> movementTestRunning{false};
  std::atomic<bool> movementTestStop{false};
  std::atomic<bool> moveThreadFinished{true};
  bool continuousTest = false;
  bool testRecorder = true;
  bool testPrinter = true;
  int testCount = 0;
  bool moveDialogOpen = false;  // the move test dialog takes posted counts
  std::thread moveThread;

  // Printing.
  std::string labelFile;  // the slot of the last PostMoveAndPrint
  std::vector<std::string> pendingLabels;  // one per queued print, in order
  std::vector<int> pendingDiscNumbers;
  std::int64_t printStartMs = 0;
  int printEndChecks = 0;  // the worker's looks for the end of the print since it started
  std::atomic<bool> printThreadRunning{false};
  std::atomic<bool> printThreadFinished{true};
  std::thread printThread;
};

Module& M();
// Back to a freshly loaded module (tests).
void ResetModuleForTesting();

}  // namespace velto::robo
