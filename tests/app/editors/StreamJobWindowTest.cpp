// The stream job window offscreen: no copies and no disc face, the end of
// the input stack, the robot sets, enabling around a run.

#include "app/editors/StreamJobWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QScrollBar>

#include "JobWindowTestSupport.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/MainLayout.h"

namespace velto {
namespace {

// Opens stream job windows on prepared records and checks what their controls show, where they
// stand and what they write back. Each record is filled before its window is made, so the window
// loads its options from it; later clicks change the same record in Jobs() and mark the job as
// modified. The robot test changes the shared host between windows, and the edition test swaps the
// edition before opening one.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

class StreamJobWindow : public testing::JobWindowTest {
protected:
  // An endOfBin of 0 selects optOnlyTheBin and 1 selects optReloadTheBin.
  frmJobStream& OpenStream(std::int32_t endOfBin, std::int32_t action = 1) {
    return OpenJob<frmJobStream>(JobKindStream, [&](JobRecord& record) {
      record.StreamBinMode = endOfBin;
      record.Action = action;
    });
  }
};

TEST_F(StreamJobWindow, HasNoCopiesAndNoDiscFace) {
  auto& window = OpenStream(0);
  EXPECT_EQ(window.txtCopies(), nullptr);
  EXPECT_EQ(window.cmbDiscFace(), nullptr);
  EXPECT_TRUE(window.scbCopies()->isHidden());
  EXPECT_EQ(window.EditToolButton(EditButton::Image), nullptr);
  EXPECT_EQ(window.cmbAction()->count(), 6);
}

TEST_F(StreamJobWindow, TheEndOfTheInputStackIsKeptAroundARun) {
  auto& window = OpenStream(1);
  const int slot = window.Slot();
  EXPECT_TRUE(window.optReloadTheBin()->isChecked());
  // Loading the options from the record must not count as a change by the user.
  EXPECT_FALSE(Modified(slot));
  // Disabling and enabling again stands for a run: the choice must survive it, and the job must
  // stay unmodified.
  window.JobEnableDisable(false);
  EXPECT_FALSE(window.optOnlyTheBin()->isEnabled());
  EXPECT_FALSE(window.optReloadTheBin()->isEnabled());
  EXPECT_FALSE(window.cmbSpeed()->isEnabled());
  window.JobEnableDisable(true);
  EXPECT_TRUE(window.optReloadTheBin()->isChecked());
  EXPECT_TRUE(window.optOnlyTheBin()->isEnabled());
  EXPECT_FALSE(Modified(slot));

  window.optOnlyTheBin()->click();
  EXPECT_EQ(Jobs().Record(slot).StreamBinMode, 0);
  EXPECT_TRUE(Modified(slot));
  window.optReloadTheBin()->click();
  EXPECT_EQ(Jobs().Record(slot).StreamBinMode, 1);
}

TEST_F(StreamJobWindow, TheRobotSetsDecideWhereTheOptionsStand) {
  auto& alone = OpenStream(0);
  // Without the robot row the options move up by its height. The difference is taken in twips and
  // converted once, so rounding cannot shift it by a pixel.
  const int raised = TwipsToPixels(JobWindowBase::kKindAreaTop - JobWindowBase::kRobotRowTwips);
  EXPECT_EQ(alone.optOnlyTheBin()->y(), raised);
  EXPECT_TRUE(alone.cmbRoboSet()->isHidden());

  // A robot printer alone does not give a stream job its robot row.
  JobWindowServices().roboticsLoaded = true;
  JobWindowServices().robotPrinterAvailable = true;
  EXPECT_EQ(OpenStream(0).optOnlyTheBin()->y(), raised);

  // The set number counts from 0 in the comma-separated list, so 1 is "Rechts".
  JobWindowServices().robotSetList = "Links,Rechts";
  auto& robot = OpenJob<frmJobStream>(JobKindStream, [](JobRecord& r) { r.RobotSet = 1; });
  EXPECT_EQ(robot.optOnlyTheBin()->y(), TwipsToPixels(JobWindowBase::kKindAreaTop));
  EXPECT_FALSE(robot.cmbRoboSet()->isHidden());
  EXPECT_EQ(robot.cmbRoboSet()->currentText().toStdString(), "Rechts");
  robot.JobEnableDisable(false);
  EXPECT_FALSE(robot.cmbRoboSet()->isEnabled());
  robot.JobEnableDisable(true);
  EXPECT_TRUE(robot.cmbRoboSet()->isEnabled());
}

TEST_F(StreamJobWindow, AnActionTheEditionDoesNotOfferOpensAsTestAndRecord) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_VERIFY"] = "0";
  ScopedEditionForTesting edition(table);
  // With verifying switched off the list has three actions instead of six, and 4 is not among
  // them. The fallback is written into the record, not just shown.
  auto& window = OpenStream(0, 4);
  EXPECT_EQ(window.cmbAction()->count(), 3);
  EXPECT_EQ(window.cmbAction()->currentIndex(), 1);
  EXPECT_EQ(Jobs().Record(window.Slot()).Action, 1);
}

TEST_F(StreamJobWindow, TheStandardSizeEndsBelowTheReloadOption) {
  auto& window = OpenStream(0);
  // The option's top plus its height is its lower edge; the window ends a fixed margin of 180
  // twips below that.
  EXPECT_EQ(window.height(), window.optReloadTheBin()->y() + window.optReloadTheBin()->height() +
                                 TwipsToPixels(180));
}

}  // namespace
}  // namespace velto
