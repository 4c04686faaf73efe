/*
 * Runs RunPrinterSetup with a fake dialog passed in as a function, so no real dialog opens. The
 * fixture owns the device names and resets the shared device mode; the fake checks that it
 * received both, overwrites them and returns a chosen code. Of the codes tried, only 1 lets the
 * new values stand.
 */
#include "app/shell/PrinterSelection.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "ScriptedAnswers.h"

namespace velto {
namespace {

class PrinterSelectionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "PrinterSelectionTest";
    static char* argv[] = {name, nullptr};
    // QApplication keeps references to argc and argv, so these must be static to outlive this
    // function.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override { PrinterDeviceMode() = "old mode"; }

  // A dialog that answers `result` and, like the real one, may have written
  // into the blocks whatever the answer.
  PrinterSetupFunction Dialog(int result) {
    return [this, result](QWidget*, int mode, std::string& names, std::string& deviceMode) {
      ++calls;
      EXPECT_EQ(mode, kPrinterSetupDialog);
      EXPECT_EQ(names, "old names");
      EXPECT_EQ(deviceMode, "old mode");
      // The length of 9 keeps the zero byte inside; without it the string would end at "new".
      names = std::string("new\0names", 9);
      deviceMode = "new mode";
      return result;
    };
  }

  std::string deviceNames = "old names";
  int calls = 0;
};

TEST_F(PrinterSelectionTest, KeepsAChosenPrinter) {
  RunPrinterSetup(nullptr, deviceNames, Dialog(1));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(deviceNames, std::string("new\0names", 9));  // byte for byte
  EXPECT_EQ(PrinterDeviceMode(), "new mode");
}

TEST_F(PrinterSelectionTest, CancelAndSilentFailuresKeepThePreviousPrinter) {
  // Nothing resets the names between rounds, so the dialog's own checks in the next round fail too
  // if a restore was missed.
  for (int result : {0, -3, 2}) {
    RunPrinterSetup(nullptr, deviceNames, Dialog(result));
    EXPECT_EQ(deviceNames, "old names") << result;
    EXPECT_EQ(PrinterDeviceMode(), "old mode") << result;
  }
}

TEST_F(PrinterSelectionTest, ToldWhenNoPrinterDriverOpens) {
  for (int result : {-1, -2}) {
    testing::ScriptedAnswers answers;
    answers.ExpectMessage("Zorg dat minimaal één printer correct is geïnstalleerd.", 0);
    RunPrinterSetup(nullptr, deviceNames, Dialog(result));
    EXPECT_EQ(deviceNames, "old names") << result;
    EXPECT_EQ(PrinterDeviceMode(), "old mode") << result;
  }
}

}  // namespace
}  // namespace velto
