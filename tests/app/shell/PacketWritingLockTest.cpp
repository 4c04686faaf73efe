/*
 * Checks how PacketWritingLock keeps packet-writing software off the drives while a job records.
 * FakeSoftware stands in for the program and the lock component, answers as a test sets it up and
 * writes each call into a list, so the tests compare the exact calls and their order. Suspending
 * asks the program first and turns to the single drives when it is not running; resuming undoes
 * this once the last nested job has ended. The tests at the end pass the same lock to OpenTray and
 * record the engine's steps as well.
 */
#include "app/shell/PacketWritingLock.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScriptedAnswers.h"
#include "ShellTestApp.h"
#include "app/shell/MessageButtons.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

// The packet-writing software as a test sets it up: the program's answers
// by code (-1 when it is not running) and the lock component's query
// answers by drive (-1 when it is missing). Every call is recorded.
class FakeSoftware : public PacketWritingSoftware {
public:
  // A code without an arranged answer gives 0, which the lock takes as not busy.
  int EnableezPW(int code) override {
    calls.push_back("ez " + std::to_string(code));
    if (!programRunning) return kPacketWritingMissing;
    auto answer = programAnswers.find(code);
    return answer == programAnswers.end() ? 0 : answer->second;
  }
  int EnableZPW(int operation, int letter, const std::string& text) override {
    // The letter arrives as a number, 69 for E; the cast makes the record read "E".
    calls.push_back("z " + std::to_string(operation) + " " + static_cast<char>(letter) +
                    (text.empty() ? "" : " " + text));
    if (!componentPresent) return kPacketWritingMissing;
    // Locking and unlocking report 1 in each case; only the query can be given another answer, and
    // it too gives 1 by default.
    if (operation != kDriveQuery) return 1;
    auto answer = queryAnswers.find(letter);
    return answer == queryAnswers.end() ? 1 : answer->second;
  }

  bool programRunning = true;
  std::map<int, int> programAnswers;
  bool componentPresent = true;
  std::map<int, int> queryAnswers;
  std::vector<std::string> calls;
};

class PacketWritingLockTest : public ::testing::Test {
protected:
  // The lock is built from the two members above it, so it has to stay declared last. Its lambda
  // reads drives through this at each call, which lets a test change the list after the lock
  // exists.
  FakeSoftware software;
  std::vector<int> drives{'E', 'F'};
  PacketWritingLock lock{software, [this] { return drives; }, "VeltoDVD 2.1"};
  using Calls = std::vector<std::string>;
};

TEST_F(PacketWritingLockTest, TheProgramIsSwitchedOffOnceAndBackOnAfterTheLastOfNestedJobs) {
  EXPECT_TRUE(lock.SuspendPacketWriting());
  EXPECT_TRUE(lock.SuspendPacketWriting());
  // Code 2 asks, 0 switches off and 1 switches on again. The second suspension adds no call and
  // only raises the count.
  EXPECT_EQ(software.calls, (Calls{"ez 2", "ez 0"}));
  EXPECT_EQ(lock.SuspensionCount(), 2u);

  lock.ResumePacketWriting();  // the first job ends: the second still records
  EXPECT_EQ(software.calls.size(), 2u);
  lock.ResumePacketWriting();
  EXPECT_EQ(software.calls, (Calls{"ez 2", "ez 0", "ez 1"}));
  EXPECT_EQ(lock.SuspensionCount(), 0u);

  lock.ResumePacketWriting();  // nothing more to undo
  EXPECT_EQ(software.calls.size(), 3u);
}

TEST_F(PacketWritingLockTest, ABusyProgramStopsTheCallerAfterTellingTheUser) {
  software.programAnswers[kPacketWritingQuery] = kPacketWritingBusy;
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("bezig met het koppelen of formatteren van een schijf", 0);
  EXPECT_FALSE(lock.SuspendPacketWriting());
  EXPECT_EQ(answers.LastQuestion().text, kPacketWritingBusyMessage);
  EXPECT_EQ(lock.SuspensionCount(), 0u);
  // The query is the only call: a busy program is neither switched off nor followed by questions
  // to the drives.
  EXPECT_EQ(software.calls, (Calls{"ez 2"}));
}

