// The battery status window: what a reading shows, and a display blanked
// when there is none.

#include "app/engine/BatteryWindow.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "EngineTestSupport.h"
#include "app/shell/Progress.h"

namespace velto {
namespace {

// Checks the battery display in two steps: BatteryDisplayFor turns an optional reading into plain
// display values, and the window then puts such values on its widgets. The first tests need no
// widget; the last two build the window and look at its labels, pictures and bar. The registration
// here runs while statics are initialised, before the tests, since Qt widgets need an application
// object; nothing reads the variable afterwards.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// The base reading for the tests, which change one field at a time. 3659 s is one second short of
// 61 minutes, so the expected 60 shows that minutes are cut off, not rounded. It also lies well
// above the 600 s needed to start.
BatteryReading OnBattery() {
  BatteryReading reading;
  reading.lowestStartSeconds = 600;
  reading.chargePercent = 80;
  reading.remainingSeconds = 3659;
  reading.powerSource = 2;
  reading.charging = 1;
  return reading;
}

TEST(BatteryDisplay, OfAReading) {
  const BatteryDisplay display = BatteryDisplayFor(OnBattery());
  EXPECT_TRUE(display.showRemaining);
  EXPECT_EQ(display.remaining, "Geschatte aantal resterende minuten: 60");
  EXPECT_EQ(display.chargePicture, 4);
  EXPECT_FALSE(display.showMains);
  EXPECT_EQ(display.barColour, kBatteryCanStartColour);
  EXPECT_EQ(display.barCharge, 80);
  EXPECT_EQ(display.source, "NiCD");
  EXPECT_TRUE(display.showCharging);
}

TEST(BatteryDisplay, OfNoReadingIsBlank) {
  const BatteryDisplay display = BatteryDisplayFor(std::nullopt);
  EXPECT_FALSE(display.showRemaining);
  EXPECT_EQ(display.chargePicture, 0);
  EXPECT_FALSE(display.showMains);
  EXPECT_EQ(display.barColour, kBatteryNoReadingColour);
  EXPECT_FALSE(display.barCharge.has_value());
  EXPECT_EQ(display.source, "");
  EXPECT_FALSE(display.showCharging);
}

// Each pair of charges lies on both sides of a limit: the picture changes at 25, 50, 75 and 95, so
// the last step is not a quarter. Picture 0 is kept for a missing reading, and an empty battery
// gets 1.
TEST(BatteryDisplay, ChargePicturesByQuarter) {
  const std::vector<std::pair<int, int>> cases = {{0, 1},  {24, 1}, {25, 2}, {49, 2}, {50, 3},
                                                  {74, 3}, {75, 4}, {94, 4}, {95, 5}, {100, 5}};
  BatteryReading reading = OnBattery();
  for (const auto& [charge, picture] : cases) {
    reading.chargePercent = charge;
    EXPECT_EQ(BatteryDisplayFor(reading).chargePicture, picture) << charge;
  }
  reading.chargePercent = 0;
  EXPECT_EQ(BatteryDisplayFor(reading).barCharge, 1) << "an empty battery still shows its colour";
}

TEST(BatteryDisplay, TheBarIsRedWhenARecordingCannotStart) {
  BatteryReading reading = OnBattery();
  // Equal times already count as too low: the remaining time must exceed the lowest start time for
  // the other colour.
  reading.lowestStartSeconds = reading.remainingSeconds;
  EXPECT_EQ(BatteryDisplayFor(reading).barColour, kBatteryTooLowColour);
}

// The name and the mains picture follow different rules: -1 is also named AC, but the picture
// needs exactly 1.
TEST(BatteryDisplay, SourcesAndTheMainsPicture) {
  const std::vector<std::pair<int, const char*>> cases = {
      {1, "AC"}, {2, "NiCD"}, {4, "DryCell"}, {8, "Bus"}, {-1, "AC"}};
  BatteryReading reading = OnBattery();
  for (const auto& [source, name] : cases) {
    reading.powerSource = source;
    const BatteryDisplay display = BatteryDisplayFor(reading);
    EXPECT_EQ(display.source, name) << source;
    EXPECT_EQ(display.showMains, source == 1) << source;
  }
}

// Adds nothing to the base fixture; it gives the window tests the drive table under a suite name
// of their own.
class BatteryWindow : public testing::JobTablesTest {};

TEST_F(BatteryWindow, WithoutAReadingTheDisplayIsBlank) {
  DriveInfo recorder;
  recorder.Battery = 1;
  Drives().Add(recorder, KindCdR);
  frmShowBatteryStatus window(0, "Batterij - Optivex", nullptr);
  EXPECT_EQ(window.windowTitle().toStdString(), "Batterij - Optivex");
  EXPECT_EQ(window.fraNote->title().toStdString(), "Opmerking");
  EXPECT_TRUE(window.btnOK->isDefault());
  EXPECT_TRUE(window.trmTimer->isActive());
  // isHidden tells whether the widget itself was hidden. isVisible would be false for each child
  // here, because the window is never shown.
  EXPECT_TRUE(window.lblEstimRemaining->isHidden());
  EXPECT_EQ(window.ChargePicture(), 0);
  EXPECT_TRUE(window.imgBattery->pixmap().isNull());
  EXPECT_TRUE(window.imgCharging->isHidden());
  EXPECT_EQ(window.pgrPlus->ForeColor(), ColourFromCode(kBatteryNoReadingColour));
  EXPECT_EQ(window.lblSource->text().toStdString(), "");
  EXPECT_TRUE(window.lblCharging->isHidden());
}

TEST_F(BatteryWindow, AReadingFillsItAndALostOneBlanksItAgain) {
  frmShowBatteryStatus window(-1, "Batterij", nullptr);
  BatteryReading reading = OnBattery();
  // Source 1 turns showMains on as well, so all three show flags are set and the blanking below
  // has something to clear.
  reading.powerSource = 1;
  window.ShowDisplay(BatteryDisplayFor(reading));
  EXPECT_FALSE(window.lblEstimRemaining->isHidden());
  EXPECT_EQ(window.lblEstimRemaining->text().toStdString(),
            "Geschatte aantal resterende minuten: 60");
  EXPECT_EQ(window.ChargePicture(), 4);
  EXPECT_FALSE(window.imgBattery->pixmap().isNull());
  EXPECT_FALSE(window.imgCharging->isHidden());
  EXPECT_EQ(window.pgrPlus->ForeColor(), ColourFromCode(kBatteryCanStartColour));
  EXPECT_EQ(window.lblSource->text().toStdString(), "AC");
  EXPECT_FALSE(window.lblCharging->isHidden());

  // The timer's handler is called directly, so the test need not wait for it. The window was made
  // for drive -1, for which there is no reading.
  window.trmTimer_Timer();  // the drive gives no reading any more
  EXPECT_TRUE(window.lblEstimRemaining->isHidden());
  EXPECT_TRUE(window.imgBattery->pixmap().isNull());
  EXPECT_TRUE(window.imgCharging->isHidden());
  EXPECT_EQ(window.lblSource->text().toStdString(), "");
  EXPECT_TRUE(window.lblCharging->isHidden());
}

}  // namespace
}  // namespace velto
