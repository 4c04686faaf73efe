#pragma once
// A robot behind a fake printer channel, for the module's routines: it
// answers "CALVORA" with a status block of the model's size built from its
// fields, takes command frames (by default at once: the frame's opcode
// becomes its last opcode), and keeps every document it was sent. Faults
// are set on its fields. Thread-safe: the worker and the test reach it at
// once.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/RobotProtocol.h"
#include "robotics/EngineCalls.h"
#include "robotics/RobotChannel.h"

namespace velto::testing {

struct FakeRobotState {
  std::size_t blockSize = 100;
  char configuration = 'B';
  char state = 'I';
  std::uint8_t error = 0;
  std::uint8_t lastOpcode = 0;
  char tray = 'I';
  char picker = 'X';
  bool rMark = false;
  bool duo = false;
  std::uint8_t engineFirmware = 1;
  std::uint8_t cartridgeCode = 3;
  std::uint8_t inkLow = 0;
  std::string firmware = "1.23.4";
  // Failures: writes that fail before one succeeds, reads with a bad sum,
  // reads that answer one byte, a robot that never answers.
  int failedWrites = 0;
  int badSums = 0;
  bool oneByte = false;
  bool silent = false;
  // Its manufacturing data, answered while the extended read is on.
  robot::UnitIdentity identity;
  bool identitySumWrong = false;  // the block is whole, its identity's own sum is not
  bool extendedRead = false;
};

class FakeRobot : public robo::RobotChannel {
public:
  FakeRobot();
  ~FakeRobot() override;

  // Changes the state under the robot's lock.
  void Change(const std::function<void(FakeRobotState&)>& change);
  FakeRobotState State();
  // What happens when a command frame arrives (default: taken at once).
  void OnCommand(std::function<void(FakeRobotState&, std::uint8_t opcode)> handler);

  std::vector<std::uint8_t> StatusBlock();
  // Command frames received, by opcode, in order.
  std::vector<std::uint8_t> Opcodes();
  std::vector<std::string> Documents();
  int StatusReads();
  // Holds every status read from now on until released, so that a test can
  // act while the worker waits between two looks at the unit; how many
  // reads are held now.
  void HoldStatusReads();
  void ReleaseStatusReads();
  int HeldStatusReads();

  std::unique_ptr<robo::RawDocument> StartDocument(const std::string& printer, const std::string& name) override;
  Step PrimeAndRead(const std::string& printer, const std::string& value, void* buffer, std::size_t size,
                    std::size_t* length, unsigned long* error) override;
  std::vector<robo::LocalPrinter> LocalPrinters() override;
  std::string DriverDirectory() override { return driverDirectory; }

  std::string printerName = "Media Courier PLUS";
  std::string driverDirectory;

private:
  friend class FakeDocument;
  void Received(const std::string& name, const std::string& bytes);

  std::mutex lock_;
  std::condition_variable released_;
  bool holdReads_ = false;
  int heldReads_ = 0;
  FakeRobotState state_;
  std::function<void(FakeRobotState&, std::uint8_t)> onCommand_;
  std::vector<std::uint8_t> opcodes_;
  std::vector<std::string> documents_;
  int statusReads_ = 0;
};

// Engine calls that always succeed; serials by unit id.
struct FakeEngine {
  FakeEngine();
  ~FakeEngine();
  static inline int trayMoves = 0;
  static inline bool trayFails = false;
  robo::EngineCalls calls;
};

}  // namespace velto::testing
