/*
 * Tests the collectors that read machine facts from Linux system files and format them for the
 * report. FixtureWorld supplies a root folder with imitations of /proc, /sys and /etc; a test
 * writes the files it needs there, passes the root to a collector and compares the text. Two
 * habits run through the expectations: sources that are missing or too large give a fixed text or
 * a shortened one, and device lists are padded with empty lines or cut to a fixed height.
 */
#include "report/SystemCollectors.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "FixtureWorld.h"

namespace velto::report {
namespace {

using testing::FixtureWorld;

// Counts line ends, so empty padding lines count as well.
int CountLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(SystemSummaryTest, ReadsTheMachinesOwnFigures) {
  FixtureWorld world;
  world.FillTypicalMachine();
  const SystemSummary summary = CollectSystemSummary(world.Root(), world.Folder().Path());
  EXPECT_EQ(summary.osDescription, "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64 (Build 1)");
  EXPECT_EQ(summary.cpuType, "Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz");
  // The rated speed, not the speed of the moment.
  EXPECT_EQ(summary.cpuSpeed, "4100 MHz");
  EXPECT_EQ(summary.memoryTotal, "16314404 KB");
  EXPECT_EQ(summary.memoryAvailable, "12043220 KB");
  // The disk figures come from the real file system under the test folder, so they can be checked
  // for presence but not for a value.
  EXPECT_NE(summary.diskTotal, "?");
  EXPECT_NE(summary.diskAvailable, "?");
}

TEST(SystemSummaryTest, SmallFiguresAreRightAlignedInSevenPlaces) {
  FixtureWorld world;
  // There is no MemAvailable line here, so the available figure falls back to MemFree. 524288 has
  // six digits and gets one space in front, 1024 gets three.
  world.Write("/proc/meminfo", "MemTotal: 524288 kB\nMemFree: 1024 kB\n");
  std::string total, available;
  GetMemoryTexts(world.Root(), total, available);
  EXPECT_EQ(total, " 524288 KB");
  EXPECT_EQ(available, "   1024 KB");
}

TEST(SystemSummaryTest, MissingSourcesGiveFixedTexts) {
  FixtureWorld world;
  // The disk folder does not exist either. Its two figures have a marker of their own, a single
  // question mark instead of three.
  const SystemSummary summary = CollectSystemSummary(world.Root(), world.Folder().File("no/such/folder"));
  EXPECT_EQ(summary.osDescription, "???");
  EXPECT_EQ(summary.cpuType, "???");
  EXPECT_EQ(summary.cpuSpeed, "???");
  EXPECT_EQ(summary.memoryTotal, "???");
  EXPECT_EQ(summary.memoryAvailable, "???");
  EXPECT_EQ(summary.diskTotal, "?");
  EXPECT_EQ(summary.diskAvailable, "?");
}

TEST(SystemSummaryTest, EndlessAndHugeSourcesAreReadOnlyInPart) {
  FixtureWorld world;
  // A processor name far beyond its field, after a megabyte of other lines.
  world.Write("/proc/cpuinfo", std::string(2 * 1024 * 1024, 'x') + "\nmodel name : late\n");
  world.Write("/etc/os-release", "PRETTY_NAME=\"" + std::string(5000, 'D') + "\"\n");
  std::string speed, type;
  GetProcessorTexts(world.Root(), speed, type);
  // The model line lies behind 2 MiB of other text, past the part that is read, so the processor
  // counts as unknown.
  EXPECT_EQ(type, "???");
  EXPECT_LE(DescribeOperatingSystem(world.Root()).size(), 199u);
  // A file that never ends.
  EXPECT_EQ(ReadBoundedFile("/dev/zero", 1000)->size(), 1000u);
}

TEST(SystemSummaryTest, CutsLongProcessorNamesAtTheirFieldWidth) {
  FixtureWorld world;
  world.Write("/proc/cpuinfo", "model name : " + std::string(150, 'C') + "\ncpu MHz : 1999.9\n");
  std::string speed, type;
  GetProcessorTexts(world.Root(), speed, type);
  EXPECT_EQ(type.size(), 99u);
  // The fraction is dropped, not rounded: 1999.9 becomes 1999.
  EXPECT_EQ(speed, "1999 MHz");
}

TEST(AdministratorTest, RootAndAdministeringGroupsCount) {
  EXPECT_TRUE(IsAdministratorOf(0, {}));
  EXPECT_TRUE(IsAdministratorOf(1000, {"users", "sudo"}));
  EXPECT_TRUE(IsAdministratorOf(1000, {"wheel"}));
  // Group names are compared whole: "sudoers" begins with "sudo" but does not count.
  EXPECT_FALSE(IsAdministratorOf(1000, {"users", "cdrom", "sudoers"}));
}

TEST(DriveInfoTest, ListsEachDriveWithItsBusAndFillsTenLines) {
  FixtureWorld world;
  world.AddOpticalDrive("sr0", "/sys/devices/pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0",
                        "HL-DT-ST", "DVDRAM GH24NSD1", "LG00");
  // A USB drive whose port speaks USB 2.0; no vendor string.
  world.Write("/sys/devices/pci0000:00/usb1/1-2/version", " 2.00\n");
  // The USB version file lies further up this drive's own path, at the port 1-2, so the drive has
  // to be traced back to it. " 2.00" is then shown as "Usb 2.0", and the empty vendor leaves no
  // extra space before the model.
  world.AddOpticalDrive("sr1", "/sys/devices/pci0000:00/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0",
                        "", "External DVD", "1.02");
  std::string report;
  WriteDriveInfo(world.Root(), report);
  EXPECT_EQ(report,
            "\n---------------- DRIVE INFO -------------------------\n"
            "/dev/sr0 HL-DT-ST DVDRAM GH24NSD1, FW: LG00, Interface: Atapi\n"
            "/dev/sr1 External DVD, FW: 1.02, Interface: Usb 2.0\n" +
                std::string(8, '\n'));
}

TEST(DriveInfoTest, ADriveWithoutFirmwareCannotBeDescribed) {
  FixtureWorld world;
  world.AddOpticalDrive("sr0", "/sys/devices/platform/host0/0:0:0:0", "V", "M", "R");
  // Empties the firmware file that AddOpticalDrive has just filled. Vendor and model are still
  // there, but the drive is reported as unreadable.
  world.Write("/sys/devices/platform/host0/0:0:0:0/block/sr0/device/rev", "");
  std::string report;
  WriteDriveInfo(world.Root(), report);
  EXPECT_NE(report.find("/dev/sr0: Could not get drive info\n"), std::string::npos);
}

TEST(DriveInfoTest, TwelveDrivesGiveTenLinesInNumberOrder) {
  FixtureWorld world;
  for (int i = 0; i < 12; ++i)
    world.AddOpticalDrive("sr" + std::to_string(i), "/sys/devices/scsi/" + std::to_string(i),
                          "V", "M" + std::to_string(i), "R");
  std::string report;
  WriteDriveInfo(world.Root(), report);
  EXPECT_EQ(CountLines(report), 12);  // the blank line and header, then ten drives
  EXPECT_NE(report.find("/dev/sr9 V M9"), std::string::npos);
  // In plain text order sr10 and sr11 would come right after sr1 and push sr8 and sr9 out of the
  // ten lines. Sorting by number keeps sr0 to sr9.
  EXPECT_EQ(report.find("/dev/sr10"), std::string::npos);
  EXPECT_LT(report.find("/dev/sr2 "), report.find("/dev/sr9 "));
  EXPECT_EQ(report.back(), '\n');
  // The search starts behind the blank line that opens the section. With ten drives there is no
  // room left for padding.
  EXPECT_EQ(report.find("\n\n", 2), std::string::npos);
}

TEST(CdromFiltersTest, NamesTheLoadedModulesOfTheOpticalStack) {
  FixtureWorld world;
  world.Write("/proc/modules",
              "isofs 49152 1 - Live 0x0\nsr_mod 28672 0 - Live 0x0\ncdrom 81920 1 sr_mod, Live 0x0\n"
              "ext4 1 0 - Live 0x0\n");
  std::string report;
  WriteCdromFilters(world.Root(), report);
  // The modules are divided between the two lines by name, and ext4 appears in neither. sr_mod
  // also stands among the users of cdrom in the input, yet it is listed once.
  EXPECT_EQ(report, "Lower Filters:  sr_mod cdrom\nUpper Filters:  isofs\n");
}

TEST(CdromFiltersTest, NothingFoundIsUnknown) {
  FixtureWorld world;
  std::string report;
  WriteCdromFilters(world.Root(), report);
  EXPECT_EQ(report, "Lower Filters:  ???\nUpper Filters:  ???\n");
}

TEST(BusDevicesTest, UsbDevicesWithTheirDescriptionsPaddedToTwentyLines) {
  FixtureWorld world;
  world.AddUsbDevice("1-1", "Logitech", "USB Receiver");
  // A colon in the name marks an interface of a device, so this entry must not get a line.
  world.AddUsbDevice("1-1:1.0", "", "an interface, not a device");
  world.AddUsbDevice("1-2", "", "Hub");
  world.AddUsbDevice("1-3", "", "");
  std::string report;
  WriteUsbDevices(world.Root(), report);
  // The device with neither vendor nor product gives no line at all, which leaves two names and 18
  // empty lines.
  EXPECT_EQ(report, "Logitech USB Receiver\nHub\n" + std::string(18, '\n'));
}

TEST(BusDevicesTest, NoReadableDescriptionAndNoBusDiffer) {
  FixtureWorld world;
  world.AddUsbDevice("1-3", "", "");
  std::string report;
  WriteUsbDevices(world.Root(), report);
  // When the bus has devices but none can be described, the message comes on top of the full
  // padding of 20 lines. Without a bus the message stands alone.
  EXPECT_EQ(report, "Unable to find USB Devices\n" + std::string(20, '\n'));
  std::string noBus;
  WriteFireWireDevices(world.Root(), noBus);
  EXPECT_EQ(noBus, "Unable to find Firewire Devices\n");
}

TEST(BusDevicesTest, AtMostTwentyUsbLines) {
  FixtureWorld world;
  // Thirty devices, ten more than the list can hold.
  for (int i = 10; i < 40; ++i) world.AddUsbDevice("1-" + std::to_string(i), "", "D");
  std::string report;
  WriteUsbDevices(world.Root(), report);
  EXPECT_EQ(report, [] {
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += "D\n";
    return lines;
  }());
}

TEST(BusDevicesTest, FireWireDevicesTakeTenLines) {
  FixtureWorld world;
  world.Write("/sys/bus/firewire/devices/fw1/vendor_name", "Calvora\n");
  world.Write("/sys/bus/firewire/devices/fw1/model_name", "Tape\n");
  // The dot marks a unit inside device fw1, which is passed over like a USB interface.
  world.Write("/sys/bus/firewire/devices/fw1.0/model_name", "unit of fw1\n");
  std::string report;
  WriteFireWireDevices(world.Root(), report);
  EXPECT_EQ(report, "Calvora Tape\n" + std::string(9, '\n'));
}

TEST(InstalledApplicationsTest, NamesOfDesktopEntriesTheUsersFirst) {
  FixtureWorld world;
  const std::string user = world.Folder().File("user/applications");
  const std::string system = world.Folder().File("system/applications");
  world.Folder().Write("user/applications/editor.desktop", "[Desktop Entry]\nName=My Editor\n");
  // Has the same file name as the user's entry, which hides it: the list shows "My Editor" and not
  // "Editor".
  world.Folder().Write("system/applications/editor.desktop", "[Desktop Entry]\nName=Editor\n");
  // Two lines here must be passed over: the Name of the action group that comes first, and the
  // Dutch Name[nl]. The plain Name inside [Desktop Entry] is the one that counts.
  world.Folder().Write("system/applications/b.desktop",
                       "[Desktop Action New]\nName=New Window\n[Desktop Entry]\nName[nl]=Bladeren\n"
                       "Name=Browser\n");
  world.Folder().Write("system/applications/readme.txt", "Name=not an entry\n");
  world.Folder().Write("system/applications/empty.desktop", "[Desktop Entry]\nType=Link\n");
  // A huge entry is read only in part: its name beyond the bound is not found.
  world.Folder().Write("system/applications/huge.desktop",
                       "[Desktop Entry]\n" + std::string(200000, '#') + "\nName=Huge\n");
  std::string report;
  // The user's folder comes first because the earlier folder wins when file names match. The last
  // folder does not exist and is passed over without an error line.
  ListInstalledApplications({user, system, world.Folder().File("missing")}, report);
  EXPECT_EQ(report, "My Editor\nBrowser\n");
}

}  // namespace
}  // namespace velto::report
