// The write speed for a blank, the reader's speed arithmetic and the
// battery verdict, without an engine.

#include "app/engine/DriveNames.h"
#include "app/engine/WriteSpeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTestSupport.h"
#include "app/shell/DriveTable.h"
#include "app/shell/JobRecord.h"

namespace velto {
namespace {

// The initializer runs before main, so the application is registered before gtest starts any test;
// the pointer itself is not read again.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// One row of the table for ChooseWriteSpeed. A limit of 0 or a negative one leaves the list
// uncapped; name only labels a failure.
struct ChoiceCase {
  const char* name;
  std::vector<std::int32_t> list;
  std::int32_t limit;
  std::int32_t requested;
  std::int32_t expected;
};

class WriteSpeedChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(WriteSpeedChoice, PicksFromTheList) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(ChooseWriteSpeed(c.list, c.limit, c.requested), c.expected) << c.name;
}

// Both lists ascend, so the first entry is the slowest speed and the last the fastest; the
// expectations below count on that.
const std::vector<std::int32_t> kCdR = {4, 8, 16, 24, 32, 40, 48};
const std::vector<std::int32_t> kCdRw = {4, 10, 12, 16, 24};

// A request of 20 lies between 16 and 24 and falls to 16. The codes 0x20000000 and 0x10000000 are
// compared as plain numbers, so they exceed every entry and give 48. With limit 10 on kCdRw a
// request of 24 ends at 10, although 24 is in the list. A request of 2 is raised to 4 when the
// limit is 8, but stays 2 when the limit is 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteSpeedChoice,
    ::testing::Values(ChoiceCase{"between entries: the next lower", kCdR, 0, 20, 16},
                      ChoiceCase{"Max: the highest", kCdR, 0, SpeedMax, 48},
                      ChoiceCase{"below every entry: the first", kCdR, 0, 2, 4},
                      ChoiceCase{"Medium: above every entry", kCdR, 0, 0x20000000, 48},
                      ChoiceCase{"Min: above every entry", kCdR, 0, 0x10000000, 48},
                      ChoiceCase{"the disc's limit caps Max", kCdRw, 10, SpeedMax, 10},
                      ChoiceCase{"the disc's limit caps a request", kCdRw, 10, 24, 10},
                      ChoiceCase{"a failed limit is no limit", kCdRw, -9, SpeedMax, 24},
                      ChoiceCase{"2x on a disc for more than 4x", {1, 2, 4}, 8, 2, 4},
                      ChoiceCase{"2x on a disc for 4x stays", {1, 2, 4}, 4, 2, 2},
                      ChoiceCase{"no list", {}, 0, SpeedMax, 0}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) {
      // gtest accepts only letters, digits and underscores in a parameter name, so the index is
      // used instead of the descriptive text with its blanks and colons.
      return "Case" + std::to_string(info.index);
    });

// The list is optional: types 94 and 187 name none. Type 93 brings its own speeds in fixed, which
// PickWriteSpeed can use without asking the engine.
TEST(WriteSpeed, TheDiscTypeNamesTheList) {
  EXPECT_EQ(SpeedSourceForDiscType(5).list, SpeedListKind::CdR);
  EXPECT_EQ(SpeedSourceForDiscType(88).list, SpeedListKind::CdR);
  EXPECT_FALSE(SpeedSourceForDiscType(5).limitedByDisc);
  EXPECT_EQ(SpeedSourceForDiscType(89).list, SpeedListKind::CdRw);
  EXPECT_TRUE(SpeedSourceForDiscType(6).limitedByDisc);
  EXPECT_EQ(SpeedSourceForDiscType(10).list, SpeedListKind::DvdR);
  EXPECT_EQ(SpeedSourceForDiscType(79).list, SpeedListKind::DvdRw);
  EXPECT_TRUE(SpeedSourceForDiscType(77).limitedByDisc);
  EXPECT_FALSE(SpeedSourceForDiscType(94).list.has_value());
  EXPECT_EQ(SpeedSourceForDiscType(93).fixed, (std::vector<std::int32_t>{1, 2}));
  EXPECT_FALSE(SpeedSourceForDiscType(187).list.has_value());
  EXPECT_TRUE(SpeedSourceForDiscType(187).fixed.empty());
}

// The tests below address the drive they add as index 0, so they rely on a drive table that is
// empty when each of them starts.
class PickWithoutEngine : public testing::JobTablesTest {};

// With 300000 as the size the request comes back unchanged, even though it is a code and not a
// speed. With 39999 the disc counts as small and Max turns into 4.
TEST_F(PickWithoutEngine, ARecorderSetByClassKeepsTheRequestUnlessTheDiscIsSmall) {
  DriveInfo classesOnly;
  classesOnly.Model = 8000;
  Drives().Add(classesOnly, KindCdR);
  EXPECT_EQ(PickWriteSpeed(0, 0, 5, 0x20000000, 300000), 0x20000000);
  EXPECT_EQ(PickWriteSpeed(0, 0, 5, SpeedMax, 39999), 4);
}

