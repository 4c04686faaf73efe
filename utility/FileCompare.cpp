// Byte-for-byte comparison of two files in blocks of a fixed size, so that
// files of any size are compared with two small buffers, and the main
// program's window messages run after every block.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Outputs.h"
#include "PosixFile.h"
#include "PumpEvents.h"
#include "QzSub.h"

namespace {

using velto::qzsub::PosixFile;

constexpr std::size_t kBlockBytes = 100000;
constexpr std::int32_t kIdentical = 0;
constexpr std::int32_t kReadOfAFailed = -1;
constexpr std::int32_t kReadOfBFailed = -2;
constexpr std::int32_t kSizesDiffer = -3;
constexpr std::int32_t kCannotOpenA = -4;
constexpr std::int32_t kCannotOpenB = -5;

PosixFile OpenShared(const char* path) {
  return path ? PosixFile::OpenForReading(path) : PosixFile();
}

std::uint64_t SizeOf(const PosixFile& file) {
  struct stat info {};
  return ::fstat(file.Descriptor(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// A block that comes back short means the file changed under us: a failed read.
bool ReadBlock(const PosixFile& file, std::vector<char>& buffer, std::size_t length) {
  return velto::qzsub::ReadFully(file.Descriptor(), buffer.data(), length) ==
         static_cast<ssize_t>(length);
}

std::int32_t CompareContents(const PosixFile& a, const PosixFile& b, std::uint64_t size) {
  std::vector<char> blockA(kBlockBytes);
  std::vector<char> blockB(kBlockBytes);
  for (std::uint64_t done = 0; done < size;) {
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, size - done));
    if (!ReadBlock(a, blockA, length)) return kReadOfAFailed;
    if (!ReadBlock(b, blockB, length)) return kReadOfBFailed;
    const auto end = blockA.begin() + static_cast<std::ptrdiff_t>(length);
    const auto difference = std::mismatch(blockA.begin(), end, blockB.begin()).first;
    if (difference != end)
      return velto::qzsub::Saturated(done +
                                     static_cast<std::uint64_t>(difference - blockA.begin()) + 1);
    done += length;
    velto::qzsub::PumpEvents(0);
  }
  return kIdentical;
}

}  // namespace

int32_t MatchFiles(const char* pathA, const char* pathB) {
  const PosixFile a = OpenShared(pathA);
  if (!a.IsOpen()) return kCannotOpenA;
  const PosixFile b = OpenShared(pathB);
  if (!b.IsOpen()) return kCannotOpenB;
  const std::uint64_t size = SizeOf(a);
  if (size != SizeOf(b)) return kSizesDiffer;
  return CompareContents(a, b, size);
}
