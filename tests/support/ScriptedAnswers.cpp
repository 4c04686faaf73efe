/*
 * Keeps a queue of expected questions and gives back the prepared answer for each one the program
 * asks. The Expect calls add to the back and Respond takes from the front, so the order of the
 * calls in a test is the order in which the questions must come. Whatever is still queued when the
 * object goes fails the test.
 */
#include "ScriptedAnswers.h"

#include <gtest/gtest.h>

namespace velto::testing {

ScriptedAnswers::ScriptedAnswers() { InstallAnswerer(this); }

ScriptedAnswers::~ScriptedAnswers() {
  InstallAnswerer(nullptr);
  for (const auto& expected : script_)
    ADD_FAILURE() << "expected question was never asked: " << expected.textPart;
}

ScriptedAnswers& ScriptedAnswers::Expect(QuestionKind kind, std::string textPart, Answer answer) {
  script_.push_back({kind, std::move(textPart), std::move(answer), {}});
  return *this;
}

ScriptedAnswers& ScriptedAnswers::ExpectMessage(std::string textPart, int button) {
  Answer answer;
  answer.button = button;
  return Expect(QuestionKind::Message, std::move(textPart), answer);
}

ScriptedAnswers& ScriptedAnswers::ExpectMessage(std::string textPart, int button, std::function<void()> whileShown) {
  ExpectMessage(std::move(textPart), button);
  // The other overload has just queued its entry at the back, so the callback lands on that one.
  script_.back().whileShown = std::move(whileShown);
  return *this;
}

ScriptedAnswers& ScriptedAnswers::ExpectPath(QuestionKind kind, std::string path) {
  Answer answer;
  answer.paths = {std::move(path)};
  return Expect(kind, {}, answer);
}

ScriptedAnswers& ScriptedAnswers::ExpectCancel(QuestionKind kind, std::string textPart) {
  return Expect(kind, std::move(textPart), Answer::Cancel());
}

Answer ScriptedAnswers::Respond(const Question& question) {
  last_ = question;
  ++asked_;
  if (script_.empty()) {
    ADD_FAILURE() << "unexpected question: " << question.title << " / " << question.text;
    return Answer::Cancel();
  }
  // The entry leaves the queue before whileShown runs, so a question asked from inside the
  // callback meets the next entry.
  Expected expected = std::move(script_.front());
  script_.pop_front();
  EXPECT_EQ(static_cast<int>(question.kind), static_cast<int>(expected.kind))
      << "question of another kind: " << question.text;
  // An empty textPart is found in every text, so such an entry checks the kind alone.
  EXPECT_NE(question.text.find(expected.textPart), std::string::npos)
      << "question \"" << question.text << "\" does not contain \"" << expected.textPart << "\"";
  if (expected.whileShown) expected.whileShown();
  return expected.answer;
}

}  // namespace velto::testing
