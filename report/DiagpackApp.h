#pragma once
// The report program: one modal dialog, its settings beside the program.

#include <string>

namespace velto::report {

// Runs the dialog with the settings of programFolder; the program's exit code.
int RunDiagpack(const std::string& programFolder);

}  // namespace velto::report
