/*
 * Plays the printer channel and the engine for the module, each fake installing itself when built
 * and withdrawing when destroyed. A document gathers its bytes until End, then the robot keeps it
 * and, if it is a command frame, lets the handler change the state. The next PrimeAndRead turns
 * that state into a status block, or into the identity block while the extended read is on. Reads
 * can be held at a gate, which lets a test act while a worker thread waits.
 */
#include "FakeRobot.h"

#include <cstring>

namespace velto::testing {
// Collects one document's bytes and delivers them in a single piece at End; a document dropped
// without End leaves no trace in the robot. It keeps a reference, so the robot must outlive it.
class FakeDocument : public robo::RawDocument {
public:
  FakeDocument(FakeRobot& robot, std::string name) : robot_(robot), name_(std::move(name)) {}
  bool Write(const void* data, std::size_t length) override {
    bytes_.append(static_cast<const char*>(data), length);
    return true;
  }
  bool End() override {
    robot_.Received(name_, bytes_);
    return true;
  }

private:
  FakeRobot& robot_;
  std::string name_;
  std::string bytes_;
};

FakeRobot::FakeRobot() {
  onCommand_ = [](FakeRobotState& s, std::uint8_t op) { s.lastOpcode = op; };
  robo::SetChannelForTesting(this);
}

FakeRobot::~FakeRobot() { robo::SetChannelForTesting(nullptr); }

void FakeRobot::Change(const std::function<void(FakeRobotState&)>& change) {
  std::lock_guard guard(lock_);
  change(state_);
}

FakeRobotState FakeRobot::State() {
  std::lock_guard guard(lock_);
  return state_;
}

// The handler is called with lock_ held, so it may touch only the state passed to it, not the
// robot's locking methods.
void FakeRobot::OnCommand(std::function<void(FakeRobotState&, std::uint8_t)> handler) {
  std::lock_guard guard(lock_);
  onCommand_ = std::move(handler);
}

std::vector<std::uint8_t> FakeRobot::StatusBlock() {
  std::lock_guard guard(lock_);
  const FakeRobotState& s = state_;
  // blockSize must be a size LayoutForSize knows, as the result is used unchecked.
  const robot::StatusLayout& at = *robot::LayoutForSize(s.blockSize);
  std::string b(s.blockSize, '\0');
  auto put = [&b](int where, int value) {
    // A negative offset marks a field this layout does not have, and its value is dropped.
    if (where >= 0) b[static_cast<std::size_t>(where)] = static_cast<char>(value);
  };
  if (s.duo) put(at.duoMark, 'B');
  put(at.cartridge, s.cartridgeCode);
  put(at.inkLow, s.inkLow);
  put(at.firmwareSub, 7);
  // Replaces as many bytes as it inserts, so the block keeps its size: "1.23.4" overwrites six
  // bytes, a text of 20 characters is cut to 15.
  b.replace(static_cast<std::size_t>(at.firmwareText), std::min<std::size_t>(15, s.firmware.size()), s.firmware, 0, 15);
  put(at.configuration, s.configuration);
  put(at.lastOpcode, s.lastOpcode);
  put(at.error, s.error);
  put(at.status, s.state);
  put(at.printerTray, s.tray);
  put(at.picker, s.picker);
  put(at.engineFirmware, s.engineFirmware);
  if (s.rMark) put(at.rMark, 'R');
  if (at.alignment >= 0) {
    put(at.alignment, 0x5F);      // colour holder: a colour cartridge
    put(at.alignment + 1, 0x3F);  // black holder: the black cartridge
  }
  robot::SealStatusBlock(b);
  return std::vector<std::uint8_t>(b.begin(), b.end());
}

std::vector<std::uint8_t> FakeRobot::Opcodes() {
  std::lock_guard guard(lock_);
  return opcodes_;
}

std::vector<std::string> FakeRobot::Documents() {
  std::lock_guard guard(lock_);
  return documents_;
}

int FakeRobot::StatusReads() {
  std::lock_guard guard(lock_);
  return statusReads_;
}

void FakeRobot::HoldStatusReads() {
  std::lock_guard guard(lock_);
  holdReads_ = true;
}

void FakeRobot::ReleaseStatusReads() {
  {
    std::lock_guard guard(lock_);
    holdReads_ = false;
  }
  // Several reads may be waiting at the gate, so all are woken.
  released_.notify_all();
}

int FakeRobot::HeldStatusReads() {
  std::lock_guard guard(lock_);
  return heldReads_;
}

std::unique_ptr<robo::RawDocument> FakeRobot::StartDocument(const std::string&, const std::string& name) {
  {
    std::lock_guard guard(lock_);
    if (state_.failedWrites > 0) {
      --state_.failedWrites;
      return nullptr;
    }
  }
  return std::make_unique<FakeDocument>(*this, name);
}

void FakeRobot::Received(const std::string& name, const std::string& bytes) {
  std::lock_guard guard(lock_);
  documents_.push_back(bytes);
  if (name == "Media Courier Command" && bytes.size() >= 8 && static_cast<std::uint8_t>(bytes[0]) == 0x1B &&
      bytes[1] == 0x04) {
    const auto op = static_cast<std::uint8_t>(bytes[2]);
    opcodes_.push_back(op);
    // The extended read is switched here and not in the handler, so it works the same when a test
    // installs its own.
    if (op == robot::kOpExtendedReadStart) state_.extendedRead = true;
    if (op == robot::kOpExtendedReadEnd) state_.extendedRead = false;
    onCommand_(state_, op);
  }
}

robo::RobotChannel::Step FakeRobot::PrimeAndRead(const std::string&, const std::string&, void* buffer,
                                                 std::size_t size, std::size_t* length, unsigned long*) {
  {
    std::unique_lock guard(lock_);
    // Counted before the wait, which gives up the lock, so HeldStatusReads can see the read
    // standing at the gate. statusReads_ rises only once it is let through.
    ++heldReads_;
    released_.wait(guard, [this] { return !holdReads_; });
    --heldReads_;
    ++statusReads_;
    if (state_.silent) return Step::Open;
    if (state_.oneByte) {
      *length = 1;
      static_cast<std::uint8_t*>(buffer)[0] = 0;
      return Step::Done;
    }
  }
  // StatusBlock takes lock_ itself, so the lock has to be free here.
  std::vector<std::uint8_t> block = StatusBlock();
  {
    std::lock_guard guard(lock_);
    if (state_.extendedRead) {
      std::string extended = robot::MakeExtendedBlock(state_.identity);
      if (state_.identitySumWrong) {
        // Byte 39 off by one, the block's own sum (byte 269) made good again.
        extended[39] = static_cast<char>(extended[39] + 1);
        extended[robot::kExtendedChecksumAt] = static_cast<char>(extended[robot::kExtendedChecksumAt] + 1);
      }
      block.assign(extended.begin(), extended.end());
    }
    if (state_.badSums > 0) {
      --state_.badSums;
      block[block.size() - 2] ^= 0xFF;
    }
  }
  *length = block.size();
  // A buffer that is too small gets no bytes, only the length it would need.
  if (block.size() > size) return Step::Get;
  std::memcpy(buffer, block.data(), block.size());
  return Step::Done;
}

std::vector<robo::LocalPrinter> FakeRobot::LocalPrinters() {
  return {robo::LocalPrinter{printerName, "USB001", printerName, {}}};
}

namespace {

std::int32_t MoveTray(std::int32_t, std::int32_t, std::int32_t) {
  ++FakeEngine::trayMoves;
  return FakeEngine::trayFails ? -10 : 1;
}

// GET CONFIGURATION with the serial "SER<unit>".
std::int32_t SendCommand(std::int32_t, std::int32_t unit, std::int32_t, const std::uint8_t*, std::int32_t length,
                         std::uint8_t* data, std::int32_t, std::int32_t) {
  std::memset(data, 0, static_cast<std::size_t>(length));
  // Bytes 8 and 9 are the feature code 0108h, the drive serial number in MMC, and the text follows
  // its four-byte header. Unit 1004 gives "SER1004" in bytes 12 to 18, so length must be at least
  // 19.
  data[8] = 0x01;
  data[9] = 0x08;
  const std::string serial = "SER" + std::to_string(unit);
  std::memcpy(data + 12, serial.data(), serial.size());
  return 1;
}

}  // namespace

FakeEngine::FakeEngine() {
  // These are static and outlive the object, so they are reset here to keep one test's tray moves
  // out of the next.
  trayMoves = 0;
  trayFails = false;
  calls.moveTray = MoveTray;
  calls.sendCommand = SendCommand;
  robo::SetEngineForTesting(&calls);
}

FakeEngine::~FakeEngine() { robo::SetEngineForTesting(nullptr); }

}  // namespace velto::testing
