#pragma once
// Drives for the drive-list and drive-selection tests, made by hand, and a
// job window that has the controls the drive selection writes.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdint>
#include <string>
#include <utility>

#include "EngineTestSupport.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/DriveList.h"
#include "app/shell/DriveTable.h"

namespace velto::testing {

struct TestDrive {
  std::int32_t host = 1;
  std::int32_t target = 0;
  std::int32_t model = 2216;
  std::string firmware = "2.05";
  std::int32_t robotIndex = 0;
  char letter = 0;
  std::string name = "Optivex DVR-2216A";
  int icon = kIconDvdRw;

  DriveInfo Info() const {
    DriveInfo drive;
    drive.Host = host;
    drive.Target = target;
    drive.Model = model;
    drive.Firmware = firmware;
    drive.RobotIndex = robotIndex;
    drive.RobotName = robotIndex != 0 ? "Media Courier" : "";
    drive.Letter = letter;
    drive.Name = name;
    drive.Icon = icon;
    drive.TypeText = "DVD-RW";
    drive.Capabilities = 0x7F07;
    return drive;
  }
};

inline void AddDrive(DriveTable& table, const TestDrive& drive) {
  table.Add(drive.Info(), KindDvdRw);
}

// A job window with copies, speeds, recorder and reader captions and the
// copy window's temporary-image box.
class DriveJobWindow : public FakeJobWindow {
public:
  using FakeJobWindow::FakeJobWindow;
  QWidget* Widget() override { return &widget; }
  QLineEdit* txtCopies() override { return &copies; }
  QComboBox* cmbSpeed() override { return &speeds; }
  QLabel* lblDriveString() override { return &driveString; }
  QLabel* lblReader() override { return &reader; }
  QCheckBox* chkViaHD() override { return &viaHardDisk; }
  void UpdateJobCaption() override { ++captionUpdates; }

  QWidget widget;
  QLineEdit copies;
  QComboBox speeds;
  QLabel driveString;
  QLabel reader;
  QCheckBox viaHardDisk;
  int captionUpdates = 0;
};

// Job tables with windows that have the drive controls; no drive-list hooks
// and no attached main window before and after each test.
class DriveJobsTest : public JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    Settings().DriveMixing = 0;  // any drives together unless a test says otherwise
    DriveListExecutionHooks() = DriveListHooks{};
    AttachMainCommands(nullptr);
  }
  void TearDown() override {
    DriveListExecutionHooks() = DriveListHooks{};
    AttachMainCommands(nullptr);
    JobTablesTest::TearDown();
  }

  int OpenDriveJob(std::int32_t kind) {
    const int slot = AllocateJobSlot();
    EXPECT_NE(slot, 0);
    if (slot == 0) return 0;
    Jobs().Record(slot).Kind = kind;
    auto window = std::make_unique<DriveJobWindow>(slot, kind);
    Jobs().SetWindow(slot, window.get());
    windows_.push_back(std::move(window));
    JobListOrder().Add(slot, "Taak " + std::to_string(slot), 0);
    return slot;
  }
  DriveJobWindow& DriveWindowOf(int slot) {
    return *static_cast<DriveJobWindow*>(Jobs().Window(slot));
  }
  static void SetRecorders(int slot, std::initializer_list<int> drives) {
    JobRecord& job = Jobs().Record(slot);
    job.Recorders.fill(-1);
    job.RecorderCount = 0;
    for (int drive : drives) job.Recorders[job.RecorderCount++] = drive;
  }
  static std::vector<int> RecordersOf(int slot) {
    const JobRecord& job = Jobs().Record(slot);
    return {job.Recorders.begin(), job.Recorders.begin() + job.RecorderCount};
  }
};

}  // namespace velto::testing
