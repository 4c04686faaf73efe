#pragma once
// The simulated world of the bench: units with their trays, discs with their
// sessions and tracks, the operator's manual stacks, injected faults and the
// recordings in progress. Plain data; Bench.h loads and saves it, Advance.h
// moves it forward in time.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AutoLoaderModel.h"
#include "Media.h"

namespace velto::bench {

// Track kinds (modes) as the engine reports them.
constexpr int kTrackAudio = 0;
constexpr int kTrackMode1 = 1;
constexpr int kTrackMode2 = 2;
// The empty track that ends a blank or appendable disc.
constexpr int kTrackEmpty = 69;

struct Track {
  int session = 1;
  int kind = kTrackMode1;
  int pregap = 150;
  int start = 0;          // first sector (logical block address)
  int length = 0;         // sectors
  int sectorSize = 2048;  // bytes of each sector in the data file
  std::string isrc;
  bool preEmphasis = false;  // an audio track recorded with pre-emphasis
  std::string file;          // sector data, a file name inside the disc's folder

  bool operator==(const Track&) const = default;
};

enum class DiscState { kBlank, kAppendable, kClosed };

struct Disc {
  std::string id;
  int mediaType = kCdR;
  int mediaCode = 0;       // ATIP lead-in start of a CD (M*65536 + S*256 + F), 0 = none
  std::string dvdMediaId;  // manufacturer id of a DVD, 12 characters
  int capacity = 0;        // sectors
  DiscState state = DiscState::kBlank;
  std::vector<Track> tracks;  // written tracks only; the empty track is derived
  bool damaged = false;       // a failed or aborted write left it unreadable
  bool sessionOpen = false;   // the last session takes more tracks before it is closed
  std::uint32_t serial = 0;   // disc identifier of a written disc
  int speedLimit = 0;         // top write speed of a rewritable disc, 0 = none
  int format = 0;             // a fixed format code (special sample discs); 0 = derived
  std::string upc;
  std::string cdText;  // CD-Text as lead-in packs of 18 bytes (CdText.h); empty = none
  std::string title;   // what benchctl shows
  std::string label;   // what a disc printer put on it
  std::string labelPicture;  // the printed face, a PNG file inside the disc's folder; empty = none

  bool operator==(const Disc&) const = default;
};

// The 17 command bytes and 17 sense bytes of a failed drive command.
struct SenseData {
  std::array<std::uint8_t, 17> command{};
  std::array<std::uint8_t, 17> sense{};

  bool operator==(const SenseData&) const = default;
};

struct Fault {
  std::string kind;  // see Faults.h
  int sector = 0;    // where a sector fault strikes
  int times = 1;     // how often it still strikes; 0 = until cleared
  bool customSense = false;
  SenseData data;  // command and sense bytes (defaults by kind unless customSense)

  bool operator==(const Fault&) const = default;
};

struct Battery {
  bool present = false;
  int lowestStartSeconds = 300;
  int chargePercent = 100;
  int remainingSeconds = 7200;
  int powerSource = 1;  // 1 mains, 2 NiCd, 4 dry cells, 8 bus power, -1 not known
  int charging = 0;

  bool operator==(const Battery&) const = default;
};

struct Tray {
  bool open = false;
  std::string disc;             // empty = no disc
  std::int64_t readyAtMs = 0;   // a disc put in settles until then
  std::int64_t openedAtMs = 0;  // when the tray last opened
  bool attention = false;       // the medium changed since the last readiness question

  bool operator==(const Tray&) const = default;
};

// What the simulated operator puts into an emptied tray when it closes:
// the listed discs first, then new blanks of the given media.
struct ManualStack {
  std::vector<std::string> discs;
  int blankMedia = 0;   // 0 = none
  int blankCount = -1;  // -1 = endless

  bool operator==(const ManualStack&) const = default;
};

// Who holds a lock or reservation: a process, and for locks its engine handle.
struct Owner {
  int pid = 0;  // 0 = free
  int handle = 0;
  int count = 0;  // reservations nest

