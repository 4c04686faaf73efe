// The copy job window offscreen, without the engine: copying through the
// hard disk and its read speed, the reader caption and its check, sizing.

#include "app/editors/CopyJobWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "JobWindowTestSupport.h"
#include "app/shell/MainLayout.h"

namespace velto {
namespace {

// Registers the application during static initialisation; the variable itself is not used.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

class CopyJobWindow : public testing::JobWindowTest {
protected:
  // The callback fills the record before the window is returned, so the tests see how these values
  // are loaded. The hard disk flag is -1 for on and 0 for off.
  frmJobCopy& OpenCopy(std::int16_t viaHardDisk, std::int32_t readSpeed) {
    return OpenJob<frmJobCopy>(JobKindCopy, [&](JobRecord& record) {
      record.CopyViaHardDisk = viaHardDisk;
      record.ReadSpeed = readSpeed;
    });
  }
};

// Speed 4 is not in the list, so both the box and the record fall back to Max. This correction on
// opening does not count as a change by the user, hence the job stays unmodified.
TEST_F(CopyJobWindow, AReadSpeedTheListLacksOpensAsMax) {
  auto& window = OpenCopy(-1, 4);
  EXPECT_EQ(window.cmbReadSpeed()->currentText().toStdString(), "Max");
  EXPECT_EQ(Jobs().Record(window.Slot()).ReadSpeed, SpeedMax);
  EXPECT_FALSE(Modified(window.Slot()));
  EXPECT_TRUE(window.chkViaHD()->isChecked());
  EXPECT_TRUE(window.cmbReadSpeed()->isEnabled());
}

TEST_F(CopyJobWindow, TheReadSpeedIsOfferedOnlyWhileCopyingThroughTheHardDisk) {
  // Opening a job that copies directly keeps its stored speed on show, here 1 as "Min", and merely
  // disables the box. Only switching the option off resets the speed, as the second window shows.
  auto& direct = OpenCopy(0, 1);
  EXPECT_EQ(direct.cmbReadSpeed()->currentText().toStdString(), "Min");
  EXPECT_FALSE(direct.cmbReadSpeed()->isEnabled());

  auto& window = OpenCopy(-1, 8);
  const int slot = window.Slot();
  EXPECT_EQ(window.cmbReadSpeed()->currentText().toStdString(), "Medium");
  window.chkViaHD()->click();
  EXPECT_EQ(Jobs().Record(slot).CopyViaHardDisk, 0);
  EXPECT_EQ(window.cmbReadSpeed()->currentText().toStdString(), "Max");
  EXPECT_EQ(Jobs().Record(slot).ReadSpeed, SpeedMax);
  EXPECT_FALSE(window.cmbReadSpeed()->isEnabled());
  EXPECT_TRUE(Modified(slot));
  // Switching back on enables the box but does not bring back the earlier speed of 8; it stays at
  // Max until a new choice is made.
  window.chkViaHD()->click();
  EXPECT_EQ(Jobs().Record(slot).CopyViaHardDisk, -1);
  EXPECT_EQ(window.cmbReadSpeed()->currentText().toStdString(), "Max");
  EXPECT_TRUE(window.cmbReadSpeed()->isEnabled());
  window.cmbReadSpeed()->setCurrentIndex(2);
  EXPECT_EQ(Jobs().Record(slot).ReadSpeed, 1);

  window.JobEnableDisable(false);
  EXPECT_FALSE(window.chkViaHD()->isEnabled());
  EXPECT_FALSE(window.cmbReadSpeed()->isEnabled());
  window.JobEnableDisable(true);
  EXPECT_TRUE(window.cmbReadSpeed()->isEnabled());
  // Enabling the job again must not simply enable every control: with the option now off, the
  // speed box has to stay disabled.
  window.chkViaHD()->click();
  window.JobEnableDisable(true);
  EXPECT_FALSE(window.cmbReadSpeed()->isEnabled());
}

TEST_F(CopyJobWindow, WithoutReaderTheCaptionSaysSoAndTheStatusIsBlank) {
  auto& window = OpenCopy(-1, SpeedMax);
  EXPECT_EQ(window.lblDriveString()->text().toStdString(), "Geen recorder geselecteerd");
  EXPECT_EQ(window.lblReader()->text().toStdString(),
            "(Geen leesstation geselecteerd. Selecteer een station aan de linkerkant)");
  // The blank status is a single space, not an empty string.
  EXPECT_EQ(window.lblReaderStatus()->text().toStdString(), " ");
  // Emptying the caption first makes sure that the text found afterwards was written by the
  // refresh. The same is done below for the toolbar button, which must reach the same result.
  window.lblReader()->setText("");
  ASSERT_TRUE(RunJobCommand(window, JobCommand::Refresh));
  EXPECT_EQ(window.lblReader()->text().toStdString(),
            "(Geen leesstation geselecteerd. Selecteer een station aan de linkerkant)");
  window.lblReader()->setText("");
  window.EditButtonByKey("btbRefresh")->trigger();
  EXPECT_FALSE(window.lblReader()->text().isEmpty());
}

TEST_F(CopyJobWindow, TheNoticeLiesJustBelowTheStandardSize) {
  auto& window = OpenCopy(-1, SpeedMax);
  // The 30 are characters, not bytes, so the ë counts once although it takes two bytes in UTF-8.
  EXPECT_EQ(window.lblCopyDisclaimer()->text().left(30).toStdString(),
            "De schijf die u gaat kopiëren ");
  // A widget's y is relative to its parent, so the panel's offset is added to get the position in
  // the window. The window ends 30 twips above that point, which keeps the notice out of sight at
  // the standard size.
  const int noticeTop = window.pctParamContainer()->y() + window.fraCopyDisclaimer()->y();
  EXPECT_EQ(window.height(), noticeTop - TwipsToPixels(30));
  EXPECT_EQ(window.pctParamContainer()->y(),
            TwipsToPixels(JobWindowBase::kKindAreaTop - JobWindowBase::kRobotRowTwips))
      << "without robotics the panel takes the robot row's place";
  EXPECT_EQ(window.pctParamContainer()->width(), TwipsToPixels(25000));
}

}  // namespace
}  // namespace velto
