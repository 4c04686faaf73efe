/*
 * Checks how AutoplayShield swaps the play command in the registry for its own and later puts the
 * user's command back from a second value kept beside it. The tests seed the key with Write, drive
 * the shield, then compare both values through Read and the shield's state through IsOn and the
 * listener's record. The timed restore is reached in three ways: by a clock moved by hand, by the
 * running event loop, and by RunPendingRestore.
 */
#include "app/shell/AutoplayShield.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "EventWait.h"
#include "ShellTestApp.h"
#include "TempFolder.h"
#include "TestClocks.h"
#include "app/shell/AppSettings.h"
#include "common/Clock.h"
#include "platform/win/Registry.h"

namespace velto {
namespace {

using namespace velto::win;

// Registration happens while namespace-scope variables are initialised, before the tests run; the
// pointer exists only to hold that initialiser.
[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

constexpr char kOwnCommand[] = "\"/opt/velto/VeltoDVD\" .";
constexpr char kUserCommand[] = "/usr/bin/cdplayer --play %1";

class AutoplayShieldTest : public ::testing::Test {
protected:
  // The option is on by default here, since DeviceArrived does nothing without it. The listener
  // stores each state it is told, so a test can check both the order and the number of switches.
  void SetUp() override {
    Settings().AutorunShield = 1;
    shield.SetStateListener([this](bool on) { bevels.push_back(on); });
  }
  // Runs after a failed test too, so a time scale set in one test cannot leak into the next.
  void TearDown() override { SetTimeScaleForTesting(-1); }

  // An empty name addresses the key's default value, where the play command lives. The stored
  // length is text.size(), without a terminator; a test that wants one must add it. A failed
  // ASSERT leaves only this helper, not the calling test.
  static void Write(const std::string& name, const std::string& text, std::uint32_t type = REG_SZ) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, kAudioCdPlayCommandKey, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, type, text.data(), static_cast<std::uint32_t>(text.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // The value's text, "<missing>" when it is not there.
  static std::string Read(const std::string& name, std::uint32_t* type = nullptr) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, kAudioCdPlayCommandKey, &key) != ERROR_SUCCESS)
      return "<missing>";
    // Far larger than the longest value written here, 300 characters, so a long command is read
    // back whole.
    std::string data(1024, '\0');
    std::uint32_t size = static_cast<std::uint32_t>(data.size());
    const long status = RegQueryValueEx(key, name, type, data.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return "<missing>";
    data.resize(size);
    // Drops one terminator, so a value compares equal whether or not it was stored with one. The
    // empty check is needed because back() on an empty string is undefined.
    if (!data.empty() && data.back() == '\0') data.pop_back();
    return data;
  }

  testing::ScopedDataFolder dataFolder;
  // Declared after dataFolder, so it is destroyed first, while the folder still exists.
  AutoplayShield shield{kOwnCommand};
  std::vector<bool> bevels;
};

TEST_F(AutoplayShieldTest, TakingOverKeepsTheUsersCommandAndGivingBackRestoresIt) {
  Write("", kUserCommand);
  shield.SetAudioCdAutoplay(kAutoplayTakeOver);
  EXPECT_TRUE(shield.IsOn());
  EXPECT_EQ(Read(""), kOwnCommand);
  EXPECT_EQ(Read(kSavedPlayCommandValue), kUserCommand);

  shield.SetAudioCdAutoplay(kAutoplayGiveBack);
  EXPECT_FALSE(shield.IsOn());
  EXPECT_EQ(Read(""), kUserCommand);
  EXPECT_EQ(Read(kSavedPlayCommandValue), "<missing>");
  EXPECT_EQ(bevels, (std::vector<bool>{true, false}));
}

TEST_F(AutoplayShieldTest, ASecondTakeOverKeepsTheUsersCommand) {
  Write("", kUserCommand);
  shield.SetAudioCdAutoplay(kAutoplayTakeOver);
  // The default value already holds the shield's own command. Saving it again would overwrite the
  // only copy of the user's command; the single listener call shows that nothing switched.
  shield.SetAudioCdAutoplay(kAutoplayTakeOver);
  EXPECT_EQ(Read(kSavedPlayCommandValue), kUserCommand);
  EXPECT_EQ(bevels.size(), 1u);
}

TEST_F(AutoplayShieldTest, AnotherInstancesTakeOverIsNotMistakenForTheUsersCommand) {
  Write("", kUserCommand);
  AutoplayShield other{kOwnCommand};
  other.SetAudioCdAutoplay(kAutoplayTakeOver);

  // This shield is still off but finds the own command in place. It turns on without saving what
  // it sees, so the saved value stays the user's.
  shield.SetAudioCdAutoplay(kAutoplayTakeOver);
  EXPECT_TRUE(shield.IsOn());
  EXPECT_EQ(Read(kSavedPlayCommandValue), kUserCommand);

  other.SetAudioCdAutoplay(kAutoplayGiveBack);
  EXPECT_EQ(Read(""), kUserCommand);
  // Nothing is left to give back: this shield is off, and the user's
  // command stays.
  shield.SetAudioCdAutoplay(kAutoplayGiveBack);
  EXPECT_FALSE(shield.IsOn());
  EXPECT_EQ(Read(""), kUserCommand);
}

TEST_F(AutoplayShieldTest, TheStartRepairsATakeOverLeftByAnEarlierRun) {
  Write("", kOwnCommand);
  Write(kSavedPlayCommandValue, kUserCommand);
  // Giving back depends on this shield's own state, while repair goes by the saved value in the
  // registry and works although the shield was never on.
  shield.SetAudioCdAutoplay(kAutoplayGiveBack);  // off already: nothing
  EXPECT_EQ(Read(""), kOwnCommand);

  shield.SetAudioCdAutoplay(kAutoplayRepair);
  EXPECT_EQ(Read(""), kUserCommand);
  EXPECT_EQ(Read(kSavedPlayCommandValue), "<missing>");
  EXPECT_FALSE(shield.IsOn());
}

TEST_F(AutoplayShieldTest, RepairWithoutASavedCommandChangesNothing) {
  Write("", kUserCommand);
  shield.SetAudioCdAutoplay(kAutoplayRepair);
  EXPECT_EQ(Read(""), kUserCommand);
  EXPECT_TRUE(bevels.empty());
}

TEST_F(AutoplayShieldTest, NoPlayCommandToKeepMeansNoTakeOver) {
  shield.SetAudioCdAutoplay(kAutoplayTakeOver);
  EXPECT_FALSE(shield.IsOn());
  EXPECT_EQ(Read(""), "<missing>");
  EXPECT_EQ(Read(kSavedPlayCommandValue), "<missing>");
}

TEST_F(AutoplayShieldTest, ACommandTooLongToKeepWholeIsNotTakenOver) {
  // At 300 characters the command is more than the shield will save whole, so the take-over is
  // refused rather than leaving a cut copy to restore.
  const std::string longCommand(300, 'x');
  Write("", longCommand);
  shield.SetAudioCdAutoplay(kAutoplayTakeOver);
  EXPECT_FALSE(shield.IsOn());
  EXPECT_EQ(Read(""), longCommand);
}

TEST_F(AutoplayShieldTest, TheCommandsKeepTheirValueType) {
  // Differs from Write's default type, so a take-over or restore that lost the type would show.
  constexpr std::uint32_t kExpandableText = 2;
  Write("", std::string(kUserCommand) + '\0', kExpandableText);
  shield.SetAudioCdAutoplay(kAutoplayTakeOver);
  std::uint32_t type = 0;
  EXPECT_EQ(Read(kSavedPlayCommandValue, &type), kUserCommand);
  EXPECT_EQ(type, kExpandableText);
  EXPECT_EQ(Read("", &type), kOwnCommand);
  EXPECT_EQ(type, kExpandableText);
  shield.SetAudioCdAutoplay(kAutoplayGiveBack);
  EXPECT_EQ(Read("", &type), kUserCommand);
  EXPECT_EQ(type, kExpandableText);
}

TEST_F(AutoplayShieldTest, ADeviceArrivalShieldsOnlyWhileTheOptionIsOn) {
  Write("", kUserCommand);
  Settings().AutorunShield = 0;
  shield.DeviceArrived();
  EXPECT_FALSE(shield.IsOn());
  EXPECT_FALSE(shield.RestoreTimerRunning());

  Settings().AutorunShield = 1;
  shield.DeviceArrived();
  EXPECT_TRUE(shield.IsOn());
  EXPECT_TRUE(shield.RestoreTimerRunning());
}

using testing::StoppedClock;

TEST_F(AutoplayShieldTest, TheCommandComesBackTenSecondsAfterTheLastArrival) {
  // At scale 1 the ten seconds are a full 10000 ms. The second arrival at 5000 moves the end to
  // 15000: at 14999 the shield is still on, at 15000 the command is back.
  SetTimeScaleForTesting(1);
  StoppedClock clock;
  Clock::Install(&clock);
  Write("", kUserCommand);
  shield.DeviceArrived();
  clock.now += 5000;
  shield.DeviceArrived();  // a second disc within the time starts it again
  clock.now += 9999;
  // Called directly, because no event loop runs here; the handler decides by the installed clock.
  shield.tmrDisableAutorun_Timer();
  EXPECT_TRUE(shield.IsOn());
  EXPECT_EQ(Read(kSavedPlayCommandValue), kUserCommand);
  clock.now += 1;
  shield.tmrDisableAutorun_Timer();
  EXPECT_FALSE(shield.IsOn());
  EXPECT_FALSE(shield.RestoreTimerRunning());
  EXPECT_EQ(Read(""), kUserCommand);
  EXPECT_EQ(Read(kSavedPlayCommandValue), "<missing>");
  // The clock is a local, so it must be taken out before it goes out of scope. The checks above
  // are EXPECTs, so a failure still reaches this line.
  Clock::Install(nullptr);
}

TEST_F(AutoplayShieldTest, TheRestoreTimerLooksAtTheClockByItself) {
  SetTimeScaleForTesting(0.001);  // 10 ms
  Write("", kUserCommand);
  shield.DeviceArrived();
  // Here the timer itself must fire, so events are run until it has stopped.
  EXPECT_TRUE(testing::RunEventsUntil([&] { return !shield.RestoreTimerRunning(); }));
  EXPECT_FALSE(shield.IsOn());
  EXPECT_EQ(Read(""), kUserCommand);
}

TEST_F(AutoplayShieldTest, ShutDownRunsAPendingRestoreAtOnce) {
  Write("", kUserCommand);
  shield.DeviceArrived();
  shield.RunPendingRestore();
  EXPECT_FALSE(shield.RestoreTimerRunning());
  EXPECT_FALSE(shield.IsOn());
  EXPECT_EQ(Read(""), kUserCommand);
}

TEST(AutoplayShieldCommand, NamesTheProgramQuotedWithTheDotArgument) {
  const std::string command = ProgramPlayCommand();
  // Guards the substr below: with fewer than three characters, size() - 3 would wrap round and
  // substr would throw.
  ASSERT_GE(command.size(), 4u);
  EXPECT_EQ(command.front(), '"');
  EXPECT_EQ(command.substr(command.size() - 3), "\" .");
  EXPECT_NE(command.find(QCoreApplication::applicationFilePath().toStdString()), std::string::npos);
}

}  // namespace
}  // namespace velto
