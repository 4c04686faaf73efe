#pragma once
// An auto-loader accessory behind a fake USB port, for the module's
// routines: it answers its status pipe with an 80-byte block built from its
// fields and takes the frames written to its command pipe (by default at
// once: the opcode becomes its last command, a move sets its position, a
// carry its from and to). It keeps every frame it was sent. Failures are
// set on its fields. Thread-safe.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "robotics/AccessoryPort.h"

namespace velto::testing {

struct FakeAccessoryState {
  bool present = true;
  std::uint8_t lastCommand = 0;
  std::uint8_t publisherType = 0;
  std::uint8_t position = '2';
  std::uint8_t from = 0;
  std::uint8_t to = 0;
  std::uint8_t error = 0;
  char state = 'I';
  bool pickerEmpty = true;
  // Failures: writes that fail before one succeeds, reads with a bad sum,
  // the states the next reads answer (one letter each) before `state`
  // shows, reads that fail.
  int failedWrites = 0;
  int badSums = 0;
  std::string nextStates;
  bool silent = false;
};

class FakeAccessory : public robo::AccessoryPort {
public:
  static constexpr const char* kDevicePath = "\\\\?\\usb#vid_0d49&pid_7410#qbnfake#{932f1ebe-79aa-4dd7-a04b-2b7b910b3a13}";

  FakeAccessory();
  ~FakeAccessory() override;

  void Change(const std::function<void(FakeAccessoryState&)>& change);
  FakeAccessoryState State();
  // What happens when a frame arrives (default: performed at once).
  void OnCommand(std::function<void(FakeAccessoryState&, const std::uint8_t* frame)> handler);
  static void Perform(FakeAccessoryState& s, const std::uint8_t* frame);

  // The frames written (wire form), in order, and their opcodes.
  std::vector<std::string> Frames();
  std::vector<std::uint8_t> Opcodes();
  std::vector<std::string> PipesOpened();
  int StatusReads();

  std::vector<std::string> DeviceInterfaces() override;
  bool Write(const std::string& pipePath, const std::uint8_t* bytes, std::size_t length, std::size_t* count) override;
  bool Read(const std::string& pipePath, std::uint8_t* buffer, std::size_t size, std::size_t* count) override;

private:
  std::mutex lock_;
  FakeAccessoryState state_;
  std::function<void(FakeAccessoryState&, const std::uint8_t*)> onCommand_;
  std::vector<std::string> frames_;
  std::vector<std::string> pipes_;
  int statusReads_ = 0;
};

}  // namespace velto::testing
