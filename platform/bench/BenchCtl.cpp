/*
 * Runs one benchctl command line against a bench folder and returns the exit code. Parse splits
 * the arguments into words and options; apart from reset, Dispatch then picks a handler by the
 * first word, inside one Bench::Update call. The slow handling of disc data stays outside that
 * call's lock: PrepareNewDisc writes a new disc's data before it, and a handler may return an
 * AfterSave function to run after it. Messages collect in a buffer that is printed once the save
 * succeeded. A UsageError or Refusal thrown inside the call leaves the state as it was.
 */
#include "BenchCtl.h"

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

#include "Advance.h"
#include "AutoLoader.h"
#include "Bench.h"
#include "CdText.h"
#include "CueExport.h"
#include "DiscIso.h"
#include "DiscLayout.h"
#include "Faults.h"
#include "ImageFile.h"
#include "RobotCartridges.h"
#include "RobotPrinter.h"
#include "RobotUnit.h"
#include "SampleDiscs.h"
#include "TapeFile.h"
#include "Trays.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/RobotPrintImage.h"

namespace velto::bench {
namespace {

// The UPC of a sample audio CD when none is given.
constexpr char kSampleUpc[] = "8712345678906";

// The text stops at a heading on purpose: PrintHelp goes on from there with the fault kinds taken
// from their tables, so a new kind needs no edit here.
constexpr const char* kHelp = R"(Usage: benchctl [--bench FOLDER] COMMAND [ARGUMENTS]

The bench is the simulated hardware that the recording engine sees: units
(readers and recorders), their trays, the discs and the faults injected into
them. FOLDER defaults to $VELTODVD_BENCH, else "bench" in the data folder.
A UNIT is named by its id (1002), its drive letter (E or E:) or its position (#2).

Commands:
  list [--all]                  units with their trays, discs and work, then the discs
                                (those in robot bins only counted, unless --all)
  show UNIT | DISC              every detail of one unit or disc
  insert UNIT DISC              put a disc into a unit (the tray closes, the disc settles)
  remove UNIT                   take the unit's disc out onto the shelf
  tray UNIT open|close          move a tray as the engine would
  blank [UNIT] --media M [--sectors N] [--code MMSSFF]
                                make a blank (into the unit, else onto the shelf)
  sample KIND [UNIT] [--sectors N] [--tracks A,B,..] [--media M] [--volume ID] [--title T]
         [--upc [DIGITS]] [--isrc] [--cdtext]
                                make a written sample disc; KIND is data-cd, data-dvd,
                                audio-cd, appendable-cd or appendable-dvd; an audio CD
                                may carry a UPC, ISRCs and CD-Text
  iso PATH [UNIT] [--media M] [--appendable 1]
                                make a data disc whose one track holds an ISO 9660 image
                                file (closed, or appendable to take more sessions)
  pack DISC PATH                write a disc out as a whole-disc image (.dcp)
  export-iso DISC PATH [--track N]
                                write a data track's 2048-byte sectors out as an ISO image
                                (.iso; the disc's first data track unless N, counted from 1)
  export DISC PATH              write the whole disc out as a cue sheet (PATH, .cue) and a
                                raw image of 2352-byte sectors beside it (.bin), as outside
                                tools read a CD (with an audio CD's UPC, ISRCs, pre-emphasis
                                and CD-Text)
  stack UNIT [--media M|none] [--count N|endless] [--add DISC]...
                                what the operator puts into the unit's emptied tray
  fault UNIT KIND [--sector N] [--times N] [--sense KK/AA/QQ|HEX] [--command HEX]
                                inject a fault; sector faults strike once unless --times
                                says otherwise (0 = until cleared); state faults hold
  tape UNIT blocks              list what is written on a tape unit's cartridge, block by
                                block (its length) and filemark by filemark
  tape UNIT export FOLDER       write each tape file (the blocks between two filemarks) as
                                FOLDER/fileNN.dat
  tape UNIT new [--density N]   put in a new blank cartridge (density code, default 25)
  clear-faults [UNIT]           remove the faults of one unit or of all units
  soundin [FILE]                the Wave file (44.1 kHz, 16 bits, stereo) that the live sound
                                input plays from the start of each live track; without FILE
                                the machine's own input again
  set UNIT KEY=VALUE...         change a unit: model, capabilities, maxSpeedMode, properties, linkTech,
                                operator (swap|none), autoCloseMs, battery.present,
                                battery.charge, battery.remaining, battery.lowest,
                                battery.source, battery.charging, tape.density
  label DISC [export PATH]      what a robot's printer put on a disc: its text and picture,
                                or the picture written out as a PNG file
  robot R show                  the robot's state (R: its name, as its printer is named, or #N)
  robot R model MODEL [--name PRINTER]
                                make it a robot of another model (Media Courier PLUS, WIDEPLUS,
                                DUO or WIDE, Arkivon, Media Courier), its printer named PRINTER,
                                else after the model; a one-recorder model keeps the first
                                recorder, a two-recorder model gets a second
  robot R bin left|right add N  put N blanks on a bin (like the discs there, else DVD-R)
  robot R bin left|right stack DISC|N... [--media M]
                                put a mixed stack on a bin, in order: discs of the bench
                                (masters, made with sample or iso) and counts of blanks
                                (of the kind that records the disc before them, or M)
  robot R bin left|right|reject clear
                                take every disc off a bin onto the shelf
  robot R button left           the operator clears the error; a stopped move runs again (a
                                dropped disc: he placed it where it was going)
  robot R cover open|close      open or close the robot's cover (a move it stopped goes on)
  robot R power-cycle           switch the robot off and on: a move under way ends where it was going
  robot R cartridge colour|black new|none|invalid|swap|pigment
                                what sits in a holder: a new cartridge (needs aligning, ink unused),
                                none, an invalid one, the other colour's, a pigment black
  robot R ink colour|black PERCENT
                                the ink used of a cartridge, in percent of its capacity (0-200)
  robot R fault KIND [--times N] [--opcode 0xNN]
                                inject a robot fault (strikes once unless --times; 0 = always),
                                on the next move or only on that opcode
  robot R accessory add|remove  attach the four-bin auto-loader to the robot, or take it off
  robot R accessory show        the accessory's state: bins, arm, picker, calibration
  robot R accessory bin 1-4 add N
                                put N blanks on an accessory bin ('4' the far left one)
  robot R accessory pause       the operator presses Pause: clears an error (a dropped disc is
                                placed where it was going, a failed carry runs again), else
                                pauses or resumes the accessory
  robot R accessory fault KIND [--times N]
                                strike the next carry: dropped, not-picked, movement, multiple,
                                bin-empty, paused
  reset                         replace everything by the default bench

Media: CD-R, CD-RW, DVD-R, DVD-RW, DVD+R, DVD+RW, DVD-RAM, DDCD-R, DDCD-RW, BD-R, BD-RE,
CD-ROM, DVD-ROM.
Fault kinds:
)";

// The arguments after parsing. words[0] is the command and the rest are its positional arguments;
// options are keyed without their dashes and keep each value in the order given, so "--add D3
// --add D4" becomes add = {D3, D4}.
struct CommandLine {
  std::vector<std::string> words;
  std::map<std::string, std::vector<std::string>> options;

  bool Has(const std::string& name) const { return options.count(name) > 0; }
  // When an option was given several times the last value wins; the fallback serves when it was
  // not given at all.
  std::string Option(const std::string& name, const std::string& fallback = "") const {
    const auto it = options.find(name);
    return it == options.end() || it->second.empty() ? fallback : it->second.back();
  }
};

// A command line that is written wrong; RunBenchCtl turns it into exit code 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A well-formed command that the bench's present state, or a file, does not allow; RunBenchCtl
// turns it into exit code 1.
class Refusal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads a whole decimal number or throws. strtol leaves `end` at the first character it cannot
// use, so "12x" is refused because `end` points at the x. The empty text needs its own test, since
// there `end` would point at the terminator as after a good number.
int ToInt(const std::string& text, const std::string& what) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < -2147483647L || value > 2147483647L)
    throw UsageError(what + " must be a number: " + text);
  return static_cast<int>(value);
}

int MediaOf(const std::string& name) {
  const MediaInfo* media = FindMediaByName(name);
  if (!media) throw UsageError("unknown media " + name);
  return media->type;
}

// The reference points into the state, so it may be used only during the call that handed the
// state out.
Unit& UnitOf(BenchState& state, const std::string& name) {
  Unit* unit = FindUnitByName(state, name);
  if (!unit) throw Refusal("no unit " + name);
  return *unit;
}

// A letter that is a space or a zero character counts as no drive letter and shows as "-".
std::string DriveName(const Unit& unit) {
  return unit.letter > ' ' ? std::string{unit.letter, ':'} : std::string("-");
}

std::string UnitName(const Unit& unit) {
  return unit.vendor + " " + unit.product + " " + unit.firmware;
}

// Damage is tested first, so a damaged disc shows as unreadable whatever its recorded state says.
std::string DiscStateName(const Disc& disc) {
  if (disc.damaged) return "unreadable";
  switch (disc.state) {
    case DiscState::kBlank:
      return "blank";
    case DiscState::kAppendable:
      return "appendable";
    case DiscState::kClosed:
      break;
  }
  return "closed";
}

// An injected "unplugged" fault outranks the readiness worked out from the clock.
std::string Readiness(const Unit& unit, std::int64_t now) {
  if (HasStateFault(unit, "unplugged")) return "unplugged";
  switch (ReadinessAt(unit, now)) {
    case kReady:
      return "ready";
    case kBecomingReady:
      return "becoming ready";
    case kBusy:
      return "busy";
    default:
      return "not ready";
  }
}

// Gives the pass, the work done and the total, then how it stands: 150 of 300 shows as "150/300
// running" while the pass runs, or "150/300 ended" with its status number afterwards. A unit
// without an operation shows "-".
std::string WorkText(const Unit& unit, std::int64_t now) {
  const Activity& a = unit.activity;
  if (a.operation.empty()) return "-";
  const PassProgress progress = ProgressAt(a, now);
  std::ostringstream text;
  text << a.pass << " " << progress.done << "/" << a.total;
  if (a.status == kRunning)
    text << " running";
  else
    text << " ended " << a.status;
  return text.str();
}

void ListUnits(const BenchState& state, std::ostream& out) {
  const std::int64_t now = Clock::Instance().NowMs();
  out << "Units\n";
  out << std::left << std::setw(4) << "#" << std::setw(6) << "id" << std::setw(6) << "drive"
      << std::setw(10) << "kind" << std::setw(30) << "name" << std::setw(8) << "tray"
      << std::setw(7) << "disc" << std::setw(16) << "state"
      << "work\n";
  int position = 1;
  for (const Unit& unit : state.units) {
    // The "#" and the number are joined into one string first because setw pads only the next item
    // written; written apart, the padding would fall between them and shift the columns.
    const std::string number = std::string(1, '#').append(std::to_string(position++));
    out << std::setw(4) << number << std::setw(6) << unit.id << std::setw(6) << DriveName(unit)
        << std::setw(10) << unit.kind << std::setw(30) << UnitName(unit) << std::setw(8)
        << (unit.tray.open ? "open" : "closed") << std::setw(7)
        << (unit.tray.disc.empty() ? "-" : unit.tray.disc) << std::setw(16) << Readiness(unit, now)
        << WorkText(unit, now);
    if (!unit.faults.empty()) out << "  faults: " << unit.faults.size();
    if (!unit.robot.empty()) out << "  robot: " << unit.robot;
    out << "\n";
  }
}

// Searches every bin of every robot from the start for each question, so a listing asks it once
// per disc and only when bins are to be left out.
bool InBin(const BenchState& state, const std::string& disc) {
  for (const Robot& robot : state.robots) {
    for (const auto& entry : robot.bins) {
      for (const std::string& id : entry.second) {
        if (id == disc) return true;
      }
    }
  }
  return false;
}

// Discs in robot bins are summed up per bin unless every disc is asked for.
void ListDiscs(const BenchState& state, bool all, std::ostream& out) {
  out << "Discs\n";
  out << std::left << std::setw(7) << "id" << std::setw(9) << "media" << std::setw(12) << "state"
      << std::setw(8) << "format" << std::setw(8) << "tracks" << std::setw(10) << "used"
      << std::setw(10) << "free" << std::setw(28) << "where"
      << "title\n";
  for (const auto& [id, disc] : AllDiscs(state)) {
    if (!all && InBin(state, id)) continue;
    out << std::setw(7) << id << std::setw(9) << MediaName(disc.mediaType) << std::setw(12)
        << DiscStateName(disc) << std::setw(8) << FormatCode(disc) << std::setw(8)
        << ReportedTracks(disc).size() << std::setw(10) << UsedSectors(disc) << std::setw(10)
        << FreeSectors(disc) << std::setw(28) << DiscLocation(state, id) << disc.title << "\n";
  }
  if (all) return;
  for (const Robot& robot : state.robots) {
    for (const auto& [bin, discs] : robot.bins) {
      out << "bin " << robot.name << "/" << bin << ": " << discs.size() << " discs";
      // Names the first and last disc of the bin in stack order. The two ids need not be the ends
      // of an unbroken range.
      if (!discs.empty()) out << " (" << discs.front() << " .. " << discs.back() << ")";
      out << "\n";
    }
  }
}

std::string Hex(const std::array<std::uint8_t, 17>& bytes) {
  std::ostringstream text;
  // The cast to int makes the stream print a number, since a uint8_t would be written as a
  // character. The width is set anew for each byte because it lasts for one item only, and the
  // zero fill turns 5 into "05".
  for (std::uint8_t byte : bytes)
    text << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << int(byte);
  return text.str();
}

void ShowUnit(const BenchState& state, const Unit& unit, std::ostream& out) {
  const std::int64_t now = Clock::Instance().NowMs();
  out << "unit " << unit.id << " (" << DriveName(unit) << ") " << unit.kind << "\n"
      << "  name: " << UnitName(unit) << "  serial: " << unit.serialNumber << "\n"
      << "  address: host " << unit.host << " target " << unit.target << " lun " << unit.lun
      << "  bus " << unit.bus << "  model " << unit.model << "  type " << unit.unitType
      << "  capabilities 0x" << std::hex << unit.capabilities << std::dec << "\n"
      << "  tray: " << (unit.tray.open ? "open" : "closed") << ", disc "
      << (unit.tray.disc.empty() ? "none" : unit.tray.disc) << ", " << Readiness(unit, now) << "\n"
      << "  operator: " << unit.operatorMode << ", stack: " << unit.stack.discs.size()
      << " discs then ";
  // Blank media 0 means that nothing follows the stacked discs; a negative count means that the
  // blanks never run out. The stack command sets both values.
  if (unit.stack.blankMedia == 0)
    out << "nothing";
  else
    out << (unit.stack.blankCount < 0 ? std::string("endless")
                                      : std::to_string(unit.stack.blankCount))
        << " blank " << MediaName(unit.stack.blankMedia);
  out << "\n  pile:";
  for (const std::string& disc : unit.pile) out << " " << disc;
  out << "\n  work: " << WorkText(unit, now) << "\n  faults:";
  // Each fault shows as kind@sector x times without spaces: one at sector 120 that strikes twice
  // ends in "@120x2". A count of 0 means that it holds until cleared.
  for (const Fault& fault : unit.faults)
    out << " " << fault.kind << "@" << fault.sector << "x" << fault.times;
  out << "\n";
  if (unit.hasLastError)
    out << "  last error: command " << Hex(unit.lastError.command) << " sense "
        << Hex(unit.lastError.sense) << "\n";
  if (unit.lock.pid) out << "  locked by process " << unit.lock.pid << "\n";
  if (unit.battery.present)
    out << "  battery: " << unit.battery.chargePercent << "%, " << unit.battery.remainingSeconds
        << " s left, source " << unit.battery.powerSource << "\n";
  (void)state;
}

// A printed label's lines, joined for a listing.
std::string OneLine(std::string text) {
  // Pairs of CR and LF go first, so that one line end becomes one " / " and not two slashes;
  // single CRs or LFs left over become "/". "A\r\nB\nC" gives "A / B/C". The search ends because
  // the replacement holds no line end.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " / ");
  for (char& c : text)
    if (c == '\r' || c == '\n') c = '/';
  return text;
}

void ShowDisc(const BenchState& state, const Disc& disc, std::ostream& out) {
  out << "disc " << disc.id << " " << MediaName(disc.mediaType) << " " << DiscStateName(disc)
      << "  format " << FormatCode(disc) << "  capacity " << disc.capacity << "  used "
      << UsedSectors(disc) << "  free " << FreeSectors(disc) << "\n"
      << "  where: " << DiscLocation(state, disc.id) << "  serial " << disc.serial
      << "  media code " << disc.mediaCode << "  title: " << disc.title << "\n";
  if (!disc.upc.empty()) out << "  UPC " << disc.upc << "\n";
  if (!disc.label.empty()) out << "  label: " << OneLine(disc.label) << "\n";
  if (!disc.labelPicture.empty()) out << "  label picture: " << disc.labelPicture << "\n";
  // Tracks are numbered from 0 in this listing, while export-iso --track counts from 1: "track 0"
  // here is "--track 1" there.
  int index = 0;
  for (const Track& track : ReportedTracks(disc)) {
    out << "  track " << index++ << ": session " << track.session << " kind " << track.kind
        << " start " << track.start << " length " << track.length << " pregap " << track.pregap;
    if (!track.isrc.empty()) out << " ISRC " << track.isrc;
    if (track.preEmphasis) out << " pre-emphasis";
    if (!track.file.empty()) out << " data " << track.file;
    out << "\n";
  }
  std::vector<CdTextRow> rows;
  // Row 0 carries the texts of the whole disc and row N those of track N, counted from 1 unlike
  // the track lines above. Packs that cannot be read are left out of the listing.
  if (!disc.cdText.empty() && ReadCdTextPacks(disc.cdText, rows)) {
    for (std::size_t row = 0; row < rows.size(); ++row)
      out << "  CD-Text " << (row == 0 ? std::string("disc") : "track " + std::to_string(row))
          << ": " << rows[row].title << " / " << rows[row].performer << " / " << rows[row].composer
          << "\n";
  }
}

// Splits at commas. An empty text gives an empty list and a comma at the very end adds nothing,
// but an empty item in the middle, as in "100,,200", reaches ToInt as an empty text and is
// refused.
std::vector<int> ParseList(const std::string& text) {
  std::vector<int> values;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) values.push_back(ToInt(item, "track length"));
  return values;
}

