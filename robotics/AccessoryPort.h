#pragma once
// The way to the auto-loader accessory: its USB driver lists the device
// interfaces of its class, takes command frames on one pipe and gives the
// status on another, each transfer a pipe opened for it and closed after.
// One backend serves the modules here (the USB stand-in of platform/win);
// tests put a fake in its place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velto::robo {

class AccessoryPort {
public:
  virtual ~AccessoryPort() = default;
  // The device paths of the present accessories.
  virtual std::vector<std::string> DeviceInterfaces() = 0;
  // One transfer on the pipe "<device path>\<pipe>": false when the pipe
  // cannot be opened or the transfer failed; *count the bytes moved.
  virtual bool Write(const std::string& pipePath, const std::uint8_t* bytes, std::size_t length,
                     std::size_t* count) = 0;
  virtual bool Read(const std::string& pipePath, std::uint8_t* buffer, std::size_t size, std::size_t* count) = 0;
};

// The port in use: the USB stand-in's, unless a test installed its own.
AccessoryPort& Port();
void SetAccessoryPortForTesting(AccessoryPort* port);

}  // namespace velto::robo
