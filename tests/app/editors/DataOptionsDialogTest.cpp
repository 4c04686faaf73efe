// The recording options of a data job: the lists, the mapping between the
// record and the dialog's controls, the frames by the recorders present,
// and OK against Annuleren on a real job.

#include "app/editors/DataOptionsDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "JobWindowTestSupport.h"
#include "app/editors/DataJobWindow.h"
#include "app/editors/JobFrame.h"
#include "app/shell/JobRecord.h"

namespace velto {
namespace {

// Follows a data job's recording options from the job record into the dialog and back. The plain
// tests call OpenDataOptions and StoreDataOptions on a bare record; the window tests open a job,
// build frmDataOptions on its slot, work the controls and read the record again through Jobs().
// Opening already writes corrections into the record, so the tests look at the record as well as
// at the controls. The pointer below is kept so that the registration call runs while the
// program's globals are set up, ahead of the tests.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

TEST(DataOptionsLists, TheCacheListAndItsSteps) {
  const std::vector<CacheChoice>& choices = CacheChoices();
  ASSERT_EQ(choices.size(), 12u);
  EXPECT_EQ(choices.front().text, "Geen cache");
  EXPECT_EQ(choices[1].text, "Cachebestanden kleiner dan 1KB");
  EXPECT_EQ(choices[1].bytes, 1024);
  EXPECT_EQ(choices[10].text, "Cachebestanden kleiner dan 512KB");
  EXPECT_EQ(choices[10].bytes, 524288);
  EXPECT_EQ(choices.back().text, "Alle bestanden in cache opnemen");
  EXPECT_EQ(choices.back().bytes, -1);
  // A threshold lands on the largest step that does not exceed it: 20000 goes to the 16384 step at
  // index 5, 1023 falls short of the first step and gives 0, and 9999999 stays at the last sized
  // step, 10. The value -1 is matched by itself to "all files" at 11, while another negative such
  // as -7 means no cache.
  const struct {
    std::int32_t threshold;
    int index;
  } cases[] = {{0, 0},     {-1, 11},     {1024, 1},     {1023, 0}, {16384, 5},
               {20000, 5}, {524288, 10}, {9999999, 10}, {-7, 0}};
  for (const auto& c : cases) EXPECT_EQ(CacheIndexFor(c.threshold), c.index) << c.threshold;
}

TEST(DataOptionsLists, FileSystemsAndRecordTypes) {
  ASSERT_EQ(FileSystemTexts().size(), 6u);
  EXPECT_EQ(FileSystemTexts()[4],
            "UDF -  Max. 128 willek. tekens in naam, plus 8+3-structuur (Bridge)");
  EXPECT_EQ(DataRecordTypeTexts()[3], "DAO (Schijf ineens), Niet afgesloten (Sessie ineens)");
  EXPECT_EQ(DataModeTexts()[1], "Mode2 XA");
}

TEST(DataOptionsRecord, OpeningCorrectsTwoFieldsAndStoringWritesEveryOne) {
  JobRecord record;
  record.DdcdRecordType = 0;
  record.DvdFileSystem = 3;
  record.CacheThreshold = 20000;
  record.CdRecordType = 4;
  record.CdMode = 2;
  record.CdFileSystem = 1;
  record.FileDates = 1;
  record.ReplaceIfNewer = 0;
  const DataOptionsChoice choice = OpenDataOptions(record);
  // Opening changes the record itself, before anything is stored: 0 becomes 1 here and 3 becomes 4
  // on the next line.
  EXPECT_EQ(record.DdcdRecordType, 1);
  EXPECT_EQ(record.DvdFileSystem, 4);
  // The choice holds list positions, not record values. Record types and modes count from 1, so
  // type 4 is position 3; CD file systems count from 0, so 1 stays 1; the DVD list starts at value
  // 4, so the corrected 4 is position 0.
  EXPECT_EQ(choice.cache, 5);
  EXPECT_EQ(choice.cdRecordType, 3);
  EXPECT_EQ(choice.cdMode, 1);
  EXPECT_EQ(choice.cdFileSystem, 1);
  EXPECT_EQ(choice.ddcdRecordType, 0);
  EXPECT_EQ(choice.dvdFileSystem, 0);
  EXPECT_EQ(choice.fileDates, 1);
  EXPECT_FALSE(choice.replaceIfNewer);

  StoreDataOptions(choice, record);
  // Storing writes the step's own size, so a threshold of 20000 comes back as 16384 even though
  // nobody touched the list.
  EXPECT_EQ(record.CacheThreshold, 16384);
  EXPECT_EQ(record.CdRecordType, 4);
  EXPECT_EQ(record.CdMode, 2);
  EXPECT_EQ(record.DvdFileSystem, 4);
  EXPECT_EQ(record.FileDates, 1);
  EXPECT_EQ(record.ReplaceIfNewer, 0);
}

TEST(DataOptionsRecord, ValuesNoListHoldsShowTheDefault) {
  JobRecord record;
  record.CdRecordType = 9;
  record.CdMode = 0;
  record.CdFileSystem = -3;
  record.DdcdRecordType = 4;  // disc at once: a DDCD records track at once only
  record.DvdRecordType = 77;
  record.DvdFileSystem = 12;
  record.FileDates = 5;
  DataOptionsChoice choice = OpenDataOptions(record);
  StoreDataOptions(choice, record);
  // Comparing with a freshly built record, not with fixed numbers, keeps the test right when a
  // default changes.
  const JobRecord defaults;
  EXPECT_EQ(record.CdRecordType, defaults.CdRecordType);
  EXPECT_EQ(record.CdMode, defaults.CdMode);
  EXPECT_EQ(record.CdFileSystem, defaults.CdFileSystem);
  EXPECT_EQ(record.DdcdRecordType, defaults.DdcdRecordType);
  EXPECT_EQ(record.DvdRecordType, defaults.DvdRecordType);
  EXPECT_EQ(record.DvdFileSystem, defaults.DvdFileSystem);
  EXPECT_EQ(record.FileDates, 0);
}

TEST(DataOptionsRecord, VolumeTextsAreCutTo128Characters) {
  JobRecord record;
  DataOptionsChoice choice = OpenDataOptions(record);
  choice.publisher = std::string(200, 'p');
  choice.preparer = std::string(130, 'e');
  // Characters, not bytes: 128 letters with an accent stay whole.
  choice.applicationId.clear();
  // In UTF-8 this letter takes two bytes, so the text is 260 bytes long. A cut at 128 bytes would
  // leave 64 letters; the QString below counts one unit per letter and must find 128.
  for (int i = 0; i < 130; ++i) choice.applicationId += "é";
  StoreDataOptions(choice, record);
  EXPECT_EQ(record.Publisher.size(), 128u);
  EXPECT_EQ(record.DataPreparer.size(), 128u);
  EXPECT_EQ(QString::fromStdString(record.ApplicationId).size(), 128);
}

TEST(DataOptionsFrames, FollowTheRecorders) {
  // The first two numbers count recorders, and a count above zero shows the frame: two DVD
  // recorders give the same result as one.
  const struct {
    int ddcd, dvd;
    bool showDdcd, showDvd;
  } cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 2, false, true}, {1, 1, true, true}};
  for (const auto& c : cases) {
    const DataOptionFrames frames = DataOptionFramesFor(c.ddcd, c.dvd);
    EXPECT_EQ(frames.ddcd, c.showDdcd);
    EXPECT_EQ(frames.dvd, c.showDvd);
  }
}

