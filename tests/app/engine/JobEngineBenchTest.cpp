// Jobs run by the job engine on their windows' real timers, against a
// recording engine and a robot whose answers the test writes: the phases
// and rounds of a run, pause and stop, the refusals before a phase, what
// the robot is told, the queue around Start, and jobs that go away in the
// middle of a wait.

#include "app/engine/JobEngine.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

#include "JobEngineRun.h"
#include "app/shell/MessageBox.h"

namespace velto {
namespace {

// The job windows are widgets and their timers need an event loop, so the application has to exist
// before the first test opens a job.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using namespace testing;  // the engine's test bench

// --- Phases and rounds ---

TEST_F(JobEngineRun, ThePhasesOfEachRoundFollowTheActionAndWhatTheRecordersDid) {
  // A run is written as a string of phases, T for test, R for record and V for verify, with the
  // rounds joined. The rows show how the action maps to them: 1 gives TR, 2 gives R, 3 gives TRV,
  // 4 gives RV and 5 gives V.
  struct Case {
    const char* what;
    int action;
    // A setting code, not a number of rounds: 1 verifies rounds 1 and 3 of 3, and 4 verifies
    // rounds 1 and 11 of 11.
    int verifyEvery;
    int copies;
    int recorders;
    bool countOnlyGood;
    std::int32_t discFormat;  // 187 a blank, 209 a written disc
    // The phase (from 0) and unit that fails.
    int failingPhase;
    // The phase index runs on through the job and does not restart per round; -1 matches no phase,
    // so nothing fails. In the third row index 1 is the R after the T, and with no good disc left
    // the V is dropped.
    std::int32_t failingUnit;
    std::string phases;
    // With two recorders, two copies and unit 5002 failing, round 1 gives 1 good and 1 damaged
    // disc. That ends the job when damaged discs count; when only good ones do, a copy is still
    // owed and a second round brings the total to 2 good and 1 damaged.
    int good;
    int damaged;
    JobRunStateCode result;
  };
  const Case cases[] = {
      {"test and record", 1, 0, 1, 1, false, 187, -1, 0, "TR", 1, 0, JobRunStateCode::Succeeded},
      {"test, record and verify", 3, 0, 1, 1, false, 187, -1, 0, "TRV", 1, 0,
       JobRunStateCode::Succeeded},
      {"a record phase without a good disc is not verified", 3, 0, 1, 1, false, 187, 1, 5001, "TR",
       0, 1, JobRunStateCode::AbortedWithErrors},
      // Every 10th round is verified: rounds 1 and 11 of 11.
      {"verify every tenth round", 4, 4, 11, 1, false, 187, -1, 0,
       "RV" + std::string(9, 'R') + "RV", 11, 0, JobRunStateCode::Succeeded},
      // Verify only, every second round: the round between counts good.
      {"verify only every second round", 5, 1, 3, 1, false, 209, -1, 0, "VV", 3, 0,
       JobRunStateCode::Succeeded},
      {"a damaged disc counts as a copy", 2, 0, 2, 2, false, 187, 0, 5002, "R", 1, 1,
       JobRunStateCode::DoneWithErrors},
      {"a damaged disc adds a round when only good discs count", 2, 0, 2, 2, true, 187, 0, 5002,
       "RR", 2, 1, JobRunStateCode::DoneWithErrors},
  };
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    // The phase record, the event list and the save counter outlive a job, so they are emptied
    // here; otherwise a row would be compared with the phases of the rows before it.
    PhaseEngine::starts.clear();
    events_.clear();
    logSaves_ = 0;
    Settings().CountOnlyGoodDiscs = entry.countOnlyGood ? FlagOn : FlagOff;
    ScriptedEngine::units[5001].format = entry.discFormat;
    ScriptedEngine::units[5002].format = entry.discFormat;
    // The row is captured by value, so the plan does not depend on the loop variable staying
    // alive.
    PhaseEngine::plan = [entry](int index, const PhaseStart&) {
      Operation operation;
      if (index == entry.failingPhase) operation.unitResults[entry.failingUnit] = -20;
      return operation;
    };
    std::vector<int> recorders = {first, second};
    // Shrinks the list to the first one or two recorders. A row with one recorder therefore runs
    // on unit 5001 alone.
    recorders.resize(entry.recorders);
    const int slot = OpenTimedJob(JobKindImage, recorders, entry.copies, entry.action);
    Jobs().Record(slot).VerifyEvery = entry.verifyEvery;
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot), entry.result);
    EXPECT_EQ(PhaseEngine::Phases(), entry.phases);
    EXPECT_EQ(Jobs().RunState(slot).GoodCount, entry.good);
    EXPECT_EQ(Jobs().RunState(slot).DamagedCount, entry.damaged);
    // Holds for the failing rows too: a damaged disc either used up a copy or was made good by a
    // further round.
    EXPECT_EQ(Jobs().RunState(slot).CopiesLeft, 0);
    // The log file is written at every round's end and at the job's end.
    EXPECT_EQ(logSaves_, CountOf(slot, 107) + CountOf(slot, 207) + 1);
    CloseTimedJob(slot);
  }
}

TEST_F(JobEngineRun, ARoundIsLoggedAsStartedOnceHoweverManyPhasesItHas) {
  const int recorder = AddRecorder(5001);
  // Two copies on one recorder make two rounds, and action 3 gives each of them three phases.
  const int slot = OpenTimedJob(JobKindImage, {recorder}, 2, 3);
  Arm(slot);
  EXPECT_EQ(RunToEnd(slot), JobRunStateCode::Succeeded);
  EXPECT_EQ(PhaseEngine::Phases(), "TRVTRV");
  std::vector<std::string> started;
  // Event 106 marks a round's start; six phases must still leave two of them.
  for (const LoggedEvent& event : events_)
    if (event.job == slot && event.code == 106) started.push_back(event.text);
  EXPECT_EQ(started, (std::vector<std::string>{"   Taak 1 Ronde 1 Gestart - 16 - 1 recorder(s)",
                                               "   Taak 1 Ronde 2 Gestart - 16 - 1 recorder(s)"}));
  // Two round ends and the end of the job make three saves.
  EXPECT_EQ(logSaves_, 3);
  CloseTimedJob(slot);
}

