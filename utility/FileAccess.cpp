// Whether a file exists, can be read, can be erased, and whether a folder
// takes new files. Every check opens and closes at once; none changes what
// it checks.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "Outputs.h"
#include "PosixFile.h"
#include "QzSub.h"
#include "SearchPattern.h"

namespace {

constexpr const char* kProbeName = "~QzCheck.tmp";

}  // namespace

int32_t IsFileExisting(const char* pattern) {
  const auto search = velto::qzsub::ParseSearchPattern(velto::qzsub::TextArgument(pattern));
  if (!search) return 0;
  if (search->HasWildcards()) return velto::qzsub::AnyEntryMatches(*search) ? 1 : 0;
  struct stat info {};
  return ::lstat(pattern, &info) == 0 ? 1 : 0;
}

int32_t IsFileReadable(const char* path) {
  if (!path) return 0;
  return velto::qzsub::PosixFile::OpenForReading(path).IsOpen() ? 1 : 0;
}

// Linux has no share modes; a holder that wants the file to itself locks
// it, and a file held that way is not free to be erased.
int32_t IsFileErasable(const char* path) {
  if (!path) return 0;
  const velto::qzsub::PosixFile file(::open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  return file.IsOpen() && ::flock(file.Descriptor(), LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
}

// The probe is never followed through a link, and a probe name that already
// stands for something other than a plain file of its own (a link, another
// name of someone's file) is left alone: the folder then counts as not
// writable rather than risk another file.
int32_t IsFolderWritable(const char* folder) {
  const std::string_view text = velto::qzsub::TextArgument(folder);
  if (text.empty()) return 0;
  std::string probe(text);
  if (probe.back() != '/') probe += '/';
  probe += kProbeName;
  velto::qzsub::PosixFile file(::open(
      probe.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
  struct stat info {};
  if (!file.IsOpen() || ::fstat(file.Descriptor(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_nlink != 1)
    return 0;
  file.Close();
  ::unlink(probe.c_str());
  return 1;
}
