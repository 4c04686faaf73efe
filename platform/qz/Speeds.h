#pragma once
// Which speed a unit works at: its speed list for the disc's media, a
// rewritable disc's own limit, and the engine's speed codes.

#include <vector>

#include "platform/bench/BenchModel.h"

namespace velto::qz {

// The unit's write speeds for that media, ascending (BD: 1 and 2).
std::vector<int> WriteSpeedList(const bench::Unit& unit, int media);
// The write speed factor a speed code gives on that disc (at least 1).
int WriteFactor(const bench::Unit& unit, const bench::Disc& disc, int code);
// The read speed factor a speed code gives on that disc (at least 1).
int ReadFactor(const bench::Unit& unit, const bench::Disc& disc, int code);
// Real sectors per millisecond at a factor on that media; 0 when the time
// scale is 0 (as fast as the data moves).
double RealSectorsPerMs(int media, int factor);

}  // namespace velto::qz