TEST_F(JobEngineRun, ADataJobsEngineCodesAreLoggedOnlyInDebugMode) {
  const int recorder = AddRecorder(5001);
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug mode" : "normal");
    events_.clear();
    JobEngineState().debugMode = debug;
    const int slot = OpenTimedJob(JobKindData, {recorder}, 1, 2);
    Arm(slot);
    RunToEnd(slot);  // nothing scans the job's files here: it ends with errors
    EXPECT_TRUE(Logged(slot, 105));
    // The engine codes are event 115. TextOf is expected to be empty when the event was not
    // logged, which is the result wanted outside debug mode.
    EXPECT_EQ(TextOf(slot, 115), debug ? "   Taak 1 - RecType:2 Mode:1 FSType:3" : "");
    CloseTimedJob(slot);
  }
  // debugMode belongs to the engine's state and not to Settings(), so restoring the saved settings
  // would not switch it off.
  JobEngineState().debugMode = false;
}

TEST_F(JobEngineRun, ARoundEndedByAFailedTestCountsNoCopyAndTheNextRoundRecords) {
  // The second of two recorders fails the test: the first one's blank was
  // only tested, so the round makes no copy and the next round records.
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  // Phase 0 is the test of round 1, and only unit 5002 fails it. Index 1 is the test of round 2,
  // which passes.
  PhaseEngine::plan = [](int index, const PhaseStart&) {
    Operation operation;
    if (index == 0) operation.unitResults[5002] = -20;
    return operation;
  };
  const int slot = OpenTimedJob(JobKindImage, {first, second}, 2, 1);
  Arm(slot);
  EXPECT_EQ(RunToEnd(slot), JobRunStateCode::DoneWithErrors);
  // Event 207 ends a round that had a damaged disc and 107 one that had none. The tested blank of
  // unit 5001 must not appear in the count of good discs, hence 0 good and 1 damaged.
  EXPECT_EQ(TextOf(slot, 207),
            "   Taak 1 Ronde 1 Beëindigd - 0 goede schijf/schijven, 1 "
            "beschadigde schijf/schijven");
  EXPECT_EQ(TextOf(slot, 107), "   Taak 1 Ronde 2 Beëindigd - 1 goede schijf/schijven");
  // The starts are T on both units, then T and R for round 2. The damaged disc used up one of the
  // two copies, so round 2 needs one recorder and takes 5001.
  ASSERT_EQ(PhaseEngine::starts.size(), 3u);
  EXPECT_EQ(PhaseEngine::starts[2].Kind(), 'R');
  EXPECT_EQ(PhaseEngine::starts[2].units, (std::vector<std::int32_t>{5001}));
  EXPECT_TRUE(Logged(slot, 305)) << "the failing recorder is logged";
  // The error text of round 1 survives the good second round, so the job can still say what went
  // wrong.
  EXPECT_EQ(Jobs().RunState(slot).ErrorText, "Fout -20 in sector 1000");
}

// Discs a round only tested are blank: they never go to the good output, stay
// in their recorders for the next round and, when no round uses them any
// more, leave at the job's end as discs that are not copies do.
TEST_F(JobEngineRun, BlanksThatWereOnlyTestedAreNeverFiledAsCopies) {
  struct Case {
    const char* what;
    bool robot;
    std::int32_t failingUnit;  // fails the first test
    std::int32_t units[2];
    // The moves posted for each unit (robot) or its tray openings (manual).
    std::vector<int> first;
    // The manual row uses only the first element of each list, as a count of openings: 1 for unit
    // 5001, which makes the copy, and 0 for 5002.
    std::vector<int> second;
  };
  const Case cases[] = {
      // The first recorder's tested blank is recorded in round 2 without
      // being rejected or reloaded (the first reject takes out what the
      // scripted unit held before the job).
      {"robot, the tested blank recorded in the next round",
       true,
       6002,
       {6001, 6002},
       {kRobotReject, kRobotLoadBlank, kRobotUnloadGood},
       {kRobotReject, kRobotLoadBlank, kRobotReject}},
      // Round 2 uses the first recorder only: the second's blank is rejected
      // at the job's end.
      {"robot, the tested blank no round uses",
       true,
       6003,
       {6003, 6004},
       {kRobotReject, kRobotLoadBlank, kRobotReject, kRobotReject, kRobotLoadBlank,
        kRobotUnloadGood},
       {kRobotReject, kRobotLoadBlank, kRobotReject}},
      // Only trays of good discs open: the tested blank's opens once, for
      // the copy recorded on it in round 2.
      {"manual, trays of good discs", false, 5002, {5001, 5002}, {1}, {0}},
  };
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  // With this setting a manual drive's tray opens at the round's end for a good disc. A tested
  // blank counted as good would open it once too often.
  Settings().RoundEndTrays = 2;
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    robot.calls.clear();
    ScriptedEngine::trayMoves.clear();
    std::vector<int> drives;
    // The second argument puts the recorder on the robot (1) or leaves it to the operator (0),
    // which decides whether robot moves or tray openings are checked below.
    for (std::int32_t unit : entry.units) drives.push_back(AddRecorder(unit, entry.robot ? 1 : 0));
    PhaseEngine::plan = [&entry](int index, const PhaseStart&) {
      Operation operation;
      if (index == 0) operation.unitResults[entry.failingUnit] = -20;
      return operation;
    };
    const int slot = OpenTimedJob(JobKindImage, drives, 2, 1);
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot), JobRunStateCode::DoneWithErrors);
    // Round 1 stops after its test and round 2 tests and records, in all the rows alike.
    EXPECT_EQ(PhaseEngine::Phases(), "TTR");
    EXPECT_EQ(Jobs().RunState(slot).GoodCount, 1);
    // The list of tested blanks has to be used up by the end, either by recording on them or by
    // sending them out; an entry left behind would be a disc nobody dealt with.
    EXPECT_TRUE(Jobs().RunState(slot).TestedBlanks.empty());
    if (entry.robot) {
      // In the second row unit 6003 fails the test, loses its disc, gets a new blank and records
      // the copy, so it ends with a good unload. Unit 6004 passed, is not needed in round 2 and
      // ends with a reject.
      EXPECT_EQ(robot.Posted(entry.units[0]), entry.first);
      EXPECT_EQ(robot.Posted(entry.units[1]), entry.second);
    } else {
      EXPECT_EQ(ScriptedEngine::Moves(entry.units[0], QZ_TRAY_EJECT), entry.first[0]);
      EXPECT_EQ(ScriptedEngine::Moves(entry.units[1], QZ_TRAY_EJECT), entry.second[0]);
    }
    CloseTimedJob(slot);
    // Phases() covers all recorded starts, so without this the next row would read "TTRTTR".
    PhaseEngine::starts.clear();
  }
}

