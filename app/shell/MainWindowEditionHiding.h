#pragma once
// Which commands of the main window an edition does not offer, and those
// that no edition shows. Applied once when the main window loads; what is
// hidden then stays hidden for the run.

#include <string>
#include <vector>

namespace velto {

class EditionConfig;

struct CommandHiding {
  // Menu entries, separators, submenus and toolbar buttons, by name.
  std::vector<std::string> hidden;
  // Shown but never usable.
  std::vector<std::string> disabled;
  // False: the job list and its splitter never show, and ShowJobList is cleared.
  bool jobListAllowed = true;
};

CommandHiding MainWindowEditionHiding(const EditionConfig& edition);

// What the main window never shows or never lets run, whatever the edition
// (commands of tools this build does without, and the robot commands that
// only the robot's own dialogs carry out).
const CommandHiding& FixedCommandHiding();

// The new-job commands in menu order: the edition letter of the job kind and
// the toolbar button that runs it (entry i is mnuNewJob(i)).
struct NewJobCommand {
  char letter;
  const char* button;
};
const std::vector<NewJobCommand>& NewJobCommands();

}  // namespace velto
