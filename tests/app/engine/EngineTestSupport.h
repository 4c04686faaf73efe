/*
 * Gives the job tests one QApplication for the whole run and puts the program-wide job state back
 * to a known start around each test. RegisterEngineTestApp is meant to initialize a
 * namespace-scope variable, so the environment is known to googletest before the first test runs.
 * JobTablesTest works on shared objects (settings, job tables, job list, hooks, drives), not on
 * copies, so a derived fixture must call the base SetUp before it installs hooks of its own.
 * OpenJob ties a slot, a FakeJobWindow and a list row together, and the window then logs the
 * commands it receives for the test to read.
 */
#pragma once
// What the job-execution tests share: the application object, a job window
// that records what is asked of it, and a fixture that gives every test
// fresh job tables, an empty job list, no hooks and its own settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>

#include <memory>
#include <string>
#include <vector>

#include "app/engine/JobHooks.h"
#include "app/engine/JobList.h"
#include "app/engine/JobSlots.h"
#include "app/engine/JobWindow.h"
#include "app/engine/NewJob.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"

namespace velto::testing {

class EngineTestApp : public ::testing::Environment {
public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

private:
  // QApplication keeps references to argc and argv, so both are members that live as long as the
  // application. The name sits in a writable array because argv needs a non-const char pointer,
  // and app_ comes last so that it is destroyed first.
  int argc_ = 1;
  char name_[16] = "engine-test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment* RegisterEngineTestApp() {
  // googletest takes ownership of the environment and deletes it, so nobody else may.
  return ::testing::AddGlobalTestEnvironment(new EngineTestApp);
}

// A job window of any kind that keeps a log of the members called on it.
class FakeJobWindow : public JobWindow {
public:
  FakeJobWindow(int slot, std::int32_t kind) : JobWindow(slot), kind_(kind) {
    // Qt ignores setChecked on an action that is not checkable, and PausePressed would then stay
    // false whatever the job code does.
    pause_.setCheckable(true);
  }

  std::int32_t Kind() const override { return kind_; }
  // Controls that return null stand for a window without them; a test that needs one overrides the
  // accessor in a derived window.
  QWidget* Widget() override { return nullptr; }
  int WindowState() const override { return state_; }
  void SetWindowState(int state) override { state_ = state; }
  bool IsVisible() const override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  void GiveFocus() override {}
  void JobEnableDisable(bool enable) override { log.push_back(enable ? "enable" : "disable"); }
  bool QuerySaveJob(int) override { return false; }
  void UpdateJobCaption() override {}
  void Form_Resize() override {}
  QTimer* tmrTimer() override { return nullptr; }
  ProgressBox* pgrPlus() override { return nullptr; }
  QLabel* lblGoStatus() override { return &goStatus_; }
  QLabel* lblStatus() override { return &status_; }
  QComboBox* cmbAction() override { return nullptr; }
  QComboBox* cmbSpeed() override { return nullptr; }
  QComboBox* cmbVerify() override { return nullptr; }
  QLineEdit* txtCopies() override { return nullptr; }
  QComboBox* cmbDiscFace() override { return nullptr; }
  QLabel* lblDriveString() override { return nullptr; }
  QAction* JobButton(RunButton button) override {
    return button == RunButton::Pause ? &pause_ : nullptr;
  }
  QAction* EditToolButton(EditButton) override { return nullptr; }

  void Command_Paste() override { log.push_back("Command_Paste"); }
  void Command_AddFolder() override { log.push_back("Command_AddFolder"); }
  void Command_Add() override { log.push_back("Command_Add"); }
  void Command_AddFinder() override { log.push_back("Command_AddFinder"); }
  void Command_AddFromCD() override { log.push_back("Command_AddFromCD"); }
  void Command_Up() override { log.push_back("Command_Up"); }
  void Command_Down() override { log.push_back("Command_Down"); }
  void Command_Delete() override { log.push_back("Command_Delete"); }
  void Command_DeleteAll() override { log.push_back("Command_DeleteAll"); }
  void Command_Modify() override { log.push_back("Command_Modify"); }
  void Command_Properties() override { log.push_back("Command_Properties"); }
  void Command_FileVerify() override { log.push_back("Command_FileVerify"); }
  void Command_CheckNames() override { log.push_back("Command_CheckNames"); }
  void Command_Pregap() override { log.push_back("Command_Pregap"); }
  void Command_Play() override { log.push_back("Command_Play"); }
  void Command_Options() override { log.push_back("Command_Options"); }
  void Command_CDText() override { log.push_back("Command_CDText"); }
  void Command_Refresh() override { log.push_back("Command_Refresh"); }

  bool PausePressed() const { return pause_.isChecked(); }
  std::string GoStatusText() const { return goStatus_.text().toStdString(); }
  std::string StatusText() const { return status_.text().toStdString(); }

  std::vector<std::string> log;

private:
  std::int32_t kind_;
  int state_ = WindowNormal;
  bool visible_ = false;
  QLabel goStatus_;
  QLabel status_;
  QAction pause_;
};

// Fresh tables, list, hooks and settings for each test; the windows a test
// opens live as long as the test.
class JobTablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Saved before the test can change anything, so TearDown can put back the settings that were
    // in force.
    savedSettings_ = Settings();
    Jobs().ResetAll();
    JobListOrder().Clear();
    JobListOrder().changed = nullptr;
    JobExecutionHooks() = JobHooks{};
    Drives().Clear();
    ResetUntitledCounterForTesting();
  }
  void TearDown() override {
    // The job table holds plain pointers to these windows, so it is reset right after they are
    // destroyed and nothing may look up a window in between.
    windows_.clear();
    Jobs().ResetAll();
    JobListOrder().Clear();
    JobExecutionHooks() = JobHooks{};
    Drives().Clear();
    Settings() = savedSettings_;
  }

  // Allocates a slot, gives it the kind, a window and a job-list row.
  int OpenJob(std::int32_t kind) {
    const int slot = AllocateJobSlot();
    EXPECT_NE(slot, 0);
    // EXPECT_NE does not leave the function, so slot 0, which means no slot was allocated, has to
    // be turned away here before it indexes the tables.
    if (slot == 0) return 0;
    Jobs().Record(slot).Kind = kind;
    windows_.push_back(std::make_unique<FakeJobWindow>(slot, kind));
    // The table gets a borrowed pointer; windows_ keeps the ownership.
    Jobs().SetWindow(slot, windows_.back().get());
    JobListOrder().Add(slot, "Taak " + std::to_string(slot), 0);
    return slot;
  }
  // Valid only for a slot opened with a FakeJobWindow; the cast is unchecked.
  FakeJobWindow& WindowOf(int slot) { return *static_cast<FakeJobWindow*>(Jobs().Window(slot)); }
  // Closes the job as its window does when it unloads.
  void CloseJob(int slot) {
    // The row and the slot go, but the window object stays in windows_ until TearDown, so
    // references to it remain usable after the close.
    JobListOrder().Remove(slot);
    CloseJobSlot(slot);
  }
  // Writes the state alone: no hook is called and the list row keeps its text.
  void SetRunState(int slot, JobRunStateCode code) { Jobs().RunState(slot).RunState = code; }

  std::vector<std::unique_ptr<FakeJobWindow>> windows_;

private:
  AppSettings savedSettings_;
};

}  // namespace velto::testing