// For type 5 no list arrives, so the result is 0, as in the "no list" case above. Type 93 still
// has its fixed 1 and 2, from which Max takes 2.
TEST_F(PickWithoutEngine, ListsTheEngineCannotGiveLeaveOnlyTheFixedOnes) {
  DriveInfo recorder;
  recorder.Capabilities = 0x7F07;
  Drives().Add(recorder, KindDvdRw);
  EXPECT_EQ(PickWriteSpeed(0, 0, 5, SpeedMax, 300000), 0);
  EXPECT_EQ(PickWriteSpeed(0, 0, 93, SpeedMax, 12000000), 2);
  EXPECT_EQ(PickWriteSpeed(0, 0, 94, 1, 12000000), 1);
  EXPECT_EQ(PickWriteSpeed(0, 7, 93, SpeedMax, 12000000), 2) << "an unknown drive";
}

// --- The reader's speed ---

TEST(ReaderSpeed, AReaderDelivering7504SectorsIn4SecondsFeeds16x) {
  // 7504 sectors in 4000 ms are 1876 per second, and divided by the 75 sectors per second of 1x
  // that is 25.0133.
  const double rate = ReaderRateFactor(7504, 4000, false);
  EXPECT_NEAR(rate, 25.0133, 0.0001);
  // 25.0133 lies above 24 and not above 30, which gives target 20. The fastest entry of the list
  // that does not exceed 20 is 16.
  EXPECT_EQ(ReaderTargetSpeed(rate), 20);
  EXPECT_EQ(FastestFedSpeed({4, 8, 16, 24}, ReaderTargetSpeed(rate)), 16);
  // Sharing the bus leaves three quarters of the rate: 25.0133 * 0.75 = 18.76. That is at least
  // 14.5 but not above 19, so the target drops from 20 to 12.
  const double shared = SharedBusRate(rate, 1, 25, 1);
  EXPECT_NEAR(shared, 18.76, 0.001);
  EXPECT_EQ(ReaderTargetSpeed(shared), 12);
}

// The second and fourth arguments are the two hosts and must be equal; the third is the bus type,
// and 2 is the one exempt here. Only the last call meets both conditions, so 20 becomes 15.
TEST(ReaderSpeed, OnlyTheSameHostOnANonScsiBusIsShared) {
  EXPECT_DOUBLE_EQ(SharedBusRate(20, 1, 25, 0), 20);
  EXPECT_DOUBLE_EQ(SharedBusRate(20, 1, 2, 1), 20);
  EXPECT_DOUBLE_EQ(SharedBusRate(20, 0, 25, 0), 15);
}

// 7504 sectors in one second count as about 11.77 on the DVD scale, where the CD scale would give
// about 100.
TEST(ReaderSpeed, ADvdCountsBy80Over17) {
  EXPECT_NEAR(ReaderRateFactor(7504, 1000, true), 7504.0 * 80 / 17 / 3000, 1e-9);
}

// The edges are not all alike. At 30, 24 and 19 the rate must be above the edge to get the higher
// target, while 14.5, 8, 5 and 1.5 already get it when equal. Changing a comparison moves exactly
// these values.
TEST(ReaderSpeed, TheTargetTableAtItsEdges) {
  const std::vector<std::pair<double, int>> cases = {
      {30.01, 24}, {30, 20},    {24.01, 20}, {24, 16}, {19.01, 16}, {19, 12},
      {14.5, 12},  {14.49, 10}, {12, 10},    {10, 8},  {8, 6},      {7.99, 4},
      {5, 4},      {4.99, 2},   {3, 2},      {1.5, 1}, {1.49, 0},   {0, 0}};
  for (const auto& [rate, target] : cases) EXPECT_EQ(ReaderTargetSpeed(rate), target) << rate;
}

// A result of 0 means that no entry is slow enough for the reader, or that the list is empty.
TEST(ReaderSpeed, TheResultIsTheFastestListEntryTheReaderFeeds) {
  EXPECT_EQ(FastestFedSpeed({4, 8, 16, 24, 32}, 24), 24);
  EXPECT_EQ(FastestFedSpeed({4, 8, 16, 24, 32}, 12), 8);
  EXPECT_EQ(FastestFedSpeed({4, 8}, 2), 0) << "too slow for the slowest speed";
  EXPECT_EQ(FastestFedSpeed({}, 24), 0);
}

