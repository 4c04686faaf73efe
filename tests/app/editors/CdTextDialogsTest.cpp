// CD-Text editing of an audio job: what the dialog stores, when, and for
// which rows.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/CdTextDialogs.h"
#include "app/editors/JobWindowHost.h"
#include "app/engine/AudioTracks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/JobRecord.h"

namespace velto {
namespace {

// The variable is never read; it exists so that its initialiser registers the application before
// the tests run.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

class CdTextEditing : public testing::JobWindowTest {
protected:
  // Builds a job with three tracks whose sources differ in shape: a path with an extension, a path
  // without one, and a CD track described by text that is no path.
  int AudioJob() {
    const int slot = AllocateJobSlot();
    JobRecord& record = Jobs().Record(slot);
    record.Kind = JobKindAudio;
    record.TrackCount = 3;
    const char* sources[] = {"/muziek/Lied.mp3", "/muziek/zonder punt",
                             "Track 02 van schijfnummer:1234-ABCD"};
    for (int i = 0; i < 3; ++i) {
      record.Tracks[i].TrackKind = i == 2 ? kTrackFromCd : kTrackMp3;
      record.Tracks[i].SourcePath = sources[i];
    }
    return slot;
  }
  // Finds the row by key, not by position, so it stays right after sorting. Column 1 holds the
  // title and column 2 the performer. The key must exist, since the result is dereferenced
  // unchecked.
  static void Set(frmCDTextShow& dialog, const char* key, int column, const char* text) {
    dialog.RowOfKey(key)->setText(column, QString::fromUtf8(text));
  }
  testing::ScriptedAnswers answers;
};

TEST_F(CdTextEditing, AnIncompleteTextAnsweredNoLeavesTheJobAsItWas) {
  const int slot = AudioJob();
  frmCDTextShow dialog(slot);
  Set(dialog, "DISC", 1, "Album");
  Set(dialog, "DISC", 2, "Zanger");
  // The number is the index of the button pressed, so 1 answers No and 0 answers Yes. The text is
  // only a part of the message expected.
  answers.ExpectMessage("niet compleet", 1);  // No
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Jobs().Record(slot).DiscCdText, "") << "nothing is stored before the final OK";
  answers.ExpectMessage("niet compleet", 0);  // Yes
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Each text has three fields, each closed by CR LF; here the third is empty. Once the disc has
  // text, a track without any is stored as three empty fields, not as an empty string.
  EXPECT_EQ(Jobs().Record(slot).DiscCdText, "Album\r\nZanger\r\n\r\n");
  EXPECT_EQ(Jobs().Record(slot).Tracks[0].CdText, "\r\n\r\n\r\n");
}

TEST_F(CdTextEditing, FileNamesBecomeTitlesAndSortingKeepsEveryRowItsTrack) {
  const int slot = AudioJob();
  frmCDTextShow dialog(slot);
  QTest::mouseClick(dialog.btnGetFilenames, Qt::LeftButton);
  EXPECT_EQ(dialog.RowOfKey("01T")->text(1), "Lied");
  EXPECT_EQ(dialog.RowOfKey("02T")->text(1), "zonder punt");
  EXPECT_EQ(dialog.RowOfKey("03T")->text(1), "Track 02 van schijfnummer:1234-ABCD");
  Set(dialog, "DISC", 1, "Album");
  Set(dialog, "DISC", 2, "Zanger");
  // Descending titles put "zonder punt" ahead of "Lied", so storing by visible position would give
  // the first track the wrong title.
  dialog.lvwDisc->sortItems(1, Qt::DescendingOrder);
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  const JobRecord& record = Jobs().Record(slot);
  EXPECT_EQ(UnpackCDText(record.Tracks[0].CdText).title, "Lied");
  EXPECT_EQ(UnpackCDText(record.Tracks[1].CdText).title, "zonder punt");
  CdTextLists lists;
  EXPECT_EQ(CollectCdText(record, lists), 1);
}

TEST_F(CdTextEditing, APerformerForAllTracksReachesEveryTrackRow) {
  const int slot = AudioJob();
  frmCDTextShow dialog(slot);
  // Takes the place of running the edit dialog modally: it fills the fields, presses OK and
  // returns the result at once, so the click on btnEdit does not block. The cast to a reference
  // throws if another dialog is passed.
  JobWindowServices().runDialog = [](QDialog& shown) {
    auto& edit = dynamic_cast<frmCDTextEdit&>(shown);
    edit.txtPerformer->setText("Iedereen");
    edit.chkPerformerApplyToAll->setChecked(true);
    QTest::mouseClick(edit.btnOK, Qt::LeftButton);
    return shown.result();
  };
  dialog.lvwDisc->setCurrentItem(dialog.RowOfKey("DISC"));
  QTest::mouseClick(dialog.btnEdit, Qt::LeftButton);
  for (const char* key : {"DISC", "01T", "02T", "03T"})
    EXPECT_EQ(dialog.RowOfKey(key)->text(2), "Iedereen") << key;
  // An empty job stores empty texts everywhere.
  answers.ExpectMessage("alle CD-tekstinformatie wissen", 0);
  QTest::mouseClick(dialog.btnClearAll, Qt::LeftButton);
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  // With every row cleared the stored text is really empty, unlike the three empty fields that
  // accompany a partly filled job.
  EXPECT_EQ(Jobs().Record(slot).DiscCdText, "");
  EXPECT_EQ(Jobs().Record(slot).Tracks[2].CdText, "");
}

}  // namespace
}  // namespace velto