TEST_F(JobEngineRun, StopWhileTraysAreReloadedBetweenPassesEndsTheRound) {
  // The engine wants the disc reloaded before the record pass; the operator
  // stops the job during the reload. No record pass starts on the tested
  // blank, which the robot rejects at the job's end and never files as good.
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  const int recorder = AddRecorder(6001, 1);
  ScriptedEngine::units[6001].properties = 1;  // reload before the record pass
  const int slot = OpenTimedJob(JobKindImage, {recorder}, 1, 1);
  // Stops the job at its first wait after a tray has moved, which is in the middle of the reload.
  // The flag check keeps later waits from calling StopJob again while the abort is still being
  // carried out.
  onWait_ = [&](const Wait& wait) {
    if (wait.slot == slot && !ScriptedEngine::trayMoves.empty() &&
        !IsFlagSet(Jobs().RunState(slot).AbortRequested))
      StopJob(slot);
  };
  Arm(slot);
  EXPECT_EQ(RunToEnd(slot), JobRunStateCode::AbortedByUser);
  EXPECT_EQ(PhaseEngine::Phases(), "T");
  EXPECT_EQ(Jobs().RunState(slot).GoodCount, 0);
  // The disc was tested but not written, so it counts as neither good nor damaged.
  EXPECT_EQ(Jobs().RunState(slot).DamagedCount, 0);
  // The first reject empties the unit before the job's blank is loaded; the last one removes the
  // tested blank. There is no kRobotUnloadGood.
  EXPECT_EQ(robot.Posted(6001), (std::vector<int>{kRobotReject, kRobotLoadBlank, kRobotReject}));
}

TEST_F(JobEngineRun, TheStartAndRoundEventsDescribeTheRunAndItsSpeed) {
  // Separates three forms of one speed: what the job asks for, what the engine is given and what
  // the log shows.
  struct Case {
    const char* what;
    std::int32_t writeSpeed;
    // When this is set for the unit, a request for Max reaches the engine as QZ_SPEED_MAX_MODE.
    // The log has no word for that value and prints the number, 1073741824.
    std::int32_t maxSpeedMode;
    std::int32_t freeSectors;
    std::int32_t engineSpeed;
    std::string word;
  };
  const Case cases[] = {
      {"Max", QZ_SPEED_MAX, 0, kCdBlankSectors, QZ_SPEED_MAX, "Max"},
      {"Max on a unit with its own Max", QZ_SPEED_MAX, 1, kCdBlankSectors, QZ_SPEED_MAX_MODE,
       "1073741824"},
      {"Medium", QZ_SPEED_MEDIUM, 0, kCdBlankSectors, QZ_SPEED_MEDIUM, "Medium"},
      {"a speed", 16, 0, kCdBlankSectors, 16, "16"},
      {"a mini disc records at the minimum", QZ_SPEED_MAX, 0, 100000, QZ_SPEED_MIN, "Min"},
  };
  const int recorder = AddRecorder(5001);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::starts.clear();
    events_.clear();
    PhaseEngine::maxSpeedMode[5001] = entry.maxSpeedMode;
    // The free space decides the mini disc row: with 100000 sectors the engine gets QZ_SPEED_MIN
    // although the job asked for Max.
    ScriptedEngine::units[5001].free = entry.freeSectors;
    const int slot = OpenTimedJob(JobKindImage, {recorder}, 1, 2);
    Jobs().Record(slot).WriteSpeed = entry.writeSpeed;
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot), JobRunStateCode::Succeeded);
    ASSERT_EQ(PhaseEngine::starts.size(), 1u);
    EXPECT_EQ(PhaseEngine::starts[0].speed, entry.engineSpeed);
    // The name contains the slot, so the expected text is built from the slot the job really got.
    EXPECT_EQ(TextOf(slot, 106), "   Taak " + std::to_string(slot) + " Ronde 1 Gestart - " +
                                     entry.word + " - 1 recorder(s)");
    EXPECT_EQ(TextOf(slot, 105), "Taak " + std::to_string(slot) +
                                     " Gestart   <<<<<<< Beeldtaak - 1 schijf/schijven 1 "
                                     "recorder(s) - Optivex DVR-2216A 2.05 - Testen en opnemen "
                                     ">>>>>>>");
    CloseTimedJob(slot);
  }
}

// --- Pause and stop ---

TEST_F(JobEngineRun, APauseAskedDuringAPhaseHoldsTheJobBetweenRoundsUntilResumedOrStopped) {
  struct Case {
    const char* what;
    bool stop;
    JobRunStateCode result;
    int phases;
    // The event logged for the outcome: 109 for success, 201 for a stop by the user.
    int resultEvent;
  };
  const Case cases[] = {
      {"resumed", false, JobRunStateCode::Succeeded, 2, 109},
      {"stopped", true, JobRunStateCode::AbortedByUser, 1, 201},
  };
  const int recorder = AddRecorder(5001);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::starts.clear();
    events_.clear();
    const int slot = OpenTimedJob(JobKindImage, {recorder}, 2, 2);
    // The pause is asked for while phase one is running. The size check limits it to that phase;
    // otherwise round 2 of the resumed job would be paused as well and the run would not end.
    PhaseEngine::onStart = [slot](const PhaseStart&) {
      if (PhaseEngine::starts.size() == 1) PauseJob(slot);
    };
    Arm(slot);
    // PauseJob sets the counter to 1 and the engine counts on while it holds the job, so 5 shows
    // that the job is really being held and not merely asked to pause.
    ASSERT_TRUE(RunUntil([slot] { return Jobs().RunState(slot).PauseCounter >= 5; }));
    const JobRunState& state = Jobs().RunState(slot);
    // The hold is between rounds, so the state is already NextRound while one phase has been
    // started.
    EXPECT_EQ(state.RunState, JobRunStateCode::NextRound);
    EXPECT_EQ(PhaseEngine::starts.size(), 1u) << "the phase ran to its end";
    // "Onderbroken" blinks: shown on even counts, gone on odd ones.
    const std::string shown = WindowOf(slot).GoStatusText();
    EXPECT_EQ(shown, state.PauseCounter % 2 == 0 ? "Onderbroken" : "") << state.PauseCounter;
    // Waiting for the text to change proves that it blinks; the check above saw a single moment.
    ASSERT_TRUE(RunUntil([&] { return WindowOf(slot).GoStatusText() != shown; }));

    if (entry.stop) {
      StopJob(slot);
    } else {
      // With the counter above 0 the same command resumes the job, whatever the count has reached.
      PauseJob(slot);
    }
    EXPECT_EQ(RunToEnd(slot), entry.result);
    // Stopped while held, the job must not start round 2, so one phase remains on record.
    EXPECT_EQ(static_cast<int>(PhaseEngine::starts.size()), entry.phases);
    EXPECT_TRUE(Logged(slot, entry.resultEvent));
    CloseTimedJob(slot);
  }
}

