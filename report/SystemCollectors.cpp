#include "SystemCollectors.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <grp.h>
#include <limits.h>
#include <map>
#include <set>
#include <sys/statvfs.h>
#include <unistd.h>

#include "common/OsRelease.h"

namespace velto::report {
namespace {

// Generous for any real file of its kind, small enough for a report.
constexpr std::size_t kSmallFileBytes = 64 * 1024;
constexpr std::size_t kCpuInfoBytes = 1024 * 1024;
constexpr std::size_t kDeviceTextBytes = 200;
constexpr std::size_t kOsTextChars = 199;
constexpr std::size_t kCpuTextChars = 99;
constexpr std::size_t kApplicationNameChars = 255;
// The drive, USB and FireWire sections are filled up with blank lines to these counts by PadLines,
// so they bound the entries and also set the sections' height.
constexpr int kDriveLines = 10;
constexpr int kUsbLines = 20;
constexpr int kFireWireLines = 10;
// The filter lines' values were read into 100 bytes with two terminators.
constexpr std::size_t kFilterTextChars = 98;

// Empty lines inside the text are kept, but a final line end adds none: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// "key : value" lines (cpuinfo) and "key=value" lines (os-release).
std::string ValueOf(const std::string& text, const std::string& key, char separator) {
  // The first line whose trimmed key matches exactly wins, so for cpuinfo this is the first
  // processor's value. The line is split at its first separator only, which lets the value hold
  // more of them. A missing key and an empty value both give an empty string.
  for (const std::string& line : Lines(text)) {
    const std::size_t at = line.find(separator);
    if (at == std::string::npos || Trimmed(line.substr(0, at)) != key) continue;
    return Trimmed(line.substr(at + 1));
  }
  return {};
}

std::string DistributionName(const SystemRoot& root) {
  // The second path is tried when the first file cannot be read and also when it yields no name.
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    const auto text = ReadBoundedFile(root.Path(path), kSmallFileBytes);
    if (!text) continue;
    std::string name = velto::OsReleaseValue(ValueOf(*text, "PRETTY_NAME", '='));
    // The outer Trimmed removes the joining blank when NAME or VERSION is missing, and leaves an
    // empty string when both are.
    if (name.empty()) name = Trimmed(velto::OsReleaseValue(ValueOf(*text, "NAME", '=')) + " " +
                                     velto::OsReleaseValue(ValueOf(*text, "VERSION", '=')));
    if (!name.empty()) return name;
  }
  return {};
}

// The kernel's version text begins with its build count, "#1 SMP ...".
std::optional<unsigned long> KernelBuild(const SystemRoot& root) {
  const auto version = ReadFirstLine(root.Path("/proc/sys/kernel/version"));
  if (!version || version->size() < 2 || (*version)[0] != '#') return std::nullopt;
  char* end = nullptr;
  // strtoul stops at the first character that is no digit, so "#101-Ubuntu SMP" gives 101. If no
  // digit follows the "#", end has not moved and there is no build number.
  const unsigned long build = std::strtoul(version->c_str() + 1, &end, 10);
  if (end == version->c_str() + 1) return std::nullopt;
  return build;
}

std::optional<double> MemoryKb(const std::string& meminfo, const std::string& key) {
  const std::string value = ValueOf(meminfo, key, ':');
  if (value.empty()) return std::nullopt;
  char* end = nullptr;
  // The value still carries its unit, as in "16314532 kB"; strtod stops at the blank and the unit
  // is ignored.
  const double kb = std::strtod(value.c_str(), &end);
  if (end == value.c_str()) return std::nullopt;
  return kb;
}

std::string MemoryText(std::optional<double> kb) {
  // Numbers are padded on the left to seven places, so 512000 becomes " 512000 KB"; longer numbers
  // are not cut.
  return kb ? Format("%7.0f KB", *kb) : std::string(kUnknownText);
}

// Adds one blank line for each entry missing from the section, and nothing when written has
// already reached lines.
void PadLines(std::string& report, int written, int lines) {
  for (int i = written; i < lines; ++i) report += "\n";
}

// "sr0", "sr1", ..., "sr10" in the order of their numbers.
std::vector<std::string> OpticalDrives(const SystemRoot& root) {
  std::vector<std::string> drives;
  for (const std::string& name : ListFolder(root.Path("/sys/class/block")).value_or(
           std::vector<std::string>{}))
    if (name.size() > 2 && name.compare(0, 2, "sr") == 0 &&
        name.find_first_not_of("0123456789", 2) == std::string::npos)
      drives.push_back(name);
  // ListFolder sorts by text, which puts "sr10" before "sr2". The filter above has left only
  // digits after "sr", so atoi can compare the numbers.
  std::sort(drives.begin(), drives.end(), [](const std::string& a, const std::string& b) {
    return std::atoi(a.c_str() + 2) < std::atoi(b.c_str() + 2);
  });
  return drives;
}

// A missing attribute and an empty one look the same to callers, who test for an empty text.
std::string DeviceText(const std::string& path) {
  return ReadFirstLine(path, kDeviceTextBytes).value_or(std::string{});
}

// The bus a drive hangs on, from where its device lies in the device tree;
// a USB drive adds its port's USB version ("Usb 2.0").
std::string InterfaceText(const SystemRoot& root, const std::string& blockName) {
  char resolved[PATH_MAX];
  // The entry under /sys/class/block is a symbolic link. Only its resolved target names the buses
  // and controllers on the way to the drive, which the searches below look for.
  if (!::realpath(root.Path("/sys/class/block/" + blockName).c_str(), resolved)) return "Unknown";
  std::string path = resolved;
  if (path.find("/usb") != std::string::npos) {
    // Climbs from the drive towards the root, one folder at a time, until a folder has a "version"
    // file that parses. Folders without one are passed over. If none is found, the answer is a
    // plain "Usb".
    for (std::size_t cut = path.rfind('/'); cut != std::string::npos && cut > 0;
         cut = path.rfind('/', cut - 1)) {
      const auto version = ReadFirstLine(path.substr(0, cut) + "/version", 32);
      if (!version || version->empty()) continue;
      int major = 0, minor = 0;
      // The file gives the minor part as two digits, so it is divided by ten: "2.00" becomes "Usb
      // 2.0" and "2.10", read as 2 and 10, becomes "Usb 2.1".
      if (std::sscanf(version->c_str(), "%d.%d", &major, &minor) == 2)
        return Format("%s %i.%i", "Usb", major, minor / 10);
    }
    return "Usb";
  }
  if (path.find("/firewire") != std::string::npos || path.find("/fw") != std::string::npos)
    return "1394";
  if (path.find("/ata") != std::string::npos) return "Atapi";
  return "Scsi";
}

std::set<std::string> LoadedModules(const SystemRoot& root) {
  std::set<std::string> modules;
  const auto text = ReadBoundedFile(root.Path("/proc/modules"), kCpuInfoBytes);
  if (!text) return modules;
  // The module's name is the line's first word. A line without a blank is taken whole, since find
  // then returns npos.
  for (const std::string& line : Lines(*text)) modules.insert(line.substr(0, line.find(' ')));
  return modules;
}

std::string FilterLine(const char* label, const std::set<std::string>& loaded,
                       std::initializer_list<const char*> stack) {
  // The names follow the order of stack, not the order of loading: with cdrom and sr_mod loaded,
  // the lower line reads "sr_mod cdrom".
  std::string joined;
  for (const char* module : stack)
    if (loaded.count(module)) joined += (joined.empty() ? "" : " ") + std::string(module);
  // A list that is too long is replaced as a whole instead of being cut, so no half module name is
  // shown.
  if (joined.empty() || joined.size() > kFilterTextChars) joined = kUnknownText;
  return Format("%s  %s\n", label, joined.c_str());
}

// Devices of a bus: each device whose description can be read gives a line,
// up to maxLines; the section always has maxLines lines unless the bus
// cannot be listed at all.
void WriteBusDevices(const std::string& folder, char interfaceMark, const char* vendorFile,
                     const char* productFile, int maxLines, const char* noneText,
                     std::string& report) {
  const auto devices = ListFolder(folder);
  if (!devices) {
    report += noneText;
    return;
  }
  int lines = 0;
  for (const std::string& device : *devices) {
    if (lines == maxLines) break;
    // The folder also lists parts of devices, such as the USB interface "1-1:1.0" of device "1-1".
    // The mark occurs only in the names of such parts, so skipping them keeps a device from being
    // considered again for each part.
    if (device.find(interfaceMark) != std::string::npos) continue;
    const std::string vendor = DeviceText(folder + "/" + device + "/" + vendorFile);
    const std::string product = DeviceText(folder + "/" + device + "/" + productFile);
    // A device without a product text is skipped before lines is raised, so it does not use up one
    // of the maxLines places.
    if (product.empty()) continue;
    const std::string description =
        CutText(vendor.empty() ? product : vendor + " " + product, kDeviceTextBytes - 1);
    report += description + "\n";
    ++lines;
  }
  if (lines == 0) report += noneText;
  PadLines(report, lines, maxLines);
}

std::string DesktopEntryName(const std::string& text) {
  bool inEntry = false;
  for (const std::string& raw : Lines(text)) {
    const std::string line = Trimmed(raw);
    if (!line.empty() && line.front() == '[') {
      // Other groups, such as those for an entry's actions, may have a Name of their own, so only
      // lines inside this group count.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    // Translated names like "Name[de]=" do not match, because the bracket stands where the "=" is
    // expected.
    if (inEntry && line.compare(0, 5, "Name=") == 0) return Trimmed(line.substr(5));
  }
  return {};
}

}  // namespace

std::string DescribeOperatingSystem(const SystemRoot& root) {
  const std::string name = DistributionName(root);
  const std::string release =
      ReadFirstLine(root.Path("/proc/sys/kernel/osrelease")).value_or(std::string{});
  if (name.empty() && release.empty()) return kUnknownText;
  // For example, "Ubuntu 22.04 LTS" and "5.15.0-91-generic" are joined by a blank, and build 101
  // adds " (Build 101)". Trimmed drops the joining blank when one of the two is missing.
  std::string text = Trimmed(name + " " + release);
  if (const auto build = KernelBuild(root)) text += Format(" (Build %lu)", *build);
  // The cut comes last so that it covers the whole text; with a very long name it is the build
  // number that is lost first.
  return CutText(text, kOsTextChars);
}

void GetProcessorTexts(const SystemRoot& root, std::string& speed, std::string& type) {
  const std::string cpuinfo =
      ReadBoundedFile(root.Path("/proc/cpuinfo"), kCpuInfoBytes).value_or(std::string{});
  // "Processor" is asked for only when "model name" has no value. If neither has one, or cpuinfo
  // could not be read, the type is kUnknownText.
  type = ValueOf(cpuinfo, "model name", ':');
  if (type.empty()) type = ValueOf(cpuinfo, "Processor", ':');
  type = type.empty() ? kUnknownText : CutText(type, kCpuTextChars);

  // The processor's rated speed, else the speed it runs at now.
  double mhz = 0;
  // The file holds kHz, so 3600000 gives 3600 MHz. Text that is no number makes atof return 0,
  // which leads to the cpuinfo value just as a missing file does.
  if (const auto khz =
          ReadFirstLine(root.Path("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")))
    mhz = std::atof(khz->c_str()) / 1000;
  if (mhz <= 0) mhz = std::atof(ValueOf(cpuinfo, "cpu MHz", ':').c_str());
  // The fraction is dropped, not rounded: "2893.902" is shown as "2893 MHz".
  speed = mhz > 0 ? Format("%d MHz", static_cast<int>(mhz)) : kUnknownText;
}

void GetMemoryTexts(const SystemRoot& root, std::string& total, std::string& available) {
  const std::string meminfo =
      ReadBoundedFile(root.Path("/proc/meminfo"), kSmallFileBytes).value_or(std::string{});
  // MemAvailable includes memory the kernel can reclaim from its caches. MemFree does not and is
  // smaller on a busy machine, so it serves only when the first is not listed.
  auto free = MemoryKb(meminfo, "MemAvailable");
  if (!free) free = MemoryKb(meminfo, "MemFree");
  total = MemoryText(MemoryKb(meminfo, "MemTotal"));
  available = MemoryText(free);
}

void GetDiskSpaceTexts(const std::string& folder, std::string& available, std::string& total) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) {
    available = total = "?";
    return;
  }
  const auto megabytes = [&](unsigned long long blocks) {
    // Block counts are in units of f_frsize: 26214400 blocks of 4096 bytes are 102400 MB. Larger
    // results than 32 bits can hold are shown as the 32-bit maximum.
    const unsigned long long mb = blocks * info.f_frsize / 1048576ull;
    return std::to_string(static_cast<std::uint32_t>(std::min<unsigned long long>(mb, UINT32_MAX)));
  };
  // f_bavail is the space open to ordinary users; blocks reserved for root are left out, so this
  // can be less than the free space.
  available = megabytes(info.f_bavail);
  total = megabytes(info.f_blocks);
}

