#pragma once
// A robotics interface for the job-execution tests: it records every call
// and answers from a script (queued answers first, then a standing one).

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/Robotics.h"

namespace velto::testing {

struct RobotCall {
  std::string name;  // "post", "check", "accumulator", "print"
  int unit = 0;
  int action = 0;  // the move or print request
  int robotSet = 0;
  int mode = 0;  // the post's mode; the print's copy number
  std::string path;
};

class ScriptedRobotics : public RoboticsInterface {
public:
  int Robo_Services(int, int) override { return 1; }
  int Robo_JobBeginsOrEnds(const std::vector<std::int32_t>& units, int, int what) override {
    jobCalls.push_back({units.empty() ? 0 : units[0], what});
    return beginAnswer;
  }
  int Robo_PostMoveDisc(int unit, int action, int robotSet, int mode) override {
    calls.push_back({"post", unit, action, robotSet, mode, {}});
    return Next(postAnswers, postAnswer);
  }
  int Robo_CheckMoveDisc(int unit) override {
    calls.push_back({"check", unit, 0, 0, 0, {}});
    return Next(checkAnswers[unit], checkAnswer);
  }
  int Robo_PostMoveAndPrint(int unit, int request, int robotSet, std::string& discFacePath,
                            const std::string&, int copyNumber) override {
    calls.push_back({"print", unit, request, robotSet, copyNumber, discFacePath});
    if (!rewrittenPath.empty()) discFacePath = rewrittenPath;
    return Next(printAnswers, printAnswer);
  }
  int Robo_CheckPrinting(int unit) override {
    printingChecks.push_back(unit);
    return Next(printingAnswers, printingAnswer);
  }
  int Robo_CheckAccumulator(int unit) override {
    calls.push_back({"accumulator", unit, 0, 0, 0, {}});
    return accumulatorAnswer;
  }

  // The moves posted for the unit, in order.
  std::vector<int> Posted(int unit) const {
    std::vector<int> actions;
    for (const RobotCall& call : calls) {
      if (call.name == "post" && call.unit == unit) actions.push_back(call.action);
    }
    return actions;
  }
  int Count(const std::string& name) const {
    int count = 0;
    for (const RobotCall& call : calls) count += call.name == name ? 1 : 0;
    return count;
  }

  std::vector<RobotCall> calls;
  std::deque<int> postAnswers;
  int postAnswer = 1;
  std::map<int, std::deque<int>> checkAnswers;  // per unit
  int checkAnswer = 1;                          // the move is done
  std::deque<int> printAnswers;
  int printAnswer = 1;
  int accumulatorAnswer = 0;
  std::deque<int> printingAnswers;
  int printingAnswer = 0;  // the printer is ready
  int beginAnswer = 3;
  // Robo_CheckPrinting's units, and Robo_JobBeginsOrEnds' (unit, what).
  std::vector<int> printingChecks;
  std::vector<std::pair<int, int>> jobCalls;
  std::string rewrittenPath;

private:
  static int Next(std::deque<int>& queue, int standing) {
    if (queue.empty()) return standing;
    const int answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

}  // namespace velto::testing
