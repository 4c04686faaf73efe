#pragma once
// Clocks a test installs (Clock::Install) to decide time itself, so that what
// it checks never depends on how fast a loaded machine runs. Both start at
// the same made-up moment and may be read and moved from any thread.

#include <atomic>
#include <cstdint>
#include <thread>

#include "common/Clock.h"

namespace velto::testing {

// Stands still until the test moves it.
class StoppedClock : public Clock {
public:
  std::int64_t NowMs() const override { return now.load(); }
  std::atomic<std::int64_t> now{1'000'000};
};

// Moves on only by the sleeps of whoever waits on it, and sleeps for none:
// a wait of N ms takes exactly N ms of this clock. A bounded wait then takes
// the same number of looks on any machine, at once.
class SleepDrivenClock : public StoppedClock {
public:
  void SleepRealMs(std::int64_t ms) override {
    if (ms > 0) now += ms;
    std::this_thread::yield();
  }
};

// Installs the clock for the scope of a test and puts the system clock back.
class ScopedClock {
public:
  explicit ScopedClock(Clock& clock) { Clock::Install(&clock); }
  ~ScopedClock() { Clock::Install(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace velto::testing