// Checks the least number of words, the command itself included, so "insert UNIT DISC" needs 3.
// Handlers call it before they index into the words; words beyond the number asked for pass
// unnoticed.
void Need(const CommandLine& line, std::size_t words, const char* usage) {
  if (line.words.size() < words) throw UsageError(std::string("usage: benchctl ") + usage);
}

// Keeps the operator from touching a unit in the middle of an operation. One that has ended, well
// or not, no longer blocks.
void CheckIdle(const Unit& unit) {
  if (unit.activity.status == kRunning)
    throw Refusal("unit " + std::to_string(unit.id) + " is busy with an operation");
}

void Insert(BenchState& state, const CommandLine& line, std::ostream& out) {
  Need(line, 3, "insert UNIT DISC");
  Unit& unit = UnitOf(state, line.words[1]);
  if (!FindDisc(state, line.words[2])) throw Refusal("no disc " + line.words[2]);
  CheckIdle(unit);
  Unit* holder = UnitHolding(state, line.words[2]);
  // The disc may lie in another unit at the moment. That unit must be idle too, since the insert
  // takes its disc away. Both checks come before anything moves.
  if (holder) CheckIdle(*holder);
  InsertDisc(state, unit, line.words[2], Clock::Instance().NowMs());
  out << line.words[2] << " is in " << DriveName(unit) << "\n";
}

