/*
 * Lays out a small tree of machine files under a temporary folder and hands that folder out as the
 * system root from which the report's collectors read. Callers name files by the absolute paths of
 * a real machine, and Write turns these into paths inside the folder. The helpers for drives, USB
 * devices and a whole typical machine build on Write, so a test can mix them with files of its
 * own.
 */
#pragma once
// A made-up machine for the report's collectors: /proc, /sys and /etc under
// a temporary folder, filled as a test needs.

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "report/SourceFiles.h"

namespace velto::testing {

class FixtureWorld {
public:
  report::SystemRoot Root() const { return {folder_.Path()}; }
  // Takes an absolute path: substr(1) cuts the leading slash, so "/proc/meminfo" lands at
  // "proc/meminfo" under the folder. A path without that slash would lose its first letter.
  std::string Write(const std::string& path, const std::string& text) const {
    return folder_.Write(path.substr(1), text);
  }
  // /sys/class/block/<name> as a link into the device tree at devicePath,
  // with the drive's identity files.
  void AddOpticalDrive(const std::string& name, const std::string& devicePath,
                       const std::string& vendor, const std::string& model,
                       const std::string& revision) const {
    const std::string device = devicePath + "/block/" + name;
    Write(device + "/device/vendor", vendor + "\n");
    Write(device + "/device/model", model + "\n");
    Write(device + "/device/rev", revision + "\n");
    // The parent folder has to exist before the link can be made. Creating a link that is already
    // there throws, so a drive name can be added once per world.
    std::filesystem::create_directories(folder_.File("sys/class/block"));
    std::filesystem::create_directory_symlink(folder_.File(device.substr(1)),
                                              folder_.File("sys/class/block/" + name));
  }
  void AddUsbDevice(const std::string& name, const std::string& manufacturer,
                    const std::string& product) const {
    const std::string folder = "/sys/bus/usb/devices/" + name + "/";
    if (!manufacturer.empty()) Write(folder + "manufacturer", manufacturer + "\n");
    if (!product.empty()) Write(folder + "product", product + "\n");
    // Made even when both texts are empty, so a device without any strings still has its folder.
    std::filesystem::create_directories(folder_.File(folder.substr(1)));
  }
  const TempFolder& Folder() const { return folder_; }

  // A machine as a Debian PC reports itself.
  void FillTypicalMachine() const {
    Write("/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n");
    Write("/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    Write("/proc/sys/kernel/version", "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)\n");
    // The second processor has another model name, and the current 800 MHz differs from the
    // 4100000 kHz maximum below, so a result shows which entry was read.
    Write("/proc/cpuinfo",
          "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5-8500 CPU @ "
          "3.00GHz\ncpu MHz\t\t: 800.000\n\nprocessor\t: 1\nmodel name\t: other\n");
    Write("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "4100000\n");
    Write("/proc/meminfo", "MemTotal:       16314404 kB\nMemFree:         1000000 kB\n"
                           "MemAvailable:   12043220 kB\n");
  }

private:
  TempFolder folder_;
};

}  // namespace velto::testing
