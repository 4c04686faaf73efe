// The drive prompt's watch on the engine: what it reads of a drive through
// the caller's handle, and which drives count as free. The engine's answers
// are written by the test (ScriptedEngine.h).

#include "app/engine/EngineDiscWatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "EngineTestSupport.h"
#include "ScriptedEngine.h"
#include "TempFolder.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using testing::ScriptedEngine;

// The two handles differ on purpose: a recorded tray move carries the handle it was sent with, so
// the test can tell the program's handle from the caller's.
constexpr std::int32_t kProgramHandle = 3;
constexpr std::int32_t kCallerHandle = 11;

class EngineDiscWatchTest : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1);
    ScriptedEngine::Install();
    ASSERT_FALSE(HasFatalFailure());
    Drives().ProgramHandle = kProgramHandle;
    for (std::int32_t unit : {5001, 5002}) {
      DriveInfo drive;
      drive.UnitId = unit;
      Drives().Add(drive, KindDvdRw);
      // Indexing alone creates the scripted unit with its default answers, so drive 0 reads from
      // unit 5001 and drive 1 from unit 5002.
      ScriptedEngine::units[unit];
    }
    // Drive 1 now counts as held by a job, which is why its format reads as nullopt and FreeDrives
    // returns just drive 0.
    Drives()[1].UseState = kDriveInUseGood;
  }
  void TearDown() override {
    Drives().ProgramHandle = -1;
    JobTablesTest::TearDown();
    ScriptedEngine::Reset();
    ::unsetenv("VELTODVD_BENCH");
  }

private:
  testing::TempFolder folder_;
};

TEST_F(EngineDiscWatchTest, ReadsTheDriveThroughTheEngine) {
  EngineDiscWatch watch(&ScriptedEngine::client, kCallerHandle);
  // One scripted answer is used up by the first call; the second falls back to the unit's default,
  // ready.
  ScriptedEngine::units[5001].readyAnswers = {QZ_ASK_AGAIN};
  EXPECT_EQ(watch.UnitState(0), QZ_ASK_AGAIN) << "the watch itself asks again";
  EXPECT_EQ(watch.UnitState(0), QZ_READY);
  EXPECT_EQ(watch.DiscFormatCode(0), 187);
  EXPECT_EQ(watch.DiscIdentifier(0), 0x12340F00);
  EXPECT_EQ(watch.DiscFormatCode(1), std::nullopt) << "a drive a job uses is busy";
  EXPECT_EQ(watch.FreeDrives(), (std::vector<int>{0}));

  // A failed disc read must give nullopt for both values, not those read a moment ago.
  ScriptedEngine::units[5001].discResult = QZ_ERR_NOT_READY;
  EXPECT_EQ(watch.DiscFormatCode(0), std::nullopt);
  EXPECT_EQ(watch.DiscIdentifier(0), std::nullopt);
  // Two drives exist, so index 7 is out of range and must be answered without a table entry.
  EXPECT_EQ(watch.UnitState(7), QZ_ERR_NO_UNIT);

  watch.OpenTray(0);
  ASSERT_EQ(ScriptedEngine::trayMoves.size(), 1u);
  EXPECT_EQ(ScriptedEngine::trayMoves[0].mode, QZ_TRAY_EJECT);
  EXPECT_EQ(ScriptedEngine::trayMoves[0].handle, kProgramHandle) << "the program's tray command";
}

TEST_F(EngineDiscWatchTest, WithoutAnEngineNothingIsReadOrMoved) {
  // With a null client the watch still has a valid drive 0, so the refusal comes from the missing
  // engine and not from the index.
  EngineDiscWatch watch(nullptr, kCallerHandle);
  EXPECT_EQ(watch.UnitState(0), QZ_ERR_NO_UNIT);
  EXPECT_EQ(watch.DiscFormatCode(0), std::nullopt);
  watch.OpenTray(0);
  EXPECT_TRUE(ScriptedEngine::trayMoves.empty());
  EXPECT_TRUE(ScriptedEngine::calls.empty());
}

}  // namespace
}  // namespace velto
