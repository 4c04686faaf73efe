#pragma once
// The two-recorder module on the default bench's robot (BenchModule.h) with
// the operator's hands: benchctl's robot commands, the driver's and the
// module's INI files, the module's own dialogs found by resource number.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <sstream>

#include "BenchModule.h"
#include "common/DataFolder.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/RobotPrinter.h"
#include "platform/win/Profile.h"
#include "robotics/Module.h"

namespace velto::testing {

class BenchSession : public BenchModuleTest {
protected:
  static constexpr const char* kPrinter = "Media Courier PLUS";
  // A status read through the bench costs a few real milliseconds; at this
  // scale the module's shortest limits (5 s for the cartridge data) still
  // hold many of them.
  static constexpr double kScale = 0.05;

  void SetUp() override {
    BenchModuleTest::SetUp();
    SetTimeScaleForTesting(kScale);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kScale).c_str(), 1);
  }

  // benchctl robot <robot> args...; its exit code.
  int Ctl(std::vector<std::string> args, const std::string& robot = kPrinter) {
    std::ostringstream out, err;
    args.insert(args.begin(), {"robot", robot});
    const int code = bench::RunBenchCtl(args, out, err);
    EXPECT_EQ(code, 0) << err.str();
    return code;
  }
  // What the operator does with benchctl, as a hand a scripted answer runs.
  std::function<void()> Hands(std::vector<std::vector<std::string>> commands) {
    return [this, commands] {
      for (const auto& words : commands) Ctl(words);
    };
  }

  static bench::Robot RobotAt(std::size_t index) {
    bench::Robot robot;
    bench::Bench().Read([&](const bench::BenchState& state) { robot = state.robots.at(index); });
    return robot;
  }
  static void ChangeRobot(const std::function<void(bench::Robot&)>& change) {
    ASSERT_TRUE(OnRobot([&](bench::BenchState&, bench::Robot& robot) { change(robot); }));
  }

  static std::string PrinterIni(const char* key) {
    return win::ReadProfileString(bench::PrinterDriverDirectory() + "/3/" + kPrinter + ".ini", "settings", key, "");
  }
  static std::string ModuleIni(const char* key, const std::string& printer = kPrinter) {
    return win::ReadProfileString(DataPath(printer + "_CFG.ini"), "SETTINGS", key, "");
  }
  std::string Log() { return data_.Folder().Read(std::string(kPrinter) + "_DEBUG.dbg"); }

  // Acts on the next modal dialog of that name once it shows.
  static void OnDialog(const QString& name, std::function<void(QWidget&)> act) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [name, act, weak = std::weak_ptr<std::function<void()>>(poll)] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal->objectName() == name) {
        act(*modal);
        return;
      }
      if (auto again = weak.lock()) QTimer::singleShot(1, [again] { (*again)(); });
    };
    QTimer::singleShot(0, [poll] { (*poll)(); });
  }
};

}  // namespace velto::testing
