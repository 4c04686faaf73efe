// The image job window offscreen, without the engine: the file check by
// name, the record it writes, the browse dialog, the options and the size.

#include "app/editors/ImageJobWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/ImageOptionsDialog.h"
#include "app/editors/JobFrame.h"
#include "app/shell/MainLayout.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

using testing::ScriptedAnswers;

class ImageJobWindow : public testing::JobWindowTest {
protected:
  // The path goes into the record through the callback that OpenJob takes, so a test starts from a
  // stored file name; left out, the job starts with an empty one.
  frmJobImage& OpenImage(const std::string& imagePath = {}) {
    return OpenJob<frmJobImage>(JobKindImage,
                                [&](JobRecord& record) { record.ImagePath = imagePath; });
  }
  static std::string Status(frmJobImage& window) {
    return window.lblReaderStatus()->text().toStdString();
  }
};

// The check goes by the name, so the paths need no files behind them. The ending is matched
// whatever its case and shown in capitals. An empty name gives a status of one space and a zero
// flag.
TEST_F(ImageJobWindow, TrackImagesAreKnownByNameAndOpenTheOptions) {
  auto& window = OpenImage();
  const int slot = window.Slot();
  const struct {
    const char* name;
    const char* status;
    std::int16_t trackImage;
  } cases[] = {
      {"/img/BACKUP.ISO", ".ISO Trackbeeld", -1},
      {"/img/backup.image", ".IMAGE Trackbeeld", -1},
      {"/img/disc.img", ".IMG Trackbeeld", -1},
      {"/img/disc.udi", ".UDI Trackbeeld", -1},
      {"", " ", 0},
  };
  for (const auto& c : cases) {
    // Wiped before each case, so that the mark checked at the end of the loop comes from this edit
    // and not from an earlier one.
    ClearJobModified(slot);
    window.FileCombo()->setEditText(c.name);
    EXPECT_EQ(Status(window), c.status) << c.name;
    EXPECT_EQ(Jobs().Record(slot).ImagePath, c.name);
    EXPECT_EQ(Jobs().Record(slot).IsTrackImage, c.trackImage) << c.name;
    EXPECT_EQ(window.EditButtonByKey("btbOptions")->isEnabled(), c.trackImage != 0) << c.name;
    EXPECT_TRUE(Modified(slot));
  }
}

TEST_F(ImageJobWindow, LoadsTheRecordsFileAndTheRecentImages) {
  Settings().RecentImages = {"/img/a.iso", "", "/img/b.dcp", "", "", "", "", ""};
  auto& window = OpenImage("/img/master.iso");
  EXPECT_EQ(window.FileCombo()->currentText().toStdString(), "/img/master.iso");
  EXPECT_EQ(Status(window), ".ISO Trackbeeld");
  // Blank entries are skipped, so eight settings give two items and /img/b.dcp moves from index 2
  // to 1. The job's own file shows as text without joining the list.
  EXPECT_EQ(window.FileCombo()->count(), 2);
  EXPECT_EQ(window.FileCombo()->itemText(1).toStdString(), "/img/b.dcp");
  EXPECT_FALSE(Modified(window.Slot()));
  EXPECT_EQ(window.txtFileName(), window.FileCombo()->lineEdit());

  // Choosing a recent image runs the check.
  window.FileCombo()->setCurrentIndex(0);
  EXPECT_EQ(Jobs().Record(window.Slot()).ImagePath, "/img/a.iso");
}

TEST_F(ImageJobWindow, TheFileCannotChangeUnderARunningJob) {
  auto& window = OpenImage("/img/master.iso");
  const int slot = window.Slot();
  // Set by hand, as no engine runs here. While the job records, a new text in the combo must reach
  // neither the path nor the track image flag.
  Jobs().RunState(slot).RunState = JobRunStateCode::Recording;
  window.FileCombo()->setEditText("/img/other.dcp");
  EXPECT_EQ(Jobs().Record(slot).ImagePath, "/img/master.iso");
  EXPECT_EQ(Jobs().Record(slot).IsTrackImage, -1);
  // Back to idle, so the fixture does not close down on a job that counts as running.
  Jobs().RunState(slot).RunState = JobRunStateCode::Idle;
}

TEST_F(ImageJobWindow, BrowsingOpensOnTheCurrentFileAndCancellingKeepsIt) {
  auto& window = OpenImage("/img/master.iso");
  ScriptedAnswers answers;
  Answer chosen;
  chosen.paths = {"/img/new.udi"};
  // The second argument is the path the dialog must start from, here the file the job already has;
  // the answer then hands back /img/new.udi.
  answers.Expect(QuestionKind::OpenFile, "/img/master.iso", chosen);
  window.btnBrowse()->click();
  EXPECT_EQ(answers.LastQuestion().title, "Disc-Capsule - Trackbeeld");
  // Every kind of image the job takes shows under the first filter.
  EXPECT_EQ(answers.LastQuestion().filter,
            "Alle beeldbestanden (*.dcp;*.iso;*.ima;*.img;*.image;*.udi)|"
            "*.dcp;*.iso;*.ima;*.img;*.image;*.udi|"
            "Disc-Capsule (*.dcp)|*.dcp|Ander beeldbestand "
            "(*.iso;*.ima;*.img;*.image;*.udi)|*.iso;*.ima;*.img;*.image;*.udi|"
            "Alle bestanden (*.*)|*.*|");
  EXPECT_EQ(Jobs().Record(window.Slot()).ImagePath, "/img/new.udi");

  ClearJobModified(window.Slot());
  // The first answer has become the current file, so the dialog must now start from it. The
  // toolbar's btbAdd leads to the same question as the browse button.
  answers.ExpectCancel(QuestionKind::OpenFile, "/img/new.udi");
  window.EditButtonByKey("btbAdd")->trigger();
  EXPECT_EQ(Jobs().Record(window.Slot()).ImagePath, "/img/new.udi");
  EXPECT_TRUE(Modified(window.Slot())) << "the check ran once more";
}

