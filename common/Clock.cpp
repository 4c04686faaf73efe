/*
 * Supplies the time, the sleeps and the scaling of durations. SleepNominalMs turns a nominal
 * duration into real milliseconds with ScaledMs and passes them to whichever clock Instance
 * returns. The stop file is looked up again on each NowMs call, whereas the scale is kept in
 * gScale after its first use.
 */
#include "Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace velto {
namespace {

Clock gSystemClock;
std::atomic<Clock*> gInstalled{nullptr};

// Negative means not read yet; TimeScale then reads the environment. Two threads doing so at once
// store the same value.
std::atomic<double> gScale{-1.0};

double ReadScaleFromEnvironment() {
  const char* text = std::getenv("VELTODVD_TIME_SCALE");
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || !std::isfinite(value) || value < 0) return 1.0;
  return value;
}

// The time a test stopped the clock at, when it did (see Clock.h).
std::optional<std::int64_t> StoppedNowMs() {
  const char* path = std::getenv("VELTODVD_FAKE_NOW_FILE");
  if (!path || !*path) return std::nullopt;
  std::ifstream file(path);
  std::int64_t now = 0;
  if (!(file >> now)) return std::nullopt;
  return now;
}

}  // namespace

std::int64_t Clock::NowMs() const {
  if (const std::optional<std::int64_t> stopped = StoppedNowMs()) return *stopped;
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::SleepRealMs(std::int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Clock& Clock::Instance() {
  Clock* clock = gInstalled.load();
  return clock ? *clock : gSystemClock;
}

void Clock::Install(Clock* clock) { gInstalled.store(clock); }

double TimeScale() {
  double scale = gScale.load();
  if (scale < 0) {
    scale = ReadScaleFromEnvironment();
    gScale.store(scale);
  }
  return scale;
}

// A negative scale makes the next TimeScale call read the environment again.
void SetTimeScaleForTesting(double scale) { gScale.store(scale < 0 ? -1.0 : scale); }

std::int64_t ScaledMs(double nominalMs) {
  if (nominalMs <= 0) return 0;
  return static_cast<std::int64_t>(std::llround(nominalMs * TimeScale()));
}

std::int64_t ScaledTimerMs(std::int64_t nominalMs) {
  // At scale 0 a nominal 100 ms has a floor of 4 and gives 4, a nominal 2 gives 2, and a nominal 0
  // still gives 1.
  const std::int64_t floor = std::clamp<std::int64_t>(nominalMs, 1, kShortestTimerMs);
  return std::max(floor, ScaledMs(static_cast<double>(nominalMs)));
}

void SleepNominalMs(double nominalMs) { Clock::Instance().SleepRealMs(ScaledMs(nominalMs)); }

}  // namespace velto
