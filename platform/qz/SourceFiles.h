#pragma once
// The contents of a source file as libisofs reads them while it makes an
// image: the file is opened then, not when it was added, so an image holds
// each file as it is at that moment. A file that cannot be opened, or holds
// fewer bytes than it had when it was added, raises the image's failure flag
// (libisofs itself would only put zeros in its place).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bench/IsoLibrary.h"

namespace velto::qz {

struct SourceFailure {
  std::atomic<bool> failed{false};
};

// A new stream with one reference, which the file node that gets it takes over.
IsoStream* NewSourceFileStream(const std::string& path, std::int64_t size,
                               std::shared_ptr<SourceFailure> failure);

}  // namespace velto::qz
