/*
 * Gathers the facts about customer, software, robots and machine into one text and writes it to
 * disk. ComposeReport asks each collector in turn and appends its section, and on the way fills
 * the ReportOutcome that the archive step reads later. WriteReport wraps it with the file handling
 * and the line ends. The collectors work from a ReportSources, which MachineSources fills for the
 * real computer.
 */
#include "ReportWriter.h"

#include <cstdio>
#include <ctime>

#include "RoboticInformation.h"
#include "SystemCollectors.h"
#include "common/Clock.h"
#include "common/DataFolder.h"

namespace velto::report {
namespace {

std::string CreationLine() {
  const std::int64_t now = Clock::Instance().NowMs();
  return Format("File Created on %s at %s\n\n", LocalTimeText(now, "%m/%d/%Y").c_str(),
                LocalTimeText(now, "%H:%M:%S").c_str());
}

// Address, city, state, postal code, country and phone are not printed in the report. The free
// text of the problem gets a larger limit than the other fields.
std::string UserLines(const ContactData& contact, bool administrator) {
  std::string lines = "----------     User Information     ----------\n";
  lines += Format("User Name: %s %s\n", CutText(contact.firstName, 299).c_str(),
                  CutText(contact.lastName, 199).c_str());
  lines += Format("User Company: %s\n", CutText(contact.company, 299).c_str());
  lines += Format("User Email: %s\n", CutText(contact.email, 299).c_str());
  lines += Format("Serial #: %s\n", CutText(contact.serialNumber, 299).c_str());
  lines += Format("User Problem Desc: %s\n", CutText(contact.problem, 999).c_str());
  lines += Format("Diagpk Rep: %s\n", CutText(contact.representative, 299).c_str());
  lines += administrator ? "User is Local Admin: YES\n" : "User is Local Admin: NO\n";
  return lines;
}

std::string SystemLines(const SystemSummary& summary) {
  std::string lines = "\n----------     System Information     ----------\n";
  lines += Format("OS Descripton: %s\n", summary.osDescription.c_str());
  lines += Format("CPU Type: %s\n", summary.cpuType.c_str());
  lines += Format("CPU Speed: %s\n", summary.cpuSpeed.c_str());
  lines += Format("Physical Memory Total: %s\n", summary.memoryTotal.c_str());
  lines += Format("Physical Memory Avail: %s\n", summary.memoryAvailable.c_str());
  // The unit is added here, so the summary must hold the bare number for disk space; the other
  // values are printed as they come.
  lines += Format("HD Space Total: %s MB\n", summary.diskTotal.c_str());
  lines += Format("HD Space Avail: %s MB\n", summary.diskAvailable.c_str());
  return lines;
}

}  // namespace

std::string ComposeReport(const ContactData& contact, bool arranger, const ReportSources& sources,
                          ReportOutcome& outcome) {
  // Stands in when no printer channel was given. It is declared before robots so that it outlives
  // the object that is given it.
  NoPrinters none;
  RoboticQueries robots(sources.printers ? *sources.printers : none);
  robots.SetVersionReader(sources.version);

  std::string report = CreationLine();
  // Calling an empty std::function would throw, so a missing check is reported as NO.
  report += UserLines(contact, sources.isAdministrator ? sources.isAdministrator() : false);

  report += "\n----------     Software Information     ----------\n";
  const SoftwareVersions software = CollectSoftwareVersions(sources.folders, sources.version);
  const BackupPluginVersions backup = CollectBackupPluginVersions(sources.version);
  report += software.lines + backup.lines;
  outcome.mainApplicationFound = software.mainApplicationFound;
  outcome.sdkEdition = software.sdkEdition;
  // At most one edition is marked. When both are found, sdkEdition is true and networkEdition
  // false.
  outcome.networkEdition = !software.sdkEdition && software.networkEdition;
  outcome.backupPluginFound = backup.pluginFound;

  report += "\n----------     Robotic Information     ----------\n";
  robots.WriteRoboticInformation(arranger, report);
  // Has to follow WriteRoboticInformation, since the model is known only after the units have been
  // asked.
  outcome.product = robots.ProductText();
  report += "\n----------     Other Printers     ----------\n";
  robots.WriteOtherPrinters(report);

  report += SystemLines(CollectSystemSummary(sources.root, sources.diskFolder));
  WriteDriveInfo(sources.root, report);
  report += "\n---------------- Upper/Lower Filters -------------------------\n";
  WriteCdromFilters(sources.root, report);
  report += "\n----------     USB Devices     ----------\n";
  WriteUsbDevices(sources.root, report);
  report += "\n----------     FIREWIRE Devices     ----------\n";
  WriteFireWireDevices(sources.root, report);
  report += "\n---------------- Other Installed Applications -------------------------\n";
  ListInstalledApplications(sources.applicationFolders, report);
  return report;
}

bool WriteReport(const std::string& path, const ContactData& contact, bool arranger,
                 const ReportSources& sources, ReportOutcome& outcome) {
  // Opening comes first, so a path that cannot be written fails before any robot is asked and
  // leaves outcome untouched. Binary mode keeps the C library from changing the line ends itself.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const std::string text = ComposeReport(contact, arranger, sources, outcome);
  std::string onDisk;
  // Room for one added CR per 16 characters: 1600 characters reserve 1700 bytes. Shorter lines
  // only cost a reallocation.
  onDisk.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // Each "\n" gets its CR here, so the sections must be composed with a plain "\n".
    if (c == '\n') onDisk += '\r';
    onDisk += c;
  }
  const bool written = std::fwrite(onDisk.data(), 1, onDisk.size(), file) == onDisk.size();
  // Buffered bytes may reach the disk only at fclose, so its result counts too. It stands first so
  // that the file is closed even after a short write.
  return std::fclose(file) == 0 && written;
}

ReportSources MachineSources(const std::string& programFolder) {
  ReportSources sources;
  sources.folders.programFolder = programFolder;
  sources.folders.dataFolder = DataFolder() + "/";
  sources.version = UtilityLibraryVersionReader(programFolder);
  // The channel is only borrowed; ReportSources does not own it.
  sources.printers = &SystemPrinters();
  sources.applicationFolders = DesktopEntryFolders();
  sources.isAdministrator = IsLocalAdministrator;
  // root and diskFolder keep their defaults, so disk space is asked for ".", the current working
  // folder.
  return sources;
}

}  // namespace velto::report
