// The eraser on the bench: rewritable discs in several drives become blank
// with one erase, a disc that cannot be erased is refused, and the drives
// are free again afterwards.

#include "ScriptedAnswers.h"
#include "ToolsBench.h"
#include "app/engine/DriveList.h"
#include "app/tools/EraseWindow.h"

namespace velto {
namespace {

// The pointer is never read; it is there so that the registration runs while the program starts,
// ahead of the tests.
[[maybe_unused]] const auto* const environment = testing::RegisterEngineTestApp();

TEST(EraseEstimate, TimeOfTheDiscTypeAtTheSlowestSpeed) {
  struct Case {
    int discType, mode, speed;
    std::int64_t expectedMs;
  };
  // The two quick erases show how an estimate is built: a part that depends on disc type and
  // speed, plus a fixed 8000 ms. Type 9 at speed 2 gives 46000 + 8000 = 54000 ms. Type 0 still
  // gets a long estimate instead of zero.
  const Case cases[] = {
      {6, kEraseQuick, 4, 1000 * 190 / 4 + 8000},  // 55500
      {79, kEraseFull, 4, 550000},
      {89, kEraseFull, 2, 4640000},
      {9, kEraseQuick, 2, 46000 + 8000},
      {0, kEraseFull, 1, 4000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EraseExpectedMs(c.discType, c.mode, c.speed), c.expectedMs)
        << c.discType << " mode " << c.mode << " at " << c.speed;
}

class EraserOnTheBench : public testing::ToolsOnTheBench {};

TEST_F(EraserOnTheBench, ErasesTwoDvdRwDiscsAtOnceAndFreesTheDrives) {
  Insert(bench::kDefaultRecorder1, "appendable-dvd", bench::kDvdRw);
  Insert(bench::kDefaultRecorder2, "appendable-dvd", bench::kDvdRw);
  // The eraser and Drives() take indexes in the drive list, while the bench calls take unit
  // numbers, so both kinds are kept apart here.
  const std::vector<int> drives = {Drives().IndexOfUnit(bench::kDefaultRecorder1),
                                   Drives().IndexOfUnit(bench::kDefaultRecorder2)};
  WaitUntilReady(bench::kDefaultRecorder1);
  WaitUntilReady(bench::kDefaultRecorder2);
  frmErase eraser(kEraseFull, drives, nullptr);
  // Nothing clicks in this test, so the dialog has to start the erase, follow it and close by
  // itself before exec returns.
  eraser.exec();
  EXPECT_EQ(eraser.Result(), 1);
  // The estimate is the full erase of a DVD-RW at the discs' rewrite speed.
  const int speed = engine_.QzRewritableSpeed(Drives().ProgramHandle, bench::kDefaultRecorder1);
  EXPECT_EQ(eraser.lblSpeed->text().toStdString(), std::to_string(speed) + "x");
  EXPECT_EQ(eraser.ExpectedMs(), EraseExpectedMs(9, kEraseFull, speed));
  for (const int unit : {bench::kDefaultRecorder1, bench::kDefaultRecorder2}) {
    const bench::Disc disc = DiscIn(unit);
    EXPECT_EQ(disc.state, bench::DiscState::kBlank) << unit;
    EXPECT_TRUE(disc.tracks.empty()) << unit;
  }
  // A status text or use state left behind would keep showing the drive as busy after the window
  // has gone.
  for (const int drive : drives) {
    EXPECT_EQ(Drives()[drive].UseState, kDriveFree);
    EXPECT_EQ(Drives()[drive].StatusText, "");
  }
}

TEST_F(EraserOnTheBench, ADiscThatCannotBeErasedIsRefusedAndKept) {
  Insert(bench::kDefaultRecorder1, "appendable-dvd", bench::kDvdRw);
  Insert(bench::kDefaultRecorder2, "appendable-cd");
  const std::vector<int> drives = {Drives().IndexOfUnit(bench::kDefaultRecorder1),
                                   Drives().IndexOfUnit(bench::kDefaultRecorder2)};
  WaitUntilReady(bench::kDefaultRecorder1);
  WaitUntilReady(bench::kDefaultRecorder2);
  testing::ScriptedAnswers answers;
  // Retried once: the CD-R is still there; then cancelled.
  answers.ExpectMessage("Niet alle gemarkeerde stations zijn gereed", 0);
  // The second number is the answer given to the question: 0 tries again, 1 gives up.
  answers.ExpectMessage("Niet alle gemarkeerde stations zijn gereed", 1);
  EXPECT_EQ(ShowEraser(kEraseQuick, drives, nullptr), 0);
  // The DVD-RW in the first drive could be erased, yet it keeps its data: one unsuitable disc
  // holds back the whole job, not just its own drive.
  EXPECT_EQ(DiscIn(bench::kDefaultRecorder1).state, bench::DiscState::kAppendable);
  EXPECT_EQ(DiscIn(bench::kDefaultRecorder2).state, bench::DiscState::kAppendable);
  for (const int drive : drives) EXPECT_EQ(Drives()[drive].StatusText, "");
}

}  // namespace
}  // namespace velto
