#pragma once
// Long routines let the main program's pending window messages run between
// their steps, so its user interface stays alive. The pump is GoEvents;
// tests put their own in its place to see when a routine pumps.

#include <cstdint>

namespace velto::qzsub {

// Lets pending messages run, waiting for the given milliseconds (0: once).
using PumpEventsFunction = void (*)(std::int32_t milliseconds);

extern PumpEventsFunction PumpEventsHook;

inline void PumpEvents(std::int32_t milliseconds) {
  if (PumpEventsHook) PumpEventsHook(milliseconds);
}

}  // namespace velto::qzsub