void Remove(BenchState& state, const CommandLine& line, std::ostream& out) {
  Need(line, 2, "remove UNIT");
  Unit& unit = UnitOf(state, line.words[1]);
  CheckIdle(unit);
  // The id comes back empty when there was no disc to take out, which is reported as an empty tray
  // and not as an error.
  const std::string disc = RemoveDisc(state, unit);
  out << (disc.empty() ? std::string("the tray was empty") : disc + " is on the shelf") << "\n";
}

void MoveTray(BenchState& state, const CommandLine& line, std::ostream& out) {
  Need(line, 3, "tray UNIT open|close");
  Unit& unit = UnitOf(state, line.words[1]);
  CheckIdle(unit);
  const std::int64_t now = Clock::Instance().NowMs();
  if (line.words[2] == "open")
    OpenTray(state, unit, now);
  else if (line.words[2] == "close")
    CloseTray(state, unit, now);
  else
    throw UsageError("usage: benchctl tray UNIT open|close");
  // The message reads the tray again after the move, so it tells what the tray did and not what
  // was asked of it.
  out << "tray of " << DriveName(unit) << " is " << (unit.tray.open ? "open" : "closed") << "\n";
}

// `unitWord` is the place of the optional UNIT among the words: 1 for blank, 2 for sample and iso,
// which have a KIND or PATH before it. Without that word nothing is moved here; the message relies
// on the disc having been put on the shelf by the code that made it.
void PlaceNewDisc(BenchState& state, const CommandLine& line, std::size_t unitWord,
                  const std::string& disc, std::ostream& out) {
  if (line.words.size() > unitWord) {
    Unit& unit = UnitOf(state, line.words[unitWord]);
    CheckIdle(unit);
    InsertDisc(state, unit, disc, Clock::Instance().NowMs());
    out << disc << " is in " << DriveName(unit) << "\n";
  } else {
    out << disc << " is on the shelf\n";
  }
}