TEST_F(PacketWritingLockTest, WithoutTheProgramEveryDriveIsAskedThenLockedAndUnlockedAtTheEnd) {
  software.programRunning = false;
  EXPECT_TRUE(lock.SuspendPacketWriting());
  // Operation 2 asks, 0 locks and 1 unlocks. All drives are asked before the first is locked, so a
  // busy one further on leaves no lock to undo.
  EXPECT_EQ(software.calls,
            (Calls{"ez 2", "z 2 E", "z 2 F", "z 0 E VeltoDVD 2.1", "z 0 F VeltoDVD 2.1"}));
  EXPECT_EQ(lock.SuspensionCount(), 1u);
  software.calls.clear();
  lock.ResumePacketWriting();
  // The program is told to switch on again even though it was not running at the start, and the
  // drives follow.
  EXPECT_EQ(software.calls, (Calls{"ez 1", "z 1 E VeltoDVD 2.1", "z 1 F VeltoDVD 2.1"}));
}

TEST_F(PacketWritingLockTest, ABusyDriveLocksNoDriveAtAll) {
  software.programRunning = false;
  // F comes second, so E has already answered that it is free when the refusal falls; still no "z
  // 0 E" appears in the calls.
  software.queryAnswers['F'] = kDriveQueryBusy;
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Ontkoppel de schijf door deze uit te werpen", 0);
  EXPECT_FALSE(lock.SuspendPacketWriting());
  EXPECT_EQ(software.calls, (Calls{"ez 2", "z 2 E", "z 2 F"}));
  EXPECT_EQ(lock.SuspensionCount(), 0u);
}

TEST_F(PacketWritingLockTest, AMissingLockComponentLetsRecordingGoOnWithNothingToResume) {
  software.programRunning = false;
  software.componentPresent = false;
  EXPECT_TRUE(lock.SuspendPacketWriting());
  // The caller may record, but nothing was suspended, so the count stays 0 and the later resume
  // makes no call.
  EXPECT_EQ(lock.SuspensionCount(), 0u);
  software.calls.clear();
  lock.ResumePacketWriting();
  EXPECT_TRUE(software.calls.empty());
}

TEST_F(PacketWritingLockTest, LockedDrivesAreUnlockedEvenWhenTheProgramHasStartedMeanwhile) {
  software.programRunning = false;
  ASSERT_TRUE(lock.SuspendPacketWriting());
  software.programRunning = true;
  drives = {'G'};  // and the drive table was scanned again
  software.calls.clear();
  lock.ResumePacketWriting();
  // The calls name E and F although the list now holds only G: the lock remembers which drives it
  // locked and does not ask for the list again.
  EXPECT_EQ(software.calls, (Calls{"ez 1", "z 1 E VeltoDVD 2.1", "z 1 F VeltoDVD 2.1"}));
}

// ---- the tray command -------------------------------------------------------

class FakeTrayEngine : public TrayEngine {
public:
  void UnitReady(int unitId) override { calls.push_back("ready " + std::to_string(unitId)); }
  void ReleaseUnit(int unitId) override { calls.push_back("release " + std::to_string(unitId)); }
  void EjectTray(int unitId) override { calls.push_back("eject " + std::to_string(unitId)); }
  std::vector<std::string> calls;
};

TEST_F(PacketWritingLockTest, TheTrayOpensWhenThePacketWritingProgramDoesNotHoldTheDisc) {
  FakeTrayEngine engine;
  OpenTray({'E', 7}, lock, engine);
  // The drive letter itself serves as the code of the question, and 'E' is 69.
  EXPECT_EQ(software.calls, (Calls{"ez 69"}));
  // The order is part of the check: the unit is made ready, then released, and ejected last.
  EXPECT_EQ(engine.calls, (Calls{"ready 7", "release 7", "eject 7"}));
}

TEST_F(PacketWritingLockTest, TheTrayStaysShutWhileThePacketWritingProgramHoldsTheDisc) {
  // Same map as for the codes 0 to 2, with the letter's value 69 as the key.
  software.programAnswers['E'] = kPacketWritingBusy;
  FakeTrayEngine engine;
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("de schijf in station E:\r\n\r\nGebruik de opdracht", 0);
  OpenTray({'E', 7}, lock, engine);
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(PacketWritingLockTest, ADriveWithoutLetterIsNotAskedAbout) {
  FakeTrayEngine engine;
  // A blank stands for no letter; the question is left out, but the three engine steps still run.
  OpenTray({' ', 3}, lock, engine);
  EXPECT_TRUE(software.calls.empty());
  EXPECT_EQ(engine.calls.size(), 3u);
}

}  // namespace
}  // namespace velto
