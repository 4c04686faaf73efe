/*
 * Points the pump hook at GoEvents until another function is set.
 */
#include "PumpEvents.h"

#include "QzSub.h"

namespace velto::qzsub {
namespace {

void PumpThroughGoEvents(std::int32_t milliseconds) { GoEvents(milliseconds); }

}  // namespace

PumpEventsFunction PumpEventsHook = PumpThroughGoEvents;

}  // namespace velto::qzsub
