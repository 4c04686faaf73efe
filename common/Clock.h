#pragma once
// The one clock of the system. Every wait, timer interval and simulated
// duration passes through TimeScale(), read once from $VELTODVD_TIME_SCALE
// (default 1), so a test can run a job of many rounds in seconds. A scale of 0
// makes every simulated duration instant.
//
// Tests that must see a simulated state at an exact moment stop the clock:
// while $VELTODVD_FAKE_NOW_FILE names an existing file, the system clock's
// now is the number of milliseconds written in it, in every process that
// inherits the variable (the engine library with its own copy of this clock,
// benchctl run from a shell). The test moves time on by rewriting the file
// (atomically); once the file is gone the wall clock runs again. Sleeps
// still take real time.

#include <cstdint>

namespace velto {

class Clock {
public:
  virtual ~Clock() = default;

  // Milliseconds since the Unix epoch. Wall time, so that several processes
  // sharing the bench agree on "now" (or a test's stopped time, see above).
  virtual std::int64_t NowMs() const;

  // Sleeps for a duration already scaled to real time.
  virtual void SleepRealMs(std::int64_t ms);

  // The clock in use; tests may install their own (nullptr restores the system clock).
  static Clock& Instance();
  static void Install(Clock* clock);
};

// Factor applied to every nominal duration (>= 0).
double TimeScale();

// For tests that need a particular scale inside one process.
void SetTimeScaleForTesting(double scale);

// A nominal duration in milliseconds converted to real milliseconds.
std::int64_t ScaledMs(double nominalMs);

// The real interval of a timer of a nominal interval: scaled, but never
// below a few milliseconds unless the nominal interval itself is shorter, so
// that a fast clock (scale 0) does not make a timer fire on every pass of
// the event loop.
constexpr std::int64_t kShortestTimerMs = 4;
std::int64_t ScaledTimerMs(std::int64_t nominalMs);

// Sleeps for a nominal duration (scaled).
void SleepNominalMs(double nominalMs);

}  // namespace velto
