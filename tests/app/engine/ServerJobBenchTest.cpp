// A server job on its window's real timer: standby and its poll of the
// server folder, the ticket's job started and recorded, the submission
// deleted and standby again; bad tickets and jobs Start refuses leave the
// server waiting; a job paused after a round resumes its rounds.

#include "app/engine/ServerJob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "JobEngineRun.h"
#include "app/engine/JobControl.h"
#include "app/engine/ServerTicket.h"

namespace velto {
namespace {

// Initialised for its side effect, the registration; nothing reads the pointer, hence
// maybe_unused.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using namespace testing;  // the engine's test bench

// A global, because ImageInfo is installed as a plain function pointer and cannot reach the
// fixture's members.
bool imageReadable = true;

std::int32_t ImageInfo(std::int32_t, const char*, std::int32_t* format, std::int32_t* discType,
                       std::int32_t* tracks, std::int32_t* used, std::int32_t* free,
                       std::int32_t* serial, std::int32_t* capacity) {
  // Leaves before any output is written, so the caller gets the error code and nothing else.
  if (!imageReadable) return QZ_ERR_BAD_IMAGE;
  *format = 209;
  *discType = 5;
  *tracks = 1;
  *used = 30000;
  *free = 0;
  // Only the serial and the capacity may be null; the five outputs before them are written without
  // a check.
  if (serial) *serial = 0;
  if (capacity) *capacity = 30000;
  return QZ_OK;
}

class ServerRun : public JobEngineRun {
protected:
  void SetUp() override {
    JobEngineRun::SetUp();
    // A test that sets this to false would otherwise hand it on to the next one in the same
    // process.
    imageReadable = true;
    ScriptedEngine::client.QzImageDiscInfo = &ImageInfo;
    std::filesystem::create_directories(Server());
    slot_ = OpenTimedJob(JobKindServer, {AddRecorder(5001)}, 1, 2);
    Jobs().Record(slot_).ServerFolder = Server();
    Jobs().RunState(slot_).ProgressBar = Jobs().Window(slot_)->pgrPlus();
  }
  std::string Server() const { return folder_.File("server"); }
  std::string InServer(const std::string& name) const { return Server() + "/" + name; }
  // The image is written before the ticket, so a ticket that can be found already has its image
  // beside it. The ticket names a client folder that the server does not have; the job must find
  // the image by its file name in the server folder.
  void Submit(const std::string& base, std::int32_t copies) {
    folder_.Write("server/" + base + ".dcp", "image");
    ServerTicket ticket;
    ticket.Copies = copies;
    ticket.ImagePath = "/client/share/" + base + ".dcp";  // as the client named it
    ticket.TicketPath = InServer(base + ".go");
    ASSERT_TRUE(WriteServerTicket(ticket));
  }
  // The run state alone cannot tell: PausedOrStandby also stands for a job paused after a round,
  // which takes no tickets.
  bool InStandby() const { return ServerWaitsForTicket(slot_); }
  JobRunState& State() const { return Jobs().RunState(slot_); }

