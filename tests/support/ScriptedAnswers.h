#pragma once
// Answers the questions a test expects, in order. A question the test did not
// expect fails the test and is answered as cancelled.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "common/Questions.h"

namespace velto::testing {

class ScriptedAnswers : public Answerer {
public:
  ScriptedAnswers();            // installs itself
  ~ScriptedAnswers() override;  // removes itself and fails on questions never asked

  // The next question must be of this kind and its text must contain textPart.
  ScriptedAnswers& Expect(QuestionKind kind, std::string textPart, Answer answer);
  // Shorthands.
  ScriptedAnswers& ExpectMessage(std::string textPart, int button);
  // As ExpectMessage, with what the user does while the box is shown.
  ScriptedAnswers& ExpectMessage(std::string textPart, int button, std::function<void()> whileShown);
  ScriptedAnswers& ExpectPath(QuestionKind kind, std::string path);
  ScriptedAnswers& ExpectCancel(QuestionKind kind, std::string textPart = {});

  Answer Respond(const Question& question) override;
  const Question& LastQuestion() const { return last_; }
  int Asked() const { return asked_; }

private:
  struct Expected {
    QuestionKind kind;
    std::string textPart;
    Answer answer;
    std::function<void()> whileShown;
  };
  std::deque<Expected> script_;
  Question last_;
  int asked_ = 0;
};

}  // namespace velto::testing