TEST_F(JobEngineRun, PauseAfterRoundHoldsTheJobAfterEachRoundUntilResumedOrStopped) {
  struct Case {
    const char* what;
    bool stop;
    JobRunStateCode result;
    std::string phases;
  };
  const Case cases[] = {
      {"resumed", false, JobRunStateCode::Succeeded, "RR"},
      {"stopped", true, JobRunStateCode::AbortedByUser, "R"},
  };
  // Nobody calls PauseJob before the first hold in this test; the setting alone makes the engine
  // pause when a round ends.
  Settings().PauseAfterRound = 1;
  const int recorder = AddRecorder(5001);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::starts.clear();
    const int slot = OpenTimedJob(JobKindImage, {recorder}, 2, 2);
    Arm(slot);
    // Reaching 4 without a pause request shows that the engine started the count itself and goes
    // on with it.
    ASSERT_TRUE(RunUntil([slot] { return Jobs().RunState(slot).PauseCounter >= 4; }));
    const JobRunState& state = Jobs().RunState(slot);
    // This hold has a state of its own, unlike a pause asked for during a phase, which waits in
    // NextRound.
    EXPECT_EQ(state.RunState, JobRunStateCode::PausedOrStandby);
    EXPECT_EQ(state.Round, 1);
    EXPECT_EQ(PhaseEngine::Phases(), "R");
    const std::string shown = WindowOf(slot).GoStatusText();
    EXPECT_EQ(shown, state.PauseCounter % 2 == 0 ? "Onderbroken" : "") << state.PauseCounter;
    ASSERT_TRUE(RunUntil([&] { return WindowOf(slot).GoStatusText() != shown; }));
    if (entry.stop) {
      StopJob(slot);
      EXPECT_EQ(RunToEnd(slot), entry.result);
    } else {
      PauseJob(slot);  // Pause again resumes
      // The next round ends paused again; resumed, the job ends.
      ASSERT_TRUE(RunUntil([slot] {
        // The round number tells this second pause from the first one, whose count had passed 2 as
        // well.
        return Jobs().RunState(slot).Round == 2 && Jobs().RunState(slot).PauseCounter >= 2;
      }));
      EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::PausedOrStandby);
      // No copies are left after round 2, so resuming ends the job and does not start another
      // round.
      PauseJob(slot);
      EXPECT_EQ(RunToEnd(slot), entry.result);
    }
    EXPECT_EQ(PhaseEngine::Phases(), entry.phases);
    CloseTimedJob(slot);
  }
}

// --- The checks before the first phase ---

TEST_F(JobEngineRun, ABatteryRecorderIsAskedAboutBeforeTheFirstRound) {
  struct Case {
    const char* what;
    // As the rows use it: 0 gives no reading, 1 is mains and 2 is battery. Only with 2 do the
    // remaining seconds matter.
    std::int32_t source;
    std::int32_t seconds;
    int answer;  // Yes 0, No 1
    std::string asked;
    JobRunStateCode result;
    std::string phases;
  };
  const std::string enough = "De recorder werkt op batterijen. De resterende tijd lijkt voldoende";
  const std::string tooWeak = "De recorder werkt op batterijen en de geschatte resterende";
  const Case cases[] = {
      {"no reading", 0, 0, 0, "", JobRunStateCode::Succeeded, "R"},
      {"on mains", 1, 0, 0, "", JobRunStateCode::Succeeded, "R"},
      {"enough, going on", 2, 3600, 0, enough, JobRunStateCode::Succeeded, "R"},
      {"enough, declined", 2, 3600, 1, enough, JobRunStateCode::AbortedByUser, ""},
      {"too weak", 2, 20, 0, tooWeak, JobRunStateCode::AbortedWithErrors, ""},
  };
  const int recorder = AddRecorder(5001);
  // Marks the drive as one that can run on a battery; the rows then vary what the engine reports
  // about its power.
  Drives()[recorder].Battery = 1;
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::starts.clear();
    questions_.texts.clear();
    PhaseEngine::batterySource = entry.source;
    // 3600 seconds count as enough for this job and 20 as too little. In the second case the job
    // ends with errors even though the answer is 0, so the box informs and does not offer to go
    // on.
    PhaseEngine::batterySeconds = entry.seconds;
    questions_.respond = [&entry](const Question&) {
      Answer answer;
      answer.button = entry.answer;
      return answer;
    };
    const int slot = OpenTimedJob(JobKindImage, {recorder}, 1, 2);
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot), entry.result);
    // A declined or refused run must leave no phase behind, since the check comes before anything
    // touches the disc.
    EXPECT_EQ(PhaseEngine::Phases(), entry.phases);
    if (entry.asked.empty()) {
      EXPECT_TRUE(questions_.texts.empty());
    } else {
      ASSERT_EQ(questions_.texts.size(), 1u);
      // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of
      // the message is free to vary.
      EXPECT_EQ(questions_.texts[0].rfind(entry.asked, 0), 0u) << questions_.texts[0];
    }
    CloseTimedJob(slot);
  }
}