// The disk folder is passed on as it is, without root in front, so the disk figures come from the
// real file system even when root points elsewhere.
SystemSummary CollectSystemSummary(const SystemRoot& root, const std::string& diskFolder) {
  SystemSummary summary;
  summary.osDescription = DescribeOperatingSystem(root);
  GetProcessorTexts(root, summary.cpuSpeed, summary.cpuType);
  GetMemoryTexts(root, summary.memoryTotal, summary.memoryAvailable);
  GetDiskSpaceTexts(diskFolder, summary.diskAvailable, summary.diskTotal);
  return summary;
}

// Works only on its arguments, which lets the rule be tried with made-up users. User 0 passes
// whatever the groups are.
bool IsAdministratorOf(unsigned userId, const std::vector<std::string>& groupNames) {
  if (userId == 0) return true;
  for (const std::string& group : groupNames)
    if (group == "sudo" || group == "wheel" || group == "admin") return true;
  return false;
}

bool IsLocalAdministrator() {
  // The first call, with size 0, only asks how many groups there are. If the second fails, count
  // is -1 and the list is emptied, leaving the effective group added below.
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  // getgroups need not include the effective group, so it is added by hand; a duplicate does no
  // harm to the name test.
  groups.push_back(::getegid());
  std::vector<std::string> names;
  // A group id without an entry in the group database has no name to compare and is left out.
  for (gid_t id : groups)
    if (const group* entry = ::getgrgid(id)) names.emplace_back(entry->gr_name);
  return IsAdministratorOf(::geteuid(), names);
}

