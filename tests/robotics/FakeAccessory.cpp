/*
 * Answers the module's accessory port from memory. Building a fake installs it as the port, and
 * destroying it takes it out again. A frame passed to Write is kept and, if it is a valid command,
 * given to the handler, which alters the state that the next Read packs into a status block. Tests
 * steer the same state through Change and look at the kept frames and pipe names afterwards. One
 * mutex guards all of it.
 */
#include "FakeAccessory.h"

#include <cstring>

#include "common/AccessoryProtocol.h"

namespace velto::testing {

using namespace velto::accessory;

FakeAccessory::FakeAccessory() : onCommand_(&FakeAccessory::Perform) { robo::SetAccessoryPortForTesting(this); }

FakeAccessory::~FakeAccessory() { robo::SetAccessoryPortForTesting(nullptr); }

void FakeAccessory::Change(const std::function<void(FakeAccessoryState&)>& change) {
  std::lock_guard guard(lock_);
  change(state_);
}

FakeAccessoryState FakeAccessory::State() {
  std::lock_guard guard(lock_);
  return state_;
}

// The handler runs inside Write with lock_ held, so it must work through the state it is given;
// calling Change or State from it would lock the same mutex twice.
void FakeAccessory::OnCommand(std::function<void(FakeAccessoryState&, const std::uint8_t*)> handler) {
  std::lock_guard guard(lock_);
  onCommand_ = std::move(handler);
}

void FakeAccessory::Perform(FakeAccessoryState& s, const std::uint8_t* frame) {
  const std::uint8_t op = frame[2];
  // Returns before lastCommand is set: after a kOpMoveTo and then this, the status still shows
  // kOpMoveTo, with the error gone.
  if (op == kOpClearError) {
    s.error = 0;
    return;
  }
  s.lastCommand = op;
  if (op == kOpPublisherType) s.publisherType = frame[3];
  if (op == kOpMoveTo) s.position = frame[4];
  if (op == kOpPickDrop) s.pickerEmpty = !s.pickerEmpty;
  if (op == kOpPlaceToBin || op == kOpBinToPlace) {
    s.from = frame[3];
    s.to = frame[4];
    s.position = frame[4];
  }
}

std::vector<std::string> FakeAccessory::Frames() {
  std::lock_guard guard(lock_);
  return frames_;
}

std::vector<std::uint8_t> FakeAccessory::Opcodes() {
  std::lock_guard guard(lock_);
  std::vector<std::uint8_t> opcodes;
  for (const std::string& frame : frames_) opcodes.push_back(static_cast<std::uint8_t>(frame[2]));
  return opcodes;
}

std::vector<std::string> FakeAccessory::PipesOpened() {
  std::lock_guard guard(lock_);
  return pipes_;
}

int FakeAccessory::StatusReads() {
  std::lock_guard guard(lock_);
  return statusReads_;
}

std::vector<std::string> FakeAccessory::DeviceInterfaces() {
  std::lock_guard guard(lock_);
  if (!state_.present) return {};
  return {kDevicePath};
}

bool FakeAccessory::Write(const std::string& pipePath, const std::uint8_t* bytes, std::size_t length,
                          std::size_t* count) {
  std::lock_guard guard(lock_);
  // Noted before the checks, so PipesOpened also lists attempts that fail.
  pipes_.push_back(pipePath);
  *count = 0;
  if (!state_.present || pipePath != std::string(kDevicePath) + "\\PIPE00") return false;
  if (state_.failedWrites > 0) {
    --state_.failedWrites;
    return false;
  }
  frames_.emplace_back(reinterpret_cast<const char*>(bytes), length);
  *count = length;
  // Other bytes still count as written and are kept, but they change nothing in the state.
  if (length == 8 && robot::IsCommandFrame(frames_.back())) onCommand_(state_, bytes);
  return true;
}

bool FakeAccessory::Read(const std::string& pipePath, std::uint8_t* buffer, std::size_t size, std::size_t* count) {
  std::lock_guard guard(lock_);
  ++statusReads_;
  *count = 0;
  if (!state_.present || state_.silent || pipePath != std::string(kDevicePath) + "\\PIPE01") return false;
  std::string block(kStatusSize, '\0');
  block[kLastCommandAt] = static_cast<char>(state_.lastCommand);
  block[kPublisherTypeAt] = static_cast<char>(state_.publisherType);
  block[kPositionAt] = static_cast<char>(state_.position);
  block[kFromAt] = static_cast<char>(state_.from);
  block[kToAt] = static_cast<char>(state_.to);
  block[kErrorAt] = static_cast<char>(state_.error);
  // Each answered read uses up one letter: with nextStates "BC" the reads show B, then C, and from
  // then on state.
  block[kStateAt] = state_.nextStates.empty() ? state_.state : state_.nextStates.front();
  if (!state_.nextStates.empty()) state_.nextStates.erase(0, 1);
  block[kPickerAt] = state_.pickerEmpty ? kPickerEmpty : kPickerHolds;
  SealStatus(block);
  // The sum is spoiled after sealing, since sealing would put it right again.
  if (state_.badSums > 0) {
    --state_.badSums;
    block[kSumAt] = static_cast<char>(block[kSumAt] + 1);
  }
  const std::size_t n = std::min(size, block.size());
  std::memcpy(buffer, block.data(), n);
  *count = n;
  return true;
}

}  // namespace velto::testing
