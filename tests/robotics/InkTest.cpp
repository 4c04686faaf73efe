// The cartridge rules, the options dialog's texts and the web link, in both
// families, against the fake robot.

#include <gtest/gtest.h>

#include <filesystem>

#include "RoboTestSupport.h"
#include "ScriptedAnswers.h"
#include "platform/win/Registry.h"
#include "robotics/Ink.h"
#include "robotics/Messages.h"
#include "robotics/OptionsDialog.h"
#include "robotics/WebLink.h"

namespace velto::testing {
namespace {

using namespace velto::robo;

// Sets up by hand what the routines under test look up: driver INI files in the test's data
// folder, the status kind and the printer's name in the module's state. The tests can then call
// those routines directly.
class InkTest : public RoboTest {
protected:
  InkTest() {
    robot.driverDirectory = data.Folder().File("drivers");
    data.Folder().Write("drivers/3/CT_MCPlus.ini", "[settings]\r\nColorSpits=638\r\nBlackSpits=400\r\n");
    data.Folder().Write("drivers/3/Media Courier PLUS.ini", "[settings]\r\nWarnLevelColor=1\r\n");
    M().statusKind = robot::kStatusKindPlus;
    M().printer = robot.printerName;
  }
  ScriptedAnswers answers;
};

// Each row starts from its own level, so one check may skip steps: a use of 640000000 takes level
// 1 straight to 3. The second row with 574200000 shows that a level already reached is not raised
// again by the same use.
TEST_F(InkTest, InkLevelsRiseWithTheUse) {
  constexpr std::uint32_t kCapacity = 638000000, kFinal = 828000000;
  struct Case {
    std::uint32_t use;
    int level, expected;
  };
  const Case cases[] = {
      {0, 1, 1},
      {574200000, 1, 2},  // exactly 10 % left
      {574200000, 2, 2},
      {638000000, 2, 3},  // nothing left
      {640000000, 1, 3},  // 0.3 % beyond the capacity
      {720000000, 3, 4},  // 11 % beyond
      {828000001, 1, 5},  // past the final limit
      {4000000000u, 4, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckInkLevel(c.use, kCapacity, kFinal, c.level), c.expected) << c.use << " at level " << c.level;
  // Without a capacity nothing is measured and nothing changes.
  EXPECT_EQ(CheckInkLevel(900000000, 0, kFinal, 2), 2);
  // Large capacities do not overflow: 4,000 million units, 5 % left.
  EXPECT_EQ(CheckInkLevel(3800000000u, 4000000000u, 4100000000u, 1), 2);
}

TEST_F(InkTest, TheHoldersDecideTheCartridgeCheck) {
  struct Case {
    std::uint8_t colour, black;
    int result, message;
  };
  // The order of the holders matters: 0x50 with 0x3F gives 0 and no message, while the same two
  // values swapped give 2 and message 2027.
  const Case cases[] = {
      {0x50, 0x3F, 0, 0},    {0x10, 0x10, 1, 2029}, {0x10, 0x3F, 6, 2031}, {0x50, 0x10, 7, 2030},
      {0x20, 0x20, 5, 2028}, {0x3F, 0x50, 2, 2027}, {0x3F, 0x3F, 3, 2025}, {0x50, 0x50, 4, 2026},
      {0x50, 0x35, 8, 208},
  };
  for (const Case& c : cases) {
    CartridgeData data;
    data.colourType = c.colour;
    data.blackType = c.black;
    EXPECT_EQ(CheckCartridges(data), c.result) << std::hex << int(c.colour) << " " << int(c.black);
    EXPECT_EQ(CartridgeMessage(c.result), c.message);
  }
}

TEST_F(InkTest, AlignmentValuesAtTheirDefaultsAreNotValid) {
  CartridgeData unaligned;
  unaligned.horizontal = unaligned.vertical = 112;
  unaligned.slot2Bidi = unaligned.slot1Bidi = unaligned.slot1FarBidi = 40;
  unaligned.slot2Skew = 8;
  EXPECT_FALSE(AlignmentValuesValid(unaligned, true, true));
  EXPECT_FALSE(AlignmentValuesValid(unaligned, true, false));
  EXPECT_FALSE(AlignmentValuesValid(unaligned, false, true));
  // Four of the six fields leave their defaults, and slot1Bidi and slot1FarBidi stay at 40. Those
  // two are accepted when the last argument is true and refused when it is false, whatever the
  // second argument is.
  CartridgeData twoMarks = unaligned;
  twoMarks.horizontal = twoMarks.vertical = twoMarks.slot2Skew = twoMarks.slot2Bidi = 50;
  EXPECT_TRUE(AlignmentValuesValid(twoMarks, true, true)) << "fewer than three marks";
  EXPECT_FALSE(AlignmentValuesValid(twoMarks, true, false)) << "both colour values unaligned";
  EXPECT_TRUE(AlignmentValuesValid(twoMarks, false, true));
  EXPECT_FALSE(AlignmentValuesValid(twoMarks, false, false));
}

TEST_F(InkTest, AJobStartGivesUpOnCartridgeDataAfterAMinute) {
  if (!kPlus) GTEST_SKIP() << "the one-recorder units have no cartridge data";
  // A print engine that never reports its cartridges.
  robot.Change([](FakeRobotState& s) { s.engineFirmware = 0; });
  // The answer is lined up first, because the message comes up while PrepareForLoadPrinter is
  // still running.
  answers.ExpectMessage(PlainMessageText(130), 0);
  const std::int64_t start = Clock::Instance().NowMs();
  EXPECT_FALSE(PrepareForLoadPrinter(robot.printerName, true));
  // Just a lower bound: returning sooner would mean that it gave up before the minute was over.
  // The minute is scaled, as the tests' clock limits are.
  EXPECT_GE(Clock::Instance().NowMs() - start, ScaledMs(60000));
}

TEST_F(InkTest, OutsideSdkModeTheCartridgesAreNotAskedFor) {
  // Taken before the call, so that reads made earlier do not count. The plus family must say yes
  // without a single new read; the other family says no, and its reads are not checked.
  const int reads = robot.StatusReads();
  EXPECT_EQ(IsProperCartridgeInstalled(robot.printerName), kPlus);
  if (kPlus) {
    EXPECT_EQ(robot.StatusReads(), reads);
  }
}

TEST_F(InkTest, CheckCommunicationsTellsWhatTheUnitAnswered) {
  struct Case {
    bool answered;
    char state;
    std::uint8_t error;
    std::string text;
  };
  // The first two rows share state 'B' and differ only in answered, so a missing answer outweighs
  // the state. The error code is shown in decimal, 0x24 as 36, and a state without a text of its
  // own gives an empty string.
  const Case cases[] = {
      {false, 'B', 0, PlainMessageText(130)},
      {true, 'B', 0, PlainMessageText(127)},
      {true, 'C', 0, PlainMessageText(167)},
      {true, 'I', 0x24, "Communicating OK.  Error Code: 36"},
      {true, 'I', 0, "Communications OK!"},
      {true, 'X', 0, ""},
  };
  for (const Case& c : cases) {
    UnitStatus status;
    status.state = c.state;
    status.error = c.error;
    EXPECT_EQ(CommunicationsText(c.answered, status), c.text) << c.state;
  }
}

TEST_F(InkTest, AboutShowsTheSerialUnlessTheUnitsBlockIsWrong) {
  robot.Change([](FakeRobotState& s) { s.identity = {"2026-03-09", "MCP0417731", "PLUS"}; });
  // AboutText takes the firmware from this stored line, but the serial and date from the unit at
  // each call. That is why changing the fake robot between two calls changes the text.
  M().firmwareLine = "PLUS FW: 1.23.4 (B)(7)(1)";
  const std::string plain = kPlus ? "QzRoboMCPLUS.dll Version 1.1.2 (for VeltoDVD)\nFirmware: PLUS FW: 1.23.4 (B)(7)(1)"
                                  : "QzRobo.dll USB Version 2.1.7 (for VeltoDVD)\nFirmware: PLUS FW: 1.23.4 (B)(7)(1)";
  EXPECT_EQ(AboutText(robot.printerName),
            kPlus ? plain + "\nSerial: MCP0417731\nDate Manf: 2026-03-09" : plain);
  robot.Change([](FakeRobotState& s) { s.identitySumWrong = true; });
  EXPECT_EQ(AboutText(robot.printerName), plain);
  if (kPlus) {
    std::string serial, model, date;
    EXPECT_EQ(ReadUnitSerialAndDate(robot.printerName, serial, model, date), 2);
    // The wrong identity sum is still set, yet the result turns from 2 to 1: with a silent unit
    // there is no block whose sum could be checked.
    robot.Change([](FakeRobotState& s) { s.silent = true; });
    EXPECT_EQ(ReadUnitSerialAndDate(robot.printerName, serial, model, date), 1);
  }
}

TEST_F(InkTest, AWebLinkGoesToTheRegisteredBrowserAsArguments) {
  struct Case {
    const char* command;
    std::vector<std::string> started;
  };
  // The space and the semicolon must stay inside one argument; split or handed to a shell, the
  // link would turn into several words or a second command.
  const std::string link = "https://example.org/a b;rm -rf";
  // The rows cover a quoted program path with a space, text after %1 (dropped), a command without
  // %1 (the link is appended) and %1 joined to an option, where "--url=" and the link become two
  // arguments.
  const Case cases[] = {
      {"\"/opt/web browser/run\" --new-window \"%1\"", {"/opt/web browser/run", "--new-window", link}},
      {"/usr/bin/browse %1 --trailing", {"/usr/bin/browse", link}},
      {"/usr/bin/browse", {"/usr/bin/browse", link}},
      {"/usr/bin/browse --url=%1", {"/usr/bin/browse", "--url=", link}},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandWithLink(c.command, link), c.started) << c.command;

  std::vector<std::string> opened, started;
  bool desktopWorks = false;
  // The first function stands for the desktop's own opener and succeeds only when desktopWorks is
  // set; the second records the program and its arguments in one list, to be compared with the
  // table's rows.
  const Desktop desktop{[&](const std::string& l) {
                          opened.push_back(l);
                          return desktopWorks;
                        },
                        [&](const std::string& program, const std::vector<std::string>& arguments) {
                          started = {program};
                          started.insert(started.end(), arguments.begin(), arguments.end());
                          return true;
                        }};
  SetDesktopForTesting(&desktop);
  EXPECT_FALSE(OpenWebLink(link)) << "no browser registered";
  win::HKEY key = 0;
  // The browser is found in two steps: the default value of .htm names a class, here "webpage",
  // and that class's shell\open\command holds the command line. Both keys are needed before
  // OpenWebLink can succeed without the desktop.
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, ".htm", &key), win::ERROR_SUCCESS);
  // 7 is the length of "webpage" without its closing zero.
  win::RegSetValueEx(key, "", win::REG_SZ, "webpage", 7);
  win::RegCloseKey(key);
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, "webpage\\shell\\open\\command", &key), win::ERROR_SUCCESS);
  const std::string command = cases[0].command;
  win::RegSetValueEx(key, "", win::REG_SZ, command.data(), static_cast<std::uint32_t>(command.size()));
  win::RegCloseKey(key);
  EXPECT_TRUE(OpenWebLink(link));
  EXPECT_EQ(started, cases[0].started);
  desktopWorks = true;
  // Cleared because the previous call filled it; otherwise the empty check below could not tell
  // whether a program was started this time.
  started.clear();
  EXPECT_TRUE(OpenWebLink(link));
  EXPECT_TRUE(started.empty()) << "the desktop's opener comes first";
  // desktop is a local object and was passed by address, so it is withdrawn before it goes out of
  // scope.
  SetDesktopForTesting(nullptr);
}

}  // namespace
}  // namespace velto::testing