  bool operator==(const Owner&) const = default;
};

// A pass of an engine operation on one unit. Progress follows the clock:
// done = (now - start - lead) * rate, but never beyond what the engine's
// copier has really moved (copied), so every process computes the same.
struct Activity {
  std::string operation;  // "<pid>-<number>"; empty = none
  int pid = 0;
  std::string pass;  // "test", "record", "verify", "read"
  std::string disc;  // the disc written, verified or read
  std::int64_t startMs = 0;
  std::int64_t leadMs = 0;   // real ms before the first sector
  std::int64_t closeMs = 0;  // real ms after the last sector
  double sectorsPerMs = 0;   // real rate; 0 = as fast as the data moves
  int total = 0;
  int copied = 0;
  int failAt = -1;   // sector where the pass ends in failure; -1 = none
  int failCode = 0;  // unit status then (0 = stopped by the operation's own failure)
  SenseData failSense;
  int status = 0;  // 80 while running, else the final unit status
  int done = 0;    // final done count
  // Applied to the disc when a record pass ends well.
  std::vector<Track> newTracks;
  bool replaceTracks = false;
  DiscState newState = DiscState::kClosed;
  bool sessionOpen = false;  // the disc's last session stays open
  std::uint32_t newSerial = 0;
  // A whole-disc recording also gives the disc these (see CdText.h for the packs).
  std::string newUpc;
  std::string newCdText;
  int newFormat = 0;  // a whole-disc recording's fixed format code; 0 = derived

  bool operator==(const Activity&) const = default;
};

// The cartridge in a tape unit. What is written on it lies beside the state
// (TapeFile.h); the state knows where the head stands and where the
// recording ends. A missing cartridge, a write-protected one and the end of
// the medium are faults (Faults.h).
struct Tape {
  int density = 0x19;         // the density code MODE SENSE reports
  std::int64_t position = 0;  // bytes into the tape file where the head stands
  int block = 0;              // blocks and filemarks before the head
  std::int64_t end = 0;       // bytes recorded

  bool operator==(const Tape&) const = default;
};

struct Unit {
  int id = 0;
  std::string kind = "recorder";  // "reader", "recorder", "tape"
  std::string vendor, product, firmware, serialNumber;
  char letter = ' ';
  int host = 0, target = 0, lun = 0;
  int bus = 25;
  int model = 0;
  int unitType = 0;
  int capabilities = 0;
  char cdText = 0;  // 'U' reads and writes, 'S' reads, 0 none
  int linkTech = 0;
  int deviceClass = 5;  // 5 optical, 87 tape
  std::vector<int> speedsCdR, speedsCdRw, speedsDvdR, speedsDvdRw;
  int readSpeedCd = 40, readSpeedDvd = 16;
  bool maxSpeedMode = false;
  int properties = 0;  // bit 0: reload before a record pass after a test, bit 1: before verify
  Battery battery;
  Tray tray;
  std::string operatorMode = "none";  // "swap": the operator empties and refills the tray
  ManualStack stack;
  std::int64_t autoCloseMs = 0;   // nominal ms after which the operator closes a loaded open tray
  std::vector<std::string> pile;  // discs the operator took out, oldest first
  std::vector<Fault> faults;
  bool hasLastError = false;
  SenseData lastError;
  Owner lock, reservation;
  Activity activity;
  std::string robot;  // name of the robot it sits in; empty = stand-alone
  Tape tape;          // a tape unit's cartridge

  bool operator==(const Unit&) const = default;
};

// A fault injected into a robot (see RobotUnit.h for the kinds).
struct RobotFault {
  std::string kind;
  int times = 1;    // how often it still strikes; 0 = until cleared
  int opcode = -1;  // strikes only on this opcode; -1 = on any
  bool operator==(const RobotFault&) const = default;
};

// A publishing robot: its recorders are ordinary units; it stands on the
// spooler as a printer named after it. Bins "left", "right" and "reject"
// hold discs top first; the picker and the printer tray hold at most one.
struct Robot {
  std::string name;
  std::string family;  // "MCPLUS" two recorders, "ROBO" one
  std::vector<int> recorders;
  std::map<std::string, std::vector<std::string>> bins;  // bin name -> discs, top first

  // What the unit is.
  std::string model = "Media Courier PLUS";  // also its printer's driver name
  std::string port = "USB001";
  char configuration = 'C';
  std::string firmware = "MCP 2.13";
  int firmwareSub = 4;
  int engineFirmware = 1;
  bool rMark = false;
  std::string serial = "MCP0417731";
  std::string madeOn = "2026-03-09";