TEST_F(JobEngineRun, UnderrunProtectionIsAskedForByTheSettingAndTheRecorder) {
  struct Case {
    std::int32_t burnProofMode;
    std::int32_t linkTech;
    int recorders;
    bool protectedPhase;
  };
  // Mode 0 does not protect at all. Mode 1 protects when the recorder has the link technology,
  // even with two recorders, and not when LinkTech is 0. Mode 2 protects a single recorder, but
  // not two.
  const Case cases[] = {
      {0, 8192, 1, false}, {1, 8192, 2, true},  {1, 0, 1, false},
      {2, 8192, 1, true},  {2, 8192, 2, false},
  };
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  for (const Case& entry : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << entry.burnProofMode << ", link " << entry.linkTech << ", "
                 << entry.recorders << " recorder(s)");
    PhaseEngine::starts.clear();
    Settings().BurnProofMode = entry.burnProofMode;
    Drives()[first].LinkTech = entry.linkTech;
    std::vector<int> recorders = {first, second};
    recorders.resize(entry.recorders);
    // As many copies as recorders make exactly one round, so the run is one test and one record
    // phase.
    const int slot = OpenTimedJob(JobKindImage, recorders, entry.recorders, 1);
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot), JobRunStateCode::Succeeded);
    ASSERT_EQ(PhaseEngine::starts.size(), 2u);
    // Both phases are checked, because the test has to run under the same protection flag as the
    // recording it stands for.
    for (const PhaseStart& start : PhaseEngine::starts) {
      EXPECT_EQ((start.flags & 0x2000) != 0, entry.protectedPhase) << start.Kind();
    }
    CloseTimedJob(slot);
  }
}

// --- The result ---

TEST_F(JobEngineRun, TheResultBoxTellsTheOutcomeWithItsIcon) {
  // The two flags pick the way the job ends: a failing unit, a stop during the phase, or neither.
  struct Case {
    const char* what;
    bool failing;
    bool stop;
    std::string text;
    std::uint32_t icon;
  };
  const Case cases[] = {
      {"success", false, false, " Met succes voltooid.", MbIconInformation},
      {"a damaged disc", true, false, " Afgebroken met fouten.\n\nFout -20 in sector 1000",
       MbIconStop},
      {"stopped", false, true, " Afgebroken door gebruiker.", MbIconExclamation},
  };
  Settings().ShowResultBox = FlagOn;
  const int recorder = AddRecorder(5001);
  // The operator sees the real box.
  InstallAnswerer(nullptr);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::plan = [&entry](int, const PhaseStart&) {
      Operation operation;
      if (entry.failing) operation.unitResults[5001] = -20;
      return operation;
    };
    const int slot = OpenTimedJob(JobKindImage, {recorder}, 1, 2);
    // The stop is sent as the phase starts, so the job ends as stopped by the user and not as
    // refused beforehand.
    PhaseEngine::onStart = [&](const PhaseStart& start) {
      if (entry.stop) StopJob(start.slot);
    };
    std::string prompt;
    std::vector<std::uint32_t> icons;
    // The box is modal and would hold up the run, so the watch reads it while it is open and then
    // clicks its first button to close it.
    ModalWatch<frmMyMsgBox> box([&](frmMyMsgBox& window) {
      prompt = window.lblPrompt->text().toStdString();
      // The window has a picture for several icons and shows one by visibility, so the visible
      // ones are collected; two visible at once would fail the comparison as surely as a wrong
      // one.
      for (const auto& [icon, picture] : window.imgIcon) {
        if (picture->isVisible()) icons.push_back(icon);
      }
      window.btnMsg[0]->click();
    });
    Arm(slot);
    RunToEnd(slot);
    // The job can have reached its end state before the box has been dealt with, so the test waits
    // for exactly one box.
    ASSERT_TRUE(RunUntil([&] { return box.count == 1; }));
    EXPECT_EQ(prompt, Jobs().RunState(slot).JobPath + entry.text);
    EXPECT_EQ(icons, (std::vector<std::uint32_t>{entry.icon}));
    CloseTimedJob(slot);
  }
  // Puts the scripted answers back, so a later question is not left to a real box.
  InstallAnswerer(&questions_);
}

// --- Refusals before a phase ---

TEST_F(JobEngineRun, ARefusedBlankEndsTheJobWithErrors) {
  struct Case {
    const char* what;
    std::int32_t sizeSectors;
    std::int32_t discType;
    int copies;
    // The disc type the recorder holds from the second round on; 0 the same.
    std::int32_t laterDiscType;
    // The event for the reason: 357 for a recording too large for the disc, 350 for a disc type
    // that does not suit the job. resultEvent then tells how the whole job ended.
    int refusal;
    int resultEvent;
    // Empty when the refusal comes before the first phase; "TR" when round 1 ran in full and round
    // 2 was refused.
    std::string phases;
  };
  const Case cases[] = {
      {"a recording larger than the blank", 400000, 5, 1, 0, 357, 312, ""},
      {"a DVD+RW for a job with a test", 30000, 79, 1, 0, 350, 311, ""},
      // The copies still to make are not a success, whatever round 1 made.
      {"a DVD+RW in the second round", 30000, 5, 2, 79, 350, 311, "TR"},
  };
  const int recorder = AddRecorder(5001);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::starts.clear();
    events_.clear();
    ScriptedEngine::units[5001].discType = entry.discType;
    // Event 107 ends round 1, so the disc type changes just in time for the checks before round 2.
    onEvent_ = [&](const LoggedEvent& event) {
      if (event.code == 107 && entry.laterDiscType != 0)
        ScriptedEngine::units[5001].discType = entry.laterDiscType;
    };
    const int slot = OpenTimedJob(JobKindImage, {recorder}, entry.copies, 1);
    Arm(slot, entry.sizeSectors);
    EXPECT_EQ(RunToEnd(slot), JobRunStateCode::AbortedWithErrors);
    EXPECT_TRUE(Logged(slot, entry.refusal));
    EXPECT_TRUE(Logged(slot, entry.resultEvent));
    // Event 109 means success and must be missing even in the last row, where round 1 made a good
    // copy but one of the two is still owed.
    EXPECT_FALSE(Logged(slot, 109));
    EXPECT_EQ(PhaseEngine::Phases(), entry.phases);
    EXPECT_FALSE(Jobs().RunState(slot).ErrorText.empty());
    // The handler refers to this row, which is gone after the pass, so it must not stay installed.
    onEvent_ = nullptr;
    CloseTimedJob(slot);
  }
}

// --- The robot ---

