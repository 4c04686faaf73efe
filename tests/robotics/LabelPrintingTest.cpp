// Label printing in the modules: the ink estimates of PRN files and of the
// driver's last print, the Printing dialog, reject labels, PRN files with
// their checks, and the label programs (a test labeller for SureThing, a
// registered test program for Discus).

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>

#include <filesystem>
#include <fstream>

#include "EventWait.h"
#include "RoboTestSupport.h"
#include "ScriptedAnswers.h"
#include "common/RobotPrintImage.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "robotics/Family.h"
#include "robotics/InkEstimates.h"
#include "robotics/LabelPrograms.h"
#include "robotics/Module.h"
#include "robotics/Printing.h"
#include "robotics/PrintingDialog.h"

namespace velto::testing {
namespace {

using robo::Capacities;
using robo::kPlus;
using robot::PrintInk;

constexpr std::uint64_t kMillion = 1000000;

// One row of input and expected result for EstimateFromInk. Cartridges are coded 1 for colour, 2
// for black and 3 for both, for the unit as for the print. An expected code of 0 marks a unit that
// lacks a cartridge the print needs.
struct EstimateCase {
  const char* name;
  int unitCartridges;
  // Ink used so far: the three colours first, then black at index 3, in the same order as the
  // print's own four amounts.
  std::array<std::uint32_t, 6> counters;
  PrintInk print;
  Capacities capacities;
  int code;
  // Empty when no estimate can be made, -1 when the capacity is zero, and 0 when an ink is already
  // used past its capacity.
  std::optional<std::int64_t> discs;
};

class InkEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(InkEstimate, FollowsTheCartridgesCountersAndUse) {
  const EstimateCase& c = GetParam();
  const robo::PrnEstimate estimate = robo::EstimateFromInk(c.unitCartridges, c.counters, c.print, c.capacities);
  EXPECT_EQ(estimate.code, c.code);
  EXPECT_EQ(estimate.discs, c.discs);
}

const Capacities kPlusInk{638 * kMillion, 400 * kMillion};

// An estimate is (capacity - counter) / ink per disc, the least over the inks that the print uses.
// In millions, LeastColourQuotientOfTheInksUsed has (638 - 100) / 1 = 538 and (638 - 300) / 2 =
// 169, so 169 is expected; the second ink is not used and takes no part. A print that uses no
// black at all gets 32000 in place of a division by zero. With capacities of 5000 million, 25000
// is right, while a capacity cut to 32 bits would give 3525.
INSTANTIATE_TEST_SUITE_P(
    Cases, InkEstimate,
    ::testing::Values(
        EstimateCase{"BlackOnAColourOnlyUnit", 1, {}, {2, {0, 0, 0, 10}}, kPlusInk, 0, std::nullopt},
        EstimateCase{"BlackCapacityZero", 2, {}, {2, {0, 0, 0, 10}}, {638 * kMillion, 0}, 2, -1},
        EstimateCase{"BlackCounterPastCapacity", 3, {0, 0, 0, 401000000}, {2, {0, 0, 0, 10}}, kPlusInk, 2, 0},
        EstimateCase{"BlackQuotient", 3, {0, 0, 0, 100000000}, {2, {0, 0, 0, 3000000}}, kPlusInk, 2, 100},
        EstimateCase{"BlackUnused", 2, {}, {2, {}}, kPlusInk, 2, 32000},
        EstimateCase{"ColourOnABlackOnlyUnit", 2, {}, {1, {1, 1, 1, 0}}, kPlusInk, 0, std::nullopt},
        EstimateCase{"ColourCapacityZero", 1, {}, {1, {1, 1, 1, 0}}, {0, 400 * kMillion}, 1, -1},
        EstimateCase{"AnyColourCounterPastCapacity", 1, {0, 0, 639000000, 0}, {1, {1, 0, 0, 0}}, kPlusInk, 1, 0},
        EstimateCase{"LeastColourQuotientOfTheInksUsed", 3, {100000000, 200000000, 300000000, 0},
                     {1, {1000000, 0, 2000000, 0}}, kPlusInk, 1, 169},
        EstimateCase{"BothOnAOneCartridgeUnit", 1, {}, {3, {1, 1, 1, 1}}, kPlusInk, 0, std::nullopt},
        EstimateCase{"BothCapacitiesZero", 3, {}, {3, {1, 1, 1, 1}}, {0, 0}, 3, -1},
        EstimateCase{"AnUsedInkPastItsCapacity", 3, {0, 0, 0, 500000000}, {3, {1, 1, 1, 1}}, kPlusInk, 3, 0},
        EstimateCase{"BlackIsTheLeast", 3, {0, 0, 0, 390000000}, {3, {1000, 1000, 1000, 1000000}}, kPlusInk, 3, 10},
        // Capacities beyond 32 bits are reckoned whole.
        EstimateCase{"CapacitiesBeyondThirtyTwoBits", 3, {}, {3, {200000, 200000, 200000, 200000}},
                     {5000 * kMillion, 5000 * kMillion}, 3, 25000},
        // A file whose cartridge code is none of 1-3 prints without an estimate.
        EstimateCase{"UnknownCartridgeCode", 3, {}, {9, {1, 1, 1, 1}}, kPlusInk, robo::kUnknownCartridges,
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The percentage is 100 × (capacity - used) / capacity. Use past the capacity, here 500 of 400
// million, gives 0 and not a negative number. A capacity of zero gives no value, which keeps it
// apart from an empty cartridge.
TEST(InkPercent, RoundsHalfUpAndGivesNoneForNoCapacity) {
  EXPECT_EQ(robo::InkPercent(0, 0), std::nullopt);
  EXPECT_EQ(robo::InkPercent(400 * kMillion, 500 * kMillion), 0);
  EXPECT_EQ(robo::InkPercent(400 * kMillion, 200 * kMillion), 50);
  EXPECT_EQ(robo::InkPercent(400, 2), 100);  // 99.5 rounds up
  EXPECT_EQ(robo::InkPercent(400, 6), 99);   // 98.5 rounds up
  // 100 × (c - u) passes 32 bits long before c does.
  EXPECT_EQ(robo::InkPercent(638 * kMillion, 319 * kMillion), 50);
  // 4000 million still fits an unsigned 32-bit number but not a signed one, and 100 × 3000 million
  // fits neither.
  EXPECT_EQ(robo::InkPercent(4000 * kMillion, 1000 * kMillion), 75);
}

// Points the module at the fake robot's printer and gives both the same unit kind, so that a label
// sent by the module can be read back from robot.Documents(). The driver directory lies in the
// test's own data folder, where a test can write driver settings without touching an installed
// driver.
class LabelPrinting : public RoboTest {
protected:
  LabelPrinting() {
    robo::M().printer = robot.printerName;
    // kind_ already has its value here although it is declared last, because member initializers
    // run before the constructor's body.
    robo::M().statusKind = kind_;
    robot.driverDirectory = data.Folder().File("drivers");
    robot.Change([](FakeRobotState& s) {
      s.blockSize = kPlus ? 100 : 90;
      s.duo = !kPlus;
    });
    std::filesystem::create_directories(robot.driverDirectory + "/3");
  }

  // The status handed to PrintLabelFile as if read from the unit. Both cartridges are present by
  // default; a test passes 1 for a unit with colour alone to bring up the question about wrong
  // cartridges.
  robo::UnitStatus Status(int cartridges = 3) const {
    robo::UnitStatus status;
    status.kind = kind_;
    status.blockSize = kPlus ? 100 : 90;
    status.cartridgeCode = static_cast<std::uint8_t>(cartridges);
    status.state = 'I';
    status.tray = 'D';
    return status;
  }
  // A print image of the unit's own format.
  std::string Image(int cartridge) const {
    // The cartridge code goes into the image unchecked, so a code such as 9 gives a file of the
    // right format whose cartridges are unknown.
    PrintInk ink{cartridge, {1000, 1000, 1000, 1000}, 400 * kMillion, 310 * kMillion};
    return robot::MakePrintImage(robot::PrintImageFormatForKind(kind_), ink, 200);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    return data.Folder().Write(name, bytes);
  }

  // A 100-byte-status unit in the two-recorder family, a 90-byte one in the other.
  const int kind_ = kPlus ? robot::kStatusKindPlus : robot::kStatusKindDuo;
};

TEST_F(LabelPrinting, APrnFileIsSpooledWholeAfterItsEstimate) {
  const std::string image = Image(3);
  ASSERT_TRUE(robo::PrintLabelFile(Write("label.prn", image), Status(), 1));
  ASSERT_EQ(robot.Documents().size(), 1u);
  EXPECT_EQ(robot.Documents().back(), image);
}

TEST_F(LabelPrinting, AFileOfUnknownCartridgesPrintsWithoutAnEstimateOrQuestion) {
  ScriptedAnswers answers;  // no question is expected
  const std::string image = Image(9);
  EXPECT_TRUE(robo::PrintLabelFile(Write("odd.prn", image), Status(), 1));
  ASSERT_EQ(robot.Documents().size(), 1u);
  EXPECT_EQ(robot.Documents().back(), image);
}

// The image needs black (2) while the unit has colour alone (1). The question does not refuse the
// job: after the scripted answer 0 the print goes on and counts as a success.
TEST_F(LabelPrinting, WrongCartridgesAskThenPrintAnyway) {
  ScriptedAnswers answers;
  answers.ExpectMessage("does not have the correct cartridges", 0);
  EXPECT_TRUE(robo::PrintLabelFile(Write("black.prn", Image(2)), Status(1), 1));
  EXPECT_EQ(robot.Documents().size(), 1u);
}

TEST_F(LabelPrinting, AFileWithoutKnownInkDataIsNotPrintedAndTheTrayGoesOut) {
  ScriptedAnswers answers;
  answers.ExpectMessage("invalid format for the printer", 0);
  // Eighty bytes are more than the fifty-byte minimum, so it is the lack of ink data that stops
  // this file and not its length.
  const std::string text(80, 'x');
  EXPECT_FALSE(robo::PrintLabelFile(Write("text.prn", text), Status(), 1));
  // This rules out the file's own bytes and nothing else, so another document sent to the printer
  // would not fail the test.
  for (const std::string& document : robot.Documents()) EXPECT_NE(document, text);
  const auto ops = robot.Opcodes();
  EXPECT_NE(std::find(ops.begin(), ops.end(), robot::kPrinterTrayOut), ops.end());
}

TEST_F(LabelPrinting, AFileShorterThanFiftyBytesIsNotPrinted) {
  // The image is good apart from its length: 49 bytes is one below the minimum.
  EXPECT_FALSE(robo::PrintLabelFile(Write("short.prn", Image(3).substr(0, 49)), Status(), 1));
  EXPECT_TRUE(robot.Documents().empty());
}

// True asks for the colour label, cartridge code 1, and false for the black one, code 2. The
// newest document is taken apart again, so a job in the right format but with a wrong picture or
// wrong cartridges fails too.
TEST_F(LabelPrinting, RejectLabelsAreTheUnitsOwnPrintImages) {
  for (const bool colour : {false, true}) {
    ASSERT_TRUE(robo::SendRejectPrint(colour));
    const std::string job = robot.Documents().back();
    EXPECT_EQ(robot::PrintImageFormat(job), robot::PrintImageFormatForKind(kind_));
    const auto picture = robot::PrintImagePicture(job);
    ASSERT_TRUE(picture.has_value());
    const auto facts = robot::ReadPictureFacts(*picture);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->text, "REJECT");
    const auto ink = robot::ReadPrintInk(job);
    ASSERT_TRUE(ink.has_value());
    EXPECT_EQ(ink->cartridge, colour ? 1 : 2);
  }
}

// The file is found by its name and sent byte for byte. It replaces the colour label alone: the
// black request falls back on the module's own label, which is told from the file by its cartridge
// code, 2 against 1.
TEST_F(LabelPrinting, ARejectLabelFileInTheDataFolderGoesFirstOnPlusUnits) {
  if (!kPlus) GTEST_SKIP() << "the one-recorder units carry only their own labels";
  const std::string own = Image(1);
  Write("RejectPLUSClr.prn", own);
  ASSERT_TRUE(robo::SendRejectPrint(true));
  EXPECT_EQ(robot.Documents().back(), own);
  ASSERT_TRUE(robo::SendRejectPrint(false));  // no black file: the module's own
  EXPECT_EQ(robot::ReadPrintInk(robot.Documents().back())->cartridge, 2);
}

// Opening, new values and closing take effect while events run, so the test waits after each of
// them before it looks. The labels are found by numeric object names: 1187 shows the colour value,
// 1189 the black value, and 1186 what is sent as kDiscsBeforeLow.
TEST_F(LabelPrinting, ThePrintingDialogShowsWhatItIsSent) {
  robo::OpenPrintingDialog();
  ASSERT_TRUE(RunEventsUntil([] { return robo::PrintingDialogForTesting() != nullptr; }));
  QDialog* dialog = robo::PrintingDialogForTesting();
  auto label = [dialog](int id) { return dialog->findChild<QLabel*>(QString::number(id)); };
  EXPECT_EQ(dialog->windowTitle(), "Printing");
  EXPECT_EQ(label(1187)->text(), "?");
  EXPECT_EQ(label(1189)->text(), "?");
  EXPECT_FALSE(label(1187)->isEnabled());
  EXPECT_TRUE(label(1186)->isHidden());
  robo::PostPrintingValue(robo::kColourValue, 87);
  // kWarningDisabled is a marker and not a count: the dialog shows it as words, and an ordinary
  // value sent later, 412 below, replaces them.
  robo::PostPrintingValue(robo::kDiscsBeforeLow, robo::kWarningDisabled);
  ASSERT_TRUE(RunEventsUntil([&] { return label(1187)->text() == "87"; }));
  EXPECT_TRUE(label(1187)->isEnabled());
  EXPECT_TRUE(label(1191)->isEnabled());
  EXPECT_FALSE(label(1189)->isEnabled()) << "black was not sent";
  EXPECT_EQ(label(1186)->text(), "Warning Disabled");
  EXPECT_FALSE(label(1186)->isHidden());
  robo::PostPrintingValue(robo::kDiscsBeforeLow, 412);
  ASSERT_TRUE(RunEventsUntil([&] { return label(1186)->text() == "412"; }));
  robo::ClosePrintingDialog();
  ASSERT_TRUE(RunEventsUntil([] { return robo::PrintingDialogForTesting() == nullptr; }));
}

TEST_F(LabelPrinting, InkRemainingShowsPercentagesAndAZeroCapacityKeepsTheQuestionMark) {
  if (kPlus) {
    // The driver's capacities: colour none at all, black 400 million.
    win::WritePrivateProfileString("settings", "ColorSpits", "0",
                                   robot.driverDirectory + "/3/CT_MCPlus.ini");
  }
  robo::UnitStatus status = Status();
  status.counters = {100 * kMillion, 80 * kMillion, 20 * kMillion, 155 * kMillion};
  robo::OpenPrintingDialog();
  ASSERT_TRUE(RunEventsUntil([] { return robo::PrintingDialogForTesting() != nullptr; }));
  robo::ShowInkRemaining(status);
  QDialog* dialog = robo::PrintingDialogForTesting();
  auto text = [dialog](int id) { return dialog->findChild<QLabel*>(QString::number(id))->text(); };
  // Black: 400 - 155 of 400 million (two-recorder driver) or 310 - 155 of 310 (fixed).
  ASSERT_TRUE(RunEventsUntil([&] { return text(1189) != "?"; }));
  // The wait above is on black because the colour label of a kPlus unit keeps its question mark
  // and would never end it. 245 / 400 is 61.25 %, shown as 61, and 155 / 310 is 50 %.
  EXPECT_EQ(text(1189), kPlus ? "61" : "50");
  // 75 is what remains of 400 million after 100 million, the largest of the three colour counters.
  EXPECT_EQ(text(1187), kPlus ? "?" : "75");
  robo::ClosePrintingDialog();
  ASSERT_TRUE(RunEventsUntil([] { return robo::PrintingDialogForTesting() == nullptr; }));
}

// A test labeller for SureThing 5: it keeps what it was told.
class TestLabeller : public robo::LabellerVersion5 {
public:
  bool Installed() override { return true; }
  void SetSetting(const std::string& name, const std::string& value) override { settings[name] = value; }
  bool Print() override { return answer; }
  bool OpenFile(const std::string&) override { return true; }
  // Hands back the caller's own fallback until a test sets version.
  std::string FileValue(const std::string&, const std::string& fallback) override { return version.empty() ? fallback : version; }

  std::map<std::string, std::string> settings;
  // What Print reports. A test can change it after handing the labeller over, since the module and
  // the test share one object.
  bool answer = true;
  std::string version;
};

TEST_F(LabelPrinting, AnStdFilePrintsThroughTheLabellerWithTheDiscNumberAndReportsItsAnswer) {
  auto labeller = std::make_shared<TestLabeller>();
  // The labeller has to be in place before DetectLabelPrograms runs, as that call is what finds
  // it.
  robo::SetLabellersForTesting(labeller, nullptr);
  ASSERT_TRUE(robo::DetectLabelPrograms());
  const std::string file = Write("face.std", "label");
  EXPECT_TRUE(robo::PrintLabelFile(file, Status(), 7));
  EXPECT_EQ(labeller->settings["Print\\Merge\\Record"], "7");
  EXPECT_EQ(labeller->settings["Filename"], file);
  EXPECT_EQ(labeller->settings["Print\\ToPrinter"], robot.printerName + "," + robot.printerName + ",USB001");
  labeller->answer = false;
  EXPECT_FALSE(robo::PrintLabelFile(file, Status(), 8)) << "a refused print is no success";
  // The labeller is kept outside the fixture, so it is taken out here; otherwise it would stay in
  // place after this test.
  robo::SetLabellersForTesting(nullptr, nullptr);
  EXPECT_FALSE(robo::DetectLabelPrograms()) << "no SureThing or Discus on this system";
}

// A Discus registered in the registry store: a script that notes its
// arguments and, when asked to, waits for the test to release it.
class DiscusPrinting : public LabelPrinting {
protected:
  DiscusPrinting() {
    program_ = data.Folder().File("discus.sh");
    std::ofstream script(program_);
    // The script writes its arguments one to a line into a file beside itself. If a file "hold"
    // exists it then loops until "release" appears, and creates "ended" as its last act, which
    // tells a finished run from one that was stopped.
    script << "#!/bin/sh\n"
              "dir=$(dirname \"$0\")\n"
              "printf '%s\\n' \"$@\" > \"$dir/arguments\"\n"
              "if [ -f \"$dir/hold\" ]; then\n"
              "  while [ ! -f \"$dir/release\" ]; do sleep 0.02; done\n"
              "  touch \"$dir/ended\"\n"
              "fi\n";
    // Closing writes out the whole script before it is run; Linux also refuses to execute a file
    // that is still open for writing.
    script.close();
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
    win::HKEY key = 0;
    win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, "Software\\MagicMouse\\Discus\\AppPath", &key);
    // The empty name sets the key's default value. The size leaves out the terminating zero, and
    // ReadDiscusAppPath must still return exactly this path.
    win::RegSetValueEx(key, "", win::REG_SZ, program_.data(), static_cast<std::uint32_t>(program_.size()));
    win::RegCloseKey(key);
  }
  // Returns an empty string when the file does not exist, so a script that never ran shows up as a
  // failed comparison.
  std::string Read(const char* name) {
    std::ifstream file(data.Folder().File(name));
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  std::string program_;
};

TEST_F(DiscusPrinting, DiscusGetsItsSwitchesFileAndPrinterAsSeparateArguments) {
  // The module's waits count their looks: at full scale the 90-s wait is
  // long enough for any loaded machine to run the script to its end.
  SetTimeScaleForTesting(1);
  std::string path;
  ASSERT_TRUE(robo::ReadDiscusAppPath(path));
  EXPECT_EQ(path, program_);
  ASSERT_TRUE(robo::DetectLabelPrograms());
  // The spaces and the semicolon would split this name if the command went through a shell. In the
  // script's output it must stand on one line, as a single argument.
  const std::string file = Write("my label; rm -rf.discus", "x");
  EXPECT_TRUE(robo::PrintLabelFile(file, Status(), 1));
  EXPECT_EQ(Read("arguments"), "/IF\n" + file + "\n/DN\n" + robot.printerName + "\n");
}

TEST_F(DiscusPrinting, ADiscusStillRunningAfterNinetySecondsFailsThePrintAndIsLeftRunning) {
  // Each of the wait's looks takes at least a millisecond at this scale.
  SetTimeScaleForTesting(0.01);
  // The file must exist before the print starts, because the script looks for it once, right after
  // noting its arguments.
  Write("hold", "");
  const std::string file = Write("face.discus", "x");
  const std::int64_t start = Clock::Instance().NowMs();
  EXPECT_FALSE(robo::PrintLabelFile(file, Status(), 1));
  EXPECT_GE(Clock::Instance().NowMs() - start, ScaledMs(90000));
  // No "ended" file yet means the script has not finished. That it appears after "release" is
  // written proves that the script was still alive, since a stopped one could not create it.
  EXPECT_FALSE(std::filesystem::exists(data.Folder().File("ended")));
  Write("release", "");
  EXPECT_TRUE(RunEventsUntil([&] { return std::filesystem::exists(data.Folder().File("ended")); }))
      << "the program was left running, not ended";
}

}  // namespace
}  // namespace velto::testing
