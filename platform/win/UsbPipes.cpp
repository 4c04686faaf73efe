/*
 * Carries pipe calls over to the bench's auto-loaders. OpenPipe splits the path, finds the device
 * and fixes the direction: a command handle can only write and a status handle can only read. Each
 * transfer names the device to the bench again, and the caller ends with ClosePipe.
 */
#include "UsbPipes.h"

#include <QString>
#include <algorithm>
#include <cstring>

#include "platform/bench/AutoLoader.h"

namespace velto::win {

// Holds the device path as the bench spells it and one of the two pipe constants, so later checks
// can compare exactly whatever case the caller used.
struct UsbPipe {
  std::string device;
  std::string pipe;
};

namespace {

bool SameText(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

bool HasClass(const std::string& path, const std::string& interfaceClass) {
  // Without this check the subtraction below would wrap around for a path shorter than the class.
  if (path.size() < interfaceClass.size()) return false;
  return SameText(path.substr(path.size() - interfaceClass.size()), interfaceClass);
}

}  // namespace

std::vector<std::string> PresentDeviceInterfaces(const std::string& interfaceClass) {
  std::vector<std::string> paths = bench::AutoLoaderDevicePaths();
  paths.erase(std::remove_if(paths.begin(), paths.end(),
                             [&](const std::string& path) { return !HasClass(path, interfaceClass); }),
              paths.end());
  return paths;
}

PipeHandle OpenPipe(const std::string& path) {
  // The last backslash is the separator, since a device path may contain others.
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return nullptr;
  const std::string pipe = path.substr(slash + 1);
  if (!SameText(pipe, kCommandPipe) && !SameText(pipe, kStatusPipe)) return nullptr;
  const std::string device = path.substr(0, slash);
  for (const std::string& present : bench::AutoLoaderDevicePaths())
    if (SameText(present, device)) return new UsbPipe{present, SameText(pipe, kCommandPipe) ? kCommandPipe : kStatusPipe};
  return nullptr;
}

bool WritePipe(PipeHandle pipe, const void* bytes, std::size_t length, std::size_t* written) {
  if (written) *written = 0;
  if (!pipe || pipe->pipe != kCommandPipe) return false;
  if (!bench::WriteToAutoLoader(pipe->device, std::string_view(static_cast<const char*>(bytes), length)))
    return false;
  // A write is all or nothing: the count is either 0 or the full length.
  if (written) *written = length;
  return true;
}

bool ReadPipe(PipeHandle pipe, void* buffer, std::size_t size, std::size_t* read) {
  if (read) *read = 0;
  if (!pipe || pipe->pipe != kStatusPipe) return false;
  std::string block;
  if (!bench::ReadAutoLoaderStatus(pipe->device, block)) return false;
  // A smaller buffer gets the start of the block and still succeeds: 64 bytes of room for an
  // 80-byte status gives 64. The rest is dropped, and the next call asks for a new status.
  const std::size_t n = std::min(size, block.size());
  std::memcpy(buffer, block.data(), n);
  if (read) *read = n;
  return true;
}

void ClosePipe(PipeHandle pipe) { delete pipe; }

}  // namespace velto::win
