#include "PumpEvents.h"

namespace velto::qzsub {

PumpEventsFunction PumpEventsHook = nullptr;

}  // namespace velto::qzsub
