// The stream job's loop on its window's real timer, against a recording
// engine whose answers the test writes and a robot that keeps an input bin
// of masters and blanks: masters read and their blanks recorded in rounds,
// the end of the bin by the job's setting, a blank first, failures, Stop,
// and the texts the log and the summary give.

#include "app/engine/StreamJob.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "JobEngineRun.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/JobControl.h"
#include "app/engine/JobList.h"
#include "app/engine/JobStart.h"
#include "common/BackgroundRemoval.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using namespace testing;  // the engine's test bench

constexpr std::int32_t kNotReady = QZ_BECOMING_READY;
// The format every master gets. Put treats whatever is not kFormatBlank as written.
constexpr std::int32_t kWrittenData = 209;
// One byte for each part: 0x61 is 97, 0x1A is 26 and 0x00 is 0.
constexpr std::int32_t kBlankCode = 0x00611A00;  // 97:26:00, a known maker

// A robot whose input bin holds named discs: a load puts the bin's next
// disc into the unit (or fails, the bin being empty), an unload or a reject
// takes the unit's disc to the output or the reject slide.
class BinRobot : public RobotScript {
public:
  // An empty name stands for no disc at all, which is why Put({}) empties a unit although the
  // default format is blank.
  struct Disc {
    std::string name;
    std::int32_t format = kFormatBlank;
  };

  // Appends to the bin, so it can also refill it in the middle of a run. {{"M1", 5}, {"M2", 3}}
  // gives ten discs: M1, five blanks, M2, three blanks. A pair with an empty name adds only its
  // blanks.
  void Fill(const std::vector<std::pair<std::string, int>>& stack) {
    for (const auto& [master, blanks] : stack) {
      if (!master.empty()) bin.push_back({master, kWrittenData});
      for (int i = 0; i < blanks; ++i) bin.push_back({"blank", kFormatBlank});
    }
  }
  // The move takes effect at once and the call returns 1 even when the bin is empty; the failure
  // shows only when Robo_CheckMoveDisc is asked. Each new move first forgets the earlier failure.
  int Robo_PostMoveDisc(int unit, int action, int robotSet, int mode) override {
    ScriptedRobotics::Robo_PostMoveDisc(unit, action, robotSet, mode);
    failed_.clear();
    if (action == kRobotLoadStreamDisc) {
      if (bin.empty()) {
        failed_.insert(unit);
      } else {
        // Put takes the disc by reference, so it must be done with it before pop_front destroys
        // the front element.
        Put(unit, bin.front());
        bin.pop_front();
      }
    } else if (action == kRobotUnloadGood || action == kRobotReject) {
      (action == kRobotReject ? rejected : output).push_back(held_[unit].name);
      // Comes after the name has been noted, because Put overwrites what held_ has for the unit.
      Put(unit, {});
    }
    return 1;
  }
  // Once a load finds the bin empty, the robot gives up every unit's moves
  // for a while (here: until the next move), as the robotics module does in
  // a stream job.
  int Robo_CheckMoveDisc(int unit) override {
    calls.push_back({"check", unit, 0, 0, 0, {}});
    return failed_.empty() ? 1 : kRobotMoveFailed;
  }
  // Marks the unit as having no disc without touching held_, for use before the first load.
  static void Empty(std::int32_t unit) { ScriptedEngine::units[unit].ready = QZ_UNIT_NO_DISC; }

  // The front is the disc loaded next. Tests may clear or refill the bin between and during runs.
  std::deque<Disc> bin;
  std::vector<std::string> output;
  std::vector<std::string> rejected;
  std::set<int> neverReady;  // units whose drive never reports ready

private:
  // Notes the disc as held and makes the scripted engine answer for it, so the job sees the same
  // disc through the engine that the robot moved. A unit listed in neverReady stays not ready
  // whatever disc it gets, but an empty one still reports no disc.
  void Put(int unit, const Disc& disc) {
    held_[unit] = disc;
    ScriptedUnit& scripted = ScriptedEngine::units[unit];
    scripted.ready = disc.name.empty()       ? QZ_UNIT_NO_DISC
                     : neverReady.count(unit) ? kNotReady
                                              : QZ_READY;
    scripted.format = disc.format;
    scripted.mediaCode = disc.format == kFormatBlank ? kBlankCode : 0;
    scripted.used = disc.format == kFormatBlank ? 0 : 30000;
  }
  // The unit whose latest load found the bin empty. Robo_CheckMoveDisc looks only at whether the
  // set is empty, so one failed load fails the check for every unit.
  std::set<int> failed_;
  std::map<int, Disc> held_;
};

