/*
 * Refuses every restart with false, whatever the flags, and changes nothing.
 */
#include "Shutdown.h"

namespace velto::win {

bool ExitWindowsEx(std::uint32_t) { return false; }

}  // namespace velto::win
