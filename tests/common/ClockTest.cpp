/*
 * Checks how a time scale shortens nominal durations, where the scale and the current time come
 * from, and which folder holds the program's data. The forced scale and the environment variables
 * belong to the whole process, so a test that sets one puts it back at its end. A forced scale of
 * -1 gives way to the environment again.
 */
#include "common/Clock.h"
#include "common/DataFolder.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "TempFolder.h"

namespace velto {
namespace {

TEST(Clock, ScalesNominalDurations) {
  SetTimeScaleForTesting(0.01);
  EXPECT_EQ(ScaledMs(60000), 600);
  EXPECT_EQ(ScaledMs(-5), 0);
  SetTimeScaleForTesting(0);
  EXPECT_EQ(ScaledMs(60000), 0);
  SetTimeScaleForTesting(-1);
}

// At scale 0.001 a nominal 2000 ms would be 2 ms and becomes kShortestTimerMs instead. A nominal
// time of 1 or 2 ms is not stretched to that floor, and even nominal 0 gives 1 ms.
TEST(Clock, TimerIntervalsKeepAFloorOnAFastClock) {
  const struct {
    double scale;
    std::int64_t nominal;
    std::int64_t real;
  } cases[] = {{0, 1000, kShortestTimerMs}, {0, 1, 1},     {0, 0, 1},   {0.001, 2000, kShortestTimerMs},
               {0.01, 2000, 20},             {1, 500, 500}, {1, 2, 2},   {3, 1, 3}};
  for (const auto& c : cases) {
    SetTimeScaleForTesting(c.scale);
    EXPECT_EQ(ScaledTimerMs(c.nominal), c.real) << c.scale << " " << c.nominal;
  }
  SetTimeScaleForTesting(-1);
}

// Zero is a valid scale, while an empty, non-numeric or negative text falls back to 1.
TEST(Clock, ReadsTheScaleFromTheEnvironment) {
  const struct {
    const char* text;
    double scale;
  } cases[] = {{"0.5", 0.5}, {"0", 0.0}, {"", 1.0}, {"fast", 1.0}, {"-2", 1.0}};
  for (const auto& c : cases) {
    ::setenv("VELTODVD_TIME_SCALE", c.text, 1);
    SetTimeScaleForTesting(-1);  // read the environment again
    EXPECT_DOUBLE_EQ(TimeScale(), c.scale) << c.text;
  }
  ::unsetenv("VELTODVD_TIME_SCALE");
  SetTimeScaleForTesting(-1);
}

TEST(Clock, StandsStillWhileTheFakeNowFileExists) {
  testing::TempFolder folder;
  const std::string file = folder.File("now");
  ::setenv("VELTODVD_FAKE_NOW_FILE", file.c_str(), 1);
  const std::int64_t before = Clock::Instance().NowMs();
  EXPECT_GT(before, 1600000000000) << "no file yet: the wall clock";
  folder.Write("now", "1234567\n");
  EXPECT_EQ(Clock::Instance().NowMs(), 1234567);
  folder.Write("now", "1234600");
  EXPECT_EQ(Clock::Instance().NowMs(), 1234600);
  std::filesystem::remove(file);
  EXPECT_GE(Clock::Instance().NowMs(), before);
  ::unsetenv("VELTODVD_FAKE_NOW_FILE");
}

TEST(DataFolder, FollowsVeltodvdHomeElseXdg) {
  testing::TempFolder xdg;
  {
    // Lives in its own block so that its folder no longer decides the answer when XDG_DATA_HOME is
    // tried.
    testing::ScopedDataFolder home;
    EXPECT_EQ(DataFolder(), home.Folder().Path());
  }
  ::setenv("XDG_DATA_HOME", xdg.Path().c_str(), 1);
  EXPECT_EQ(DataFolder(), xdg.Path() + "/VeltoDVD");
  EXPECT_TRUE(std::filesystem::is_directory(xdg.Path() + "/VeltoDVD"));
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace velto