class DataOptionsWindow : public testing::JobWindowTest {
protected:
  // The callback sets the record's fields for the window. It may be empty, as in the last test,
  // which works with the record of a new job.
  frmJobData& OpenData(const std::function<void(JobRecord&)>& fill) {
    return OpenJob<frmJobData>(JobKindData, fill);
  }
  // The frames depend on the drive's kind, so the other drive details stay at their defaults.
  static void AddDrive(DriveKind kind) { Drives().Add(DriveInfo{}, kind); }
};

TEST_F(DataOptionsWindow, OkStoresTheControlsIntoTheRecord) {
  auto& window = OpenData([](JobRecord& r) {
    r.CacheThreshold = 20000;
    r.DvdFileSystem = 3;
    r.Publisher = "Calvora";
  });
  const int slot = window.Slot();
  frmDataOptions options(slot);
  EXPECT_EQ(options.windowTitle().toStdString(), "Opties voor gegevenstaken");
  EXPECT_EQ(options.cmbCache->currentText().toStdString(), "Cachebestanden kleiner dan 16KB");
  EXPECT_EQ(options.cmbFSTypeDVD->count(), 2);
  // The record's 3 was corrected to 4 on opening, and 4 is the first of the two DVD entries.
  EXPECT_EQ(options.cmbFSTypeDVD->currentIndex(), 0) << "the UDF bridge entry";
  EXPECT_EQ(options.txtPublisher->text().toStdString(), "Calvora");
  EXPECT_FALSE(options.cmbModeDDCD->isEnabled());
  EXPECT_EQ(options.cmbModeDDCD->currentText().toStdString(), "Mode2 XA");
  EXPECT_EQ(options.cmbRecTypeDDCD->count(), 2);

  options.cmbFSTypeCD->setCurrentIndex(0);
  options.cmbFileDates->setCurrentIndex(1);
  options.txtApplID->setText("Archief");
  // click() runs the connected slots before it returns, so the result can be read at once without
  // showing the dialog or running an event loop.
  options.cmdOK->click();
  EXPECT_EQ(options.result(), 1);
  const JobRecord& record = Jobs().Record(slot);
  EXPECT_EQ(record.CacheThreshold, 16384);
  EXPECT_EQ(record.DvdFileSystem, 4);
  EXPECT_EQ(record.CdFileSystem, 0);
  EXPECT_EQ(record.FileDates, 1);
  EXPECT_EQ(record.ApplicationId, "Archief");
}

