#pragma once
// A DVD image written to a DLT tape unit as a DDP 2.00 mastering tape: the
// files DDPID (with its map stream), CONTROL.DAT and MAIN.DAT, each framed
// by ANSI standard labels, driven with raw SCSI commands through the
// engine on the program's handle. The blocks are made by the plain
// routines below (one each, of the exact length); WriteDdpTape sends them.

#include <QDate>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velto {

inline constexpr char kNoTapeUnitMessage[] =
    "Er is geen DLT-station (Digital Linear Tape) gedetecteerd.";

// The first unit of device class 87 among the first 100 units: its id and
// its description ("<name> - Host:<host> ID:<target>"); false when none.
bool FindTapeUnit(std::int32_t& unit, std::string& description);

// --- The blocks ---

constexpr int kDdpLabelBytes = 80;
constexpr int kDdpIdBytes = 128;
constexpr int kDdpDataBlockBytes = 32768;
constexpr int kDdpSectorsPerBlock = 16;

// The three files of the tape, numbered 1 to 3.
enum DdpTapeFile : int { DdpIdFile = 1, ControlFile = 2, MainFile = 3 };

// "0" + the year's last two digits + the day of the year in three digits.
std::string DdpLabelDate(const QDate& date);
// Data blocks of MAIN.DAT for an image of that many sectors (rounded up).
int DdpImageBlocks(std::int32_t sectors);

std::string Vol1Label();
// HDR1, or with `trailer` EOF1; the block count only in a trailer.
std::string Label1(bool trailer, DdpTapeFile file, const std::string& date, int blockCount);
// HDR2, or with `trailer` EOF2.
std::string Label2(bool trailer, DdpTapeFile file);
std::string DdpIdBlock();
// Map entry 1 (CONTROL.DAT) or 2 (MAIN.DAT, `imageBlocks` x 16 sectors long).
std::string DdpMapEntry(int entry, int imageBlocks);
// The DVD physical format information of a single-layer read-only disc.
std::vector<std::uint8_t> DdpControlBlock(std::int32_t imageSectors);

// --- The writing ---

// What the writing needs of the image builder window around it.
struct DdpTapeHost {
  // DrawProgress on the window's bar.
  std::function<void(int value, std::int32_t total, const std::string& caption)> drawProgress;
  // True once the user pressed the window's cancel button.
  std::function<bool()> cancelled;
  // Today, for the labels' dates (unset: the system's date).
  std::function<QDate()> today;
};

// Writes the image file to the tape unit; true when the tape was written.
// The tape's type is checked before anything is written, so a tape of the
// wrong type keeps its contents.
bool WriteDdpTape(const DdpTapeHost& host, std::int32_t unit, const std::string& path);

}  // namespace velto