TEST_F(JobEngineRun, TheRobotIsToldTheJobsCopiesAtItsBeginAndItsRecordersAtItsEnd) {
  struct Case {
    const char* what;
    bool stop;
    int end;
  };
  const Case cases[] = {{"run to its end", false, kRobotJobEnds},
                        {"stopped by the user", true, kRobotJobAbortedByUser}};
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  const int first = AddRecorder(6001, 1);
  const int second = AddRecorder(6002, 1);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    robot.jobCalls.clear();
    // Five copies on two recorders differ from the recorder count, so the two numbers told to the
    // robot cannot be mistaken for one another.
    const int slot = OpenTimedJob(JobKindImage, {first, second}, 5, 2);
    PhaseEngine::onStart = [&](const PhaseStart& start) {
      if (entry.stop) StopJob(start.slot);
    };
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot),
              entry.stop ? JobRunStateCode::AbortedByUser : JobRunStateCode::Succeeded);
    // One call at the start and one at the end, with none per round, although the unstopped job
    // needs three rounds (2, 2 and 1).
    ASSERT_EQ(robot.jobCalls.size(), 2u);
    const std::vector<std::int32_t> units = {6001, 6002};
    EXPECT_EQ(robot.jobCalls[0].units, units);
    EXPECT_EQ(robot.jobCalls[0].count, 5) << "the copies, not the 2 recorders";
    EXPECT_EQ(robot.jobCalls[0].what, kRobotJobBegins);
    EXPECT_EQ(robot.jobCalls[1].units, units);
    EXPECT_EQ(robot.jobCalls[1].count, 2) << "the recorders at the end";
    // The last value tells a stop by the user from a normal end; the units and the count are the
    // same in both.
    EXPECT_EQ(robot.jobCalls[1].what, entry.end);
    CloseTimedJob(slot);
  }
}

TEST_F(JobEngineRun, ARobotFailureWhileWaitingForBlanksIsAFailureNotTheUsersStop) {
  // The robot can fail in two places: it does not accept the move (post answers 0), or it accepts
  // it and reports the failure when asked how the move went.
  struct Case {
    const char* what;
    int postAnswer;
    int checkAnswer;
  };
  const Case cases[] = {{"a refused move", 0, 1}, {"a failed move", 1, kRobotMoveFailed}};
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  const int recorder = AddRecorder(6001, 1);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    robot.postAnswer = entry.postAnswer;
    robot.checkAnswer = entry.checkAnswer;
    const int slot = OpenTimedJob(JobKindImage, {recorder}, 1, 2);
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot), JobRunStateCode::AbortedWithErrors);
    EXPECT_TRUE(Logged(slot, 312));
    // Event 201 belongs to a stop by the user, so it must be missing even though the wait was cut
    // short.
    EXPECT_FALSE(Logged(slot, 201));
    // The robot is told of an ordinary end here, not of one aborted by the user.
    EXPECT_EQ(robot.jobCalls.back().what, kRobotJobEnds);
    CloseTimedJob(slot);
  }
}

TEST_F(JobEngineRun, TheRobotsBeginWaitDelaysOnlyTheJobThatAskedForIt) {
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  // The robot answers the begin call with a request to wait. Only a job with a robot recorder
  // makes that call, so the wait has to be kept per job.
  robot.beginAnswer = kRobotBeginWait;
  const int robotRecorder = AddRecorder(6001, 1);
  const int manualRecorder = AddRecorder(5001);
  DriveInfo readerDrive;
  readerDrive.UnitId = 3001;
  readerDrive.Name = "Optivex CD-ROM";
  Drives().Add(readerDrive, KindDvdRw);
  // The reader was added last, so its index is the count minus one.
  const int reader = Drives().DriveCount() - 1;
  testing::ScriptedUnit& source = ScriptedEngine::units[3001];
  source.format = 209;
  source.discType = 5;
  source.used = 30000;
  source.free = 0;

  // Job A copies through the hard disk: its robot asked for the wait, which
  // falls due once its source is read.
  bool sourceRead = false;
  // Keeps the read of job A open until the test says so, which leaves time for job B to run from
  // start to end.
  PhaseEngine::readDoneWhen = [&] { return sourceRead; };
  const int copy = OpenTimedJob(JobKindCopy, {robotRecorder}, 1, 2);
  Jobs().Record(copy).Reader = reader;
  Jobs().Record(copy).CopyViaHardDisk = FlagOn;
  Arm(copy);
  // Makes sure the read has started before job B is armed; otherwise the two jobs might not
  // overlap.
  ASSERT_TRUE(RunUntil([&] { return PhaseEngine::reads == 1; }));

  // Job B has no robot and runs meanwhile without the wait.
  const int image = OpenTimedJob(JobKindImage, {manualRecorder}, 1, 2);
  Arm(image);
  EXPECT_EQ(RunToEnd(image), JobRunStateCode::Succeeded);
  // The robot's wait is made of 1000 ms steps, so one such step in job B would mean that it had
  // picked up job A's request.
  EXPECT_EQ(WaitsOf(image, 1000), 0);
  EXPECT_EQ(Jobs().RunState(copy).RunState, JobRunStateCode::ReadingSource);

  sourceRead = true;
  EXPECT_EQ(RunToEnd(copy), JobRunStateCode::Succeeded);
  // The wait was put off while the source was read but not lost: job A makes its 12 steps
  // afterwards.
  EXPECT_EQ(WaitsOf(copy, 1000), 12);
}

