#pragma once
// How one phase of a job is handed to the recording engine, by job kind, and
// how a copy job via the hard disk reads its source disc into a temporary
// whole-disc image before its first round. Also the flag words of a phase
// and the zero padding a track image needs after its last block.

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

// Starts the slot's current phase on the units (the unit ids of the round's
// recorders still good) with the speed code; the phase flags are the run
// state's PhaseFlags. True when the engine took the phase. False when it
// did not: the failure has been shown and logged, and the run state's
// HeldOutcome holds the outcome the job ends with (kNoOutcome unless a step
// set one). Copy (direct or via the hard disk), image, server and data jobs
// are handed over here; the kinds whose set-up is not available refuse the
// phase as an engine error "not supported".
//
// A data job's image tree (DataImage.h) is made in the first phase of round
// 1: the previous session carried on when MultiSession asks for it, the
// job's files added by the scanner, the volume label fixed in the run
// state's VolumeText. Every later phase and round records the same tree
// again (phase flag 0x100). A scan that does not finish holds outcome 81.
bool StartKindPhase(int slot, const std::vector<std::int32_t>& units, std::int32_t speedCode);

// The source read of a copy via the hard disk, started in run state 11:
// true when the read runs (run state 13, timer 1000 ms); false when it could
// not start, the job then to end with outcome 1.
bool StartSourceRead(int slot);

enum class SourceReadState { Running, Done, Failed };
// One poll of the source read (each tick in run state 13). Running: the
// step ends with the timer on. Done: the round start follows. Failed: the
// job ends with *outcome.
SourceReadState PollSourceRead(int slot, std::int32_t* outcome);

// The temporary whole-disc image a copy via the hard disk reads its source
// into: "~QzJ<slot>Cp.dcp" in the temporary folder.
std::string CopySourceImagePath(int slot);
// The read flags a source disc of this format is described and read with:
// audio formats (161, 162, 164) carry the pregap and UPC/ISRC options of the
// settings, every other format 0.
std::int32_t SourceReadFlags(std::int32_t sourceFormat);

// The record-type and block-size bits for the slot's job on a disc type,
// added to the run state's PhaseFlags.
void SetJobDiscFlags(int slot, std::int32_t discType);
// The data image's write-mode word for the slot's job on a disc type.
std::int32_t GetWriteModeFlags(int slot, std::int32_t discType);
// 150 blocks of zeros after the last block of a track image, unless its
// last 150 blocks are zeros already: 1 appended, 0 already there, -1 file
// error (the file then keeps its length).
int AppendZeroPadding(const std::string& path, std::int32_t blockSize);
// The block size of a track image, 2048, 2336 or 2352, by what the file
// holds: where its first volume descriptor sits. When the file shows none,
// the chosen block size when it is one of the three, else by its length:
// 2336 for a length that only 2336 divides, else 2048.
std::int32_t TrackImageBlockSize(const std::string& path, std::int32_t chosen = 0);
// The block size the slot's track image is recorded, padded and measured
// with: by its file, else the job's BlockSize.
std::int32_t JobTrackImageBlockSize(int slot);

}  // namespace velto
