#pragma once
// The robotics interface as job execution calls it: the optional library
// that drives disc-publishing robots. A recorder is robot-served when its
// drive has a RobotIndex; the job routines then load, unload, reject and
// print its discs through these calls. Without the library the program has
// no interface (Robotics() is nullptr), no drive is robot-served, and every
// job takes the manual paths.
//
// Every call runs on the user-interface thread; a move is posted and then
// polled (Robo_CheckMoveDisc) with the message loop running between polls,
// so several jobs' moves interleave.

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

// Moves of Robo_PostMoveDisc.
constexpr int kRobotLoadBlank = 100;
constexpr int kRobotLoadStreamDisc = 101;
constexpr int kRobotUnloadGood = 200;
constexpr int kRobotReject = 300;
constexpr int kRobotToPrinter = 400;
constexpr int kRobotToAccumulator = 500;
// Requests of Robo_PostMoveAndPrint and Robo_CheckValidPrint.
constexpr int kRobotPrintRecorded = 2000;
constexpr int kRobotPrintOnly = 1000;
// The mode of moves a job posts; moves chosen by hand post 1.
constexpr int kRobotJobMoveMode = 2;

// Robo_CheckMoveDisc answers.
constexpr int kRobotMoving = 2;
constexpr int kRobotMoveFailed = 4;
// Robo_JobBeginsOrEnds: what happens, and what a begin answers.
constexpr int kRobotJobBegins = 1;
constexpr int kRobotJobEnds = 2;
constexpr int kRobotJobAbortedByUser = 3;
constexpr int kRobotBeginWait = 1;  // go on after the robot's 12-second wait
constexpr int kRobotBeginNow = 3;   // go on at once
// Robo_Services(1, 300) at Start: a drive does not respond.
constexpr int kRobotDriveNotResponding = 2;

class RoboticsInterface {
public:
  virtual ~RoboticsInterface() = default;

  virtual int Robo_Services(int unitOrMode, int value) = 0;
  // units: the unit ids of the job's recorders; count: how many of them.
  virtual int Robo_JobBeginsOrEnds(const std::vector<std::int32_t>& units, int count, int what) = 0;
  virtual int Robo_PostMoveDisc(int unit, int action, int robotSet, int mode) = 0;
  virtual int Robo_CheckMoveDisc(int unit) = 0;
  // discFacePath may be rewritten by the library; the caller keeps the new path.
  virtual int Robo_PostMoveAndPrint(int unit, int request, int robotSet, std::string& discFacePath,
                                    const std::string& secondText, int copyNumber) = 0;
  virtual int Robo_CheckPrinting(int unit) = 0;
  virtual int Robo_CheckAccumulator(int unit) = 0;

  // The rest of the library's routines (see common/RoboExports.h for their
  // contract). An interface without a robot answers 0 to each.
  //
  // recorderList: one "%d,%d,%d,%d,%c,%s\r\n" line per recorder; fills the
  // recorder map text (one "%d,1,<name>,17\r\n" line per robot recorder),
  // the robot set list and the model name; answers the robot's recorders.
  virtual int Robo_Init(int /*engineHandle*/, std::intptr_t /*hostWindow*/,
                        const std::string& /*hostName*/, const std::string& /*savedState*/,
                        const std::string& /*recorderList*/, std::string& /*recorderMap*/,
                        std::string& /*robotSetList*/, std::string& /*modelName*/) {
    return 0;
  }
  // Fills the state text the next Robo_Init takes back.
  virtual int Robo_End(std::string& /*stateText*/) { return 0; }
  // fileName may be rewritten; the caller keeps the new name.
  virtual int Robo_CheckValidPrint(int /*unit*/, int /*mode*/, int /*robotSet*/,
                                   std::string& /*fileName*/, const std::string& /*secondText*/,
                                   int /*counter*/) {
    return 0;
  }
  virtual int Robo_Options() { return 0; }
  virtual int Robo_Movements(int /*unused*/) { return 0; }
  // Copies at most size bytes of the robot's status into buffer.
  virtual int Robo_GetRoboStatus(unsigned char* /*buffer*/, int /*size*/, int* /*length*/,
                                 int* /*kind*/) {
    return 0;
  }
};

// The interface of the running program; nullptr while no library is loaded.
RoboticsInterface* Robotics();
// Installed by the robotics start (and by tests); nullptr removes it.
void SetRobotics(RoboticsInterface* robotics);
// A robot answered when the interface started (RoboticsConnected).
bool RoboticsConnected();
void SetRoboticsConnected(bool connected);

// What WaitForRobotMove gives when the job's Stop ended the wait.
constexpr int kRobotWaitStopped = -81;

// Polls Robo_CheckMoveDisc while the unit's move runs, letting messages run
// for pollMs between polls (never less than a timer's floor); gives the last answer (kRobotMoveFailed on a
// failed move, also when the interface went away). With a job slot the wait
// also ends when that job is asked to stop: kRobotWaitStopped.
int WaitForRobotMove(int unit, int pollMs, int slot = 0);

}  // namespace velto
