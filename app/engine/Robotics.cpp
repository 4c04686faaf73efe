/*
 * Keeps one process-wide pointer to the robot interface together with a connected flag, and waits
 * for a posted move by polling that interface while messages run between the polls.
 */
#include "Robotics.h"

#include "JobHooks.h"
#include "JobSlots.h"

namespace velto {
namespace {

struct RoboticsState {
  RoboticsInterface* robotics = nullptr;
  bool connected = false;
};

RoboticsState& State() {
  static RoboticsState state;
  return state;
}

}  // namespace

RoboticsInterface* Robotics() { return State().robotics; }

void SetRobotics(RoboticsInterface* robotics) {
  State().robotics = robotics;
  // Clearing the flag with the pointer keeps an interface installed later from inheriting the
  // connected state of the one removed.
  if (!robotics) State().connected = false;
}

bool RoboticsConnected() { return State().robotics != nullptr && State().connected; }

void SetRoboticsConnected(bool connected) { State().connected = connected; }

int WaitForRobotMove(int unit, int pollMs, int slot) {
  // The pointer is fetched anew on each pass, since the interface may be removed while the hook
  // below runs messages.
  while (RoboticsInterface* robotics = Robotics()) {
    const int answer = robotics->Robo_CheckMoveDisc(unit);
    if (answer != kRobotMoving) return answer;
    GoEventsPollHook(pollMs);
    // The slot is looked up afresh: the wait may have closed the job.
    if (slot > 0 && (!Jobs().IsOpen(slot) || IsFlagSet(Jobs().RunState(slot).AbortRequested)))
      return kRobotWaitStopped;
  }
  return kRobotMoveFailed;
}

}  // namespace velto