// The master read writes its image, so the loop sees a master to record from.
std::int32_t (*phaseSave)(std::int32_t, std::int32_t, const char*, std::int32_t, std::int32_t);
// The client's entry is a plain function pointer that can carry no state, so the call it replaced
// is kept in the global phaseSave. The file is written first and is there by the time the call
// returns.
std::int32_t SaveAndWriteImage(std::int32_t handle, std::int32_t unit, const char* path,
                               std::int32_t speed, std::int32_t flags) {
  std::ofstream(path) << "master";
  return phaseSave(handle, unit, path, speed, flags);
}

// Runs stream jobs with two robot-served recorders, a BinRobot and the scripted engine. A test
// fills the bin, opens a job with OpenStreamJob, lets Run drive it by its timer to the end, and
// then compares counts, log texts and the robot's output.
class StreamRun : public JobEngineRun {
protected:
  void SetUp() override {
    JobEngineRun::SetUp();
    // Must be read before the next line replaces the entry, or SaveAndWriteImage would call itself
    // without end.
    phaseSave = ScriptedEngine::client.QzSaveDiscImage;
    ScriptedEngine::client.QzSaveDiscImage = &SaveAndWriteImage;
    SetRobotics(&robot_);
    SetRoboticsConnected(true);
    top_ = AddRecorder(kTop, 1);
    bottom_ = AddRecorder(kBottom, 1);
    // Both units start empty, so the first disc in each has to come from the bin.
    BinRobot::Empty(kTop);
    BinRobot::Empty(kBottom);
  }

  // A stream job on the robot's recorders, armed as Start leaves it.
  int OpenStreamJob(const std::vector<int>& recorders, int action = 2, int binMode = 0) {
    // StartJob is not called here, so its checks do not run: the record and the run state are
    // filled by hand and the job is left in Starting.
    const int slot = AllocateJobSlot();
    JobRecord& record = Jobs().Record(slot);
    record.Kind = JobKindStream;
    record.RecorderCount = static_cast<std::int32_t>(recorders.size());
    // These are the values AddRecorder returned, such as top_, and not the unit numbers kTop and
    // kBottom by which the robot and the engine know the drives.
    for (std::size_t i = 0; i < recorders.size(); ++i) record.Recorders[i] = recorders[i];
    record.Action = action;
    record.VerifyEvery = 0;
    record.WriteSpeed = 16;
    record.StreamBinMode = binMode;
    JobRunState& state = Jobs().RunState(slot);
    state.EngineHandle = kHandleBase + slot;
    // beforeTick_ is looked up at every tick, so a test can set it after the job is open. steps_
    // holds the slot for as long as its TimerStream call lasts.
    windows_.push_back(std::make_unique<TimedJobWindow>(slot, JobKindStream, [this](int tick) {
      if (beforeTick_) beforeTick_(tick);
      steps_.push_back(tick);
      TimerStream(tick);
      steps_.pop_back();
    }));
    // The job table gets a bare pointer; windows_ owns the window and has to keep it for as long
    // as the job uses it.
    Jobs().SetWindow(slot, windows_.back().get());
    JobListOrder().Add(slot, "Taak " + std::to_string(slot), 0);
    state.Speed = 16;
    state.AbortRequested = FlagOff;
    state.ProgressBar = Jobs().Window(slot)->pgrPlus();
    state.RunState = JobRunStateCode::Starting;
    return slot;
  }
  // The one-millisecond timer gives the job its first tick, and RunToEnd returns the state the job
  // ended in.
  JobRunStateCode Run(int slot) {
    SetJobTimer(slot, 1);
    return RunToEnd(slot);
  }
  std::string Summary(int slot) const {
    const std::string text = TextOf(slot, Jobs().RunState(slot).RunState ==
                                                  JobRunStateCode::Succeeded
                                              ? 109
                                              : 202);
    const std::size_t at = text.find("  <<<<<<<");
    return at == std::string::npos ? text : text.substr(at);
  }

