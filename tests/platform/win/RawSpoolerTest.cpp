/*
 * Checks raw print jobs, whose bytes go to a file per printer while the environment names a sink
 * folder. A job is started, written and finished in that order, and jobs for one printer add to
 * the same file. Without a sink, an unknown printer gets no job.
 */
#include "platform/win/RawSpooler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace velto::win {
namespace {

class RawSpoolerTest : public ::testing::Test {
protected:
  void SetUp() override { ::setenv(kPrinterSinkFolderVariable, sink.File("jobs").c_str(), 1); }
  void TearDown() override { ::unsetenv(kPrinterSinkFolderVariable); }
  velto::testing::TempFolder sink;
};

TEST_F(RawSpoolerTest, JobsAreAppendedToTheirPrintersSink) {
  // The NUL inside the first part shows that the given length counts, not the end of a text.
  for (const std::string& part : {std::string("first\0", 6), std::string("second")}) {
    auto job = StartRawPrintJob("LPT1:", "label.prn");
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->Write(part.data(), part.size()));
    EXPECT_TRUE(job->Finish());
  }
  EXPECT_EQ(sink.Read("jobs/LPT1.prn"), std::string("first\0second", 12));
}

TEST_F(RawSpoolerTest, APrinterNameNeverLeavesTheSinkFolder) {
  struct Case {
    const char* printer;
    const char* file;
  };
  // Slashes and bytes outside plain text become underscores, and a name that starts with a dot
  // gets one in front. The four bytes after k therefore give four underscores.
  for (const Case& c :
       {Case{"Media Courier", "Media Courier.prn"}, Case{"../../etc/x", "_.._.._etc_x.prn"},
        Case{".hidden", "_.hidden.prn"}, Case{"", "_.prn"}, Case{"k\xC3\xA9/\n", "k____.prn"}})
    EXPECT_EQ(PrinterSinkPath(c.printer), sink.File("jobs/") + c.file) << c.printer;
}

TEST_F(RawSpoolerTest, AJobWhoseWriteFailedCannotFinish) {
  std::filesystem::create_directories(sink.File("jobs"));
  // Writing to /dev/full fails with "no space left" on Linux.
  std::filesystem::create_symlink("/dev/full", sink.File("jobs/Vol.prn"));
  auto job = StartRawPrintJob("Vol", "x");
  ASSERT_TRUE(job);
  EXPECT_FALSE(job->Write("data", 4));
  EXPECT_FALSE(job->Write("more", 4));
  // The failure sticks to the job, so a partly written job cannot report success.
  EXPECT_FALSE(job->Finish());
}

TEST(RawSpoolerWithoutSinkTest, ANameThatReachesNoDestinationHasNoJob) {
  ::unsetenv(kPrinterSinkFolderVariable);
  EXPECT_EQ(PrinterSinkPath("LPT1"), "");
  EXPECT_FALSE(StartRawPrintJob("No Such Printer 4711", "x"));
}

}  // namespace
}  // namespace velto::win
