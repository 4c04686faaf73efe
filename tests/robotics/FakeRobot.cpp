#include "FakeRobot.h"

#include <cstring>

namespace velto::testing {
namespace {

struct Places {
  int firmwareSub, firmware, configuration, rMark, engineFirmware;
};

Places PlacesOf(std::size_t size) {
  if (size == 77) return {45, 46, 61, -1, -1};
  if (size == 90) return {51, 52, 67, 87, -1};
  return {46, 47, 62, 97, 45};
}

}  // namespace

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

void FakeRobot::OnCommand(std::function<void(FakeRobotState&, std::uint8_t)> handler) {
  std::lock_guard guard(lock_);
  onCommand_ = std::move(handler);
}

std::vector<std::uint8_t> FakeRobot::StatusBlock() {
  std::lock_guard guard(lock_);
  const FakeRobotState& s = state_;
  std::vector<std::uint8_t> b(s.blockSize, 0);
  const Places p = PlacesOf(s.blockSize);
  b[0] = 0x01;
  b[1] = static_cast<std::uint8_t>(s.blockSize - 2);
  if (s.duo) b[2] = 'B';
  b[3] = s.cartridgeCode;
  b[4] = s.inkLow;
  b[p.firmwareSub] = 7;
  std::memcpy(&b[p.firmware], s.firmware.data(), std::min<std::size_t>(15, s.firmware.size()));
  b[p.configuration] = static_cast<std::uint8_t>(s.configuration);
  b[p.configuration + 1] = s.lastOpcode;
  b[p.configuration + 2] = s.error;
  b[p.configuration + 3] = static_cast<std::uint8_t>(s.state);
  b[p.configuration + 4] = static_cast<std::uint8_t>(s.tray);
  b[p.configuration + 5] = static_cast<std::uint8_t>(s.picker);
  if (p.engineFirmware >= 0) b[p.engineFirmware] = s.engineFirmware;
  if (p.rMark >= 0 && s.rMark) b[p.rMark] = 'R';
  if (s.blockSize == 100) {
    b[80] = 0x5F;  // colour holder: a colour cartridge
    b[81] = 0x3F;  // black holder: the black cartridge
  }
  unsigned sum = 0;
  for (std::size_t i = 1; i + 2 < s.blockSize; ++i) sum += b[i];
  b[s.blockSize - 2] = static_cast<std::uint8_t>(sum);
  b[s.blockSize - 1] = 0x04;
  return b;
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
    onCommand_(state_, op);
  }
}

bool FakeRobot::SetPrinterData(const std::string&, const std::string&, const void*, std::size_t, unsigned long*) {
  std::lock_guard guard(lock_);
  return !state_.silent;
}

bool FakeRobot::GetPrinterData(const std::string&, const std::string&, void* buffer, std::size_t size,
                               std::size_t* length, unsigned long*) {
  {
    std::lock_guard guard(lock_);
    ++statusReads_;
    if (state_.silent) return false;
    if (state_.oneByte) {
      *length = 1;
      static_cast<std::uint8_t*>(buffer)[0] = 0;
      return true;
    }
  }
  std::vector<std::uint8_t> block = StatusBlock();
  {
    std::lock_guard guard(lock_);
    if (state_.badSums > 0) {
      --state_.badSums;
      block[block.size() - 2] ^= 0xFF;
    }
  }
  *length = block.size();
  if (block.size() > size) return false;
  std::memcpy(buffer, block.data(), block.size());
  return true;
}

bool FakeRobot::OpenPrinter(const std::string&, unsigned long*) {
  std::lock_guard guard(lock_);
  return !state_.silent;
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
  data[8] = 0x01;
  data[9] = 0x08;
  const std::string serial = "SER" + std::to_string(unit);
  std::memcpy(data + 12, serial.data(), serial.size());
  return 1;
}

}  // namespace

FakeEngine::FakeEngine() {
  trayMoves = 0;
  trayFails = false;
  calls.moveTray = MoveTray;
  calls.sendCommand = SendCommand;
  robo::SetEngineForTesting(&calls);
}

FakeEngine::~FakeEngine() { robo::SetEngineForTesting(nullptr); }

}  // namespace velto::testing
