/*
 * Checks how posted disc moves turn into queue entries, and how jobs, the waits around single
 * commands, the end of a print, host modes, the debug log and the INI paths behave. The tests
 * share the module state robo::M(): they set its flags directly, call one function, and read back
 * the flags, the queues or the answer. PostTest marks the worker as busy after Start, so that
 * posted moves stay in the queues to be read. Other tests play the worker's part themselves by
 * calling its steps on the test's own thread. Message boxes are answered by ScriptedAnswers, which
 * has to be set up before the call that shows the box.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "EventWait.h"
#include "RoboSession.h"
#include "ScriptedAnswers.h"
#include "robotics/Commands.h"
#include "robotics/DebugLog.h"
#include "robotics/Frames.h"
#include "robotics/Module.h"
#include "robotics/Moves.h"
#include "robotics/Printing.h"
#include "robotics/Queues.h"
#include "robotics/Worker.h"
#include "robotics/Lifecycle.h"
#include "robotics/Settings.h"
#include <cstring>

namespace velto::testing {
namespace {

using robo::kPlus;

// Moves posted while no worker runs: the queue shows what they became.
class PostTest : public RoboSession {
protected:
  void SetUp() override {
    ASSERT_GT(Start(), 0);
    // This has to follow Start, and TearDown clears it again because no real worker exists that
    // would do so.
    robo::M().busy = true;  // keeps the worker from starting
  }
  void TearDown() override { robo::M().busy = false; }

  std::vector<std::string> Global() { return Entries(robo::M().global); }
  std::vector<std::string> Prn() { return Entries(robo::M().prn); }
  // Turns a queue into readable names. Text entries are taken as they stand; the others are binary
  // commands, named by the opcode in their byte 2.
  static std::vector<std::string> Entries(const robo::Queue& q) {
    std::vector<std::string> out;
    for (int i = 0; i < q.count; ++i) {
      const auto* e = q.entries[i].data();
      out.push_back(robo::IsTextEntry(e) ? robo::EntryText(e) : robo::CommandName(e[2]));
    }
    return out;
  }
  // Writes a 64-byte file with the three leading bytes that PostMoveAndPrint accepts for this unit
  // family. The name is fixed, so a second call writes to the same path; a test that needs two
  // labels must name the other itself.
  std::string PrnFile() {
    std::string header(64, '\0');
    header[0] = 0x1B;
    header[1] = kPlus ? 0x06 : 0x07;
    header[2] = 0x0E;
    return data.Folder().Write("label.prn", header);
  }
};

// A load is queued plain and changed afterwards, when a load for the other recorder follows it.
// The loads stand at 0, 2 and 4 because one other entry follows each. The third load leaves the
// second as INTOBRC, so the change happens once and does not run on along the queue.
TEST_F(PostTest, TwoLoadsInARowMakeTheFirstSpecialOnATwoRecorderUnit) {
  robo::M().settings.useQbnTop = 0;
  robo::PostMoveDisc(1004, 100);
  robo::PostMoveDisc(1005, 100);
  robo::PostMoveDisc(1004, 100);
  const auto entries = Global();
  const auto loads = std::count_if(entries.begin(), entries.end(), [](const std::string& e) {
    return e == "INTOREC" || e == "INTOBRC" || e == "INTORSP" || e == "INTOBRS";
  });
  EXPECT_EQ(loads, 3);
  if (kPlus) {
    EXPECT_EQ(entries[0], "INTORSP");
    EXPECT_EQ(entries[2], "INTOBRC");
    EXPECT_EQ(entries[4], "INTOREC") << "a third load is queued plain again";
  } else {
    EXPECT_EQ(entries[0], "INTOREC");
  }
}

// Action 200 by itself sends a good disc to the left bin. After a load with action 103 the same
// call must queue MOVE_TO_REJECT, so the unload depends on how the disc was loaded.
TEST_F(PostTest, ALoadFromANamedBinSendsTheUnloadToTheRejectPlace) {
  robo::PostMoveDisc(1004, 103);
  robo::PostMoveDisc(1004, 200);
  const std::vector<std::string> expected = {"MOVE_LEFT_BIN_TO_RECORDER", "DONE:0", "MOVE_TO_RECORDER",
                                             "PICK_DROP_DISC", "MOVE_TO_REJECT", "PICK_DROP_DISC", "DONE:0"};
  EXPECT_EQ(Global(), expected);
}

// printReject is on, so it is jobStart alone that keeps PRINTRJ out of the queue here.
TEST_F(PostTest, ARejectRightAfterJobBeginCarriesNoLabel) {
  robo::M().settings.printReject = 1;
  robo::M().jobStart = true;
  robo::PostMoveDisc(1004, 300);
  const auto entries = Global();
  EXPECT_EQ(std::find(entries.begin(), entries.end(), "PRINTRJ"), entries.end());
  EXPECT_EQ(entries.back(), "HAFTERR");
}

// The answers are 0 for refused, 1 for queued and 2 for busy. A busy answer must leave both queues
// untouched, or a host that posts again would have the disc moved twice.
TEST_F(PostTest, MoveAndPrintWhileAPrintIsPendingIsBusy) {
  std::string file = PrnFile();
  robo::M().route = true;
  EXPECT_EQ(robo::PostMoveAndPrint(1004, 2000, file, 1), 2);
  EXPECT_TRUE(Global().empty());
  EXPECT_TRUE(Prn().empty());
}

// The one-recorder units print a disc while the next records: the printed
// disc waits in "PRTOOUT" until that recording is done, which the host's
// move-and-print of the recorded disc tells, even while it is answered busy.
TEST_F(PostTest, AMoveAndPrintAnsweredBusyStillEndsTheRecording) {
  std::string file = PrnFile();
  robo::M().route = true;
  robo::M().recordingDone = false;
  EXPECT_EQ(robo::PostMoveAndPrint(1004, 2000, file, 1), 2);
  EXPECT_TRUE(robo::M().recordingDone);
  // Set back by hand, since the first call has just made it true and the second could otherwise
  // prove nothing.
  robo::M().recordingDone = false;
  EXPECT_EQ(robo::PostMoveAndPrint(1004, 1000, file, 1), 2);
  EXPECT_FALSE(robo::M().recordingDone) << "a blank disc's print ends no recording";
}

TEST_F(PostTest, AnUnprintableLabelIsRefused) {
  ScriptedAnswers answers;
  answers.ExpectMessage("The PRN file that you have chosen is not valid", 0);
  std::string file = data.Folder().Write("other.prn", std::string(64, 'x'));
  EXPECT_EQ(robo::PostMoveAndPrint(1004, 2000, file, 1), 0);
}

TEST_F(PostTest, ThePrintOfABlankDiscMarksThePostingUnitsRow) {
  std::string file = PrnFile();
  EXPECT_EQ(robo::PostMoveAndPrint(1005, 1000, file, 1), 1);
  // The number after DONE is the unit's row: 1004 is row 0 and 1005 is row 1. A wrong number would
  // report the move as done to the wrong recorder.
  EXPECT_EQ(Prn().back(), "DONE:1");
  EXPECT_EQ(robo::M().units[1].moveState, robo::kMovesQueued);
}

TEST_F(PostTest, EachQueuedPrintKeepsItsOwnLabelFile) {
  std::string first = PrnFile();
  // Three bytes replace three, so the file keeps its 64 bytes and differs from the first in its
  // path alone.
  std::string second = data.Folder().Write("second.prn", std::string(64, '\0').replace(0, 3, kPlus ? "\x1B\x06\x0E" : "\x1B\x07\x0E"));
  robo::M().mode = robo::HostMode::Sdk;  // SDK hosts may queue prints back to back
  robo::PostMoveAndPrint(1004, 2000, first, 7);
  robo::PostMoveAndPrint(1004, 2000, second, 8);
  // Labels and disc numbers are kept in two lists that belong together by index: entry 1 is the
  // second file with disc number 8.
  ASSERT_EQ(robo::M().pendingLabels.size(), 2u);
  EXPECT_EQ(robo::M().pendingLabels[0], first);
  EXPECT_EQ(robo::M().pendingLabels[1], second);
  EXPECT_EQ(robo::M().pendingDiscNumbers[1], 8);
}

// The busy flag from SetUp plays the running worker, and the last opcode sent is a load from the
// right bin.
TEST_F(PostTest, UnloadingWhileTheWorkerRunsStopsTheGlobalQueueAfterTheRecording) {
  robo::M().lastOpcodeSent = 0x83;
  EXPECT_EQ(robo::JobBeginsOrEnds(1, 4), 1);
  EXPECT_TRUE(robo::M().killMainQueue);
  EXPECT_TRUE(robo::M().recordingDone);
}

// Answer 1 cancels. The job start then returns 2 instead of the 3 of a started job, and it must
// not be counted, or a later job end would not be taken for the last.
TEST_F(RoboSession, JobBeginWithTheCoverOpenAndCancelIsCancelled) {
  ASSERT_GT(Start(), 0);
  ScriptedAnswers answers;
  answers.ExpectMessage("The duplicator cover is open.", 1);
  robot.Change([](FakeRobotState& s) { s.state = 'C'; });
  EXPECT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 2);
  EXPECT_EQ(robo::M().jobsRunning, 0);
}

TEST_F(RoboSession, JobBeginMeetsAWorkerThatNeverEndsAsABusyRobot) {
  ASSERT_GT(Start(), 0);
  robo::M().busy = true;  // a worker that does not end
  ScriptedAnswers answers;
  answers.ExpectMessage("Robotics are BUSY.", 1);
  EXPECT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 2);
  // One box was scripted and is used up by now, so this call has to cancel without asking.
  robo::M().quiet = true;
  EXPECT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 2) << "quiet: cancelled without a box";
  robo::M().busy = false;
}

TEST_F(RoboSession, TheLastOfTwoJobsClosesTheTrays) {
  ASSERT_GT(Start(), 0);
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 3);
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 3);
  // The counter is static and may already have risen during Start, so the test compares with its
  // value at this point.
  const int moves = FakeEngine::trayMoves;
  QzRobo_JobBeginsOrEnds(nullptr, 1, 2);
  EXPECT_EQ(FakeEngine::trayMoves, moves) << "one job still runs";
  EXPECT_EQ(robo::M().jobsRunning, 1);
  QzRobo_JobBeginsOrEnds(nullptr, 1, 2);
  EXPECT_GT(FakeEngine::trayMoves, moves);
}

TEST_F(RoboSession, WaitingForTheRecordingEndsOnAbort) {
  ASSERT_GT(Start(), 0);
  robo::M().twoRecorderModel = false;
  robo::M().settings.recordPrint = 1;
  robo::M().recordingDone = false;
  robo::M().jobAborted = true;
  robo::Command command{};
  // Seven bytes are copied without a terminator; the zeros from command{} end the text.
  std::memcpy(command.data(), "PRTOOUT", 7);
  robo::UnitStatus status;
  // Nothing on this thread would ever set recordingDone, so the call can return only because of
  // jobAborted.
  EXPECT_TRUE(robo::PreCommandProcess(command, status, robo::QueueId::Prn));
}

TEST_F(RoboSession, ThePrinterDiscQuestionGivesUpAfterTheThirdOk) {
  if (!kPlus) GTEST_SKIP() << "no printer-disc check";
  ASSERT_GT(Start(), 0);
  ScriptedAnswers answers;
  for (int i = 0; i < 3; ++i) answers.ExpectMessage("The disc was not placed in the printer.", 0);
  // The tray follows the commands out and in but comes back as 'I', in and empty, so the disc is
  // missing again at each check until the third OK aborts the job.
  robot.OnCommand([](FakeRobotState& s, std::uint8_t op) {
    s.lastOpcode = op;
    if (op == 0x93) s.tray = 'O';
    if (op == 0x94) s.tray = 'I';
  });
  robo::M().lastOpcodeSent = 0x84;
  robot.Change([](FakeRobotState& s) { s.lastOpcode = 0x84; });
  robo::UnitStatus status;
  robo::QueryUnitStatus(printer, status, true);
  robo::PostCommandProcess(status, robo::QueueId::Global);
  EXPECT_TRUE(robo::M().jobAborted);
}

// An empty tray that is in ('I') ends the print only once the print thread has finished, as it
// looks the same before the disc arrives. With 'D' the print goes on, and 'O' ends it.
TEST_F(RoboSession, PrintEndsWhenTheTrayComesOutOrIsInEmptyAfterThePrint) {
  ASSERT_GT(Start(), 0);
  robo::M().printing = true;
  robo::M().printStartMs = Clock::Instance().NowMs();
  robo::M().printThreadFinished = false;
  robo::UnitStatus status;
  status.tray = 'I';
  EXPECT_FALSE(robo::CheckEndOfPrinting(status)) << "the print thread still runs";
  robo::M().printThreadFinished = true;
  EXPECT_TRUE(robo::CheckEndOfPrinting(status));
  EXPECT_FALSE(robo::M().printing);
  status.tray = 'D';
  robo::M().printing = true;
  EXPECT_FALSE(robo::CheckEndOfPrinting(status));
  status.tray = 'O';
  EXPECT_TRUE(robo::CheckEndOfPrinting(status));
}

TEST_F(RoboSession, APrintThatNeverEndsIsReportedEveryFiveMinutesWhateverTheTray) {
  ASSERT_GT(Start(), 0);
  ScriptedAnswers answers;
  robo::M().printThreadFinished = false;
  robo::UnitStatus status;
  status.tray = 'I';
  // The worker looks once a cycle of 500 ms: the 600th look is 5 minutes on.
  robo::M().printEndChecks = 598;
  EXPECT_FALSE(robo::CheckEndOfPrinting(status)) << "not yet late";
  answers.ExpectMessage("Timed out waiting for printing to finish.", 0);
  EXPECT_FALSE(robo::CheckEndOfPrinting(status));
}

TEST(HostModes, OnlyTheExactNamesChangeTheMode) {
  struct Case {
    const char* host;
    robo::HostMode mode;
    bool quiet;
  };
  const Case cases[] = {{"Job Processor", robo::HostMode::Sdk, false},
                        {"Job Processor Quiet", robo::HostMode::Sdk, true},
                        {"Job Processor ", robo::HostMode::Normal, false},
                        {"Discmark", robo::HostMode::PrintOnly, false},
                        {"VeltoDVD", robo::HostMode::Normal, false}};
  for (const Case& c : cases) {
    // Starts as true so that ModeOfHost must clear it itself for the hosts that are not quiet.
    bool quiet = true;
    EXPECT_EQ(robo::ModeOfHost(c.host, quiet), c.mode) << c.host;
    EXPECT_EQ(quiet, c.quiet) << c.host;
  }
}

// The log stays open between lines, yet follows its file: emptied from its
// limit on, made again when deleted, and another path is another file.
TEST_F(RoboTest, TheDebugLogIsEmptiedFromItsLimitOnAndFollowsItsFile) {
  const std::string path = data.Folder().File("robot_DEBUG.dbg");
  const std::string other = data.Folder().File("other_DEBUG.dbg");
  const auto fill = [&](long size) {
    // The size is captured by value because this function runs after fill has returned, when its
    // parameter is gone.
    return [&, size] { std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(size), 'x'); };
  };
  const auto sizeOf = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : -1L;
  };
  // The 1200 letters logged below are cut, so a line takes 1002 bytes in the file. A file of
  // 700000 bytes grows to 701002, while one of 700001 is emptied and holds 1002.
  constexpr long kLine = 20 + 980 + 2;
  const struct {
    const char* what;
    std::function<void()> before;
    std::string logPath;
    long pathSize, otherSize;
  } steps[] = {
      {"below its limit the line is added", fill(700000), path, 700000 + kLine, -1},
      {"at its limit the file is emptied first", fill(700001), path, kLine, -1},
      {"the next line is added", [] {}, path, 2 * kLine, -1},
      {"a file deleted meanwhile is made again", [&] { std::filesystem::remove(path); }, path, kLine, -1},
      {"another path is another file", [] {}, other, kLine, kLine},
  };
  // The steps build on each other and must keep their order: the second leaves one line, the third
  // makes it two, and the fourth starts again after the deletion. A size of -1 means that the file
  // does not exist.
  for (const auto& step : steps) {
    step.before();
    robo::M().logPath = step.logPath;
    robo::Log("%s", std::string(1200, 'y').c_str());
    EXPECT_EQ(sizeOf(path), step.pathSize) << step.what;
    EXPECT_EQ(sizeOf(other), step.otherSize) << step.what;
  }
}

// "OldINI" gives a fixed file name whatever the printer, while an empty state builds the INI and
// log names from the printer's name, which must therefore be set first.
TEST_F(RoboTest, OldIniStateSelectsTheOldFileName) {
  robo::M().printer = "Media Courier PLUS";
  robo::BuildPaths("OldINI");
  EXPECT_EQ(robo::M().iniPath, data.Folder().Path() + "/QzRobo_B.ini");
  robo::BuildPaths("");
  EXPECT_EQ(robo::M().iniPath, data.Folder().Path() + "/Media Courier PLUS_CFG.ini");
  EXPECT_EQ(robo::M().logPath, data.Folder().Path() + "/Media Courier PLUS_DEBUG.dbg");
}

TEST_F(RoboSession, ChoosingWithoutAPublisherIsCancelledAndKeepsTheMode) {
  robot.printerName = "Another Printer";
  // None was in use, as one was asked for: the chooser ends at once.
  EXPECT_EQ(QzRobo_Services(1, 501), 0);
  EXPECT_EQ(robo::M().mode, robo::HostMode::Sdk);
  EXPECT_EQ(QzRobo_Services(0, 500), 0);
}

}  // namespace
}  // namespace velto::testing