TEST_F(JobEngineRun, EachJobDisposesOfItsDiscsFromItsOwnPlace) {
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  std::vector<int> drives;
  // Four robot recorders, two for each job, all holding a disc that counts as good, so every disc
  // is due for printing.
  for (std::int32_t unit : {6001, 6002, 6003, 6004}) {
    drives.push_back(AddRecorder(unit, 1));
    Drives()[drives.back()].PrinterBits = 1;  // a separate printer
    Drives()[drives.back()].UseState = kDriveInUseGood;
  }
  const std::string face = folder_.Write("face.qzf", "face");
  // Builds the state at the end of a record phase by hand, with two recorders in the round, so the
  // disposal can be called step by step without running the job.
  const auto openRound = [&](int firstDrive) {
    const int slot = OpenTimedJob(JobKindImage, {drives[firstDrive], drives[firstDrive + 1]}, 2, 2);
    JobRunState& state = Jobs().RunState(slot);
    state.RunState = JobRunStateCode::Recording;
    state.RoundRecorderCount = 2;
    state.RoundRecorders[0] = drives[firstDrive];
    state.RoundRecorders[1] = drives[firstDrive + 1];
    Jobs().Record(slot).PrintEnabled = FlagOn;
    Jobs().Record(slot).DiscFacePath = face;
    return slot;
  };
  const int first = openRound(0);
  const int second = openRound(2);
  // Job 1's first disc goes to the accumulator's printer at once; its second
  // waits for the printer, where job 1 then stands (its second recorder).
  robot.accumulator[6001] = 1;
  // kDisposalAgainMs means not finished: the caller has to come back later, and the call then goes
  // on from the place this job had reached.
  EXPECT_EQ(DisposeRecordedDiscs(first, false), kDisposalAgainMs);
  EXPECT_EQ(Jobs().RunState(first).RunState, JobRunStateCode::PrinterBusy);
  // Clears the mark of the job that is printing, which frees the printer for whichever job calls
  // next.
  SetPrintingJob(0);
  // Job 2 sends its first disc to the printer meanwhile and waits there.
  EXPECT_EQ(DisposeRecordedDiscs(second, false), kDisposalAgainMs);
  SetPrintingJob(0);
  // Job 1 goes on after the disc it sent last.
  EXPECT_EQ(DisposeRecordedDiscs(first, false), kDisposalDone);
  // One move per unit is the proof: a place shared by the jobs would send a disc twice, which
  // shows as two moves, or skip it, which shows as none.
  EXPECT_EQ(robot.Posted(6002), (std::vector<int>{kRobotToPrinter}));
  EXPECT_EQ(robot.Posted(6001), (std::vector<int>{kRobotToPrinter}));
  // Job 2 goes on after its own first disc.
  EXPECT_EQ(DisposeRecordedDiscs(second, false), kDisposalAgainMs);
  SetPrintingJob(0);
  EXPECT_EQ(DisposeRecordedDiscs(second, false), kDisposalDone);
  EXPECT_EQ(robot.Posted(6003), (std::vector<int>{kRobotToPrinter}));
  EXPECT_EQ(robot.Posted(6004), (std::vector<int>{kRobotToPrinter}));
}

TEST_F(JobEngineRun, TheRobotHearsOfAJobsEndBeforeTheNextQueuedJobBegins) {
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  Settings().ShowResultBox = FlagOn;
  const int firstDrive = AddRecorder(6001, 1);
  const int secondDrive = AddRecorder(6002, 1);
  const int running = OpenTimedJob(JobKindImage, {firstDrive}, 1, 2);
  const int queued = OpenTimedJob(JobKindImage, {secondDrive}, 1, 2);
  Arm(running);
  // Started while the first job is active, the second goes into the queue and does not begin.
  StartJob(queued);
  ASSERT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Queued);
  // The result box is modal: the other jobs step while it is up.
  questions_.respond = [&](const Question& question) {
    // The success box of the first job is held open for up to 5000 ms so that the queued job could
    // begin meanwhile. If the robot were told of the end only after the box closed, the begin for
    // unit 6002 would come first.
    if (question.text.find("Met succes voltooid") != std::string::npos)
      RunUntil([&] { return robot.IndexOf("begin", 6002) >= 0; }, 5000);
    Answer answer;
    answer.button = 0;
    return answer;
  };
  EXPECT_EQ(RunToEnd(running), JobRunStateCode::Succeeded);
  EXPECT_EQ(RunToEnd(queued), JobRunStateCode::Succeeded);
  // IndexOf gives a negative number when there was no such call, so the begin has to be there
  // before the two positions are compared.
  ASSERT_GE(robot.IndexOf("begin", 6002), 0);
  EXPECT_LT(robot.IndexOf("end", 6001), robot.IndexOf("begin", 6002));
}

// --- Start and the queue ---

TEST_F(JobEngineRun, AStartThatGivesUpGivesBackOnlyWhatItTook) {
  // A start can give up at different points: at the question about copies, or later when the file
  // scan fails. What it took up to that point has to be given back, and nothing more.
  struct Case {
    const char* what;
    std::int32_t kind;
    int copies;
    bool otherJobRuns;
    const char* question;
  };
  const Case cases[] = {
      {"copies question cancelled", JobKindImage, 1, false, "Wilt u evenveel kopieën"},
      {"names refused", JobKindData, 2, false, nullptr},
      {"names refused while another job runs", JobKindData, 2, true, nullptr},
  };
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  const int otherDrive = AddRecorder(5003);
  // The scan reports failure, which makes the data rows give up over their names. The image row
  // does not depend on it.
  JobExecutionHooks().scanJobFiles = [](int, int) { return false; };
  // Another holder keeps packet writing suspended: a resume too many shows.
  ASSERT_TRUE(SuspendPacketWriting());
  // The count is at least 1 from the holder above, so a resume without a matching suspend would
  // lower it and be noticed.
  const std::uint32_t suspensions = ProgramPacketWriting().SuspensionCount();
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::reservations.clear();
    questions_.texts.clear();
    // Cancels the question that has three buttons, which is the one about copies; other questions
    // get the default answer.
    questions_.respond = [](const Question& question) {
      return question.buttons.size() == 3 ? Answer::Cancel() : Answer{};
    };
    const int other = OpenTimedJob(JobKindImage, {otherDrive}, 1, 2);
    // With another job running, the start must leave alone what that job relies on, so the same
    // failure is tried in both situations.
    if (entry.otherJobRuns) Jobs().RunState(other).RunState = JobRunStateCode::Recording;
    const int slot = OpenTimedJob(entry.kind, {first, second}, entry.copies, 2);
    // One entry keeps the data job from being empty, so the start gets as far as the scan.
    Jobs().Record(slot).EntryCount = 1;

    StartJob(slot);
    EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Idle);
    if (entry.question) {
      EXPECT_TRUE(questions_.Asked(entry.question));
    }
    EXPECT_TRUE(PhaseEngine::reservations.empty()) << "nothing reserved, nothing released";
    EXPECT_EQ(ProgramPacketWriting().SuspensionCount(), suspensions);
    // The window may have been disabled on the way, so the last log entry counts and not the
    // number of entries.
    const std::vector<std::string>& log = WindowOf(slot).log;
    EXPECT_EQ(log.empty() ? "" : log.back(), "enable") << "the window is enabled again";
    EXPECT_FALSE(TimedWindowOf(slot).Timer().isActive());
    Jobs().RunState(other).RunState = JobRunStateCode::Idle;
    CloseTimedJob(slot);
    CloseTimedJob(other);
  }
}

