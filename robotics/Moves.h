#pragma once
// What the host asks of the robot during a job: the job-begin handshake,
// the moves and move-and-prints it posts (turned into queue entries for the
// worker), and the job's end, abort and recording-done notices.

#include <cstdint>
#include <string>

namespace velto::robo {

int PostMoveDisc(std::int32_t unit, int action);
int PostMoveAndPrint(std::int32_t unit, int action, std::string& labelFile, int discNumber);
int JobBeginsOrEnds(int discs, int type);
bool ClearDiscsBeforeJob();
int CheckMoveDisc(std::int32_t unit);
int CheckPrinting();

}  // namespace velto::robo
