#pragma once
// Deleting a large file costs the time the system takes to free its blocks
// and drop its cached pages (a CD's image of 650 MB takes a few tenths of a
// second), which the work that dropped it need not wait for. One thread of
// the process deletes what it is given, in the order given. A deletion still
// queued when the process ends is not done: whatever is handed over must lie
// where a later clean-up finds it.

#include <string>

namespace velto {

// Frees the path at once and deletes the file behind it soon: the file is
// renamed aside in its folder, keeping the start of its name and its
// extension ("name.~gone-<process>-<n>.ext"), so a clean-up by the name's
// pattern still finds what a removal left. A file that cannot be renamed,
// and a link, is deleted here and now. False when there was no file (a
// folder is left alone).
bool RemoveInBackground(const std::string& path);

// Deletes a file or folder already out of everyone's way (a trash folder's).
void DeleteInBackground(const std::string& path);

// Waits until every deletion handed over so far is done.
void FinishBackgroundRemovals();

}  // namespace velto