TEST_F(ImageJobWindow, TheFinderChoosesTheFileToo) {
  auto& window = OpenImage("/img/master.iso");
  std::optional<std::string> found = "/found/disc.image";
  // The lambda holds found by reference, so resetting it below changes what the next call returns
  // without installing the hook again.
  JobWindowServices().findImageFile = [&] { return found; };
  window.EditButtonByKey("btbAddFinder")->trigger();
  EXPECT_EQ(Jobs().Record(window.Slot()).ImagePath, "/found/disc.image");
  found.reset();
  // An empty optional means no file was chosen: the command still reports true, and the path from
  // the first call stays.
  ASSERT_TRUE(RunJobCommand(window, JobCommand::AddFinder));
  EXPECT_EQ(Jobs().Record(window.Slot()).ImagePath, "/found/disc.image");
}

TEST_F(ImageJobWindow, TheOptionsDialogStoresOnlyOnOk) {
  auto& window = OpenJob<frmJobImage>(JobKindImage, [](JobRecord& record) {
    record.ImagePath = "/img/a.iso";
    record.CdRecordType = 2;
    record.CdMode = 2;
    record.BlockSize = 2336;
    record.DvdRecordType = 4;
  });
  const int slot = window.Slot();
  // The dialog is not executed here: it fills its controls from the slot's record when built, and
  // a click on a button is enough to store or drop the choices.
  frmOtherImageOptions options(slot);
  EXPECT_EQ(options.windowTitle().toStdString(), "Opties voor beeldbestand van schijf");
  EXPECT_EQ(options.cmbRecType->currentText().toStdString(),
            "Disc at Once (DAO), Not Closed (Session at Once)");
  EXPECT_EQ(options.cmbImageType->currentText().toStdString(),
            "CD Mode2 XA (Blocking 2336) - DDCD");
  options.cmbImageType->setCurrentIndex(0);
  options.chkCheckAddPostGap->setChecked(true);
  options.cmdCancel->click();
  EXPECT_EQ(Jobs().Record(slot).CdMode, 2);
  EXPECT_FALSE(Modified(slot));

  frmOtherImageOptions again(slot);
  again.cmbImageType->setCurrentIndex(0);
  again.chkCheckAddPostGap->setChecked(true);
  again.cmdOK->click();
  EXPECT_EQ(again.result(), QDialog::Accepted);
  const JobRecord& record = Jobs().Record(slot);
  // OK also changes record types the test never picked: CD goes from 2 to 4 and DVD from 4 to 3.
  // Image type 0 is stored as CdMode 1 with 2048-byte blocks.
  EXPECT_EQ(record.CdRecordType, 4);
  EXPECT_EQ(record.DdcdRecordType, 4);
  EXPECT_EQ(record.DvdRecordType, 3);
  EXPECT_EQ(record.CdMode, 1);
  EXPECT_EQ(record.BlockSize, 2048u);
  EXPECT_EQ(record.PostGapCheck, -1);
  EXPECT_TRUE(Modified(slot));
}

TEST_F(ImageJobWindow, EnablingOffersTheOptionsForTrackImagesOnly) {
  auto& window = OpenImage("/img/master.dcp");
  QAction* options = window.EditButtonByKey("btbOptions");
  window.JobEnableDisable(true);
  EXPECT_FALSE(options->isEnabled());
  window.FileCombo()->setEditText("/img/master.iso");
  // The new name alone would enable the options, so this shows that disabling the job overrides
  // the kind of file.
  window.JobEnableDisable(false);
  EXPECT_FALSE(options->isEnabled());
  EXPECT_FALSE(window.FileCombo()->isEnabled());
  EXPECT_FALSE(window.btnBrowse()->isEnabled());
  window.JobEnableDisable(true);
  EXPECT_TRUE(options->isEnabled());
  EXPECT_TRUE(window.btnBrowse()->isEnabled());
}

TEST_F(ImageJobWindow, TheJobIconGivesTheStandardSize) {
  auto& window = OpenImage("/img/master.iso");
  EXPECT_EQ(window.width(), TwipsToPixels(6900));
  EXPECT_EQ(window.height(),
            window.lblReaderStatus()->y() + window.lblReaderStatus()->height() + TwipsToPixels(60));
  window.resize(TwipsToPixels(9000), window.height());
  // The file row follows the width; the browse button is a square beside it.
  const QComboBox* combo = window.FileCombo();
  EXPECT_EQ(window.btnBrowse()->x(), combo->x() + combo->width());
  EXPECT_EQ(window.btnBrowse()->width(), combo->height());
  EXPECT_EQ(window.lblReaderStatus()->width(), combo->width());
  // The handler is called directly, without a mouse event, and must bring the width back from 9000
  // to 6900 twips.
  window.pctJobIcon_DblClick();
  EXPECT_EQ(window.width(), TwipsToPixels(6900));
}

}  // namespace
}  // namespace velto