  static constexpr std::int32_t kTop = 6001;
  static constexpr std::int32_t kBottom = 6002;
  BinRobot robot_;
  std::function<void(int)> beforeTick_;
  int top_ = -1;
  int bottom_ = -1;
};

TEST_F(StreamRun, TwoMastersWithTheirBlanksAreReadAndRecordedInRounds) {
  // Both stacks have an odd number of blanks, so with two recorders they cannot be used up in full
  // rounds alone.
  robot_.Fill({{"M1", 5}, {"M2", 3}});
  const int slot = OpenStreamJob({top_, bottom_});
  EXPECT_EQ(Run(slot), JobRunStateCode::Succeeded);
  EXPECT_EQ(TextOf(slot, 109),
            "Taak 1 Met succes voltooid  <<<<<<< 2 master(s) (5+3 lege schijf/schijven volgden) "
            "- 8 goede schijf/schijven >>>>>>>");
  // One read for each master: the later rounds record from the image already made.
  EXPECT_EQ(PhaseEngine::reads, 2);
  EXPECT_EQ(Jobs().RunState(slot).GoodCount, 8);
  EXPECT_EQ(Jobs().RunState(slot).MasterCount, 2);
  // Each master reaches the output before the copies made from it.
  EXPECT_EQ(robot_.output, (std::vector<std::string>{"M1", "blank", "blank", "blank", "blank",
                                                     "blank", "M2", "blank", "blank", "blank"}));
  EXPECT_TRUE(robot_.rejected.empty());
  EXPECT_EQ(CountOf(slot, 112), 2);
  // rfind with position 0 tests only that the text starts this way, so the rest of the line is
  // free to vary.
  EXPECT_EQ(TextOf(slot, 106).rfind("   Taak 1 Ronde 1 Master 1 Gestart - 2 recorder(s) - ", 0),
            0u)
      << TextOf(slot, 106);
  EXPECT_EQ(TextOf(slot, 108), "   Taak 1 Ronde 1 Master 1 Beëindigd - 2 goede schijf/schijven");
  EXPECT_EQ(TextOf(slot, 105),
            "Taak 1 Gestart   <<<<<<< Stream-taak - 2 recorder(s) - Optivex DVR-2216A 2.05 - 16x - "
            "Testen en opnemen >>>>>>>");
  // The master image is gone once the run is over.
  EXPECT_FALSE(std::filesystem::exists(StreamMasterImagePath(slot)));
  ASSERT_EQ(robot_.jobCalls.size(), 2u);
  EXPECT_EQ(robot_.jobCalls.back().what, kRobotJobEnds);
}

// A clock that makes the pause between rounds nothing takes the next round
// at the event loop's next pass; the watch of a pass still looks no more
// often than the timers' floor.
TEST_F(StreamRun, AtScaleZeroTheNextRoundFollowsAtOnceAndAPassIsWatchedAtTheFloor) {
  SetTimeScaleForTesting(0);
  robot_.Fill({{"M1", 6}});
  const int slot = OpenStreamJob({top_, bottom_});
  std::map<JobRunStateCode, std::set<int>> intervals;
  // Notes the timer's interval under the state each tick finds. As the intervals go into sets, a
  // set with a single value means that every tick in that state saw that value.
  beforeTick_ = [&](int tick) {
    intervals[Jobs().RunState(tick).RunState].insert(Jobs().Window(tick)->tmrTimer()->interval());
  };
  EXPECT_EQ(Run(slot), JobRunStateCode::Succeeded);
  EXPECT_EQ(Jobs().RunState(slot).GoodCount, 6);
  EXPECT_EQ(intervals[JobRunStateCode::NextRound], std::set<int>{0});
  EXPECT_EQ(intervals[JobRunStateCode::Recording],
            std::set<int>{static_cast<int>(kShortestTimerMs)});
}

