// The report's robot queries on the simulated robot of the bench, through
// the spooler stand-in, as the program makes them.

#include <gtest/gtest.h>

#include "ReportApplication.h"
#include "ScriptedAnswers.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "report/RoboticInformation.h"

namespace velto::report {
namespace {

using testing::ScriptedAnswers;

// Points the installation's sources at the system's printers instead of the made-up ones, with the
// bench in the installation's temporary folder. The installation is a member, so it is complete
// before the constructor body asks it for that folder.
class ReportBenchTest : public ::testing::Test {
protected:
  ReportBenchTest() {
    ::setenv("VELTODVD_BENCH", install.folder.File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", "0", 1);
    // Set before any query is made, so that the tests need not sit through the robot's real
    // waiting times.
    SetTimeScaleForTesting(0);
    install.services.sources.printers = &SystemPrinters();
  }
  // Environment variables belong to the whole process, so the bench is switched off again for
  // tests that run later in the same program.
  ~ReportBenchTest() override {
    ::unsetenv("VELTODVD_BENCH");
    SetTimeScaleForTesting(-1);
  }
  // An update that changes nothing is enough to bring the default bench with its robot into being;
  // a test that skips this call has no robot. The ASSERT leaves only this method, not the test
  // that called it.
  void MakeDefaultBench() { ASSERT_TRUE(bench::Bench().Update([](bench::BenchState&) {})); }
  ReportActions Actions() { return ReportActions(install.config, install.services); }

  testing::ReportInstallation install;
};

TEST_F(ReportBenchTest, WithoutARobotTheCustomerIsAsked) {
  ScriptedAnswers answers;
  // The default bench is not made here, so the real query path finds no unit. Answer 1 then ends
  // Save without an archive.
  answers.ExpectMessage("A Media Courier was not detected, is this expected?", 1);
  EXPECT_FALSE(Actions().Save(install.Form()));
}

TEST_F(ReportBenchTest, TheSimulatedRobotAnswersAndIsDescribed) {
  MakeDefaultBench();
  ScriptedAnswers answers;
  answers.ExpectMessage("successfully saved", 0);
  // The robot is queried by three callers in this test: this check, ComposeReport and Save at the
  // end. It has to answer each of them, so no query may leave it in a state that spoils the next.
  EXPECT_TRUE(Actions().IsUnitConnected());
  ReportOutcome outcome;
  const std::string report = ComposeReport(install.Form().user.contact, false,
                                           install.services.sources, outcome);
  EXPECT_EQ(outcome.product, "Media Courier PLUS");
  const std::size_t robots = report.find("----------     Robotic Information     ----------\n");
  ASSERT_NE(robots, std::string::npos);
  // Cuts out the text from the robots' heading up to "Other Printers", so that a match elsewhere
  // in the report cannot satisfy the checks. The ASSERT before it is needed, since substr throws
  // on a heading that was not found.
  const std::string section = report.substr(robots, report.find("Other Printers") - robots);
  EXPECT_NE(section.find("\nMedia Courier PLUS on USB001\n   Driver Version (RAS): "),
            std::string::npos)
      << section;
  EXPECT_NE(section.find("   Firmware Version: "), std::string::npos);
  EXPECT_NE(section.find("   Model Type: DVD Unit\n"), std::string::npos) << section;
  // The identity comes from the extended block: no question marks.
  EXPECT_NE(section.find("   Unit Serial Number "), std::string::npos);
  EXPECT_EQ(section.find("??????????"), std::string::npos) << section;
  EXPECT_NE(section.find("   Align Skew: "), std::string::npos);
  // "Unknown" would mean that the resolution could not be worked out from what the robot and its
  // driver supplied.
  EXPECT_EQ(section.find("Resolution: Unknown"), std::string::npos) << section;
  EXPECT_TRUE(Actions().Save(install.Form()));
}

}  // namespace
}  // namespace velto::report
