#pragma once
// The SCSI commands a tape unit of the bench takes through QzSendCommand:
// TEST UNIT READY, REWIND, WRITE(6) of variable-length blocks, WRITE
// FILEMARKS, PREVENT ALLOW MEDIUM REMOVAL, MODE SENSE(6) and MODE SELECT(6)
// (the block descriptor and the data compression page). A missing
// cartridge, a write-protected one and the end of the medium answer with
// their sense data (faults "no-tape", "write-protected", "end-of-medium").
// The bytes go to the tape file after the bench's lock (TapeFile.h): the
// command only moves the head in the state and says what to write where.

#include <cstdint>
#include <string>

#include "platform/bench/BenchModel.h"

namespace velto::qz {

// Records for the tape file: one block (data) or `count` filemarks.
struct TapeWrite {
  bool wanted = false;
  std::int64_t offset = 0;
  const std::uint8_t* data = nullptr;  // null: filemarks
  std::uint32_t length = 0;
  int count = 0;
};

// 1 done, -10 drive error (with sense data), -6 bad arguments.
int RunTapeCommand(bench::Unit& unit, const std::uint8_t* cdb, int cdbLength, std::uint8_t* data,
                   int dataLength, TapeWrite& write);

}  // namespace velto::qz
