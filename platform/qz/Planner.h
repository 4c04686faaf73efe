#pragma once
// Starting an operation: checking the handle, the units and the source,
// planning each unit's pass (what it writes or compares, at which rate, and
// where a fault or a full disc ends it), and handing the work to a worker.

#include <string>
#include <vector>

#include "Engine.h"

namespace velto::qz {

struct OperationRequest {
  enum Kind { kWriteImage, kWriteTrackImage, kCopyDisc, kSaveDiscImage } kind = kWriteImage;
  std::vector<int> units;
  int reader = 0;
  int speed = 0;
  int flags = 0;
  std::string path;
};

// >= 0 started (the operation's number), else the engine's error code.
int StartOperation(int handle, const OperationRequest& request);

}  // namespace velto::qz
