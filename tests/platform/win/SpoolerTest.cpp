/*
 * Drives the spooler calls against a simulated robot bench kept in a temporary data folder, and
 * checks what a printer client sees: enumeration, access rights, buffer sizes, status blocks and
 * command frames. Commands go in through Send as raw documents, and their effect comes back
 * through ReadStatus. The bench state links the two, so the order of calls within a test matters.
 * Time stands still unless a test advances clock_, which decides when a move ends.
 */
#include "platform/win/Spooler.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestClocks.h"
#include "common/Clock.h"
#include "common/RobotProtocol.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/StateCache.h"
#include "platform/win/PrinterBlocks.h"

namespace velto::win {
namespace {

using namespace velto::robot;

using testing::StoppedClock;

// The default bench in a fresh data folder, on a stopped clock.
class SpoolerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Installed ahead of the first bench update, so that update already runs on stopped time.
    Clock::Install(&clock_);
    SetTimeScaleForTesting(1);
    ASSERT_TRUE(bench::Bench().Update([](bench::BenchState&) {}));
  }
  // clock_ dies with the fixture, so it is uninstalled first; otherwise the installed pointer
  // would outlast the object.
  void TearDown() override { Clock::Install(nullptr); }

  // The "CALVORA" value as a status reader asks for it.
  std::uint32_t ReadStatus(std::string& value, std::uint32_t size = 300) {
    PrinterHandle handle = nullptr;
    EXPECT_TRUE(OpenPrinter(bench::kDefaultRobotPrinter, &handle, PrinterAccess::kFull));
    // The one-byte write comes before the read, on the same handle. If it fails, the read is
    // skipped and the caller gets the write's error.
    const std::uint8_t prime = 0;
    std::uint32_t error = SetPrinterData(handle, kRobotStatusValue, kValueBinary, &prime, 1);
    std::uint32_t needed = 0, type = 0;
    value.assign(size, '\0');
    if (error == kSpoolOk)
      error = GetPrinterData(handle, kRobotStatusValue, &type, value.data(), size, &needed);
    // On success the buffer shrinks to the bytes reported, so 300 becomes 100 for a plain status
    // block. On failure it is emptied, so the zero fill cannot pass for a block.
    value.resize(error == kSpoolOk ? needed : 0);
    ClosePrinter(handle);
    return error;
  }

  // True means the spooler took the document, not that the robot acted on it. Building the string
  // from iterators keeps zero bytes in the frame.
  bool Send(const CommandFrame& frame) {
    return SendRawDocument(bench::kDefaultRobotPrinter, kRobotCommandDocument,
                           std::string(frame.begin(), frame.end()));
  }

  velto::testing::ScopedDataFolder data_;
  StoppedClock clock_;
};

TEST_F(SpoolerTest, ListsTheBenchRobotAtLevelTwo) {
  std::vector<PrinterInfo2> printers;
  ASSERT_TRUE(EnumLocalPrinters(printers));
  ASSERT_FALSE(printers.empty());
  EXPECT_EQ(printers[0].printerName, "Media Courier PLUS");
  EXPECT_EQ(printers[0].portName, "USB001");
  EXPECT_EQ(printers[0].driverName, "Media Courier PLUS");
  const auto mode = DecodeDeviceMode(printers[0].deviceMode);
  ASSERT_TRUE(mode.has_value());
  // Byte 140 is read next, so a shorter driver part has to stop the test here.
  ASSERT_GE(mode->driverExtra.size(), 144u);
  EXPECT_EQ(static_cast<std::uint8_t>(mode->driverExtra[140]), 2);  // colour and black

  PrinterHandle handle = nullptr;
  ASSERT_TRUE(OpenPrinter("Media Courier PLUS", &handle));
  PrinterInfo2 info;
  ASSERT_TRUE(GetPrinter(handle, info));
  EXPECT_EQ(info, printers[0]);
  EXPECT_TRUE(ClosePrinter(handle));
  EXPECT_FALSE(ClosePrinter(handle));
  EXPECT_EQ(LastSpoolerError(), kSpoolInvalidHandle);
  EXPECT_FALSE(OpenPrinter("No Such Printer", &handle));
  EXPECT_EQ(LastSpoolerError(), kSpoolInvalidPrinterName);
}

