#pragma once
// What the tests of the program in a user's hands share: one application
// object for the whole test program, and a fixture that starts the real
// program as its main starts it (offscreen, on a bench in a temporary data
// folder, time scaled), keeps the outside programs and web pages it asks for
// instead of starting them, and at the end closes it as a user who saves
// nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/editors/WizardWindow.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/OutsidePrograms.h"
#include "app/shell/VisitWindow.h"
#include "app/startup/MainWindowCommands.h"
#include "app/startup/Program.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "platform/bench/BenchCtl.h"

namespace velto::testing {

inline std::string FileBytes(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

// One application object for the whole test program, as the program has.
class ProgramApplication : public ::testing::Environment {
public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

private:
  int argc_ = 1;
  char name_[9] = "VeltoDVD";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment* RegisterProgramApplication() {
  return ::testing::AddGlobalTestEnvironment(new ProgramApplication);
}

class ProgramUserFixture : public ::testing::Test {
protected:
  static constexpr double kTimeScale = 0.01;

  // A user who has set the program up once: his own temporary folder, no
  // read-speed test and no starter at start. A test's own settings follow
  // with SaveSettings() in its SetUp.
  void SetUp() override {
    benchFolder_ = data_.Folder().File("bench");
    ::setenv("VELTODVD_BENCH", benchFolder_.c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    Settings() = AppSettings();
    LoadSettings();
    Settings().TempFolder = data_.Folder().File("temp") + "/";
    std::filesystem::create_directories(Settings().TempFolder);
    Settings().CheckReadSpeed = 0;
    Settings().ShowStarter = 0;
    SaveSettings();
  }

  void TearDown() override {
    if (program_) {
      if (frmWizard* wizard = WizardWindow()) delete wizard;
      // The jobs made here were never saved; the user closes without saving.
      for (int slot = 1; slot <= Jobs().Count(); ++slot)
        if (Jobs().IsOpen(slot) && AsksToSaveAtClose(slot))
          answers_.ExpectMessage("is gewijzigd", 1);
      if (program_->QueryUnload()) program_->Unload();
      // The commands let go of the window before it goes.
      AttachMainCommands(nullptr);
      delete program_->MainWindow();
      program_.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  // Whether closing the program asks to save the open job.
  virtual bool AsksToSaveAtClose(int slot) { return Jobs().Record(slot).Kind != JobKindStream; }

  // The program started with the command line, as its main starts it.
  Program& StartProgramWith(const std::string& commandLine) {
    program_ = std::make_unique<Program>();
    WireMainCommands(*program_);
    EXPECT_EQ(program_->Start(commandLine), Program::StartResult::Running);
    return *program_;
  }

  int Benchctl(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    std::vector<std::string> all = {"--bench", benchFolder_};
    all.insert(all.end(), args.begin(), args.end());
    return bench::RunBenchCtl(all, out, err);
  }

  ScopedDataFolder data_;
  std::string benchFolder_;
  // The outside programs and pages the program asked for, not started.
  std::vector<std::string> started_;
  std::vector<std::string> opened_;
  ScopedProgramStarterForTesting starter_{
      [this](const std::string& program, const std::vector<std::string>& arguments) {
        std::string line = program;
        for (const std::string& argument : arguments) line += " " + argument;
        started_.push_back(line);
        return true;
      }};
  ScopedWebLinkOpenerForTesting opener_{[this](const QUrl& url) {
    opened_.push_back(url.isLocalFile() ? url.toLocalFile().toStdString()
                                        : url.toString().toStdString());
    return true;
  }};
  ScriptedAnswers answers_;
  std::unique_ptr<Program> program_;
};

}  // namespace velto::testing