std::string QueryDriveProperties(const SystemRoot& root, const std::string& blockName) {
  const std::string device = root.Path("/sys/class/block/" + blockName + "/device/");
  const std::string vendor = DeviceText(device + "vendor");
  const std::string product = DeviceText(device + "model");
  const std::string revision = DeviceText(device + "rev");
  // An empty result tells WriteDriveInfo to print its failure text. The vendor may be missing;
  // then the line simply begins with the model.
  if (product.empty() || revision.empty()) return {};
  const std::string bus = InterfaceText(root, blockName);
  if (vendor.empty())
    return Format("%s, FW: %s, Interface: %s", product.c_str(), revision.c_str(), bus.c_str());
  return Format("%s %s, FW: %s, Interface: %s", vendor.c_str(), product.c_str(),
                revision.c_str(), bus.c_str());
}

void WriteDriveInfo(const SystemRoot& root, std::string& report) {
  report += "\n---------------- DRIVE INFO -------------------------\n";
  int listed = 0;
  for (const std::string& drive : OpticalDrives(root)) {
    // Drives beyond the tenth are left out. One whose properties cannot be read still gets a line
    // and counts, so the report shows that the device is there.
    if (listed == kDriveLines) break;
    const std::string node = "/dev/" + drive;
    const std::string text = QueryDriveProperties(root, drive);
    report += text.empty() ? Format("%s: Could not get drive info\n", node.c_str())
                           : Format("%s %s\n", node.c_str(), text.c_str());
    ++listed;
  }
  PadLines(report, listed, kDriveLines);
}

