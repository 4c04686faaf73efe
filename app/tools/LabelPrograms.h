#pragma once
// The outside label programs a job's disc face can be designed with: Discus,
// which is only started, and SureThing, started with the job's file and
// waited for, whose newly saved design is offered as the job's print file.
// Commands are started with an argument list, never through a shell. The
// SureThing automation object does not exist on this system, so SureThing
// counts as not installed through it and is started as a program.

#include <string>

namespace velto {

std::string GetDiscusAppPath();
bool IsLabelerInstalled();  // the automation object: never here
bool IsLabelerRegistered();
std::string GetLabelerRecentFile();
std::string GetLabelerUserFile();

// The path kept in a SureThing recent file: the first drive-letter path
// ("X:\...") or "/"-rooted path in its bytes, cut at the first NUL, when it
// names an existing file; wholeBlock asks for all 256 bytes inside the file.
std::string PathInRecentFile(const std::string& bytes, bool wholeBlock);

// Starts a command line (program and arguments, split as a shell would
// split words, quotes kept together) without a shell; with wait, lets
// window messages run until it ends. False when it could not be started.
bool StartCommand(const std::string& command, bool wait);

// The label-program button of the job window in the slot; true when the
// job took over the label program's new design (the job is then modified).
bool LaunchLabeler(int slot);

}  // namespace velto