void Blank(BenchState& state, const CommandLine& line, std::ostream& out) {
  if (!line.Has("media")) throw UsageError("usage: benchctl blank [UNIT] --media M");
  const int media = MediaOf(line.Option("media"));
  // 0 stands for "no size given", as -1 does below for "no code given"; AddBlank gets these values
  // as they are.
  const int sectors = line.Has("sectors") ? ToInt(line.Option("sectors"), "--sectors") : 0;
  int code = -1;
  if (line.Has("code")) {
    const int digits = ToInt(line.Option("code"), "--code");
    // Splits the six decimal digits MMSSFF into pairs and packs them one to a byte. 973426 gives
    // 97 * 65536 + 34 * 256 + 26 = 6365722.
    code = (digits / 10000) * 65536 + (digits / 100 % 100) * 256 + digits % 100;
  }
  if (line.words.size() > 1) UnitOf(state, line.words[1]);  // refuse before making the disc
  PlaceNewDisc(state, line, 1, AddBlank(state, media, sectors, code), out);
}

// The data of the disc that `sample` or `iso` makes, written before the
// bench is locked; nothing for other commands.
void PrepareNewDisc(const Bench& bench, const CommandLine& line, PreparedDisc& prepared) {
  // This runs before the state is locked and has no state to look at, so the unit named on the
  // command line is checked only later, in RegisterNewDisc. Wrong options still stop the command
  // here, before the bench is touched.
  const std::string& command = line.words[0];
  std::string error;
  if (command == "sample") {
    Need(line, 2, "sample KIND [UNIT]");
    SampleSpec spec;
    spec.kind = line.words[1];
    if (line.Has("sectors")) spec.sectors = ToInt(line.Option("sectors"), "--sectors");
    if (line.Has("tracks")) spec.trackLengths = ParseList(line.Option("tracks"));
    if (line.Has("media")) spec.media = MediaOf(line.Option("media"));
    spec.volumeId = line.Option("volume");
    spec.title = line.Option("title");
    spec.upc = line.Option("upc");
    spec.isrc = line.Has("isrc");
    spec.cdText = line.Has("cdtext");
    if (!PrepareSample(bench, spec, prepared, &error)) throw Refusal(error);
  } else if (command == "iso") {
    Need(line, 2, "iso PATH [UNIT]");
    const int media = line.Has("media") ? MediaOf(line.Option("media")) : 0;
    // Any value other than "0" turns this on, so "--appendable 1" and "--appendable yes" do the
    // same.
    const bool appendable = line.Option("appendable", "0") != "0";
    if (!PrepareIsoDisc(bench, line.words[1], media, appendable, prepared, &error))
      throw Refusal(error);
  }
}

// Gives the prepared disc of `sample` or `iso` its place.
void RegisterNewDisc(const Bench& bench, BenchState& state, const CommandLine& line,
                     PreparedDisc& prepared, std::ostream& out) {
  // Called only for its refusal: an unknown unit stops the command before the disc is registered.
  // PlaceNewDisc looks the unit up again.
  if (line.words.size() > 2) UnitOf(state, line.words[2]);
  std::string error;
  const std::string disc = RegisterDisc(bench, state, prepared, &error);
  if (disc.empty()) throw Refusal(error);
  PlaceNewDisc(state, line, 2, disc, out);
}

// Writes exactly `bytes` bytes to `to`, which stays open and belongs to the caller. For 10 sectors
// of 2048 bytes, 20480 in all, a source of 20000 bytes gives those first; the next read returns 0
// and the remaining 480 are written as zeros. The exact length matters because Pack puts the
// tracks one after another with nothing between them.
bool CopyTrackData(const std::string& from, int to, std::int64_t bytes) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  std::vector<char> buffer(1 << 20);
  std::int64_t left = bytes;
  bool ok = true;
  while (left > 0 && ok) {
    // Never asks for more than is left, so a source longer than the track is cut at the track's
    // end.
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, buffer.size()));
    ssize_t got = ::read(source, buffer.data(), want);
    if (got <= 0) {  // a short data file reads as zero bytes
      std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(want), 0);
      got = static_cast<ssize_t>(want);
    }
    // A write that takes fewer bytes than offered counts as a failure and ends the loop; it is not
    // continued.
    ok = ::write(to, buffer.data(), static_cast<std::size_t>(got)) == got;
    left -= got;
  }
  ::close(source);
  return ok;
}

// Work done once the state is saved and its lock given back: writing a
// disc's sectors out takes a while, and other processes must not wait.
using AfterSave = std::function<void(std::ostream&)>;

// Finds a disc that has something to write out, or refuses. The reference points into the state,
// so the callers copy the disc before they build the work that runs after the save.
const Disc& DiscWithData(BenchState& state, const std::string& id) {
  const Disc* disc = FindDisc(state, id);
  if (!disc) throw Refusal("no disc " + id);
  if (disc->damaged || disc->state == DiscState::kBlank)
    throw Refusal("disc " + disc->id + " holds nothing to write out");
  return *disc;
}

AfterSave Pack(const Bench& bench, BenchState& state, const CommandLine& line) {
  Need(line, 3, "pack DISC PATH");
  // A copy and not a reference, because the returned function runs after the lock is given back,
  // when the state may change. The bench itself is captured by reference; it lives in RunBenchCtl
  // until that function has run.
  const Disc disc = DiscWithData(state, line.words[1]);
  const std::string path = line.words[2];
  return [&bench, disc, path](std::ostream& out) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) throw Refusal("cannot create " + path);
    // The image is this header followed by the data of each track in order, so the header has to
    // describe the same copy of the disc that the loop below goes through.
    const std::string header = PackedDiscHeader(disc);
    bool ok = ::write(file, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    for (const Track& track : disc.tracks) {
      // The length is widened before the multiplication: 2,000,000 sectors of 2048 bytes are
      // 4,096,000,000 bytes, more than an int can hold. Once a step has failed, `ok` keeps the
      // remaining tracks from being copied.
      ok = ok && CopyTrackData(bench.TrackPath(disc.id, track), file,
                               static_cast<std::int64_t>(track.length) * track.sectorSize);
    }
    // close stands first in the condition so that it runs even after a failed write; it may also
    // report a write error of its own.
    ok = ::close(file) == 0 && ok;
    if (!ok) throw Refusal("cannot write " + path);
    out << disc.id << " packed into " << path << "\n";
  };
}

