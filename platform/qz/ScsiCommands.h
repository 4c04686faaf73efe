#pragma once
// Raw drive commands on the bench's units, for QzSendCommand and the SDK:
// TEST UNIT READY, INQUIRY, START STOP UNIT, GET CONFIGURATION (the unit's
// serial number) and READ DVD STRUCTURE (the DVD's manufacturer id). Any
// other command fails as an invalid operation code; a failure leaves its
// command and sense bytes as the unit's last error.

#include <cstdint>

#include "platform/bench/BenchModel.h"

namespace velto::qz {

// Fails the command with that sense key, ASC and ASCQ as the unit's last
// error; gives -10.
int RefuseCommand(bench::Unit& unit, const std::uint8_t* cdb, int cdbLength, int key, int asc,
                  int ascq);

// 1 done, -10 drive error (with sense data), -6 bad arguments.
int RunScsiCommand(bench::BenchState& state, bench::Unit& unit, const std::uint8_t* cdb,
                   int cdbLength, std::uint8_t* data, int dataLength, int direction);

}  // namespace velto::qz