  // Its live state.
  bool powered = true;
  bool coverOpen = false;
  std::string picker;        // disc in the picker
  std::string dropped;       // a disc dropped on the way, until the operator places it
  int armAt = 0;             // the place the arm stands over (robot::Place; 6 the bottom recorder)
  std::string printerDisc;   // disc on the printer tray
  bool printerTrayOut = false;
  int lastOpcode = 0;
  int error = 0;              // error byte
  int failedOpcode = 0;       // the move an error stopped (retried by the left button)
  std::int64_t busyUntilMs = 0;   // a move or reset runs until then
  int pendingOpcode = 0;          // the move that completes then
  std::int64_t printEndsMs = 0;   // a print runs until then
  std::string printLabel;         // what the running print puts on the disc
  std::string printPicture;       // its picture's file name in that disc's folder; empty = none
  std::array<std::uint32_t, 4> printInk{};  // the ink it uses, added when it ends
  bool extendedRead = false;      // between the extended read's two frames
  int framesLost = 0;

  // Ink.
  int cartridge = 3;                        // the driver's cartridge setting: 1 colour, 2 black, 3 both
  std::array<std::uint32_t, 6> counters{};  // three colour inks, black, prints, picks
  std::uint32_t inkWarnLevel = 600000000;   // counters at or past it set the ink-low flags

  // Cartridges (RobotCartridges.h): what each holder holds, the alignment
  // each new cartridge needs, the six alignment values in status order.
  std::uint8_t colourHolder = 0x50;
  std::uint8_t blackHolder = 0x3F;
  bool colourAlignNeeded = false;
  bool blackAlignNeeded = false;
  std::array<std::uint8_t, 6> alignment{16, 16, 16, 16, 16, 16};
  bool carriageAtChange = false;  // sent to the cartridge change place (0x95)
  bool printingAlignmentPage = false;

  std::vector<RobotFault> faults;

  std::optional<AutoLoader> accessory;  // the auto-loader on top, when attached

  bool operator==(const Robot&) const = default;
};

// Where a bench keeps the discs that no unit holds, apart from its hot state
// (see Bench.h): a state that has one fetches such a disc, and the shelf,
// only when it is asked for.
class DiscCatalogue {
public:
  virtual ~DiscCatalogue() = default;
  // A copy of the disc as the catalogue keeps it; false when it has none.
  virtual bool Fetch(const std::string& id, Disc& disc) = 0;
  virtual std::vector<std::string> Shelf() = 0;
  virtual std::vector<std::string> Ids() = 0;
};

struct BenchState {
  int version = 1;
  int nextDiscNumber = 1;
  int nextOperation = 1;
  std::uint32_t nextSerial = 1;
  std::vector<Unit> units;
  // Without a catalogue: every disc. With one: the discs in trays and those
  // fetched from it (FindDisc, AllDiscs); what no unit holds goes back to it
  // when the state is saved.
  std::map<std::string, Disc> discs;
  // Discs in no unit, stack, pile or bin. With a catalogue only valid once
  // fetched: use ShelfOf.
  std::vector<std::string> shelf;
  bool shelfFetched = false;
  std::vector<Robot> robots;
  // The Wave file the live sound input plays (benchctl soundin); empty: the
  // machine's own input.
  std::string soundInput;
  DiscCatalogue* catalogue = nullptr;

  bool operator==(const BenchState&) const = default;
};

Unit* FindUnit(BenchState& state, int id);
const Unit* FindUnit(const BenchState& state, int id);
// A unit by id, by drive letter ("E" or "E:") or by its position in the list ("#2").
Unit* FindUnitByName(BenchState& state, const std::string& name);
// A disc by id, fetched from the state's catalogue when it is not at hand.
Disc* FindDisc(BenchState& state, const std::string& id);
const Disc* FindDisc(const BenchState& state, const std::string& id);
// Every disc of the bench (fetches the whole catalogue: for listings).
std::map<std::string, Disc>& AllDiscs(BenchState& state);
const std::map<std::string, Disc>& AllDiscs(const BenchState& state);
// The shelf, fetched from the state's catalogue on first use.
std::vector<std::string>& ShelfOf(BenchState& state);
const std::vector<std::string>& ShelfOf(const BenchState& state);
// True when a unit's tray holds the disc.
bool InTray(const BenchState& state, const std::string& disc);
// The unit whose tray holds the disc, or nullptr.
Unit* UnitHolding(BenchState& state, const std::string& disc);
// Where a disc is, for listings: "tray E:", "shelf", "pile E:", "stack E:", "bin <robot>/<bin>".
std::string DiscLocation(const BenchState& state, const std::string& disc);
// Takes a disc out of wherever it is (tray, shelf, pile, stack, bin).
void DetachDisc(BenchState& state, const std::string& disc);

}  // namespace velto::bench