TEST_F(DataOptionsWindow, CancelKeepsTheRecordButTheOpeningCorrections) {
  auto& window = OpenData([](JobRecord& r) {
    r.DdcdRecordType = -1;
    r.DvdFileSystem = 0;
    r.CdFileSystem = 2;
  });
  const int slot = window.Slot();
  frmDataOptions options(slot);
  // Both edits differ from what the record holds, 5 against 2 and "x" against an empty text, so a
  // write on cancelling would show up below.
  options.cmbFSTypeCD->setCurrentIndex(5);
  options.txtPublisher->setText("x");
  options.cmdCancel->click();
  EXPECT_EQ(options.result(), 0);
  const JobRecord& record = Jobs().Record(slot);
  EXPECT_EQ(record.CdFileSystem, 2);
  EXPECT_EQ(record.Publisher, "");
  // The corrections belong to opening the dialog and not to OK, so they outlive the cancel: -1
  // became 1, and the DVD value 0 became 4.
  EXPECT_EQ(record.DdcdRecordType, 1);
  EXPECT_EQ(record.DvdFileSystem, 4);
}

TEST_F(DataOptionsWindow, OnlyCdRecordersHideTheOtherFramesButOkKeepsTheirValues) {
  AddDrive(KindCdR);
  auto& window = OpenData([](JobRecord& r) {
    r.DdcdRecordType = 2;
    r.DdcdFileSystem = 1;
    r.DvdRecordType = 4;
    r.DvdFileSystem = 5;
  });
  frmDataOptions options(window.Slot());
  // isHidden() tells whether a widget was hidden explicitly. isVisible() would be false for all
  // the frames, because the dialog itself is not shown.
  EXPECT_TRUE(options.fraRecDDCD->isHidden());
  EXPECT_TRUE(options.fraRecDVD->isHidden());
  EXPECT_FALSE(options.fraRecCD->isHidden());
  EXPECT_FALSE(options.fraPVD->isHidden());
  options.cmdOK->click();
  const JobRecord& record = Jobs().Record(window.Slot());
  // OK stores the controls in hidden frames too, so they must have been filled from the record.
  // Otherwise a job prepared for a DVD recorder would lose its options on a machine without one.
  EXPECT_EQ(record.DdcdRecordType, 2);
  EXPECT_EQ(record.DdcdFileSystem, 1);
  EXPECT_EQ(record.DvdRecordType, 4);
  EXPECT_EQ(record.DvdFileSystem, 5);

  // A second dialog is built with the new drive present; a DVD recorder brings up the DVD frame
  // and leaves the DDCD frame hidden.
  AddDrive(KindDvdRw);
  frmDataOptions withDvd(window.Slot());
  EXPECT_TRUE(withDvd.fraRecDDCD->isHidden());
  EXPECT_FALSE(withDvd.fraRecDVD->isHidden());
}

TEST_F(DataOptionsWindow, TheWindowsCommandMarksTheJobOnOkOnly) {
  auto& window = OpenData({});
  const int slot = window.Slot();
  bool ok = false;
  // Takes the place of showing the dialog. The flag is captured by reference, so setting it
  // further down turns the same function from cancelling into confirming; the cast throws if the
  // command opens some other dialog.
  JobWindowServices().runDialog = [&](QDialog& dialog) {
    auto& options = dynamic_cast<frmDataOptions&>(dialog);
    options.cmbFSTypeCD->setCurrentIndex(4);
    (ok ? options.cmdOK : options.cmdCancel)->click();
    return dialog.result();
  };
  // The command returns true although the dialog is cancelled, so the result does not tell whether
  // the job changed; Modified does.
  ASSERT_TRUE(RunJobCommand(window, JobCommand::Options));
  EXPECT_FALSE(Modified(slot));
  EXPECT_EQ(Jobs().Record(slot).CdFileSystem, 3);
  ok = true;
  // The second round goes through the toolbar action, so both ways to the dialog are covered.
  window.EditButtonByKey("btbOptions")->trigger();
  EXPECT_TRUE(Modified(slot));
  EXPECT_EQ(Jobs().Record(slot).CdFileSystem, 4);
}

}  // namespace
}  // namespace velto
