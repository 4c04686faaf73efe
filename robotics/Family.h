#pragma once
// The two robot families share one source. The build compiles it twice:
// with VELTO_ROBO_PLUS set to 1 for the two-recorder units (libQzRoboMCPLUS,
// ink, alignment, a bottom recorder), with 0 for the one-recorder units
// (libQzRobo). Everything that differs between them and is a value lives
// here; what differs in behaviour asks kPlus.

#include <cstddef>
#include <cstdint>

#ifndef VELTO_ROBO_PLUS
#error "VELTO_ROBO_PLUS must be 0 or 1"
#endif

namespace velto::robo {

inline constexpr bool kPlus = VELTO_ROBO_PLUS != 0;

// The status buffer the driver fills: the one-recorder units never send the
// 100-byte block, so their buffer holds 90 bytes.
inline constexpr std::size_t kStatusBufferSize = kPlus ? 100 : 90;
// One queue entry: a frame or a pseudo-command text.
inline constexpr std::size_t kQueueEntrySize = kPlus ? 20 : 10;
// The last move opcode this family knows by name.
inline constexpr std::uint8_t kLastNamedOpcode = kPlus ? 0xA7 : 0x9B;

inline constexpr const char* kModuleVersion = kPlus ? "1.1.2 (for VeltoDVD)" : "2.1.7 (for VeltoDVD)";
inline constexpr const char* kVersionLogFormat =
    kPlus ? "QzRoboMCPLUS.dll Version %s" : "QzRobo.dll USB Version %s";
inline constexpr const char* kModelName = kPlus ? "Media Courier PLUS" : "Media Courier PLUS, DUO, or WIDE";
// Error dialog text limit.
inline constexpr std::size_t kErrorTextLimit = kPlus ? 511 : 299;
// Polling of the printer tray move.
inline constexpr int kPrinterTrayPollMs = kPlus ? 500 : 2000;
// Tray state every candidate recorder starts with at Init.
inline constexpr std::uint8_t kCandidateTrayState = kPlus ? 4 : 1;

// A host number that marks a recorder inside a publisher.
inline constexpr bool IsCandidateHost(std::int32_t host) {
  return host == 121 || host == 7 || (!kPlus && host == 4);
}

}  // namespace velto::robo
