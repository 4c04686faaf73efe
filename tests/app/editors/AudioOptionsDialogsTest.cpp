// The audio job's option dialogs: the UPC, ISRC and pregap checks and what
// OK stores for the selected tracks.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/AudioOptionsDialogs.h"
#include "app/engine/AudioTracks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/JobRecord.h"

namespace velto {
namespace {

// Tests the text checks as plain functions first, then drives the two dialogs by setting their
// fields and clicking OK on a job built in the global job tables. A message that a click brings up
// is announced to the scripted answers before that click. What OK did is then read back from the
// JobRecord, so the tests judge the stored values and not the text left in the fields.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

TEST(AudioCodes, UpcIsrcAndPregapTextsAreCheckedAsTheOperatorTypesThem) {
  const std::pair<const char*, bool> upcs[] = {{"", true},
                                               {"1234567890123", true},
                                               {"123456789012", false},
                                               {"12345678901a3", false},
                                               {"12345678901234", false}};
  for (const auto& [upc, valid] : upcs) EXPECT_EQ(IsValidUpc(upc), valid) << upc;
  // The first five characters may be letters or digits, the last seven must be digits:
  // NLABCD600001 fails on the D in sixth place. Small letters fail here, although the dialog
  // accepts them, because it turns them into capitals before it stores them.
  const std::pair<const char*, bool> isrcs[] = {{"", true},
                                                {"NLABC2600001", true},
                                                {"123452600001", true},
                                                {"NLABCD600001", false},
                                                {"NLABC260000", false},
                                                {"nlabc2600001", false}};
  for (const auto& [isrc, valid] : isrcs) EXPECT_EQ(IsValidIsrc(isrc), valid) << isrc;
  // A result of -1 means refused: empty text, or a number outside 0 to 4500. Text without a number
  // counts as 0, trailing words are dropped, and a half goes to the even neighbour, so 150.5 gives
  // 150 and 151.5 gives 152.
  const std::pair<const char*, int> pregaps[] = {{"", -1},       {"abc", 0},         {"4500", 4500},
                                                 {"4501", -1},   {"-1", -1},         {"150.5", 150},
                                                 {"151.5", 152}, {"75 sectoren", 75}};
  for (const auto& [text, value] : pregaps) EXPECT_EQ(PregapOfText(text), value) << text;
}

class AudioOptionTrack : public testing::JobWindowTest {
protected:
  // The pregap of 20 differs from the fixed 150 and from the values the tests type, so a track
  // still at 20 was not written.
  int AudioJob(int tracks) {
    const int slot = AllocateJobSlot();
    JobRecord& record = Jobs().Record(slot);
    record.Kind = JobKindAudio;
    record.CdRecordType = 3;
    record.TrackCount = tracks;
    for (int i = 0; i < tracks; ++i) {
      record.Tracks[i].TrackKind = kTrackWave;
      record.Tracks[i].Pregap = 20;
    }
    return slot;
  }
  testing::ScriptedAnswers answers;
};

TEST_F(AudioOptionTrack, OneValueForAllSelectedTracksWithTheFirstTrackFixed) {
  const int slot = AudioJob(4);
  // Tracks are numbered from 1 here but from 0 in the record: 1, 2 and 3 are Tracks[0] to
  // Tracks[2], and Tracks[3] stays unselected.
  frmAudioOptionTrack dialog(slot, {1, 2, 3});
  EXPECT_EQ(dialog.txtPregap->text(), "150");  // track 1 shows its fixed value
  dialog.txtPregap->setText("300");
  dialog.txtISRC->setText("nlabc2600001");
  answers.ExpectMessage("eerste track is vastgesteld op 150", 0);
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const JobRecord& record = Jobs().Record(slot);
  const int expected[] = {150, 300, 300, 20};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(record.Tracks[i].Pregap, expected[i]) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(record.Tracks[i].Isrc, "NLABC2600001");
  EXPECT_EQ(record.Tracks[3].Isrc, "");
}

TEST_F(AudioOptionTrack, ABadValueKeepsTheDialogOpenAndStoresNothing) {
  const int slot = AudioJob(2);
  frmAudioOptionTrack dialog(slot, {2});
  dialog.txtPregap->setText("4501");
  answers.ExpectMessage("tussen 0 en 4500", 0);
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  // The dialog is still open, and with a valid pregap the second click gets as far as the ISRC
  // check.
  dialog.txtPregap->setText("100");
  dialog.txtISRC->setText("NLABCD600001");
  answers.ExpectMessage("AAAAANNNNNNN", 0);
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // The pregap of 100 was valid by itself, yet is not stored: both fields must pass before either
  // is written.
  EXPECT_EQ(Jobs().Record(slot).Tracks[1].Pregap, 20);
}

TEST_F(AudioOptionTrack, TheTrackAfterAnIsoTrackKeeps150) {
  const int slot = AudioJob(2);
  Jobs().Record(slot).Tracks[0].TrackKind = kTrackIso;
  frmAudioOptionTrack dialog(slot, {2});
  dialog.txtPregap->setText("0");
  answers.ExpectMessage("tussen een ISO-track en de audiotrack", 0);
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(Jobs().Record(slot).Tracks[1].Pregap, 150);
}

TEST_F(AudioOptionTrack, AudioOptionsStoreTheirFieldsOnlyWithAValidUpc) {
  const int slot = AudioJob(1);
  frmAudioOptions dialog(slot);
  dialog.txtUPC->setText("12345");
  answers.ExpectMessage("exact 13 numerieke tekens", 0);
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(Jobs().Record(slot).Upc, "");
  // Blanks count as no UPC, so this click needs no message and stores an empty text.
  dialog.txtUPC->setText("  ");
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Jobs().Record(slot).Upc, "");
}

}  // namespace
}  // namespace velto
