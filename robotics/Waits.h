#pragma once
// Time and waiting inside the module. Every duration is nominal and passes
// through the system's clock (scaled), every wait ends early when End sets
// the stop flag, and a wait on the user-interface thread lets window events
// run, so the host's windows (and the module's own error dialog) stay alive
// while an export waits.

#include <cstdint>
#include <functional>

namespace velto::robo {

std::int64_t NowMs();
// True once a nominal duration has passed since start (a NowMs value).
bool Elapsed(std::int64_t startMs, double nominalMs);

// Waits a nominal duration; false when the stop flag ended the wait.
bool Pause(double nominalMs);
// Waits until NowMs() reaches endMs; false when the stop flag ended the wait.
bool PauseUntilMs(std::int64_t endMs);
// A bounded wait of the module is a number of looks, one every poll period:
// "every 500 ms for at most 30 s" is 60 looks. A process the machine holds
// back loses no look, so a loaded machine never cuts a wait short.
int Looks(double limitMs, double pollMs);

// A bounded wait that holds other waits (a status wait holds reads that
// retry themselves) counts its looks in the nominal time paused inside it:
// every Pause on the thread while the limit is open counts, its own and
// those of the waits it holds, and nothing else does. So "300 s" is the
// same looks however slowly the machine runs, and a wait it holds spends
// the limit just as that wait's own pauses would on an idle machine.
class WaitLimit {
public:
  explicit WaitLimit(double limitMs);
  ~WaitLimit();
  WaitLimit(const WaitLimit&) = delete;
  WaitLimit& operator=(const WaitLimit&) = delete;

  bool Reached() const { return pausedMs_ >= limitMs_; }

private:
  friend bool Pause(double nominalMs);
  double limitMs_;
  double pausedMs_ = 0;
  WaitLimit* outer_;
};

// Waits until done() holds, asking every pollMs (nominal), at most limitMs
// (nominal, counted in looks; negative: no limit). False when the limit
// passed or the stop flag was set first.
bool PauseUntil(const std::function<bool()>& done, double pollMs, double limitMs = -1);

// Waits until done() holds or NowMs() reaches the deadline, not ended by
// the stop flag: End's own waits for the threads it stopped.
bool AwaitUntil(const std::function<bool()>& done, std::int64_t deadlineMs);

bool OnUiThread();
// Runs fn on the user-interface thread and waits for it (a queued call when
// asked from another thread). Without an application object fn runs here.
void RunOnUiThread(const std::function<void()>& fn);
// Runs fn on the user-interface thread later, without waiting.
void PostToUiThread(const std::function<void()>& fn);

}  // namespace velto::robo