// The track's sectors as a drive reads them, 2048 user bytes each.
bool WriteUserData(const std::vector<TrackData>& tracks, const Track& track, int file) {
  // The source covers all the tracks handed in and is read by disc address, which is why the loop
  // below starts at track.start and not at 0. It is closed and then given back on success and
  // failure alike; the close must come first, since the last unref may free it.
  IsoDataSource* source = NewDiscDataSource(tracks);
  std::vector<std::uint8_t> sector(2048);
  bool ok = source->open(source) >= 0;
  for (int lba = track.start; ok && lba < track.start + track.length; ++lba) {
    // A failed read or a short write ends the loop, as `ok` is part of its condition; the caller
    // then refuses the command.
    ok = source->read_block(source, static_cast<std::uint32_t>(lba), sector.data()) >= 0 &&
         ::write(file, sector.data(), sector.size()) == static_cast<ssize_t>(sector.size());
  }
  source->close(source);
  iso_data_source_unref(source);
  return ok;
}

AfterSave ExportIso(const Bench& bench, BenchState& state, const CommandLine& line) {
  Need(line, 3, "export-iso DISC PATH [--track N]");
  const Disc disc = DiscWithData(state, line.words[1]);
  const std::string path = line.words[2];
  // An index equal to the number of tracks means "none found"; the check before the return relies
  // on that.
  std::size_t index = disc.tracks.size();
  if (line.Has("track")) {
    const int number = ToInt(line.Option("track"), "--track");
    if (number < 1 || number > static_cast<int>(disc.tracks.size()))
      throw Refusal("disc " + disc.id + " has no track " + line.Option("track"));
    index = static_cast<std::size_t>(number - 1);
  } else {
    // Runs from the last track to the first without stopping, so the lowest data track wins. With
    // audio, data, data it sets 2, then 1, and leaves 1, which is the second track.
    for (std::size_t i = disc.tracks.size(); i-- > 0;)
      if (HoldsUserData(disc.tracks[i])) index = i;
  }
  // Covers both ways here: a disc without any data track, and a --track that names a track without
  // user data. The bounds test must come first, as the index may be one past the end.
  if (index >= disc.tracks.size() || !HoldsUserData(disc.tracks[index]))
    throw Refusal("disc " + disc.id + " has no such data track");
  return [&bench, disc, path, index](std::ostream& out) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) throw Refusal("cannot create " + path);
    bool ok = WriteUserData(DiscTrackData(bench, disc), disc.tracks[index], file);
    ok = ::close(file) == 0 && ok;
    if (!ok) throw Refusal("cannot write " + path);
    out << "track " << index + 1 << " of " << disc.id << " written to " << path << "\n";
  };
}

AfterSave ExportCue(const Bench& bench, BenchState& state, const CommandLine& line) {
  Need(line, 3, "export DISC PATH");
  const Disc disc = DiscWithData(state, line.words[1]);
  const std::string path = line.words[2];
  return [&bench, disc, path](std::ostream& out) {
    // PATH is the cue sheet; the name of the .bin file is derived from it by BinPathOf, which
    // gives the name for the message below.
    std::string error;
    if (!ExportBinCue(bench, disc, path, &error)) throw Refusal(error);
    out << disc.id << " written to " << path << " and " << BinPathOf(path) << "\n";
  };
}

// What a disc printer put on a disc: its text and picture, or the picture
// written out as a PNG file.
AfterSave Label(const Bench& bench, BenchState& state, const CommandLine& line) {
  Need(line, 2, "label DISC [export PATH]");
  const Disc* found = FindDisc(state, line.words[1]);
  if (!found) throw Refusal("no disc " + line.words[1]);
  const Disc disc = *found;
  // The disc keeps only the picture's file name; the file lies in the disc's own folder. An empty
  // path from here on means that there is no picture.
  const std::string picture =
      disc.labelPicture.empty() ? std::string() : bench.DiscFolder(disc.id) + "/" + disc.labelPicture;
  // A third word makes this an export, which then needs exactly "export" and a path after it:
  // "label D3 export" alone ends in the usage message.
  if (line.words.size() >= 3) {
    Need(line, 4, "label DISC export PATH");
    if (line.words[2] != "export") throw UsageError("usage: benchctl label DISC [export PATH]");
    if (picture.empty()) throw Refusal("disc " + disc.id + " has no printed picture");
    const std::string path = line.words[3];
    return [picture, path, id = disc.id](std::ostream& out) {
      // The error code form of copy_file does not throw a filesystem exception, which RunBenchCtl
      // would not catch; the failure becomes a Refusal with its reason.
      std::error_code error;
      std::filesystem::copy_file(picture, path, std::filesystem::copy_options::overwrite_existing, error);
      if (error) throw Refusal("cannot write " + path + ": " + error.message());
      out << "the label of " << id << " written to " << path << "\n";
    };
  }
  return [disc, picture](std::ostream& out) {
    out << disc.id << " label: " << (disc.label.empty() ? std::string("none") : OneLine(disc.label)) << "\n";
    if (picture.empty()) return;
    std::string bytes;
    ReadWholeFile(picture, bytes);
    if (const auto facts = robot::ReadPictureFacts(bytes))
      out << "  picture " << facts->width << " x " << facts->height << " " << picture << "\n";
    else
      out << "  picture " << picture << " (unreadable)\n";
  };
}

void Stack(BenchState& state, const CommandLine& line, std::ostream& out) {
  Need(line, 2, "stack UNIT [--media M|none] [--count N|endless] [--add DISC]");
  Unit& unit = UnitOf(state, line.words[1]);
  // Each option changes only its own part of the stack: --media alone keeps the count and --count
  // alone keeps the media. "none" is stored as 0 and "endless" as -1.
  if (line.Has("media"))
    unit.stack.blankMedia = line.Option("media") == "none" ? 0 : MediaOf(line.Option("media"));
  if (line.Has("count")) {
    const std::string count = line.Option("count");
    unit.stack.blankCount = count == "endless" ? -1 : ToInt(count, "--count");
  }
  if (line.Has("add")) {
    // The discs join the end of the stack in the order given. Each is detached from where it lies
    // before it is added, so that it is not in two places at once. When a later one is refused,
    // the exception undoes the earlier ones too, since Update then saves nothing.
    for (const std::string& disc : line.options.at("add")) {
      if (!FindDisc(state, disc)) throw Refusal("no disc " + disc);
      if (Unit* holder = UnitHolding(state, disc)) CheckIdle(*holder);
      DetachDisc(state, disc);
      unit.stack.discs.push_back(disc);
    }
  }
  out << "stack of " << DriveName(unit) << ": " << unit.stack.discs.size() << " discs, then "
      << (unit.stack.blankMedia ? MediaName(unit.stack.blankMedia) : std::string("nothing"))
      << "\n";
}