TEST_F(SpoolerTest, StatusValueNeedsFullAccessAndABigEnoughBuffer) {
  PrinterHandle handle = nullptr;
  ASSERT_TRUE(OpenPrinter(bench::kDefaultRobotPrinter, &handle));
  const std::uint8_t prime = 0;
  // A handle opened without an access argument cannot write printer data, which is why ReadStatus
  // asks for kFull.
  EXPECT_EQ(SetPrinterData(handle, kRobotStatusValue, kValueBinary, &prime, 1), kSpoolAccessDenied);
  ClosePrinter(handle);

  std::string block;
  // A plain block is 100 bytes long: a buffer of 90 is refused and one of exactly 100 is enough.
  EXPECT_EQ(ReadStatus(block, 90), kSpoolMoreData);
  ASSERT_EQ(ReadStatus(block, 100), kSpoolOk);
  ASSERT_EQ(block.size(), 100u);
  EXPECT_TRUE(IsValidStatusBlock(block));
  const RoboStatus status = DecodeRoboStatus(block);
  EXPECT_EQ(status[kRsStatus], kUnitIdle);
  EXPECT_EQ(status[kRsConfiguration], 'C');
}

TEST_F(SpoolerTest, ACommandMakesTheRobotBusyAndFramesSentMeanwhileAreLost) {
  ASSERT_TRUE(Send(MakeFrame(kMoveToRecorder)));
  std::string block;
  ASSERT_EQ(ReadStatus(block), kSpoolOk);
  RoboStatus status = DecodeRoboStatus(block);
  EXPECT_EQ(status[kRsStatus], kUnitBusy);
  EXPECT_EQ(status[kRsLastOpcode], kMoveToRecorder);
  ASSERT_TRUE(Send(MakeFrame(kMoveToLeftBin)));  // written, but the busy robot drops it
  // Advancing by 3000 lets the first move end. The last opcode still names that move afterwards,
  // so the second frame was dropped and not queued.
  clock_.now += 3000;
  ASSERT_EQ(ReadStatus(block), kSpoolOk);
  status = DecodeRoboStatus(block);
  EXPECT_EQ(status[kRsStatus], kUnitIdle);
  EXPECT_EQ(status[kRsLastOpcode], kMoveToRecorder);
}

TEST_F(SpoolerTest, TheExtendedReadGivesTheIdentityBetweenItsFrames) {
  // From this frame until the end frame the same value answers with a 271-byte block, so the 100
  // bytes that hold a plain status are too few.
  ASSERT_TRUE(Send(MakeFrame(kOpExtendedReadStart, 2)));
  std::string block;
  EXPECT_EQ(ReadStatus(block, 100), kSpoolMoreData);
  ASSERT_EQ(ReadStatus(block, 271), kSpoolOk);
  ASSERT_TRUE(IsValidExtendedBlock(block));
  EXPECT_EQ(ReadUnitIdentity(block)->serial, "MCP0417731");
  ASSERT_TRUE(Send(MakeFrame(kOpExtendedReadEnd)));
  ASSERT_EQ(ReadStatus(block), kSpoolOk);
  EXPECT_EQ(block.size(), 100u);
}

// A module reads the status every half second: a read writes the bench
// only when it changed something (a fault it struck, or what the clock
// ended since the last call).
TEST_F(SpoolerTest, AStatusReadWritesTheBenchOnlyWhenSomethingChanged) {
  // The rows run in order on one bench and one clock, each starting from the state the row before
  // it left, so they cannot be reordered freely.
  const struct {
    const char* what;
    std::function<void()> before;
    std::uint32_t answer;
    bool written;
  } reads[] = {
      {"an idle robot's status", [] {}, kSpoolOk, false},
      {"its status again", [] {}, kSpoolOk, false},
      {"a read that strikes a fault",
       [] {
         // The read that meets this fault uses it up: it answers not ready and writes the bench,
         // and the next row is back to kSpoolOk with no write.
         ASSERT_TRUE(bench::Bench().Update(
             [](bench::BenchState& state) { state.robots.at(0).faults.push_back({"no-status", 1, -1}); }));
       },
       kSpoolNotReady, true},
      {"the read after it", [] {}, kSpoolOk, false},
      {"a move the clock ended since", [&] {
         ASSERT_TRUE(Send(MakeFrame(kMoveToRecorder)));
         clock_.now += 3000;
       },
       kSpoolOk, true},
      {"the read after that", [] {}, kSpoolOk, false},
  };
  for (const auto& read : reads) {
    read.before();
    // Stamped after before() has run, so that what the row's own setup writes is not counted as a
    // write by the read.
    const bench::FileStamp stamp = bench::StampOf(bench::Bench().StatePath());
    std::string block;
    EXPECT_EQ(ReadStatus(block), read.answer) << read.what;
    EXPECT_EQ(!(bench::StampOf(bench::Bench().StatePath()) == stamp), read.written) << read.what;
  }
}

}  // namespace
}  // namespace velto::win
