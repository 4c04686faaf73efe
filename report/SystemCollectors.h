#pragma once
// What the machine looks like: operating system, processor, memory, disk,
// CD/DVD drives, the optical stack's kernel modules, USB and FireWire
// devices and the installed applications. Each collector degrades to a
// fixed text or fewer lines when its source is missing, never fails.

#include <string>
#include <vector>

#include "SourceFiles.h"

namespace velto::report {

struct SystemSummary {
  std::string osDescription;  // at most 199 characters
  std::string cpuSpeed;       // at most 99
  std::string cpuType;        // at most 99
  std::string memoryTotal;
  std::string memoryAvailable;
  std::string diskAvailable;  // MB
  std::string diskTotal;      // MB
};

// Text of a source that cannot be read.
inline constexpr const char* kUnknownText = "???";

// The distribution's name, the kernel release and the kernel's build number.
std::string DescribeOperatingSystem(const SystemRoot& root);
// Speed ("%d MHz") and name of the first processor.
void GetProcessorTexts(const SystemRoot& root, std::string& speed, std::string& type);
// Total and available memory, "%7.0f KB".
void GetMemoryTexts(const SystemRoot& root, std::string& total, std::string& available);
// Space on the file system that holds folder, in MB; "?" when it cannot be asked.
void GetDiskSpaceTexts(const std::string& folder, std::string& available, std::string& total);
SystemSummary CollectSystemSummary(const SystemRoot& root, const std::string& diskFolder);

// Root, or a member of a group that may administer the machine.
bool IsLocalAdministrator();
bool IsAdministratorOf(unsigned userId, const std::vector<std::string>& groupNames);

// The collectors that append their lines to the report.
void WriteDriveInfo(const SystemRoot& root, std::string& report);
void WriteCdromFilters(const SystemRoot& root, std::string& report);
void WriteUsbDevices(const SystemRoot& root, std::string& report);
void WriteFireWireDevices(const SystemRoot& root, std::string& report);
void ListInstalledApplications(const std::vector<std::string>& applicationFolders,
                               std::string& report);

// The folders of the desktop entries of the user and of the system, the
// user's first.
std::vector<std::string> DesktopEntryFolders();

// One optical drive's line text, "vendor model, FW: rev, Interface: bus";
// empty when the drive's model or firmware cannot be read.
std::string QueryDriveProperties(const SystemRoot& root, const std::string& blockName);

}  // namespace velto::report
