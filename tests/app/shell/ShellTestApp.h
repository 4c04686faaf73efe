#pragma once
// The application object the window tests of the shell need, made once for
// the whole test program before the first test runs.

#include <gtest/gtest.h>

#include <QApplication>

namespace velto::testing {

class ShellTestApp : public ::testing::Environment {
public:
  void SetUp() override { app_ = new QApplication(argc_, argv_); }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

private:
  int argc_ = 1;
  char name_[16] = "shell-test";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};

// Registers the environment; use once per test program at namespace scope:
//   [[maybe_unused]] const auto* app = velto::testing::RegisterShellTestApp();
inline ::testing::Environment* RegisterShellTestApp() {
  return ::testing::AddGlobalTestEnvironment(new ShellTestApp);
}

}  // namespace velto::testing