void InjectFault(BenchState& state, const CommandLine& line, std::ostream& out) {
  Need(line, 3, "fault UNIT KIND [--sector N] [--times N] [--sense ...] [--command ...]");
  Unit& unit = UnitOf(state, line.words[1]);
  const FaultKind* kind = FindFaultKind(line.words[2]);
  if (!kind) throw UsageError("unknown fault kind " + line.words[2]);
  Fault fault;
  fault.kind = kind->name;
  fault.sector = line.Has("sector") ? ToInt(line.Option("sector"), "--sector") : 0;
  // Without --times a sector fault strikes once, while a state fault gets 0 and so holds until it
  // is cleared.
  fault.times =
      line.Has("times") ? ToInt(line.Option("times"), "--times") : (kind->sectorFault ? 1 : 0);
  if (fault.sector < 0 || fault.times < 0)
    throw UsageError("--sector and --times must not be negative");
  if (line.Has("sense") || line.Has("command")) {
    fault.customSense = true;
    // The data starts from the sense this kind of fault would give at that sector, and the options
    // then overwrite their own part. With --command alone the usual sense therefore stays. The
    // last argument of ParseSense tells which part the text is for.
    fault.data = FaultSense(Fault{fault.kind, fault.sector, 1, false, {}}, fault.sector);
    if (line.Has("sense") && !ParseSense(line.Option("sense"), fault.data, false))
      throw UsageError("--sense takes KK/AA/QQ or hexadecimal bytes");
    if (line.Has("command") && !ParseSense(line.Option("command"), fault.data, true))
      throw UsageError("--command takes hexadecimal bytes");
  }
  unit.faults.push_back(fault);
  out << "fault " << fault.kind << " injected into " << DriveName(unit) << "\n";
}

// Clears the faults of units only; those injected into a robot or its accessory are kept in the
// robot and stay.
void ClearFaults(BenchState& state, const CommandLine& line, std::ostream& out) {
  if (line.words.size() > 1) {
    UnitOf(state, line.words[1]).faults.clear();
  } else {
    for (Unit& unit : state.units) unit.faults.clear();
  }
  out << "faults cleared\n";
}

// A tape unit's cartridge: its blocks listed, its files exported, or a new
// blank cartridge (of a density) put in.
AfterSave TapeCommand(const Bench& bench, BenchState& state, const CommandLine& line,
                      std::ostream& out) {
  Need(line, 3, "tape UNIT blocks|export FOLDER|new [--density N]");
  Unit& unit = UnitOf(state, line.words[1]);
  if (unit.kind != "tape") throw Refusal("unit " + std::to_string(unit.id) + " is no tape unit");
  const std::string& action = line.words[2];
  const std::string path = TapePath(bench, unit.id);
  // The path and the end of the written data are copied here for the functions below, which read
  // the tape after the state's lock is given back.
  const std::int64_t end = unit.tape.end;
  if (action == "new") {
    // The fresh Tape replaces every field, the end of the written data included, so --density must
    // be applied after it and not before.
    unit.tape = Tape{};
    if (line.Has("density")) unit.tape.density = ToInt(line.Option("density"), "--density");
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    out << "unit " << unit.id << " holds a new cartridge\n";
    // An empty function tells RunBenchCtl that nothing is left to do after the save.
    return nullptr;
  }
  if (action == "blocks") {
    // Reads the tape only up to the end copied above and lists the records counted from 1,
    // filemarks included in the count.
    return [path, end](std::ostream& shown) {
      std::vector<TapeRecord> records;
      if (!ReadTapeRecords(path, end, records)) throw Refusal("cannot read the tape " + path);
      for (std::size_t i = 0; i < records.size(); ++i) {
        shown << i + 1 << " ";
        if (records[i].filemark)
          shown << "filemark\n";
        else
          shown << "block " << records[i].length << "\n";
      }
    };
  }
  if (action == "export") {
    Need(line, 4, "tape UNIT export FOLDER");
    const std::string folder = line.words[3];
    // Names the written files one per line, once the export as a whole has succeeded.
    return [path, end, folder](std::ostream& shown) {
      std::vector<std::string> written;
      std::string error;
      if (!ExportTapeFiles(path, end, folder, written, &error)) throw Refusal(error);
      for (const std::string& file : written) shown << file << "\n";
    };
  }
  throw UsageError("tape UNIT blocks|export FOLDER|new [--density N]");
}

void SetValue(Unit& unit, const std::string& key, const std::string& value) {
  // This setting takes a word, so it must be handled before the value is read as a number below.
  if (key == "operator") {
    if (value != "swap" && value != "none") throw UsageError("operator is swap or none");
    unit.operatorMode = value;
    return;
  }
  // Maps each plain integer setting to the field of this very unit that it writes, so a new one of
  // that type needs only a line here. Settings with another type or meaning have their own
  // branches below.
  const std::map<std::string, int*> numbers = {
      {"model", &unit.model},
      {"capabilities", &unit.capabilities},
      {"properties", &unit.properties},
      {"linkTech", &unit.linkTech},
      {"battery.charge", &unit.battery.chargePercent},
      {"battery.remaining", &unit.battery.remainingSeconds},
      {"battery.lowest", &unit.battery.lowestStartSeconds},
      {"battery.source", &unit.battery.powerSource},
      {"battery.charging", &unit.battery.charging},
      {"tape.density", &unit.tape.density}};
  // The value is read before the key is looked at, so an unknown key with a value that is no
  // number is reported for its value.
  const int number = ToInt(value, key);
  if (key == "maxSpeedMode") {
    unit.maxSpeedMode = number != 0;
  } else if (key == "battery.present") {
    unit.battery.present = number != 0;
  } else if (key == "autoCloseMs") {
    unit.autoCloseMs = number;
  } else if (numbers.count(key)) {
    *numbers.at(key) = number;
  } else {
    throw UsageError("unknown setting " + key);
  }
}

// Applies the settings from left to right to the state in memory. When one is wrong its exception
// passes through Update, so none of them is saved.
void Set(BenchState& state, const CommandLine& line, std::ostream& out) {
  Need(line, 3, "set UNIT KEY=VALUE...");
  Unit& unit = UnitOf(state, line.words[1]);
  for (std::size_t i = 2; i < line.words.size(); ++i) {
    // Splits at the first equals sign; later ones belong to the value.
    const std::size_t equals = line.words[i].find('=');
    if (equals == std::string::npos) throw UsageError("settings are written KEY=VALUE");
    SetValue(unit, line.words[i].substr(0, equals), line.words[i].substr(equals + 1));
  }
  out << "unit " << unit.id << " changed\n";
}

void Show(BenchState& state, const CommandLine& line, std::ostream& out) {
  Need(line, 2, "show UNIT|DISC");
  // Disc ids are tried before unit names, so a word that fits both shows the disc. Only when no
  // unit fits either is the command refused, and the message then speaks of a unit.
  if (const Disc* disc = FindDisc(state, line.words[1])) return ShowDisc(state, *disc, out);
  ShowUnit(state, UnitOf(state, line.words[1]), out);
}

// The name is tried first, then "#N" as a position counted from 1: "#2" gives index 2 and so
// robots[1]. A position outside the list falls through to the error. The reference points into the
// state's list of robots.
Robot& RobotOf(BenchState& state, const std::string& name) {
  if (Robot* robot = FindRobot(state, name)) return *robot;
  if (name.size() > 1 && name[0] == '#') {
    const int index = ToInt(name.substr(1), "robot position");
    if (index >= 1 && index <= int(state.robots.size())) return state.robots[index - 1];
  }
  throw UsageError("no robot " + name);
}

int OpcodeOf(const std::string& text) {
  std::size_t end = 0;
  int value = -1;
  try {
    // Base 0 lets the prefix choose the base: "0x1A" and "26" are the same byte, while "010" is
    // octal and gives 8.
    value = std::stoi(text, &end, 0);
  } catch (const std::exception&) {
  }
  // Also catches what stoi refused. `end` is then still 0 and differs from the length of the text;
  // for an empty text the two agree, but the value is still -1.
  if (end != text.size() || value < 0 || value > 0xFF) throw UsageError("--opcode takes a byte: " + text);
  return value;
}

