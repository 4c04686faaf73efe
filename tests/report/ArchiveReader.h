/*
 * Walks the archive with one unzFile cursor, so each entry is opened, drained and closed before
 * the step to the next. An archive that cannot be opened gives an empty map, just like one without
 * entries.
 */
#pragma once
// Reads a ZIP archive back with minizip: each entry's bytes and its
// compression method.

#include <map>
#include <minizip/unzip.h>
#include <string>

namespace velto::testing {

struct StoredEntry {
  std::string content;
  int method = -1;
};

inline std::map<std::string, StoredEntry> ReadArchive(const std::string& path) {
  std::map<std::string, StoredEntry> entries;
  unzFile archive = unzOpen64(path.c_str());
  if (!archive) return entries;
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK;
       status = unzGoToNextFile(archive)) {
    char name[512];
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    StoredEntry entry;
    entry.method = static_cast<int>(info.compression_method);
    unzOpenCurrentFile(archive);
    char block[4096];
    // Zero marks the entry's end and a negative result an error; both stop the loop. A 5000-byte
    // entry arrives as 4096 and then 904 bytes.
    for (int got; (got = unzReadCurrentFile(archive, block, sizeof block)) > 0;)
      entry.content.append(block, static_cast<std::size_t>(got));
    unzCloseCurrentFile(archive);
    entries[name] = entry;
  }
  unzClose(archive);
  return entries;
}

}  // namespace velto::testing
