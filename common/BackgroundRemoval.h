#pragma once
// Deleting a large file costs the time the system takes to drop its cached
// pages (a CD's image of 650 MB takes a few tenths of a second), which a job
// need not wait for. The file is renamed aside at once, so its name is free
// and no later look finds it, and a thread of its own deletes it. The aside
// name keeps the file's folder, the start of its name and its extension
// ("name.~gone-<process>-<n>.ext"), so a clean-up by pattern after a crash
// still finds what a removal left.

#include <string>

namespace velto {

// Frees the path at once and deletes the file behind it soon. A file that
// cannot be renamed, and a link, is deleted here and now. False when there
// was no file (a folder is left alone).
bool RemoveInBackground(const std::string& path);

// Waits until every removal asked for so far is done (the program's end
// waits the same way).
void FinishBackgroundRemovals();

}  // namespace velto