void RobotFaultCommand(Robot& robot, const CommandLine& line, std::ostream& out) {
  Need(line, 4, "robot R fault KIND [--times N] [--opcode 0xNN]");
  if (!FindRobotFaultKind(line.words[3])) throw UsageError("unknown robot fault kind " + line.words[3]);
  // The fault strikes once unless told otherwise, and 0 means always. The -1 at the end stands for
  // any opcode until --opcode narrows it.
  RobotFault fault{line.words[3], ToInt(line.Option("times", "1"), "--times"), -1};
  if (fault.times < 0) throw UsageError("--times must not be negative");
  if (line.Has("opcode")) fault.opcode = OpcodeOf(line.Option("opcode"));
  robot.faults.push_back(fault);
  out << robot.name << ": fault " << fault.kind << " injected\n";
}

// "stack D3 5 D4 3": masters (disc ids) and counts of blanks, in bin order.
std::vector<BinStackItem> StackItems(const CommandLine& line, std::size_t first) {
  // A word of digits only is a count of blanks and any other word a disc id, so "D3 5 D4 3" gives
  // four items: a disc, 5 blanks, a disc, 3 blanks. "-5" is not all digits and is taken for a disc
  // id.
  std::vector<BinStackItem> items;
  for (std::size_t i = first; i < line.words.size(); ++i) {
    const std::string& word = line.words[i];
    BinStackItem item;
    if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos)
      item.blanks = ToInt(word, "count");
    else
      item.disc = word;
    items.push_back(item);
  }
  return items;
}

void RobotBin(BenchState& state, Robot& robot, const CommandLine& line, std::ostream& out) {
  const char* usage =
      "robot R bin left|right add N | robot R bin left|right stack DISC|N... [--media M] | "
      "robot R bin left|right|reject clear";
  // Five words are enough for clear; add and stack need a sixth, which their own branches test. A
  // line that is too short for them falls through to the usage message.
  Need(line, 5, usage);
  const std::string& bin = line.words[3];
  // The reject slide passes here but can only be cleared: the branches for add and stack shut it
  // out again.
  if (bin != kLeftBin && bin != kRightBin && bin != kRejectSlide) throw UsageError(usage);
  if (line.words[4] == "clear") {
    ClearBin(state, robot, bin);
  } else if (line.words[4] == "add" && line.words.size() >= 6 && bin != kRejectSlide) {
    const int count = ToInt(line.words[5], "count");
    // The sign is tested first, so a negative count never reaches AddBlanksToBin. A refusal by
    // that function is reported as a bin that would be too full.
    if (count < 0 || !AddBlanksToBin(state, robot, bin, count))
      throw UsageError("a bin holds at most " + std::to_string(kBinCapacity) + " discs");
  } else if (line.words[4] == "stack" && line.words.size() >= 6 && bin != kRejectSlide) {
    // 0 means that no media was named, in which case the blanks follow the disc before them, as
    // the help text says.
    const int media = line.Has("media") ? MediaOf(line.Option("media")) : 0;
    std::string error;
    if (!StackBin(state, robot, bin, StackItems(line, 5), media, &error)) throw Refusal(error);
  } else {
    throw UsageError(usage);
  }
  out << robot.name << ": " << bin << " bin holds " << robot.bins[bin].size() << " discs\n";
}

void RobotCartridge(Robot& robot, const CommandLine& line, std::ostream& out) {
  Need(line, 5, "robot R cartridge colour|black new|none|invalid|swap|pigment");
  std::string reason;
  // The holder and the action are checked by ChangeCartridge itself, which fills in the reason; a
  // refusal is reported as a wrong command line.
  if (!ChangeCartridge(robot, line.words[3], line.words[4], reason)) throw UsageError(reason);
  out << robot.name << ": " << line.words[3] << " holder: " << line.words[4] << "\n";
}

void RobotInk(Robot& robot, const CommandLine& line, std::ostream& out) {
  Need(line, 5, "robot R ink colour|black PERCENT");
  std::string reason;
  // Whether the percentage is in range is left to SetInkUsed; ToInt only makes sure that it is a
  // number.
  if (!SetInkUsed(robot, line.words[3], ToInt(line.words[4], "percent"), reason)) throw UsageError(reason);
  out << robot.name << ": " << line.words[3] << " cartridge " << line.words[4] << " % used\n";
}

// A robot of another model is a printer newly installed: once saved, it
// gets the driver's and the module's files a machine set up for it has.
AfterSave RobotModelCommand(const Bench& bench, BenchState& state, const CommandLine& line, std::ostream& out) {
  Need(line, 4, "robot R model MODEL [--name PRINTER]");
  Robot& robot = RobotOf(state, line.words[1]);
  std::string error;
  if (!ChangeRobotModel(state, robot, line.words[3], line.Option("name", ""), Clock::Instance().NowMs(), &error))
    throw Refusal(error);
  out << robot.name << ": " << robot.model << " with " << robot.recorders.size() << " recorder(s)\n";
  // Copies the whole state after the model has changed, so the files are written for the new
  // model. The copy is needed because the function runs once the lock is given back.
  return [&bench, installed = state](std::ostream&) { InstallRobotDrivers(bench, installed); };
}

// The forms that need a certain number of words test it in their condition, so "button" without
// "left" falls through to the usage message. The model action does not reach this function, as
// Dispatch takes it first.
void RobotCommand(BenchState& state, const CommandLine& line, std::ostream& out) {
  Need(line, 3, "robot R show|bin|button|cover|power-cycle|fault ...");
  Robot& robot = RobotOf(state, line.words[1]);
  const std::string& what = line.words[2];
  const std::int64_t now = Clock::Instance().NowMs();
  if (what == "show") {
    out << DescribeRobot(state, robot, now);
  } else if (what == "bin") {
    RobotBin(state, robot, line, out);
  } else if (what == "button" && line.words.size() == 4 && line.words[3] == "left") {
    PressLeftButton(state, robot, now);
    out << robot.name << ": left button pressed\n";
  } else if (what == "cover" && line.words.size() == 4 &&
             (line.words[3] == "open" || line.words[3] == "close")) {
    SetRobotCover(robot, line.words[3] == "open", now);
    out << robot.name << ": cover " << (robot.coverOpen ? "open" : "closed") << "\n";
  } else if (what == "power-cycle") {
    PowerCycleRobot(state, robot, now);
    out << robot.name << ": switched off and on\n";
  } else if (what == "fault") {
    RobotFaultCommand(robot, line, out);
  } else if (what == "accessory") {
    try {
      // Hands over the words after "accessory". Need has made sure of three words, so the range is
      // valid and may be empty.
      out << AutoLoaderCommand(state, robot, {line.words.begin() + 3, line.words.end()},
                               ToInt(line.Option("times", "1"), "--times"), now);
    } catch (const std::invalid_argument& wrong) {
      // RunBenchCtl catches only the two exception types of this code, so the wrong command line
      // must be turned into one of them here. A UsageError from ToInt is no std::invalid_argument
      // and passes straight through.
      throw UsageError(wrong.what());
    }
  } else if (what == "cartridge") {
    RobotCartridge(robot, line, out);
  } else if (what == "ink") {
    RobotInk(robot, line, out);
  } else {
    throw UsageError(
        "usage: benchctl robot R show|model|bin|button left|cover open|close|power-cycle|fault KIND|accessory|cartridge|ink");
  }
}