  int slot_ = 0;
};

TEST_F(ServerRun, ATicketIsTakenRecordedDeletedAndTheServerWaitsAgain) {
  EnterServerStandby(slot_);
  EXPECT_EQ(WindowOf(slot_).GoStatusText(), "Standby");
  EXPECT_EQ(TimedWindowOf(slot_).Timer().interval(), ScaledMs(5000));
  Submit("JJRJ001", 3);
  // Waits for standby as well as the count, since the files are checked next and the third good
  // disc alone does not show that the job has ended.
  ASSERT_TRUE(RunUntil([&] { return State().GoodCount == 3 && InStandby(); }));
  // One recorder and three copies make three rounds of one start each.
  EXPECT_EQ(PhaseEngine::starts.size(), 3u);
  EXPECT_EQ(Jobs().Record(slot_).Copies, 3);
  EXPECT_EQ(Jobs().Record(slot_).ImagePath, InServer("JJRJ001.dcp"));
  EXPECT_TRUE(Logged(slot_, 109));
  for (const char* name : {"JJRJ001.dcp", "JJRJ001.go", "JJRJ001.gr"})
    EXPECT_FALSE(std::filesystem::exists(InServer(name))) << name;
  EXPECT_TRUE(TimedWindowOf(slot_).Timer().isActive());
}

TEST_F(ServerRun, TheJobEndDeletesTheWholeSubmissionAndNothingElse) {
  const std::vector<std::string> pictures = {"JJRJ001.qzf", "JJRJ001.go1", "JJRJ001.go2"};
  // JJRJ0010 begins with the same characters as JJRJ001, so deleting by bare prefix would take it
  // too.
  const std::vector<std::string> others = {"JJRJ0010.dcp", "JJRJ002.gr", "JJRJ002.dcp"};
  for (const std::string& name : pictures) folder_.Write("server/" + name, "x");
  for (const std::string& name : others) folder_.Write("server/" + name, "x");
  // Turned on so that the empty question list at the end means something: the box is left out for
  // a server job even when the setting asks for it.
  Settings().ShowResultBox = FlagOn;
  EnterServerStandby(slot_);
  Submit("JJRJ001", 1);
  ASSERT_TRUE(RunUntil([&] { return State().GoodCount == 1 && InStandby(); }));
  EXPECT_TRUE(Logged(slot_, 109));
  EXPECT_EQ(WindowOf(slot_).GoStatusText(), "Standby");
  EXPECT_TRUE(TimedWindowOf(slot_).Timer().isActive());
  EXPECT_EQ(TimedWindowOf(slot_).Timer().interval(), ScaledMs(5000));
  for (const std::string& name : pictures) EXPECT_FALSE(std::filesystem::exists(InServer(name))) << name;
  for (const char* name : {"JJRJ001.dcp", "JJRJ001.gr"})
    EXPECT_FALSE(std::filesystem::exists(InServer(name))) << name;
  for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(InServer(name))) << name;
  EXPECT_TRUE(questions_.texts.empty()) << "no result box for a server job";
}

TEST_F(ServerRun, ABadTicketIsLoggedAndTheServerGoesOnWaiting) {
  EnterServerStandby(slot_);
  // Zero copies make the ticket bad, although its image is there.
  Submit("JJRJ001", 0);
  ASSERT_TRUE(RunUntil([&] { return Logged(slot_, 214); }));
  EXPECT_NE(TextOf(slot_, 214).find("JJRJ001.go"), std::string::npos);
  EXPECT_TRUE(InStandby());
  // The new ending takes the file out of the tickets, so the next poll does not refuse it again.
  EXPECT_TRUE(std::filesystem::exists(InServer("JJRJ001.go.refused")));
  EXPECT_TRUE(PhaseEngine::starts.empty());
  // The next good ticket is taken as usual.
  Submit("JJRJ002", 1);
  ASSERT_TRUE(RunUntil([&] { return State().GoodCount == 1 && InStandby(); }));
}

TEST_F(ServerRun, AJobStartRefusesLeavesTheServerWaitingForTheNextTicket) {
  EnterServerStandby(slot_);
  // The ticket itself is good this time; the job fails later, when the engine answers
  // QZ_ERR_BAD_IMAGE for its image.
  imageReadable = false;
  Submit("JJRJ001", 2);
  ASSERT_TRUE(RunUntil([&] { return CountOf(slot_, 214) == 1; }));
  EXPECT_TRUE(questions_.Asked("is ongeldig of beschadigd"));
  EXPECT_TRUE(InStandby());
  EXPECT_TRUE(TimedWindowOf(slot_).Timer().isActive()) << "still polling";
  imageReadable = true;
  Submit("JJRJ002", 1);
  ASSERT_TRUE(RunUntil([&] { return State().GoodCount == 1 && InStandby(); }));
}

TEST_F(ServerRun, AJobPausedAfterARoundResumesItsRoundsInsteadOfTakingTickets) {
  Settings().PauseAfterRound = 1;
  EnterServerStandby(slot_);
  Submit("JJRJ001", 2);
  // One of the two copies is done here, so a round is still owed when the job pauses.
  ASSERT_TRUE(RunUntil([&] { return State().PausedAfterRound; }));
  EXPECT_EQ(State().RunState, JobRunStateCode::PausedOrStandby);
  EXPECT_FALSE(InStandby());
  // Submitted during the pause, this ticket must wait until the first job has done its second
  // round.
  Submit("JJRJ002", 5);
  // Resumed: the rounds go on and the job ends; then the next ticket.
  Settings().PauseAfterRound = 0;
  // On a paused job this call resumes it.
  PauseJob(slot_);
  // Entry 109 is logged once for each finished job, so two of them mean that both submissions are
  // through.
  ASSERT_TRUE(RunUntil([&] { return CountOf(slot_, 109) == 2 && InStandby(); }));
  // Two copies of the first ticket and five of the second: 2 + 5 = 7 starts.
  EXPECT_EQ(PhaseEngine::starts.size(), 7u);
}

TEST_F(ServerRun, StopInStandbyMakesTheJobIdleAgain) {
  EnterServerStandby(slot_);
  StopJob(slot_);
  EXPECT_EQ(State().RunState, JobRunStateCode::Idle);
  EXPECT_FALSE(TimedWindowOf(slot_).Timer().isActive());
  EXPECT_EQ(WindowOf(slot_).log.back(), "enable");
  // The stop request must not stay set on a job that is idle again.
  EXPECT_EQ(State().AbortRequested, FlagOff);
}

}  // namespace
}  // namespace velto
