#pragma once
// The faults benchctl can inject into a unit. Sector faults strike when a pass
// of an operation on the unit reaches their sector (counted from the pass's
// first sector); state faults hold until they are cleared.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BenchModel.h"

namespace velto::bench {

struct FaultKind {
  const char* name;
  bool sectorFault;
  int unitStatus;       // what the unit reports when it strikes (0 = the whole operation fails)
  int operationStatus;  // what the running status reports (0 = nothing of its own)
  const char* description;
};

const std::vector<FaultKind>& FaultKinds();
const FaultKind* FindFaultKind(std::string_view name);

// Fixed-format sense bytes with the sector in the information field (bytes
// 3-6) and in the command-specific field (bytes 8-11), after a command of
// the given operation code addressing that sector.
SenseData MakeSense(std::uint8_t opcode, int sector, int key, int asc, int ascq);
// The command and sense bytes a fault of this kind reports at that sector.
SenseData FaultSense(const Fault& fault, int sector);

// Parses "03/0C/00" (sense key, ASC, ASCQ) or up to 17 bytes of hexadecimal.
bool ParseSense(std::string_view text, SenseData& data, bool commandBytes);

// The earliest sector fault among the kinds that strikes before `limit`.
const Fault* FirstSectorFault(const Unit& unit, const std::vector<std::string>& kinds, int limit);
bool HasStateFault(const Unit& unit, std::string_view kind);
// Counts one strike of a fault; a fault with no strikes left is removed.
void SpendFault(Unit& unit, const Fault& fault);

}  // namespace velto::bench
