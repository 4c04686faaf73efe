#pragma once
// Long routines let the main program's pending window messages run between
// their steps, so its user interface stays alive. The library's message pump
// is plugged in here; until one is, the routines simply carry on.

#include <cstdint>

namespace velto::qzsub {

// Lets pending messages run, waiting for the given milliseconds (0: once).
using PumpEventsFunction = void (*)(std::int32_t milliseconds);

extern PumpEventsFunction PumpEventsHook;

inline void PumpEvents(std::int32_t milliseconds) {
  if (PumpEventsHook) PumpEventsHook(milliseconds);
}

}  // namespace velto::qzsub
