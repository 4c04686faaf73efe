// The job windows on a bench of simulated drives, through the engine
// stand-in exactly as the program reaches it: each window's own engine
// handle, the image window's description of an image file and the copy
// window's description of its reader's disc.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QThread>

#include <cstdlib>
#include <string>

#include "EventWait.h"
#include "JobWindowTestSupport.h"
#include "app/editors/CopyJobWindow.h"
#include "app/editors/ImageJobWindow.h"
#include "app/engine/DriveSelection.h"
#include "app/shell/EngineStart.h"
#include "common/Clock.h"
#include "platform/bench/DefaultBench.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

// Applied twice in SetUp, through the environment and through the clock of this process, so that
// both run at the same pace.
constexpr double kTimeScale = 0.01;

// Starts a bench for each test and hands its engine to the windows, so opening, describing and
// closing run through real engine calls. The time scale is set first, then the engine starts, and
// only then do windows open.
class JobWindowsOnTheBench : public testing::JobWindowTest {
protected:
  void SetUp() override {
    JobWindowTest::SetUp();
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    ASSERT_TRUE(testing::StartEngineOnTheBench(engine, dataFolder_.Folder().File("bench")));
    ASSERT_GE(Drives().ProgramHandle, 0);
    // The windows ask for the engine through this function. It is set only after the engine has
    // started, and the fixture owns the client for as long as the test runs.
    JobWindowServices().engine = [this] { return &engine; };
  }
  void TearDown() override {
    // The base goes first, while the engine is still running; only then is the engine ended.
    JobWindowTest::TearDown();
    EndEngine(engine, Drives());
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  frmJobImage& OpenImage(const std::string& path) {
    // The path is put in the record before the window opens, so the description is made by loading
    // and not by an edit.
    return OpenJob<frmJobImage>(JobKindImage, [&](JobRecord& record) { record.ImagePath = path; });
  }
  static std::string Status(QLabel* label) { return label->text().toStdString(); }

  qz::QzEngineClient engine;
};

TEST_F(JobWindowsOnTheBench, EveryWindowHasAnEngineHandleOfItsOwn) {
  // An empty path is enough: the handle belongs to the window and does not depend on an image.
  auto& first = OpenImage("");
  auto& second = OpenImage("");
  const std::int32_t firstHandle = Jobs().RunState(first.Slot()).EngineHandle;
  const std::int32_t secondHandle = Jobs().RunState(second.Slot()).EngineHandle;
  EXPECT_GE(firstHandle, 0);
  EXPECT_GE(secondHandle, 0);
  EXPECT_NE(firstHandle, secondHandle);
  EXPECT_NE(firstHandle, Drives().ProgramHandle);
  EXPECT_TRUE(first.close());
  // Closing the handle again is the proof: the engine no longer knows it.
  EXPECT_EQ(engine.QzCloseHandle(firstHandle), QZ_ERR_HANDLE) << "closed with its window";
  // The other window's handle must still work after the first one is closed.
  EXPECT_EQ(engine.QzUnitReady(secondHandle, bench::kDefaultReader) >= 0, true);
  DeleteClosedWindows();
}

TEST_F(JobWindowsOnTheBench, TheImageWindowDescribesAWholeDiscImage) {
  // 100 sectors of 2048 bytes are 204800 bytes, which is the 200KB expected in the second line of
  // the status.
  const std::string image =
      dataFolder_.Folder().Write("master.dcp", std::string(100 * 2048, '\x5A'));
  auto& window = OpenImage(image);
  const std::string status = Status(window.lblReaderStatus());
  // rfind with position 0 can only match at the start, so this tests a prefix.
  EXPECT_EQ(status.rfind("Enkelsessieschijf gegevensmode 1 (", 0), 0u) << status;
  EXPECT_NE(status.find("), 1 track(s)\n"), std::string::npos) << status;
  EXPECT_EQ(status.substr(status.find('\n') + 1), "200KB Gebruikt");
  // An image of a whole disc is no track image, so the options button is off.
  EXPECT_EQ(Jobs().Record(window.Slot()).IsTrackImage, 0);
  EXPECT_FALSE(window.EditButtonByKey("btbOptions")->isEnabled());
  EXPECT_FALSE(Modified(window.Slot()));
}

TEST_F(JobWindowsOnTheBench, AMissingOrDamagedImageIsNamedNotRefused) {
  auto& window = OpenImage(dataFolder_.Folder().File("gone.dcp"));
  EXPECT_EQ(Status(window.lblReaderStatus()), " (Bestand niet gevonden)");
  // The path stays in the record even though the file is missing.
  EXPECT_EQ(Jobs().Record(window.Slot()).ImagePath, dataFolder_.Folder().File("gone.dcp"));

  std::string damaged = "VELTODCP";
  // The length is given because the text holds zero bytes; without it the string would end at the
  // first of them.
  damaged += std::string("\x01\x00\x00\x00\x10\x00\x00\x00", 8);
  damaged += "{ no disc here }";
  damaged.resize(4096, '\0');
  window.FileCombo()->setEditText(
      QString::fromStdString(dataFolder_.Folder().Write("broken.dcp", damaged)));
  EXPECT_EQ(Status(window.lblReaderStatus()), " (Ongeldig Disc-Capsule)");
  EXPECT_EQ(Jobs().Record(window.Slot()).IsTrackImage, 0);

  window.FileCombo()->setEditText("");
  // An empty name gives a single space, not an empty text.
  EXPECT_EQ(Status(window.lblReaderStatus()), " ");
  // This file is missing too, but an .iso name is described by its extension, while the missing
  // .dcp above was reported as not found.
  window.FileCombo()->setEditText(QString::fromStdString(dataFolder_.Folder().File("gone.iso")));
  EXPECT_EQ(Status(window.lblReaderStatus()), ".ISO Trackbeeld");
}

TEST_F(JobWindowsOnTheBench, TheCopyWindowDescribesItsReadersDisc) {
  // The record holds the drive's index in the table, not its unit number, so the unit is
  // translated first; a negative index means no drive.
  const int reader = Drives().IndexOfUnit(bench::kDefaultReader);
  ASSERT_GE(reader, 0);
  auto& window =
      OpenJob<frmJobCopy>(JobKindCopy, [&](JobRecord& record) { record.Reader = reader; });
  const std::string status = Status(window.lblReaderStatus());
  EXPECT_NE(status.find("track(s)\n"), std::string::npos) << status;
  EXPECT_NE(status.find(" Gebruikt"), std::string::npos) << status;

  // Writing to the record directly runs no handler, so the label changes only with the refresh
  // that follows.
  Jobs().Record(window.Slot()).Reader = -1;
  window.Command_Refresh();
  EXPECT_EQ(Status(window.lblReaderStatus()), " ");
  Jobs().Record(window.Slot()).Reader = reader;
  // A drive in use is reported as busy, and its disc is not described.
  Drives()[reader].UseState = kDriveInUseGood;
  window.Command_Refresh();
  EXPECT_EQ(Status(window.lblReaderStatus()), " (Bezet)");
  // The drive table is shared beyond this window, so the drive is set free again.
  Drives()[reader].UseState = kDriveFree;
}

TEST_F(JobWindowsOnTheBench, ChoosingTheReaderInTheDriveListDescribesItsDisc) {
  const int reader = Drives().IndexOfUnit(bench::kDefaultReader);
  ASSERT_GE(reader, 0);
  auto& window = OpenJob<frmJobCopy>(JobKindCopy);
  // No reader is chosen yet, so the status is the single space. The wait below depends on this
  // starting value.
  ASSERT_EQ(Status(window.lblReaderStatus()), " ");
  ToggleReaderOfJob(window.Slot(), reader);
  EXPECT_EQ(Jobs().Record(window.Slot()).Reader, reader);
  EXPECT_NE(window.lblReader()->text().indexOf("Host:"), -1);
  // The reader's name is there at once, but the description of the disc comes later through the
  // event loop, so the test runs events until the text changes.
  testing::RunEventsUntil([&] { return Status(window.lblReaderStatus()) != " "; });
  EXPECT_NE(Status(window.lblReaderStatus()).find(" Gebruikt"), std::string::npos);
}

}  // namespace
}  // namespace velto
