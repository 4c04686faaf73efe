#pragma once
// Programs and pages outside the main program: the help pages and the
// support-report program that lie beside it, and programs of the desktop.
// A program is started with its argument list, never through a shell, so no
// name or path it is given can run anything else; the program does not wait
// for it.

#include <functional>
#include <string>
#include <vector>

namespace velto {

// The folder of the main program, with a trailing "/".
std::string AppFolder();

// Starts the program with the arguments; false when it could not start.
bool StartOutsideProgram(const std::string& program, const std::vector<std::string>& arguments);

// Opens a page of the help folder ("Html" beside the program) with the
// desktop's handler; false when the page is missing or cannot be opened.
bool OpenHelpPage(const std::string& name);

// Lets a test see the programs started instead of starting them, for its
// lifetime.
using ProgramStarter =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
class ScopedProgramStarterForTesting {
public:
  explicit ScopedProgramStarterForTesting(ProgramStarter starter);
  ~ScopedProgramStarterForTesting();
  ScopedProgramStarterForTesting(const ScopedProgramStarterForTesting&) = delete;
  ScopedProgramStarterForTesting& operator=(const ScopedProgramStarterForTesting&) = delete;

private:
  ProgramStarter previous_;
};

}  // namespace velto
