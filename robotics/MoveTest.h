#pragma once
// The movement test, a service tool that moves discs through the unit
// without recording: the dialog "Duplicator Movements" (resource 118) sets
// it up, the dialog "Multiple Disc Move Test" (resource 120) shows its
// count, and MoveDiscsThread queues one disc's moves at a time for the
// queue worker and posts the new count after each.

#include <cstdint>
#include <string>
#include <vector>

namespace velto::robo {

// Shows the movements dialog and returns once it is closed.
void ShowMovementsDialog();

// One entry of a disc's moves: a frame (opcode) or a pseudo-command (text).
struct TestMove {
  std::uint8_t opcode = 0;
  std::string text;
  // The frame's command name, or the text.
  std::string Describe() const;
};
struct TestSetup {
  bool recorder = true;
  bool printer = true;
  bool continuous = false;
  bool kiosk = false;
  bool twoRecorders = false;
  bool printing = false;  // a label file prints on each disc
  std::uint8_t outputMove = 0;  // the kiosk output move
};
// The moves of one disc as the test queues them.
std::vector<TestMove> MovesOfOneDisc(const TestSetup& setup, int topRow, int bottomRow);

// The thread of the test: count discs (ignored when continuous).
void MoveDiscsThread(int count);
// Joins the test's thread, waiting for it until the deadline (a NowMs
// value); one still running then is left to end alone.
void JoinMoveThread(std::int64_t deadlineMs);

// The numbers the move test dialog showed, in order (tests).
std::vector<int> MoveTestCountsShown();

}  // namespace velto::robo