TEST_F(StreamRun, TheBinsEndIsTheLastRoundOrAQuestionByTheJobsSetting) {
  // One setting of the bin's end, with what the operator does when asked and the number of good
  // discs that must result.
  struct Case {
    const char* what;
    int binMode;
    int blanksAdded;  // by the operator when asked; -1: the answer is No
    int good;
  };
  const Case cases[] = {
      {"the whole stack, then stop", 0, -1, 1},
      {"asked to reload, No", 1, -1, 1},
      {"asked to reload, Yes after adding two blanks", 1, 2, 3},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    // The robot and the questions are shared by all three cases, so what the last case left is
    // cleared first.
    robot_.bin.clear();
    robot_.Fill({{"M1", 1}});
    questions_.texts.clear();
    bool added = false;
    // Yes is answered only once, or the job would go on asking for discs. In the last case M1 and
    // its blank give 1 good disc, the first question adds two blanks and answers Yes, and the
    // second gets No: 3 good discs in all. The lambda refers to this pass's entry and added, and
    // is replaced in the next pass.
    questions_.respond = [&](const Question&) {
      Answer answer;
      answer.button = 1;  // No
      if (entry.blanksAdded > 0 && !added) {
        added = true;
        robot_.Fill({{"", entry.blanksAdded}});
        answer.button = 0;  // Yes
      }
      return answer;
    };
    const int slot = OpenStreamJob({top_, bottom_}, 2, entry.binMode);
    EXPECT_EQ(Run(slot), JobRunStateCode::Succeeded);
    EXPECT_EQ(Jobs().RunState(slot).GoodCount, entry.good);
    // Compared with a condition, so the question must come in mode 1 and must not come in mode 0.
    EXPECT_EQ(questions_.Asked("heeft het einde van de invoerbak bereikt"), entry.binMode == 1);
    // Ends this case's job before the next case opens one on the same recorders.
    CloseTimedJob(slot);
  }
}

TEST_F(StreamRun, ABlankFirstInTheBinEndsTheJobAlsoWithAStaleImageOfAnEarlierRun) {
  robot_.Fill({{"", 2}});
  // The image's path depends on the slot, and the stale file has to exist before the job is
  // opened. The slot is therefore fixed in advance, and the ASSERT below confirms that the job
  // really got it.
  const int slot = 1;
  // A run that never ended left its master image behind.
  std::ofstream(StreamMasterImagePath(slot)) << "an old master";
  ASSERT_EQ(OpenStreamJob({top_, bottom_}), slot);
  EXPECT_EQ(Run(slot), JobRunStateCode::AbortedWithErrors);
  EXPECT_TRUE(questions_.Asked(
      "De invoerbak in een stream-taak moet als eerste een masterschijf bevatten."));
  EXPECT_EQ(TextOf(slot, 212),
            "   Taak 1 - Fout: De invoerbak bevatte niet als eerste een masterschijf");
  EXPECT_TRUE(Logged(slot, 301));
  EXPECT_TRUE(PhaseEngine::starts.empty()) << "nothing is recorded";
}

TEST_F(StreamRun, AWriteErrorInTheSecondRoundCountsOneDamagedDisc) {
  robot_.Fill({{"M1", 4}});
  // index counts the engine's starts from 0, so 1 is the second round. Four blanks on two
  // recorders make two rounds: the first gives 2 good discs, and the second gives 1 good and, on
  // the bottom unit, 1 damaged. That makes 3 and 1.
  PhaseEngine::plan = [](int index, const PhaseStart&) {
    Operation operation;
    if (index == 1) operation.unitResults[kBottom] = -20;
    return operation;
  };
  const int slot = OpenStreamJob({top_, bottom_});
  EXPECT_EQ(Run(slot), JobRunStateCode::DoneWithErrors);
  EXPECT_EQ(Jobs().RunState(slot).GoodCount, 3);
  EXPECT_EQ(Jobs().RunState(slot).DamagedCount, 1);
  EXPECT_EQ(CountOf(slot, 305), 1);
  EXPECT_EQ(TextOf(slot, 208),
            "   Taak 1 Ronde 2 Master 1 Beëindigd - 1 goede schijf/schijven, 1 beschadigde "
            "schijf/schijven");
  // The damaged disc goes to the reject slide and so is not among the copies.
  EXPECT_EQ(robot_.rejected.size(), 1u);
  EXPECT_NE(TextOf(slot, 202).find("4 lege schijf/schijven volgden) - 3 goede schijf/schijven, "
                                   "1 beschadigde schijf/schijven"),
            std::string::npos)
      << TextOf(slot, 202);
}

