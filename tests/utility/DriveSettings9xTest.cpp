/*
 * Checks DriveSetting9x, which reads or writes three settings of the CD drive with a given letter,
 * against registry entries the fixture makes. Each device gets an entry under the dynamic data key
 * that names its hardware key, and the hardware key under the local machine key holds the letter.
 * The tests then look at the returned values, or at the stored bytes through Stored.
 */
#include "utility/DriveSettings9x.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TempFolder.h"
#include "platform/win/Registry.h"

namespace velto::qzsub {
namespace {

using namespace velto::win;

// A registry store shaped like Windows 9x: two SCSI CD drives, E and F, and
// a device that is no SCSI device.
class DriveSettings9xTest : public ::testing::Test {
protected:
  void SetUp() override {
    // This device has a letter too, so a search by letter alone would find C; the hardware key is
    // what must rule it out.
    AddDevice("0001", "ESDI\\DISK", "C");
    AddDevice("0002", "SCSI\\TEAC_CD-W552E\\ROOT", "E");
    AddDevice("0003", "SCSI\\PLEXTOR_PX-716A\\ROOT", "F");
  }
  void AddDevice(const std::string& entry, const std::string& hardwareKey,
                 const std::string& letter) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_DYN_DATA, "Config Manager\\Enum\\" + entry, &key), ERROR_SUCCESS);
    RegSetValueEx(key, "HardwareKey", REG_SZ, hardwareKey.c_str(),
                  static_cast<std::uint32_t>(hardwareKey.size()));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Enum\\" + hardwareKey, &key), ERROR_SUCCESS);
    // Length 1 stores the letter without its terminating null.
    RegSetValueEx(key, "CurrentDriveLetterAssignment", REG_SZ, letter.c_str(), 1);
    RegCloseKey(key);
  }
  // Gives the raw bytes of a value, or the text <missing> when the query fails. size goes in as
  // the room in data and comes back as the stored length, so substr cuts off the unused zeros.
  std::string Stored(const std::string& hardwareKey, const std::string& name) {
    HKEY key = 0;
    RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Enum\\" + hardwareKey, &key);
    std::string data(8, '\0');
    std::uint32_t size = 8;
    const long status = RegQueryValueEx(key, name, nullptr, data.data(), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? data.substr(0, size) : "<missing>";
  }
  velto::testing::ScopedDataFolder data;
};

TEST_F(DriveSettings9xTest, ReadsDefaultsForValuesThatAreMissing) {
  // 0x7777 is none of the defaults, so the checks below prove that each output was written.
  std::int32_t disconnect = 0x7777, sync = 0x7777, autoInsert = 0x7777;
  EXPECT_EQ(DriveSetting9x("F", false, &disconnect, &sync, &autoInsert), 1);
  EXPECT_EQ(disconnect, 1);
  EXPECT_EQ(sync, 0);
  EXPECT_EQ(autoInsert, 0);
}

TEST_F(DriveSettings9xTest, WritesTheLowBytesOfTheDriveWithThatLetter) {
  // One byte is kept of each number: 0x100 is stored as 0 and 0x101 as 1. The name "Foo" reaches
  // drive F by its first letter.
  std::int32_t disconnect = 0x100, sync = 0x101, autoInsert = 1;
  EXPECT_EQ(DriveSetting9x("Foo", true, &disconnect, &sync, &autoInsert), 1);
  EXPECT_EQ(Stored("SCSI\\PLEXTOR_PX-716A\\ROOT", "SyncDataXfer"), std::string("\x01", 1));
  EXPECT_EQ(Stored("SCSI\\PLEXTOR_PX-716A\\ROOT", "Disconnect"), std::string("\0", 1));
  EXPECT_EQ(Stored("SCSI\\TEAC_CD-W552E\\ROOT", "SyncDataXfer"), "<missing>");
  // Cleared to -1 so that the values read back cannot be left over from the write.
  disconnect = sync = autoInsert = -1;
  EXPECT_EQ(DriveSetting9x("F", false, &disconnect, &sync, &autoInsert), 1);
  EXPECT_EQ(disconnect, 0);
  EXPECT_EQ(sync, 1);
  EXPECT_EQ(autoInsert, 1);
}

TEST_F(DriveSettings9xTest, OnlySCSIDrivesWithTheExactLetterCount) {
  std::int32_t disconnect = 5;
  EXPECT_EQ(DriveSetting9x("C", false, &disconnect, nullptr, nullptr), 0);  // not SCSI
  EXPECT_EQ(DriveSetting9x("e", false, &disconnect, nullptr, nullptr), 0);  // letter case counts
  EXPECT_EQ(DriveSetting9x("", false, &disconnect, nullptr, nullptr), 0);
  EXPECT_EQ(disconnect, 5);
}

// A plain TEST without the fixture, so SetUp adds no devices and there is no list to search.
TEST(DriveSettings9xEmptyStoreTest, NoDeviceListFindsNoDrive) {
  velto::testing::ScopedDataFolder data;
  std::int32_t disconnect = 5;
  EXPECT_EQ(DriveSetting9x("E", false, &disconnect, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace velto::qzsub
