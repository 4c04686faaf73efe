#pragma once
// What a benchmark that runs jobs through the program's own parts needs
// around them: no question may stop a run, the end of a job, and the event
// loop run as the program runs it until a condition holds.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>

#include "app/engine/JobRunState.h"
#include "app/engine/JobSlots.h"
#include "common/Clock.h"
#include "common/Questions.h"

namespace velto::perf {

// A run no benchmark waits for any longer.
constexpr std::chrono::minutes kRunLimit{30};

// Each question is answered "cancel" and counted.
class NoQuestions : public Answerer {
public:
  Answer Respond(const Question& question) override {
    std::fprintf(stderr, "unexpected question: %s\n", question.text.c_str());
    ++asked;
    return Answer::Cancel();
  }
  int asked = 0;
};

inline bool JobEnded(int slot) {
  const JobRunStateCode code = Jobs().RunState(slot).RunState;
  return code >= JobRunStateCode::Succeeded && code <= JobRunStateCode::AbortedByUser;
}

// Runs the event loop, as the program does, until `done` holds or the limit passes.
inline bool RunEventsUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer watch;
  const auto until = std::chrono::steady_clock::now() + kRunLimit;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (done() || std::chrono::steady_clock::now() >= until) loop.quit();
  });
  // As often as the program's own timers may fire: the watch must not
  // weigh more than what it watches.
  watch.start(static_cast<int>(kShortestTimerMs));
  loop.exec();
  return done();
}

}  // namespace velto::perf
