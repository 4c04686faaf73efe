#pragma once
// Deleting a large file frees its blocks, which on a disk takes a while (a
// 650 MB file a fifth of a second): a file that nothing shows any more need
// not hold up the tray move that dropped it. It is renamed into a trash
// folder at once (the rename is as quick for any size) and deleted there by
// the process's deleting thread (common/BackgroundRemoval.h). What a
// process that ended first left in a trash folder is deleted by the next
// process that throws something into it; the names tell whose it was.

#include <string>

namespace velto::bench {

// Moves the file into the trash folder (made as needed, on the same file
// system) for this process's thread to delete; a file that cannot be moved
// is deleted at once.
void ThrowAway(const std::string& trashFolder, const std::string& path);

// Waits until everything thrown away so far is deleted.
void WaitUntilThrownAway();

}  // namespace velto::bench
