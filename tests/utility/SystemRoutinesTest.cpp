/*
 * Covers the small system routines, whose answers are mostly fixed: the system family, packet
 * writing that is not there, a restart that only asks, and a sleep that returns at once. Only the
 * system's description depends on the machine, so it is compared with uname.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstring>
#include <string>

#include "ScriptedAnswers.h"
#include "TestApplication.h"
#include "utility/QzSub.h"

namespace {

TEST(OSTypeTest, ReportsTheNtFamilyWithTheRunningSystemsName) {
  char text[QZSUB_OS_TEXT_SIZE + 8];
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(OSType(text), QZSUB_OS_NT_LATER);
  EXPECT_EQ(text[QZSUB_OS_TEXT_SIZE], '#');
  const std::string description = text;
  struct utsname system {};
  ::uname(&system);
  // "<name> Ver. a.b.c", the numbers those that start the kernel's release.
  const std::size_t version = description.rfind(" Ver. ");
  // The last match is taken, in case the name holds the same text.
  ASSERT_NE(version, std::string::npos) << description;
  EXPECT_GT(version, 0u);
  // Skips the six characters of the separator and checks that the rest starts the release: 6.8.0
  // fits 6.8.0-45-generic.
  EXPECT_EQ(std::string(system.release).rfind(description.substr(version + 6), 0), 0u)
      << description << " / " << system.release;
  EXPECT_EQ(OSType(nullptr), QZSUB_OS_NT_LATER);
  EXPECT_EQ(ItsNT(), 5);
}

TEST(PacketWritingTest, TheSoftwareIsAbsent) {
  char text[QZSUB_ZPW_TEXT_SIZE] = "untouched";
  for (int code : {0, 1, 2, int{'E'}}) EXPECT_EQ(EnableezPW(code), -1);
  for (int operation : {0, 1, 2}) EXPECT_EQ(EnableZPW(operation, 'E', text), -1);
  // No call may write to the text when it reports -1.
  EXPECT_STREQ(text, "untouched");
}

TEST(NTRestartTest, AsksTheUserAndRestartsNothing) {
  velto::testing::EnsureApplication();
  velto::testing::ScriptedAnswers answers;
  // Must be set up before the call, since the question is asked and answered inside it.
  answers.ExpectMessage("opnieuw op", 0);
  EXPECT_EQ(NTRestart(), 0);
}

TEST(MySleepTest, NothingToWaitForReturnsAtOnce) {
  // A negative time was an endless wait on the system.
  EXPECT_EQ(MySleep(-1), 0);
  EXPECT_EQ(MySleep(0), 0);
  EXPECT_EQ(MySleep(1), 0);
}

}  // namespace