TEST_F(StreamRun, ATestPassThatFailsRecordsNothingAndNoBlankGoesOutAsACopy) {
  robot_.Fill({{"M1", 2}});
  // Only the bottom unit fails its test, yet the top one is not recorded either: the phases stay
  // at the single "T".
  PhaseEngine::plan = [](int index, const PhaseStart&) {
    Operation operation;
    if (index == 0) operation.unitResults[kBottom] = -20;
    return operation;
  };
  // Action 1 has its test pass as a start of its own, which is why index 0 in the plan is the test
  // and not the recording.
  const int slot = OpenStreamJob({top_, bottom_}, 1);
  Run(slot);
  EXPECT_EQ(PhaseEngine::Phases(), "T");
  EXPECT_EQ(Jobs().RunState(slot).GoodCount, 0);
  // M1 is the only disc in the output, as neither blank became a copy.
  EXPECT_EQ(robot_.output, std::vector<std::string>{"M1"});
}

TEST_F(StreamRun, StopEndsAScanThatWaitsForADriveThatNeverGetsReady) {
  // A master without blanks is enough, since the job never gets past waiting for it.
  robot_.Fill({{"M1", 0}});
  robot_.neverReady.insert(kTop);
  const int slot = OpenStreamJob({top_});
  int polls = 0;
  onWait_ = [&](const Wait& wait) {
    // The conditions are tested from left to right, so polls counts only this job's one-second
    // waits, and StopJob is called once, at the third. The stop thus arrives while the scan is
    // waiting.
    if (wait.slot == slot && wait.ms == 1000 && ++polls == 3) StopJob(slot);
  };
  SetJobTimer(slot, 1);
  EXPECT_EQ(RunToEnd(slot), JobRunStateCode::AbortedByUser);
  EXPECT_LT(polls, 10) << "the scan stopped at the next second";
  EXPECT_TRUE(Logged(slot, 201));
}

TEST_F(StreamRun, EveryMasterIsCountedBeyondThirtyTwo) {
  std::vector<std::pair<std::string, int>> stack;
  // One blank per master on a single recorder, so each of the 34 masters has to get an entry of
  // its own in blanksPerMaster.
  for (int master = 1; master <= 34; ++master) stack.push_back({"M" + std::to_string(master), 1});
  robot_.Fill(stack);
  const int slot = OpenStreamJob({top_});
  EXPECT_EQ(Run(slot), JobRunStateCode::Succeeded);
  const std::vector<std::int32_t>& perMaster = StreamProgressOf(slot).blanksPerMaster;
  // The parentheses make this 34 elements of value 1, not the two elements 34 and 1.
  EXPECT_EQ(perMaster, std::vector<std::int32_t>(34, 1));
  EXPECT_NE(TextOf(slot, 109).find("34 master(s) (1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+"
                                   "1+1+1+1+1+1+1+1+1+1+1 lege"),
            std::string::npos);
}

TEST_F(StreamRun, StartRefusesAStreamJobNoRobotCanServe) {
  // Added without the second argument that top_ and bottom_ were given, so it is a recorder
  // without a robot.
  const int manual = AddRecorder(6003);
  const int slot = OpenStreamJob({top_, manual});
  // OpenStreamJob leaves the job in Starting. It is set back to Idle so that StartJob has a start
  // to refuse, and a refusal shows as a state that is still Idle.
  Jobs().RunState(slot).RunState = JobRunStateCode::Idle;
  StartJob(slot);
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Idle);
  EXPECT_TRUE(questions_.Asked("wordt niet door een robot bediend"));
  SetRoboticsConnected(false);
  // Leaves only top_, which a robot serves, so that the second refusal can come only from the
  // robotics not being connected.
  Jobs().Record(slot).RecorderCount = 1;
  StartJob(slot);
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Idle);
  EXPECT_TRUE(questions_.Asked("er is geen robotica geladen"));
}