void WriteCdromFilters(const SystemRoot& root, std::string& report) {
  // One reading of the module list serves both filter lines, so they describe the same moment.
  const std::set<std::string> loaded = LoadedModules(root);
  // Below the disc file systems: the optical drives' own drivers and the
  // generic SCSI device recording programs talk through.
  report += FilterLine("Lower Filters:", loaded, {"sr_mod", "cdrom", "sg"});
  // Above them: packet writing and the disc file systems.
  report += FilterLine("Upper Filters:", loaded, {"pktcdvd", "isofs", "udf"});
}

void WriteUsbDevices(const SystemRoot& root, std::string& report) {
  WriteBusDevices(root.Path("/sys/bus/usb/devices"), ':', "manufacturer", "product", kUsbLines,
                  "Unable to find USB Devices\n", report);
}

void WriteFireWireDevices(const SystemRoot& root, std::string& report) {
  WriteBusDevices(root.Path("/sys/bus/firewire/devices"), '.', "vendor_name", "model_name",
                  kFireWireLines, "Unable to find Firewire Devices\n", report);
}

void ListInstalledApplications(const std::vector<std::string>& applicationFolders,
                               std::string& report) {
  // An entry of the user's hides the system's entry of the same name.
  std::set<std::string> seen;
  for (const std::string& folder : applicationFolders) {
    for (const std::string& file : ListFolder(folder).value_or(std::vector<std::string>{})) {
      // The size test must come first: for names shorter than 8 characters, size() - 8 would wrap
      // around to a huge position.
      if (file.size() < 8 || file.compare(file.size() - 8, 8, ".desktop") != 0) continue;
      // The file name is noted before the entry is read, so a user's entry without a usable name
      // still hides the system's. Which entry wins depends on the order of applicationFolders.
      if (!seen.insert(file).second) continue;
      const auto text = ReadBoundedFile(folder + "/" + file, kSmallFileBytes);
      const std::string name = text ? DesktopEntryName(*text) : std::string{};
      if (!name.empty()) report += CutText(name, kApplicationNameChars) + "\n";
    }
  }
}

std::vector<std::string> DesktopEntryFolders() {
  std::vector<std::string> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A variable that is set but empty is treated as unset. With neither variable usable, the list
  // has no user folder.
  if (dataHome && *dataHome)
    folders.push_back(std::string(dataHome) + "/applications");
  else if (home && *home)
    folders.push_back(std::string(home) + "/.local/share/applications");
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  // Splits at the colons and skips empty parts: "/a::/b" gives "/a/applications" and
  // "/b/applications". At the last part end is dirs.size(), so start moves past it and the loop
  // ends.
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (end > start) folders.push_back(dirs.substr(start, end - start) + "/applications");
    start = end + 1;
  }
  return folders;
}

}  // namespace velto::report
