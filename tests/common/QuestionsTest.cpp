/*
 * Checks that a question goes to the dialog callback unless a script is installed, in which case
 * the script's prepared answers are used up in order and the callback stays untouched.
 */
#include "common/Questions.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "ScriptedAnswers.h"

namespace velto {
namespace {

TEST(Questions, TheRealDialogRunsWhenNoScriptIsInstalled) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  Question q;
  q.text = "Doorgaan?";
  Answer shown;
  shown.button = 1;
  EXPECT_EQ(Ask(q, [&] { return shown; }).button, 1);
  // With neither a script nor a callback the answer comes back cancelled.
  EXPECT_TRUE(Ask(q, nullptr).cancelled);
}

TEST(Questions, AScriptAnswersInOrderAndSeesTheQuestion) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  testing::ScriptedAnswers script;
  script.ExpectMessage("opslaan", 2).ExpectPath(QuestionKind::SaveFile, "/tmp/a.qzj");
  Question q;
  q.text = "Wilt u het opslaan?";
  // Running this callback fails the test, which proves that the script took the question.
  const auto neverShown = [] {
    ADD_FAILURE() << "the real dialog ran";
    return Answer::Cancel();
  };
  EXPECT_EQ(Ask(q, neverShown).button, 2);
  q.kind = QuestionKind::SaveFile;
  EXPECT_EQ(Ask(q, neverShown).paths.at(0), "/tmp/a.qzj");
  EXPECT_EQ(script.Asked(), 2);
}

}  // namespace
}  // namespace velto
