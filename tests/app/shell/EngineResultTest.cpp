/*
 * Checks that the sign of an engine result decides what happens: from zero on it passes silently,
 * while below zero it is shown, logged and answered with false. The fixture's log hook collects
 * the entries.
 */
#include "app/shell/EngineResult.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptedAnswers.h"
#include "ShellTestApp.h"
#include "app/shell/LogEventCodes.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

struct LoggedEvent {
  int job;
  int code;
  std::string message;
};

class EngineResultTest : public ::testing::Test {
protected:
  EngineResultTest() {
    SetEngineErrorLog([this](int job, int code, const std::string& message) {
      logged.push_back({job, code, message});
    });
  }
  // The hook captures this fixture, so it must be gone before the fixture is.
  ~EngineResultTest() override { SetEngineErrorLog({}); }

  std::vector<LoggedEvent> logged;
};

TEST_F(EngineResultTest, ResultsFromZeroOnPassQuietly) {
  testing::ScriptedAnswers answers;  // no question may come
  EXPECT_TRUE(CheckEngineResult(0));
  EXPECT_TRUE(CheckEngineResult(1));
  EXPECT_TRUE(CheckEngineResult(1028, 3));
  EXPECT_TRUE(logged.empty());
}

TEST_F(EngineResultTest, ANegativeResultIsShownAndLoggedForTheSlot) {
  testing::ScriptedAnswers answers;
  // Expected messages are queued before the calls that show them, in the same order.
  answers.ExpectMessage("Fout -10 in Qz-engine.", 0).ExpectMessage("Fout -4 in Qz-engine.", 0);

  EXPECT_FALSE(CheckEngineResult(-10, 3));
  // Without a slot the error is logged for job 0.
  EXPECT_FALSE(CheckEngineResult(-4));

  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].job, 3);
  EXPECT_EQ(logged[0].code, LogEngineError);
  EXPECT_EQ(logged[0].message, "   Taak 3 - Fout: Fout -10 in Qz-engine.");
  EXPECT_EQ(logged[1].job, 0);
  EXPECT_EQ(logged[1].message, "   Taak 0 - Fout: Fout -4 in Qz-engine.");
  EXPECT_EQ(answers.LastQuestion().buttons, std::vector<std::string>{"OK"});
}

TEST_F(EngineResultTest, WithoutALogTheErrorIsStillShown) {
  SetEngineErrorLog({});
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Fout -2147483648 in Qz-engine.", 0);
  // The smallest value has no positive counterpart in 32 bits, so its text cannot be made by
  // negating it.
  EXPECT_FALSE(CheckEngineResult(INT32_MIN));
}

}  // namespace
}  // namespace velto