// The result is the smaller of the wanted length and the track length less 16: 7000 gives 6984,
// and 7516 is the shortest track that still allows 7500. Blocks hold 16 sectors, so 7500 takes 469
// blocks or 7504 sectors, the count in the rate tests above. A track shorter than 16 gives a
// negative number, which callers must expect.
TEST(ReaderSpeed, TheTimedStretchEndsInsideTheTrack) {
  EXPECT_EQ(SectorsToMeasure(7500, 9000), 7500);
  EXPECT_EQ(SectorsToMeasure(7500, 7516), 7500);
  EXPECT_EQ(SectorsToMeasure(7500, 7000), 6984);
  // The last block of 7500 starts at 7488 and would run past a track of 7503.
  EXPECT_EQ(SectorsToMeasure(7500, 7503), 7487);
  EXPECT_EQ(SectorsToMeasure(7500, 16), 0);
  EXPECT_LT(SectorsToMeasure(7500, 0), 0);
}

// The elapsed time is divided by the clock's scale, 20 / 0.01 = 2000, and raised to at least 1 ms
// so that it can serve as a divisor. A scale of 0 cannot divide, so the time stays as it is.
TEST(ReaderSpeed, ElapsedTimeIsNominalAndNeverZero) {
  EXPECT_EQ(NominalElapsedMs(0, 1), 1);
  EXPECT_EQ(NominalElapsedMs(2345, 1), 2345);
  EXPECT_EQ(NominalElapsedMs(20, 0.01), 2000);
  EXPECT_EQ(NominalElapsedMs(7, 0), 7) << "an instant clock has no nominal time";
  EXPECT_TRUE(std::isfinite(ReaderRateFactor(7504, 0, false)));
}

// The rate is rounded to one decimal and written with a comma. A recorder speed of 0 drops the
// second half of the text.
TEST(ReaderSpeed, TheMeasuredText) {
  EXPECT_EQ(MeasuredSpeedText(25.0133, 16, false),
            "Gemeten snelheid: 25,0x  Max. recordersnelheid: 16x");
  EXPECT_EQ(MeasuredSpeedText(1.24, 0, false), "Gemeten snelheid: 1,2x");
  EXPECT_EQ(MeasuredSpeedText(11.77, 8, true),
            "Gemeten snelheid: 11,8x (DVD)  Max. recordersnelheid: 8x (DVD)");
}

// --- The battery ---

TEST(Battery, TheVerdictOnAReading) {
  EXPECT_EQ(BatteryVerdict(std::nullopt, 600), kBatteryNone);
  BatteryReading reading;
  reading.lowestStartSeconds = 300;
  reading.remainingSeconds = 3600;
  // None of these three values counts as running on the battery, so the remaining time plays no
  // part.
  for (const std::int32_t mains : {1, 8, -1}) {
    reading.powerSource = mains;
    EXPECT_EQ(BatteryVerdict(reading, 600), kBatteryNotInUse) << mains;
  }
  reading.powerSource = 2;
  EXPECT_EQ(BatteryVerdict(reading, 600), kBatteryEnough);
  // The remaining time must exceed the job's by more than ten seconds: 3590 + 10 reaches 3600 and
  // fails, 3589 + 10 stays one below it.
  EXPECT_EQ(BatteryVerdict(reading, 3590), kBatteryTooWeak) << "ten seconds to spare";
  EXPECT_EQ(BatteryVerdict(reading, 3589), kBatteryEnough);
  reading.lowestStartSeconds = 3600;
  EXPECT_EQ(BatteryVerdict(reading, 60), kBatteryTooWeak) << "not above the lowest start time";
  reading.lowestStartSeconds = 0;
  // Adding the ten seconds to INT32_MAX does not fit in 32 bits; a wrapped sum would turn negative
  // and pass for enough.
  EXPECT_EQ(BatteryVerdict(reading, INT32_MAX), kBatteryTooWeak);
}

// Three ways to end without a verdict: a drive without the battery flag, a flagged drive that
// gives no reading, and an index outside the table.
TEST_F(PickWithoutEngine, ADriveWithoutBatteryOrReadingIsNotChecked) {
  DriveInfo recorder;
  Drives().Add(recorder, KindDvdRw);
  EXPECT_EQ(CheckDriveBattery(0, 600), kBatteryNone);
  Drives()[0].Battery = 1;
  EXPECT_EQ(CheckDriveBattery(0, 600), kBatteryNone) << "no engine, no reading";
  EXPECT_EQ(CheckDriveBattery(-1, 600), kBatteryNone);
}

// The code is matched as a whole and not bit by bit: 8193 contains the bit of 8192 and still has
// no name.
TEST(LinkTech, Names) {
  EXPECT_EQ(LinkTechName(8192), "BURN-Proof");
  EXPECT_EQ(LinkTechName(0x40000), "SeamlessLink");
  EXPECT_EQ(LinkTechName(0x200000), "BUR Protection");
  EXPECT_EQ(LinkTechName(0), "");
  EXPECT_EQ(LinkTechName(8193), "");
}

}  // namespace
}  // namespace velto
