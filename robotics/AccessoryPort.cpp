/*
 * Reaches the accessory over USB, opening a pipe for each transfer and closing it straight after,
 * and lets a test put its own backend in place through one atomic pointer.
 */
#include "AccessoryPort.h"

#include <atomic>

#include "platform/win/UsbPipes.h"

namespace velto::robo {
namespace {

class UsbPort : public AccessoryPort {
public:
  std::vector<std::string> DeviceInterfaces() override {
    return win::PresentDeviceInterfaces(win::kAccessoryInterfaceClass);
  }

  bool Write(const std::string& pipePath, const std::uint8_t* bytes, std::size_t length,
             std::size_t* count) override {
    win::PipeHandle pipe = win::OpenPipe(pipePath);
    if (!pipe) return false;
    // The result is held so that the pipe is closed after a failed transfer too.
    const bool written = win::WritePipe(pipe, bytes, length, count);
    win::ClosePipe(pipe);
    return written;
  }

  bool Read(const std::string& pipePath, std::uint8_t* buffer, std::size_t size, std::size_t* count) override {
    win::PipeHandle pipe = win::OpenPipe(pipePath);
    if (!pipe) return false;
    const bool read = win::ReadPipe(pipe, buffer, size, count);
    win::ClosePipe(pipe);
    return read;
  }
};

std::atomic<AccessoryPort*> gTestPort{nullptr};

}  // namespace

AccessoryPort& Port() {
  static UsbPort usb;
  // Loaded once, so the check and the dereference use the same pointer.
  AccessoryPort* test = gTestPort.load();
  return test ? *test : usb;
}

// Null brings the USB port back; the caller keeps ownership.
void SetAccessoryPortForTesting(AccessoryPort* port) { gTestPort = port; }

}  // namespace velto::robo
