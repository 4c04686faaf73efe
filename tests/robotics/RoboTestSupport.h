#pragma once
// What the module tests share: the application object the module's boxes
// and dialogs need, a fresh module state per test in its own data folder,
// a fake robot and engine, and a fast clock.

#include <QApplication>
#include <gtest/gtest.h>

#include "FakeRobot.h"
#include "TempFolder.h"
#include "common/Clock.h"
#include "robotics/Module.h"

namespace velto::testing {

inline void EnsureRoboApplication() {
  static int argc = 1;
  static char name[] = "robotics-tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

class RoboTest : public ::testing::Test {
protected:
  RoboTest() {
    EnsureRoboApplication();
    robo::ResetModuleForTesting();
    SetTimeScaleForTesting(kScale);
  }
  ~RoboTest() override {
    robo::M().stop = true;
    SetTimeScaleForTesting(-1);
  }

  // Nominal seconds pass a thousand times faster.
  static constexpr double kScale = 0.001;
  ScopedDataFolder data;
  FakeRobot robot;
  FakeEngine engine;
};

}  // namespace velto::testing
