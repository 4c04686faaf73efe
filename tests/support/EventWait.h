#pragma once
// Waiting for something the event loop brings about (a timer's tick, a job's
// end, a message from the bus). A test waits for the condition, never for a
// length of time: the limit only ends a hang, so it lies far above anything
// a loaded machine takes. Durations a test cares about are checked on the
// test clock instead.

#include <cstdint>
#include <functional>

namespace velto::testing {

constexpr std::int64_t kHangLimitMs = 120000;

// Runs the event loop until done() holds, asking again after each pause of
// pollMs; false when the limit passed first.
bool RunEventsUntil(const std::function<bool()>& done, std::int64_t limitMs = kHangLimitMs,
                    int pollMs = 1);

}  // namespace velto::testing
