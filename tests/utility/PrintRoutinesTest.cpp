/*
 * Sends files to numbered printer ports and compares what reaches a sink folder, named by an
 * environment variable, with what was sent. Port 1 lands in LPT1.prn there. The result is 1 for a
 * complete copy and 0 when a file or port cannot be opened or a write fails. The last test asks
 * for a printer setup where no printers exist.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QPrinterInfo>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "TestApplication.h"
#include "utility/QzSub.h"

namespace {

// Raw jobs land in a sink folder of the test's own.
class DumpFileToPrinterTest : public ::testing::Test {
protected:
  void SetUp() override {
    velto::testing::EnsureApplication();
    ::setenv("VELTODVD_PRINTER_SINK_DIR", sink.Path().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("VELTODVD_PRINTER_SINK_DIR"); }

  static std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The product alone repeats every 256 bytes, and 32000 is 125 x 256, so full blocks would look
    // alike. Adding i / 251 makes them differ, and a swapped or repeated block shows.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
  }

  velto::testing::TempFolder files;
  velto::testing::TempFolder sink;
};

TEST_F(DumpFileToPrinterTest, AFileArrivesUnchanged) {
  const std::string content = Pattern(100000);  // 3 x 32000 + 4000
  EXPECT_EQ(DumpFileToPrinter(files.Write("label.prn", content).c_str(), 1), 1);
  EXPECT_EQ(sink.Read("LPT1.prn"), content);
  EXPECT_EQ(DumpFileToPrinter(files.Write("empty.prn", "").c_str(), 2), 1);
  EXPECT_TRUE(std::filesystem::exists(sink.File("LPT2.prn")));
}

TEST_F(DumpFileToPrinterTest, AFileOrPortThatCannotBeOpenedFails) {
  EXPECT_EQ(DumpFileToPrinter(files.File("missing.prn").c_str(), 1), 0);
  EXPECT_EQ(DumpFileToPrinter(nullptr, 1), 0);
  const std::string path = files.Write("label.prn", "bytes");
  EXPECT_EQ(DumpFileToPrinter(path.c_str(), 0), 0);
  // Another holder keeps the file to itself.
  const int held = ::open(path.c_str(), O_RDONLY);
  // A flock lock belongs to the open file description, so it conflicts with a second open even
  // within the same process.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_EQ(DumpFileToPrinter(path.c_str(), 1), 0);
  ::close(held);
  ::unsetenv("VELTODVD_PRINTER_SINK_DIR");
  EXPECT_EQ(DumpFileToPrinter(path.c_str(), 99), 0);  // no sink, no port, no queue
}

TEST_F(DumpFileToPrinterTest, AFailedFirstWriteIsAFailure) {
  // Opening /dev/full works but writing to it fails for lack of space, so the very first block is
  // refused.
  std::filesystem::create_symlink("/dev/full", sink.File("LPT1.prn"));
  EXPECT_EQ(DumpFileToPrinter(files.Write("label.prn", Pattern(1000)).c_str(), 1), 0);
}

// The device fills up after the first block: the second write stops half
// way, the rest cannot be written, and the copy must not be reported done.
TEST_F(DumpFileToPrinterTest, AFailedMiddleWriteIsAFailure) {
  // Written before the limit drops, as 100000 bytes would not fit under it.
  const std::string path = files.Write("label.prn", Pattern(100000));
  struct rlimit previous {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  // By default SIGXFSZ ends the process; when it is ignored, write fails with an error instead.
  const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = previous;
  // The first 32000 bytes fit, the second block gets 18000 in, and the next write fails. Only the
  // soft limit drops, so it can be raised again.
  limited.rlim_cur = 50000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int result = DumpFileToPrinter(path.c_str(), 1);
  ::setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousSignal);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sink.Read("LPT1.prn"), Pattern(100000).substr(0, 50000));
}

TEST(PrinterSetupTest, WithoutPrintersTheSetUpFailsAsTheSystemDid) {
  velto::testing::EnsureApplication();
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has printers";
  char names[QZSUB_PRINTER_BLOCK_SIZE] = {};
  char mode[QZSUB_PRINTER_BLOCK_SIZE] = {};
  std::int32_t namesLength = 0;
  std::int32_t modeLength = 0;
  std::int32_t context = 0;
  EXPECT_EQ(PrinterSetup(0, 1, &context, names, &namesLength, mode, &modeLength), -1);
  EXPECT_EQ(PrinterSetup(0, 3, &context, names, &namesLength, mode, &modeLength), -2);
  EXPECT_EQ(context, 0);
  EXPECT_EQ(namesLength, 0);
}

}  // namespace
