/*
 * Runs the Qz unit calls against a simulated bench of drives and compares the answers with fixed
 * expectations. The fixture supplies the open handle and a Change helper, through which tests edit
 * or read the bench state behind the API. Most tests call the API with a unit id and check the
 * return code together with the output buffers. Scan positions and unit ids are separate things:
 * QzUnitByIndex turns the first into the second, and a new scan can move a unit to another
 * position.
 */
#include <cstring>
#include <string>

#include "EngineTestBench.h"
#include "platform/bench/Faults.h"

namespace velto::testing {
namespace {

using UnitCallsTest = EngineTest;

// One row of the scan test; letter, target and host are the parts expected inside the packed value
// of QzUnitAddress.
struct ExpectedUnit {
  int id;
  int type;
  int capabilities;
  char letter;
  int host;
  int target;
  const char* name;  // as the drive table splits the unit name: all but the last 4 characters
  const char* firmware;
};

// Rows stand in scan order, because the row number is also the index given to QzUnitByIndex. The
// last four share name and firmware, so only id, letter, host and target tell them apart.
constexpr ExpectedUnit kDefaultUnits[] = {
    {1001, 7, 0x101, 'D', 0, 0, "LUMIRA DVD-ROM LD-1648", "1.20"},
    {1002, 9, 0x7F07, 'E', 1, 0, "OPTIVEX DVR-2216A", "2.05"},
    {1003, 9, 0x7F07, 'F', 1, 1, "OPTIVEX DVR-2216A", "2.05"},
    {1004, 9, 0x7F07, 'G', 7, 0, "OPTIVEX DVR-2216A", "2.05"},
    {1005, 9, 0x7F07, 'H', 7, 1, "OPTIVEX DVR-2216A", "2.05"},
};

// Strips trailing spaces only; a text of nothing but spaces becomes empty and ends the loop.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST_F(UnitCallsTest, ScanReportsEveryUnitOfTheDefaultBench) {
  for (int index = 0; index < 5; ++index) {
    const ExpectedUnit& expected = kDefaultUnits[index];
    SCOPED_TRACE(expected.id);
    const int unit = QzUnitByIndex(index);
    // Stops the test on a wrong id, since the checks below would then query another unit.
    ASSERT_EQ(unit, expected.id);
    int capabilities = 0;
    EXPECT_EQ(QzUnitType(unit, &capabilities), expected.type);
    EXPECT_EQ(capabilities, expected.capabilities);
    // The address packs letter, a zero byte, target and host from the lowest byte up. Unit 1005
    // gives 'H' (0x48), target 1 and host 7, hence 0x07010048. The unsigned cast keeps the shifts
    // free of sign extension.
    const auto address = static_cast<std::uint32_t>(QzUnitAddress(unit));
    EXPECT_EQ(address & 255, static_cast<std::uint32_t>(expected.letter));
    EXPECT_EQ((address >> 8) & 255, 0u);
    EXPECT_EQ((address >> 16) & 255, static_cast<std::uint32_t>(expected.target));
    EXPECT_EQ((address >> 24) & 255, static_cast<std::uint32_t>(expected.host));
    EXPECT_EQ(QzUnitBus(unit), QZ_BUS_ATAPI);
    EXPECT_GT(QzUnitModel(unit), 0);
    char name[QZ_UNIT_NAME_SIZE];
    // Filling with a nonzero byte means the terminator has to come from the call, not from a
    // buffer that happened to hold zeros.
    std::memset(name, 0x7F, sizeof name);
    ASSERT_EQ(QzUnitName(unit, name), QZ_OK);
    const std::string text(name);
    // Without more than four characters, size() - 4 below could wrap around, as it is unsigned.
    ASSERT_GT(text.size(), 4u);
    EXPECT_EQ(Trimmed(text.substr(0, text.size() - 4)), expected.name);
    EXPECT_EQ(text.substr(text.size() - 4), expected.firmware);
    EXPECT_EQ(QzUnitCdText(unit), 'U');
    EXPECT_EQ(QzUnitHasBattery(unit), 0);
    EXPECT_EQ(QzUnitDeviceClass(unit), QZ_DEVICE_OPTICAL);
  }
  // Last, the tape unit, which answers as a tape unit.
  EXPECT_EQ(QzUnitByIndex(5), 1006);
  EXPECT_EQ(QzUnitDeviceClass(1006), QZ_DEVICE_TAPE);
  // Six units occupy indexes 0 to 5, so 6 is the first index past the end.
  EXPECT_EQ(QzUnitByIndex(6), QZ_ERR_NO_UNIT);
  EXPECT_EQ(QzUnitByIndex(-1), QZ_ERR_NO_UNIT);
  EXPECT_EQ(QzUnitType(4711, nullptr), QZ_ERR_NO_UNIT);
}

// Each list call returns the number of speeds and puts a zero after the last one: seven CD speeds
// fill entries 0 to 6 and entry 7 is 0.
TEST_F(UnitCallsTest, RecordersReportTheirSpeedsAndLinkTechnology) {
  int speeds[QZ_SPEED_LIST_SIZE];
  EXPECT_EQ(QzWriteSpeedsCD(1002, speeds), 7);
  EXPECT_EQ(speeds[0], 4);
  EXPECT_EQ(speeds[6], 48);
  EXPECT_EQ(speeds[7], 0);
  EXPECT_EQ(QzWriteSpeedsCDRW(1002, speeds), 4);
  EXPECT_EQ(speeds[3], 24);
  EXPECT_EQ(QzWriteSpeedsDVDR(1002, speeds), 6);
  EXPECT_EQ(speeds[5], 16);
  EXPECT_EQ(QzWriteSpeedsDVDRW(1002, speeds), 5);
  EXPECT_EQ(QzWriteSpeedsCD(1001, speeds), 0);
  // The buffer still held DVD-RW speeds from the call before, so a zero here shows that an empty
  // list is terminated too.
  EXPECT_EQ(speeds[0], 0);
  EXPECT_EQ(QzUnitLinkTech(1002), 8192);
  EXPECT_EQ(QzUnitLinkTech(1001), 0);
  EXPECT_EQ(QzMaxSpeedMode(1002), 0);
}

TEST_F(UnitCallsTest, SpeedListsNeverOverrunTheCallersBuffer) {
  Change([](bench::BenchState& state) {
    bench::Unit* unit = bench::FindUnit(state, 1002);
    // Emptied first so that the unit holds exactly the 200 speeds 1 to 200, more than the caller's
    // list can take.
    unit->speedsCdR.clear();
    for (int speed = 1; speed <= 200; ++speed) unit->speedsCdR.push_back(speed);
  });
  // One element more than the API asks for; the -99 in it changes if the call writes past
  // QZ_SPEED_LIST_SIZE. The list must be cut to leave its last regular slot for the zero.
  int speeds[QZ_SPEED_LIST_SIZE + 1];
  speeds[QZ_SPEED_LIST_SIZE] = -99;
  EXPECT_EQ(QzWriteSpeedsCD(1002, speeds), QZ_SPEED_LIST_SIZE - 1);
  EXPECT_EQ(speeds[QZ_SPEED_LIST_SIZE - 1], 0);
  EXPECT_EQ(speeds[QZ_SPEED_LIST_SIZE], -99);
}

TEST_F(UnitCallsTest, UnpluggedUnitLeavesTheNextScan) {
  Change([](bench::BenchState& state) {
    bench::FindUnit(state, 1003)->faults.push_back(bench::Fault{"unplugged", 0, 0, false, {}});
  });
  // The fault shows at once in calls by id, before any new scan. The scan then counts five units
  // instead of six, and 1004 moves up from index 3 to index 2.
  EXPECT_EQ(QzUnitModel(1003), QZ_ERR_NOT_READY);
  ASSERT_EQ(QzScanBuses(), 5);
  EXPECT_EQ(QzUnitByIndex(2), 1004);
}

TEST_F(UnitCallsTest, PropertiesAndBatteryComeFromTheBench) {
  Change([](bench::BenchState& state) {
    bench::Unit* unit = bench::FindUnit(state, 1002);
    unit->properties = 2;
    unit->maxSpeedMode = true;
    // The values come back below in this order: lowest 600, charge 40, remaining 1800, source 2,
    // charging 1. Outputs passed as null are skipped.
    unit->battery = bench::Battery{true, 600, 40, 1800, 2, 1};
  });
  int properties[QZ_UNIT_PROPERTY_COUNT] = {};
  ASSERT_EQ(QzUnitProperties(1002, properties), QZ_OK);
  EXPECT_EQ(properties[0], 2);
  EXPECT_EQ(QzMaxSpeedMode(1002), 1);
  EXPECT_EQ(QzUnitHasBattery(1002), 1);
  int lowest = 0, charge = 0, remaining = 0, source = 0, charging = 0;
  ASSERT_EQ(QzBatteryStatus(handle_, 1002, &lowest, &charge, nullptr, &remaining, &source, nullptr,
                            &charging, nullptr),
            QZ_OK);
  EXPECT_EQ(lowest, 600);
  EXPECT_EQ(charge, 40);
  EXPECT_EQ(remaining, 1800);
  EXPECT_EQ(source, 2);
  EXPECT_EQ(charging, 1);
  EXPECT_LT(QzBatteryStatus(handle_, 1003, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            0);
}

// A second argument of -1 takes the lock and 0 frees it. Locking again from the owning handle
// succeeds but does not count: after two locks, one free is enough for the other handle to get in.
// A handle that is not the owner can neither take nor free the lock, and closing the owner
// releases it.
TEST_F(UnitCallsTest, LockBelongsToOneHandleUntilFreedOrClosed) {
  const int other = QzOpenHandle();
  ASSERT_EQ(QzLockUnit(handle_, 1002, -1), QZ_OK);
  EXPECT_EQ(QzLockUnit(handle_, 1002, -1), QZ_OK);
  EXPECT_EQ(QzLockUnit(other, 1002, -1), QZ_ERR_UNIT_BUSY);
  EXPECT_EQ(QzLockUnit(other, 1002, 0), QZ_ERR_UNIT_BUSY);
  ASSERT_EQ(QzLockUnit(handle_, 1002, 0), QZ_OK);
  ASSERT_EQ(QzLockUnit(other, 1002, -1), QZ_OK);
  QzCloseHandle(other);
  EXPECT_EQ(QzLockUnit(handle_, 1002, -1), QZ_OK);
  EXPECT_EQ(QzLockUnit(-5, 1002, -1), QZ_ERR_HANDLE);
}

// Unlike handle locks, reservations count: two calls with -1 need two with 0. After the first
// release the reservation's pid is still nonzero, after the second it is 0.
TEST_F(UnitCallsTest, ReservationsNestWithinTheProcess) {
  EXPECT_EQ(QzReserveUnit(1002, -1), QZ_OK);
  EXPECT_EQ(QzReserveUnit(1002, -1), QZ_OK);
  EXPECT_EQ(QzReserveUnit(1002, 0), QZ_OK);
  bool reserved = false;
  Change([&](bench::BenchState& state) {
    reserved = bench::FindUnit(state, 1002)->reservation.pid != 0;
  });
  EXPECT_TRUE(reserved);
  EXPECT_EQ(QzReserveUnit(1002, 0), QZ_OK);
  Change([&](bench::BenchState& state) {
    reserved = bench::FindUnit(state, 1002)->reservation.pid != 0;
  });
  EXPECT_FALSE(reserved);
}

TEST(SupportedUnitsTest, TableEndsAndMarksEntriesToSkip) {
  int flags = 0, skipped = 0, entries = 0;
  char vendor[QZ_SUPPORTED_VENDOR_SIZE], model[QZ_SUPPORTED_MODEL_SIZE];
  int cdr[QZ_SUPPORTED_SPEEDS];
  // The walk has no known length and ends at the first index that does not return QZ_OK. Outputs
  // that are not needed are passed as null.
  for (int index = 0; QzSupportedUnit(index, &flags, nullptr, vendor, model, nullptr, cdr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr) == QZ_OK;
       ++index) {
    ++entries;
    // A flags value of 255 marks an entry to skip; it still returns QZ_OK, so it counts in entries
    // as well.
    if (flags == 255) ++skipped;
    EXPECT_LT(std::strlen(vendor), sizeof vendor);
    EXPECT_LT(std::strlen(model), sizeof model);
  }
  EXPECT_GT(entries, 3);
  EXPECT_EQ(skipped, 1);
}

}  // namespace
}  // namespace velto::testing
