// The two-recorder module's cartridges against the default bench's robot:
// the cartridge service's answers for what sits in the holders and how much
// ink is used, and a job start that finds low ink, empty ink or a new
// cartridge and guides the operator through the change and the alignment.

#include "BenchSession.h"
#include "platform/bench/RobotCartridges.h"
#include "robotics/Messages.h"

namespace velto::testing {
namespace {

class BenchInkTest : public BenchSession {
protected:
  std::string Text(int id) { return robo::PlainMessageText(id); }
  // A job of one copy is begun; the last argument is 1 to begin and 2 to end. The tests read 3 as
  // started and 2 as failed, and questions put to the operator are answered before the call
  // returns.
  int JobBegins() { return QzRobo_JobBeginsOrEnds(nullptr, 1, 1); }
};

// One state of the holders: the bench commands that bring it about, in order, and the answer the
// service must then give. An empty command list leaves the robot as the bench set it up.
struct ServiceCase {
  const char* what;
  std::vector<std::vector<std::string>> operatorDoes;
  int answer;
  // GoogleTest finds this through the argument's type and prints the case by its name instead of
  // dumping its bytes.
  friend void PrintTo(const ServiceCase& c, std::ostream* out) { *out << c.what; }
};

class CartridgeServiceTest : public BenchInkTest, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(CartridgeServiceTest, AnswersForWhatTheUnitReports) {
  ASSERT_EQ(Start(), 2);
  // Hands builds a callable, which is run at once here. Other tests pass it to an expected
  // message, so that the operator acts while the question is up.
  Hands(GetParam().operatorDoes)();
  EXPECT_EQ(QzRobo_Services(0, 600), GetParam().answer);
}

// The ink figure is the amount used, so a higher one means less is left: colour at 92 is low and
// answers 7, while 140 counts as empty and answers 8. Findings on both holders have answers of
// their own, as when 7 and 6 together become 5.
INSTANTIATE_TEST_SUITE_P(
    BenchStates, CartridgeServiceTest,
    ::testing::Values(
        ServiceCase{"in order", {}, 0},
        ServiceCase{"a new cartridge", {{"cartridge", "black", "new"}}, 2},
        ServiceCase{"both low", {{"ink", "colour", "92"}, {"ink", "black", "95"}}, 5},
        ServiceCase{"black low", {{"ink", "black", "95"}}, 6},
        ServiceCase{"colour low", {{"ink", "colour", "92"}}, 7},
        ServiceCase{"colour empty", {{"ink", "colour", "140"}}, 8},
        ServiceCase{"colour invalid", {{"cartridge", "colour", "invalid"}}, 9},
        ServiceCase{"black invalid", {{"cartridge", "black", "invalid"}}, 10},
        ServiceCase{"both invalid", {{"cartridge", "colour", "invalid"}, {"cartridge", "black", "invalid"}}, 11},
        ServiceCase{"none", {{"cartridge", "colour", "none"}, {"cartridge", "black", "none"}}, 12},
        ServiceCase{"black in the colour holder", {{"cartridge", "colour", "swap"}}, 13},
        ServiceCase{"colour in the black holder", {{"cartridge", "black", "swap"}}, 14},
        ServiceCase{"swapped", {{"cartridge", "colour", "swap"}, {"cartridge", "black", "swap"}}, 15},
        ServiceCase{"pigment black", {{"cartridge", "black", "pigment"}}, 16}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores and must be unique, so "both low"
      // becomes both_low. Two cases that differ only in punctuation or spaces would clash.
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST_F(BenchInkTest, LowColourIsChangedAtTheJobStartAndTheNewCartridgeAligned) {
  ASSERT_EQ(Start(), 2);
  Ctl({"ink", "colour", "92"});
  // The questions come in this order: the low ink warning, the request to change the cartridge,
  // and the alignment. The change is made while the second is open, so the module finds the new
  // cartridge once it is answered.
  answers_.ExpectMessage(Text(2048), 0)
      .ExpectMessage(Text(205), 0,
                     Hands({{"cover", "open"}, {"cartridge", "colour", "new"}, {"cover", "close"}}))
      .ExpectMessage(Text(2032), 0);
  ASSERT_EQ(JobBegins(), 3);
  const bench::Robot robot = Robot();
  EXPECT_FALSE(robot.colourAlignNeeded) << "the aligned message reached the engine";
  EXPECT_EQ(robot.alignment[3], bench::kAlignedValues[3]) << "the alignment page was printed";
  EXPECT_EQ(PrinterIni("WarnLevelColor"), "1") << "the new cartridge starts again";
  // Aligned values are stored by position: entry 3 goes to Slot1Bidi and entry 0 to Horizontal.
  EXPECT_EQ(PrinterIni("Slot1Bidi"), std::to_string(bench::kAlignedValues[3]));
  EXPECT_EQ(PrinterIni("Horizontal"), std::to_string(bench::kAlignedValues[0]));
  EXPECT_EQ(PrinterIni("Cart1Type"), std::to_string(bench::kHolderColour));
  EXPECT_EQ(QzRobo_Services(0, 600), 0) << "all in order afterwards";
}

TEST_F(BenchInkTest, LowColourLeftAsItIsWarnsOnceAndTheJobGoesOn) {
  ASSERT_EQ(Start(), 2);
  Ctl({"ink", "colour", "92"});
  // Answer 1 declines the change. No further message is queued, so being asked to change or align
  // anything would fail the test.
  answers_.ExpectMessage(Text(2048), 1);
  ASSERT_EQ(JobBegins(), 3);
  // The stored level is what silences the next start: it is 2 after this warning, and goes back to
  // 1 when a new cartridge is fitted.
  EXPECT_EQ(PrinterIni("WarnLevelColor"), "2");
  // The first job is ended before another begins, so the second start is a real one that checks
  // the ink again.
  EXPECT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 2), 1);
  EXPECT_EQ(JobBegins(), 3) << "the same level does not warn again";
}

TEST_F(BenchInkTest, AnEmptyCartridgeNobodyChangesFailsTheJobStartAfterThreeAsks) {
  ASSERT_EQ(Start(), 2);
  Ctl({"ink", "colour", "140"});
  // Unlike low ink, empty ink cannot be waved through: the same answer three times, with nothing
  // changed on the printer, ends the start with 2.
  for (int i = 0; i < 3; ++i) answers_.ExpectMessage(Text(203), 1);
  EXPECT_EQ(JobBegins(), 2);
  EXPECT_EQ(answers_.Asked(), 3);
  EXPECT_NE(Log().find("JOB FAILED"), std::string::npos);
}

TEST_F(BenchInkTest, AnEmptyCartridgeGoesOnOnceTheOperatorClearedItOnThePrinter) {
  ASSERT_EQ(Start(), 2);
  Ctl({"ink", "colour", "140"});
  // Both answers are the same; the difference is the button pressed during the second question.
  // The module looks at the printer again after each answer, so a third ask does not come.
  answers_.ExpectMessage(Text(203), 1).ExpectMessage(Text(203), 1, Hands({{"button", "left"}}));
  EXPECT_EQ(JobBegins(), 3);
}

TEST_F(BenchInkTest, WrongCartridgesAreChangedBeforeTheJobStarts) {
  ASSERT_EQ(Start(), 2);
  Ctl({"cartridge", "black", "pigment"});
  // A wrong cartridge has its own first message, then follows the same change and alignment as low
  // ink.
  answers_.ExpectMessage(Text(208), 0)
      .ExpectMessage(Text(205), 0, Hands({{"cover", "open"}, {"cartridge", "black", "new"}, {"cover", "close"}}))
      .ExpectMessage(Text(2032), 0);
  ASSERT_EQ(JobBegins(), 3);
  EXPECT_EQ(PrinterIni("Cart2Type"), std::to_string(bench::kHolderBlack));
  EXPECT_FALSE(Robot().blackAlignNeeded);
}

TEST_F(BenchInkTest, CancellingTheAlignmentFailsTheJobStart) {
  ASSERT_EQ(Start(), 2);
  Ctl({"cartridge", "colour", "new"});
  // A new cartridge that only lacks alignment skips the change request, so this is the sole
  // question, and answer 1 cancels it.
  answers_.ExpectMessage(Text(2032), 1);
  EXPECT_EQ(JobBegins(), 2);
  EXPECT_NE(Log().find("USER CANCELLED ON ALIGN"), std::string::npos);
}

TEST_F(BenchInkTest, TheAlignmentServicesPrintThePageAndCheckItsValues) {
  ASSERT_EQ(Start(), 2);
  Ctl({"cartridge", "colour", "new"});
  Ctl({"cartridge", "black", "new"});
  EXPECT_EQ(QzRobo_Services(0, 600), 2) << "the new cartridges need aligning";
  // The check is made before and after the page is printed: 620 answers 1 while the values are
  // unaligned and 0 once 630 has cleared both holders' need. No messages are queued, so these
  // services must work without asking the operator.
  EXPECT_EQ(QzRobo_Services(0, 620), 1) << "unaligned values";
  EXPECT_EQ(QzRobo_Services(0, 630), 1);
  EXPECT_FALSE(Robot().colourAlignNeeded);
  EXPECT_FALSE(Robot().blackAlignNeeded);
  EXPECT_EQ(QzRobo_Services(0, 620), 0);
  EXPECT_EQ(QzRobo_Services(0, 640), 1);
}

}  // namespace
}  // namespace velto::testing
