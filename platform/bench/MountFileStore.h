#pragma once
// The files the mount folders show, kept once per content: "mount/.files/"
// holds one read-only file for each distinct file (its bytes and its
// modification time) that a mount folder shows, and every mount folder's
// file is a hard link to it. A robot that loads copy after copy of one
// master then makes links, not copies, and unloading a disc unlinks names
// instead of deleting its data. A file that no mount folder shows any more
// is kept a while for the next disc of the same content: the newest such
// files, up to a budget of bytes; older ones are deleted.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "common/AtomicFile.h"

namespace velto::bench {

// A stretch of a file's bytes in a disc's track file.
struct FileExtent {
  std::string path;
  std::int64_t offset = 0;
  std::int64_t size = 0;
};

// Copies the extents' bytes to the end of `out` (the kernel copies, or
// shares the blocks where the file system can); false when one failed.
bool CopyExtents(const std::vector<FileExtent>& extents, int out);

class MountFileStore {
public:
  // The store in the mount folders' root, locked against every other
  // thread and process while this object lives.
  explicit MountFileStore(const std::string& mountRoot);

  // Puts at `path` (which must not exist) a link to the store's file with
  // the bytes of `extents` and the modification time `mtime`, adding it to
  // the store first (with those times) when no file there holds them. False
  // when no link could be made: the caller then copies the bytes itself.
  bool Link(const std::vector<FileExtent>& extents, std::time_t atime, std::time_t mtime,
            const std::string& path);

  // Deletes the files no mount folder shows, beyond the newest that fit in
  // the budget: they leave the store at once, and their blocks are freed
  // by the process's trash thread ("mount/.trash", Trash.h).
  void Trim();

private:
  std::string folder_;
  std::string trash_;
  ScopedFileLock lock_;
};

// The bytes of files no mount folder shows that the store keeps (tests
// lower it; a negative value restores the default).
void SetMountStoreBudgetForTesting(std::int64_t bytes);

}  // namespace velto::bench
