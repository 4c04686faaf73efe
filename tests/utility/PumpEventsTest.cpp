/*
 * Counts how often comparing two files lets the program handle its messages. The fixture puts a
 * recording function into the global hook, and each call adds its argument to a shared list that
 * is emptied before a test. The old hook goes back afterwards, as the last test needs the
 * library's own.
 */
#include "utility/PumpEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "utility/QzSub.h"

namespace velto::qzsub {
namespace {

std::vector<std::int32_t> pumped;

void RecordPump(std::int32_t milliseconds) { pumped.push_back(milliseconds); }

// MatchFiles lets the program's messages run once after each block compared.
class MatchFilesPumpTest : public ::testing::Test {
protected:
  void SetUp() override {
    pumped.clear();
    previous = PumpEventsHook;
    PumpEventsHook = RecordPump;
  }
  void TearDown() override { PumpEventsHook = previous; }
  PumpEventsFunction previous = nullptr;
  std::int32_t Match(const std::string& a, const std::string& b) {
    return MatchFiles(folder.Write("a", a).c_str(), folder.Write("b", b).c_str());
  }
  velto::testing::TempFolder folder;
};

TEST_F(MatchFilesPumpTest, PumpsAfterEachOfTheThreeBlocksOfEqualFiles) {
  const std::string content(250000, 'q');
  EXPECT_EQ(Match(content, content), 0);
  EXPECT_EQ(pumped, (std::vector<std::int32_t>{0, 0, 0}));
}

TEST_F(MatchFilesPumpTest, StopsPumpingAtTheDifference) {
  std::string changed(250000, 'q');
  // The first of the three blocks is equal and pumps; the difference lies in the second, which
  // returns before pumping. Index 150000 is reported as 150001, so that 0 can mean equal.
  changed[150000] = 'r';
  EXPECT_EQ(Match(std::string(250000, 'q'), changed), 150001);
  EXPECT_EQ(pumped.size(), 1u);
}

TEST_F(MatchFilesPumpTest, EmptyFilesNeedNoBlock) {
  EXPECT_EQ(Match("", ""), 0);
  EXPECT_TRUE(pumped.empty());
}

TEST(PumpEventsTest, TheLibraryPumpsThroughGoEventsAndCarriesOnWithoutAPump) {
  ASSERT_NE(PumpEventsHook, nullptr);
  PumpEvents(0);
  const PumpEventsFunction pump = PumpEventsHook;
  // With no hook set the call must simply return.
  PumpEventsHook = nullptr;
  PumpEvents(0);
  PumpEventsHook = pump;
}

}  // namespace
}  // namespace velto::qzsub
