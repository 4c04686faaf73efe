#pragma once
// The auto-loader accessory's USB driver as the robotics modules use it: the
// present device interfaces of a class, and the driver's pipes, opened by
// the device path, a backslash and the pipe name ("PIPE00" takes command
// frames, "PIPE01" gives the 80-byte status). Each open lasts for one
// transfer. The devices are the accessories of the bench's robots (see
// platform/bench/AutoLoader.h); any process sees the same ones. No libusb:
// the accessory is simulated.
//
// Every routine may be called from any thread.

#include <cstddef>
#include <string>
#include <vector>

namespace velto::win {

// The accessory's device interface class.
constexpr const char* kAccessoryInterfaceClass = "{932F1EBE-79AA-4DD7-A04B-2B7B910B3A13}";
constexpr const char* kCommandPipe = "PIPE00";
constexpr const char* kStatusPipe = "PIPE01";

// The device paths of the present interfaces of the class (compared without
// regard to case); empty when none.
std::vector<std::string> PresentDeviceInterfaces(const std::string& interfaceClass);

using PipeHandle = struct UsbPipe*;
// Opens "<device path>\<pipe>" of an existing device; nullptr when there is
// no such device or pipe.
PipeHandle OpenPipe(const std::string& path);
// Writes to the command pipe; false when the device is gone. *written gets the count.
bool WritePipe(PipeHandle pipe, const void* bytes, std::size_t length, std::size_t* written);
// Reads the status pipe into the buffer (at most `size` bytes); false when
// the device is gone. *read gets the count.
bool ReadPipe(PipeHandle pipe, void* buffer, std::size_t size, std::size_t* read);
void ClosePipe(PipeHandle pipe);

}  // namespace velto::win