TEST_F(JobEngineRun, AQueuedJobHoldsItsDrivesAndPacketWritingUntilItLeavesTheQueue) {
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  const int running = OpenTimedJob(JobKindImage, {first}, 1, 2);
  // Written by hand and not run, so the first job keeps the queue closed for as long as the test
  // needs.
  Jobs().RunState(running).RunState = JobRunStateCode::Recording;
  const int queued = OpenTimedJob(JobKindImage, {second}, 1, 2);
  const std::uint32_t suspensions = ProgramPacketWriting().SuspensionCount();

  StartJob(queued);
  EXPECT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Queued);
  // A reservation is recorded as unit and value, -1 to take the drive and 0 to give it back. The
  // queued job already holds its drive although it has not begun.
  EXPECT_EQ(PhaseEngine::reservations,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{5002, -1}}));
  EXPECT_EQ(ProgramPacketWriting().SuspensionCount(), suspensions + 1);
  EXPECT_EQ(RunningJobsText(), "1 taak/taken actief, 1 taak/taken in wachtrij");

  // Leaving the queue has to undo both things the start took: the drive reservation and one packet
  // writing suspension.
  StopJob(queued);
  EXPECT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Idle);
  EXPECT_EQ(PhaseEngine::reservations,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{5002, -1}, {5002, 0}}));
  EXPECT_EQ(ProgramPacketWriting().SuspensionCount(), suspensions);
}

TEST_F(JobEngineRun, TheQueueWaitsForAJobStartedWhileItWaitedToStartTheNext) {
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  const int third = AddRecorder(5003);
  // The queue waits 3 seconds after a job's end, then half a second after
  // giving the next job's window the focus.
  for (const int startedDuring : {3000, 500}) {
    // The length of the wait is the name of the row, since it decides at which of the two waits
    // the late job is started.
    SCOPED_TRACE(startedDuring);
    PhaseEngine::reservations.clear();
    const int running = OpenTimedJob(JobKindImage, {first}, 1, 2);
    const int queued = OpenTimedJob(JobKindImage, {second}, 1, 2);
    const int late = OpenTimedJob(JobKindImage, {third}, 1, 2);
    // The late job runs long enough to outlast the queue's waits.
    PhaseEngine::plan = [late](int, const PhaseStart& start) {
      Operation operation;
      // Thirty polls keep the late job active while the queue finishes its waits; the other jobs
      // run at the default length.
      if (start.slot == late) operation.polls = 30;
      return operation;
    };
    Arm(running);
    StartJob(queued);
    ASSERT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Queued);
    // The user starts another job meanwhile.
    bool lateStarted = false;
    // Picks the queue's wait by its length and starts the late job there once. Without the flag a
    // later wait of the same length would start it again.
    onWait_ = [&](const Wait& wait) {
      if (wait.ms != startedDuring || lateStarted) return;
      lateStarted = true;
      StartJob(late);
    };
    EXPECT_EQ(RunToEnd(running), JobRunStateCode::Succeeded);
    ASSERT_TRUE(lateStarted);
    EXPECT_TRUE(IsActiveState(Jobs().RunState(late).RunState));
    // The queue had checked that it was free before it waited, so it has to look again afterwards;
    // otherwise two jobs would run where one was meant to wait.
    EXPECT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Queued);
    EXPECT_EQ(RunToEnd(late), JobRunStateCode::Succeeded);
    EXPECT_EQ(RunToEnd(queued), JobRunStateCode::Succeeded);
    // What was taken has to match what was given back over all three jobs, including the one whose
    // start was put off.
    EXPECT_EQ(PhaseEngine::Reservations(-1), PhaseEngine::Reservations(0));
    // The handler refers to variables of this pass, so it is removed before they go out of scope.
    onWait_ = nullptr;
    for (int slot : {late, queued, running}) CloseTimedJob(slot);
  }
}

// --- Jobs that go away during a wait ---

// Closes the job at its n-th wait, for every n a run has, and reopens
// another job in its slot in the second pass: every step must let go of the
// slot's tables across its waits.
TEST_F(JobEngineRun, AJobClosedDuringAnyOfItsWaitsLeavesTheEngineSound) {
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  robot.beginAnswer = kRobotBeginWait;
  // Makes the robot's moves last at least one poll, which adds waits and so more places at which
  // the job can be closed.
  robot.movesTakeAPoll = true;
  const int recorder = AddRecorder(6001, 1);
  // Slots 1 to 4 stay open, so the job's slot 5 is dropped when it closes.
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(OpenTimedJob(JobKindImage, {recorder}, 1, 2));
  for (const bool reopen : {false, true}) {
    // Has no upper limit: closeAt grows until a run ends before reaching that many waits. That run
    // closes nothing and leaves the loop below.
    for (int closeAt = 1;; ++closeAt) {
      SCOPED_TRACE(::testing::Message()
                   << (reopen ? "reopened" : "closed") << " at wait " << closeAt);
      const int slot = OpenTimedJob(JobKindImage, {recorder}, 2, 3);
      // Fails at once if an earlier pass left its job open, because the next one would then get a
      // higher slot.
      ASSERT_EQ(slot, 5);
      Jobs().Record(slot).VerifyEvery = 0;
      int seen = 0;
      bool closed = false;
      onWait_ = [&](const Wait& wait) {
        // Counts only the waits of this slot, and stops once the job is closed, so the waits of a
        // job reopened in the same slot do not count.
        if (closed || wait.slot != slot || ++seen != closeAt) return;
        closed = true;
        CloseTimedJob(slot);
        // The new job takes the slot while the old step is still waiting. A step that kept a
        // reference or trusted the slot number would then work on the wrong job.
        if (reopen) OpenTimedJob(JobKindImage, {recorder}, 1, 2);
      };
      Arm(slot);
      ASSERT_TRUE(RunUntil([&] { return closed || Ended(slot); }));
      // Whatever of the step is left runs out.
      LetEventsRun(2000);
      // Removed before the job is closed below, so that the cleanup cannot trigger another close.
      onWait_ = nullptr;
      // Covers the run that went to its end and the job reopened in the slot; a job closed at its
      // wait has already gone.
      if (Jobs().IsOpen(slot)) CloseTimedJob(slot);
      if (!closed) {
        // The whole run had its begin wait, robot moves and verify pauses.
        EXPECT_GT(closeAt, 20);
        break;
      }
    }
  }
  // The four idle jobs are left, so no pass leaked a slot or closed a job that was not its own.
  EXPECT_EQ(CountOpenJobs(), 4);
}

}  // namespace
}  // namespace velto
