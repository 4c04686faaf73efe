#pragma once
// The passes of a round that the job engine and the stream loop share: which
// pass follows which for an action, which rounds verify, the flag word,
// text and bar colour of each pass, and the blinking of a paused job.

#include <cstdint>
#include <string>

#include "JobRunState.h"

namespace velto {

// The passes, numbered as the run states that run them.
constexpr int kPhaseTest = 31;
constexpr int kPhaseRecord = 32;
constexpr int kPhaseVerify = 33;

constexpr std::int32_t kFlagTest = 1;
constexpr std::int32_t kFlagVerify = 128;
constexpr std::int32_t kFlagUnderrunProtection = 0x2000;

struct PhaseChoice {
  int phase = 0;
  bool more = false;  // another pass follows in the round
};

// The pass that follows the run state (a pass that ended, or any other
// state for a round's first pass) for the job's action.
PhaseChoice NextPhase(std::int32_t action, JobRunStateCode current);
// Verify in every Nth round: N by the job's VerifyEvery.
int VerifyInterval(std::int32_t verifyEvery);
// Whether the round (from 1) verifies.
inline bool RoundVerifies(std::int32_t round, std::int32_t verifyEvery) {
  return (round - 1) % VerifyInterval(verifyEvery) == 0;
}

struct PassLook {
  std::int32_t flags = 0;
  const char* text = "";
  std::uint32_t colour = 0;  // 0x00BBGGRR
};
PassLook PassLookOf(int phase);

// Takes the round's next pass for the job's action into its run state: the
// pass's flags and text, and "Bezig met initialiseren..." in its colour on
// the job window. False for a verify pass the round skips: the run state
// then stands as after a verify, and the caller ends the pass as completed.
bool BeginNextPass(int slot, std::int32_t action, std::int32_t verifyEvery, JobRunState& state, PhaseChoice& choice);

// While the job is paused (PauseCounter not 0): the job list says
// "Onderbroken" and the window's go status blinks, and the timer comes back
// in 500 ms. True when the step ends here.
bool BlinkWhilePaused(int slot);

}  // namespace velto
