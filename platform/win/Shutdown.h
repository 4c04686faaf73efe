#pragma once
// The system's restart call. The program runs beside other work on the
// operator's machine, which it never takes down: every restart is refused
// (false), and the caller carries on as after a restart the system denied.

#include <cstdint>

namespace velto::win {

constexpr std::uint32_t EWX_REBOOT = 0x2;

bool ExitWindowsEx(std::uint32_t flags);

}  // namespace velto::win