// --- The texts and the result ---

TEST(StreamSummary, ListsTheBlanksOfEveryMaster) {
  // The number of masters is the length of perMaster, and its values are joined with plus signs.
  // Without masters the whole bracket is left out.
  struct Case {
    std::vector<std::int32_t> perMaster;
    int good;
    int damaged;
    const char* summary;
  };
  const Case cases[] = {
      {{}, 0, 0, "  <<<<<<< 0 master(s) - 0 goede schijf/schijven >>>>>>>"},
      {{5, 3}, 8, 0,
       "  <<<<<<< 2 master(s) (5+3 lege schijf/schijven volgden) - 8 goede schijf/schijven >>>>>>>"},
      {{4}, 3, 1,
       "  <<<<<<< 1 master(s) (4 lege schijf/schijven volgden) - 3 goede schijf/schijven, 1 "
       "beschadigde schijf/schijven >>>>>>>"},
  };
  for (const Case& entry : cases)
    EXPECT_EQ(StreamSummary(entry.perMaster, entry.good, entry.damaged), entry.summary);
}

TEST(StreamOutcome, TheResultFollowsTheOutcomeAndTheCounts) {
  struct Case {
    // A completed job is judged by its counts: good discs alone give 1, any damaged beside them 2,
    // and no good disc 3. Other outcomes ignore the counts, so -22 is a failure with event 312
    // even after 3 good discs.
    std::int32_t outcome;
    int good;
    int damaged;
    const char* text;
    int event;
    int runState;
  };
  const Case cases[] = {
      {kOutcomeCompleted, 3, 0, "Met succes voltooid", 109, 1},
      {kOutcomeCompleted, 3, 1, "Voltooid, maar met fouten", 202, 2},
      {kOutcomeCompleted, 0, 0, "Afgebroken met fouten", 301, 3},
      {kOutcomeAbortedByUser, 3, 0, "Afgebroken door gebruiker", 201, 4},
      {-22, 3, 0, "Afgebroken met fouten", 312, 3},
      {kNoOutcome, 0, 0, "Afgebroken met fouten", 312, 3},
  };
  for (const Case& entry : cases) {
    const JobResult result = JudgeStreamOutcome(entry.outcome, entry.good, entry.damaged);
    EXPECT_EQ(result.text, entry.text);
    EXPECT_EQ(result.event, entry.event);
    EXPECT_EQ(result.runState, entry.runState);
  }
}

TEST(StreamImages, OnlyTheSlotsOwnImagesAreDeleted) {
  TempFolder folder;
  // Settings() is shared by the whole program, so it is copied here and put back at the end.
  const AppSettings saved = Settings();
  Settings().TempFolder = folder.Path();
  for (const char* name : {"~QzJ1St.dcp", "~QzJ1St2.DCP", "~QzJ10St.dcp", "~QzJ1Cp.dcp"})
    folder.Write(name, "x");
  // "~QzJ10St.dcp" begins like slot 1's names but belongs to slot 10, and "~QzJ1Cp.dcp" is slot
  // 1's but no stream image, so both must stay. The numbered file with the capital extension has
  // to go too.
  DeleteStreamImages(1);
  // The names are free at once; the files go once their removal is done.
  EXPECT_FALSE(std::filesystem::exists(folder.File("~QzJ1St.dcp")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("~QzJ1St2.DCP")));
  // Waits for the removals still under way, as the listing below takes in every file left in the
  // folder.
  FinishBackgroundRemovals();
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"~QzJ10St.dcp", "~QzJ1Cp.dcp"}));
  Settings() = saved;
}

}  // namespace
}  // namespace velto
