#pragma once
// A clock that stands still while the program works and moves on by exactly
// each wait it makes, at once. On it a run's time is what its waits add up
// to (the moves it waited for, its own polls), nothing of this machine's
// speed or load. It is sound while one thread at a time waits on it: a test
// or benchmark that watches the module from another thread looks with real
// sleeps (RunEventsUntil does).

#include <atomic>
#include <cstdint>
#include <thread>

#include "common/Clock.h"

namespace velto::testing {

class WaitOnlyClock : public Clock {
public:
  explicit WaitOnlyClock(std::int64_t startMs = 1000000) : now_(startMs) {}
  std::int64_t NowMs() const override { return now_.load(); }
  void SleepRealMs(std::int64_t ms) override {
    if (ms > 0) now_ += ms;
    std::this_thread::yield();
  }
  // Work that takes time on the clock without waiting (a slow read).
  void Advance(std::int64_t ms) { now_ += ms; }

private:
  std::atomic<std::int64_t> now_;
};

// Installs a clock for the scope.
class ScopedClock {
public:
  explicit ScopedClock(Clock& clock) { Clock::Install(&clock); }
  ~ScopedClock() { Clock::Install(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace velto::testing
