#include "SourceFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace velto::qz {
namespace {

// The layout of libisofs's struct iso_stream, whose member named "class"
// keeps the structure itself out of C++.
struct StreamLayout {
  IsoStreamIface* methods;
  int refcount;
  void* data;
};

// Files are read ahead in blocks of this size (smaller files whole), while
// libisofs asks for 2048 bytes at a time.
constexpr std::size_t kReadAhead = 1 << 20;
// libisofs tells streams apart (and shares the contents of equal ones) by
// this triple; every source stream is a content of its own.
constexpr unsigned int kFileSystemId = 0x564C5444;  // "VLTD"

std::atomic<ino_t> nextSerial{1};

struct SourceFile {
  std::string path;
  off_t size = 0;
  std::shared_ptr<SourceFailure> failure;
  ino_t serial = 0;
  int fd = -1;
  off_t delivered = 0;
  std::vector<char> buffer;
  std::size_t bufferAt = 0;
  std::size_t bufferEnd = 0;
};

SourceFile& FileOf(IsoStream* stream) {
  return *static_cast<SourceFile*>(reinterpret_cast<StreamLayout*>(stream)->data);
}

int Fail(SourceFile& file, int code) {
  file.failure->failed = true;
  return code;
}

int OpenFile(IsoStream* stream) {
  SourceFile& file = FileOf(stream);
  file.fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) return Fail(file, static_cast<int>(ISO_FILE_CANT_WRITE));
  ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  file.delivered = 0;
  file.buffer.resize(
      static_cast<std::size_t>(std::clamp<off_t>(file.size, 1, static_cast<off_t>(kReadAhead))));
  file.bufferAt = file.bufferEnd = 0;
  return 1;
}

int CloseFile(IsoStream* stream) {
  SourceFile& file = FileOf(stream);
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  std::vector<char>().swap(file.buffer);
  return 1;
}

off_t SizeOf(IsoStream* stream) { return FileOf(stream).size; }

// Refills the read-ahead; false at the file's end or on an error.
bool Refill(SourceFile& file) {
  for (;;) {
    const ssize_t got = ::read(file.fd, file.buffer.data(), file.buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    file.bufferAt = 0;
    file.bufferEnd = static_cast<std::size_t>(got);
    return true;
  }
}

int ReadFile(IsoStream* stream, void* buffer, size_t count) {
  SourceFile& file = FileOf(stream);
  if (file.fd < 0) return static_cast<int>(ISO_FILE_READ_ERROR);
  // Never more than the size the image was laid out for.
  const auto wanted = static_cast<std::size_t>(
      std::min<off_t>(static_cast<off_t>(count), file.size - file.delivered));
  std::size_t done = 0;
  while (done < wanted) {
    if (file.bufferAt == file.bufferEnd && !Refill(file)) {
      // The file shrank (or could not be read) since it was added.
      Fail(file, 0);
      break;
    }
    const std::size_t piece = std::min(wanted - done, file.bufferEnd - file.bufferAt);
    std::memcpy(static_cast<char*>(buffer) + done, file.buffer.data() + file.bufferAt, piece);
    file.bufferAt += piece;
    done += piece;
  }
  file.delivered += static_cast<off_t>(done);
  return static_cast<int>(done);
}

int Repeatable(IsoStream*) { return 1; }

void IdOf(IsoStream* stream, unsigned int* fsId, dev_t* devId, ino_t* inoId) {
  *fsId = kFileSystemId;
  *devId = 0;
  *inoId = FileOf(stream).serial;
}

void FreeFile(IsoStream* stream) {
  CloseFile(stream);
  delete &FileOf(stream);
}

// The size stays the one the file had when it was added.
int UpdateSize(IsoStream*) { return 1; }

IsoStreamIface sourceFileMethods = {
    1,        {'u', 's', 'e', 'r'}, OpenFile, CloseFile, SizeOf, ReadFile, Repeatable, IdOf,
    FreeFile, UpdateSize,           nullptr,  nullptr,   nullptr};

}  // namespace

IsoStream* NewSourceFileStream(const std::string& path, std::int64_t size,
                               std::shared_ptr<SourceFailure> failure) {
  auto* file = new SourceFile;
  file->path = path;
  file->size = static_cast<off_t>(size);
  file->failure = std::move(failure);
  file->serial = nextSerial++;
  // libisofs frees the structure with free() when its last reference goes.
  auto* stream = static_cast<StreamLayout*>(std::calloc(1, sizeof(StreamLayout)));
  if (!stream) {
    delete file;
    return nullptr;
  }
  stream->methods = &sourceFileMethods;
  stream->refcount = 1;
  stream->data = file;
  return reinterpret_cast<IsoStream*>(stream);
}

}  // namespace velto::qz