void SoundIn(BenchState& state, const CommandLine& line, std::ostream& out) {
  if (line.words.size() > 2) throw UsageError("soundin takes one Wave file");
  if (line.words.size() == 1) {
    // An empty path is the mark for the machine's own input.
    state.soundInput.clear();
    out << "the live sound input is the machine's own input\n";
    return;
  }
  std::error_code ignored;
  // The path is stored in the bench and read later, perhaps by a process with another working
  // folder, so a relative one would not do.
  const std::filesystem::path file = std::filesystem::absolute(line.words[1], ignored);
  // With an error code the test gives false for a missing or unreachable file instead of throwing,
  // and the user gets the plain message.
  if (!std::filesystem::is_regular_file(file, ignored))
    throw Refusal("no such file: " + line.words[1]);
  state.soundInput = file.string();
  out << "the live sound input plays " << state.soundInput << "\n";
}

// Runs under the state's lock. `out` is the buffer that is printed after the save, and the
// returned function, if any, is the work left for after it. A new command belongs in the upper
// group when it has such work and otherwise in the chain below, which ends in nullptr.
AfterSave Dispatch(const Bench& bench, BenchState& state, const CommandLine& line,
                   PreparedDisc& prepared, std::ostream& out) {
  const std::string& command = line.words[0];
  if (command == "pack") return Pack(bench, state, line);
  if (command == "export-iso") return ExportIso(bench, state, line);
  if (command == "export") return ExportCue(bench, state, line);
  if (command == "tape") return TapeCommand(bench, state, line, out);
  if (command == "label") return Label(bench, state, line);
  // Taken out of the other robot commands because it alone has work to do after the save. The word
  // count is tested before the third word is read.
  if (command == "robot" && line.words.size() > 2 && line.words[2] == "model")
    return RobotModelCommand(bench, state, line, out);
  if (command == "list") {
    ListUnits(state, out);
    ListDiscs(state, line.Has("all"), out);
  } else if (command == "show") {
    Show(state, line, out);
  } else if (command == "insert") {
    Insert(state, line, out);
  } else if (command == "remove") {
    Remove(state, line, out);
  } else if (command == "tray") {
    MoveTray(state, line, out);
  } else if (command == "blank") {
    Blank(state, line, out);
  } else if (command == "sample" || command == "iso") {
    // `prepared` was filled for just these two commands, before the lock was taken.
    RegisterNewDisc(bench, state, line, prepared, out);
  } else if (command == "stack") {
    Stack(state, line, out);
  } else if (command == "fault") {
    InjectFault(state, line, out);
  } else if (command == "clear-faults") {
    ClearFaults(state, line, out);
  } else if (command == "set") {
    Set(state, line, out);
  } else if (command == "robot") {
    RobotCommand(state, line, out);
  } else if (command == "soundin") {
    SoundIn(state, line, out);
  } else {
    throw UsageError("unknown command " + command + " (benchctl --help lists them)");
  }
  return nullptr;
}

// Words and options may be mixed in any order. Only a double dash starts an option, so "-1" is an
// ordinary word. Option names are not checked here; each command asks for those it knows.
CommandLine Parse(const std::vector<std::string>& args, std::string& folder, bool& help) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg.rfind("--", 0) == 0) {
      // These take no value and are stored as "1" so that Has finds them. Without this list they
      // would swallow the next word.
      if (arg == "--all" || arg == "--isrc" || arg == "--cdtext") {
        line.options[arg.substr(2)].push_back("1");
        continue;
      }
      // "--upc" alone gives a sample UPC; a 13-digit value is taken as the UPC.
      if (arg == "--upc") {
        // The next word is taken only when it is 13 digits long, so in "sample audio-cd --upc E"
        // the E stays a word and names the unit, and the disc gets the sample UPC.
        const bool value = i + 1 < args.size() && args[i + 1].size() == 13 &&
                           args[i + 1].find_first_not_of("0123456789") == std::string::npos;
        line.options["upc"].push_back(value ? args[++i] : std::string(kSampleUpc));
        continue;
      }
      // Every other option takes the next argument, whatever it looks like, so "--media --all" has
      // "--all" as its media. --bench goes to `folder` and not into the options.
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      if (arg == "--bench")
        folder = args[++i];
      else
        line.options[arg.substr(2)].push_back(args[++i]);
    } else {
      line.words.push_back(arg);
    }
  }
  return line;
}

// Both tables are printed from the code that defines the kinds, each name padded to 19 columns so
// that the descriptions line up.
void PrintHelp(std::ostream& out) {
  out << kHelp;
  for (const FaultKind& kind : FaultKinds())
    out << "  " << std::left << std::setw(19) << kind.name << kind.description << "\n";
  out << "Robot fault kinds:\n";
  for (const RobotFaultKind& kind : RobotFaultKinds())
    out << "  " << std::left << std::setw(19) << kind.name << kind.description << "\n";
}

}  // namespace

int RunBenchCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    // The default folder, which Parse replaces when --bench is given.
    std::string folder = BenchFolder();
    bool help = false;
    const CommandLine line = Parse(args, folder, help);
    if (help || line.words.empty()) {
      // Help that was asked for is a success on the normal output. An empty command line gets the
      // same text on the error output and exit code 2.
      PrintHelp(help ? out : err);
      return help ? 0 : 2;
    }
    Bench bench(folder);
    std::string error;
    // What a command says it did is told once its change is saved.
    std::ostringstream said;
    // Declared outside the Update call because it is filled in during the call and run after it.
    AfterSave after;
    bool ok = true;
    if (line.words[0] == "reset") {
      // Goes past Update, which first has to read the state: Reset replaces the files without
      // reading them and so works on a bench whose state file is damaged.
      ok = bench.Reset(&error);
      said << "the bench in " << folder << " is the default bench again\n";
    } else {
      PreparedDisc prepared;
      // Must come before Update: it writes the data of a new disc, which may take a while, and
      // other processes would wait for the lock all that time.
      PrepareNewDisc(bench, line, prepared);
      // Update brings the bench to the clock's now and then runs the command once. An exception
      // from the handler passes through it to the catch blocks below, and nothing of the command
      // is saved.
      ok = bench.Update(
          [&](BenchState& state) { after = Dispatch(bench, state, line, prepared, said); }, &error);
    }
    // Here the command itself was accepted but the bench could not be locked, read or saved. The
    // buffered messages are dropped, since what they say did not happen.
    if (!ok) {
      err << "benchctl: " << error << "\n";
      return 1;
    }
    out << said.str();
    // May still throw a Refusal, for example when the output file cannot be created. The exit code
    // is then 1, although the state is already saved and the messages above are printed.
    if (after) after(out);
    return 0;
  } catch (const UsageError& usage) {
    err << "benchctl: " << usage.what() << "\n";
    return 2;
  } catch (const Refusal& refusal) {
    err << "benchctl: " << refusal.what() << "\n";
    return 1;
  }
}

}  // namespace velto::bench
