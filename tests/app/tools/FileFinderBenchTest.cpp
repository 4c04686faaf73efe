// The file finder on a fixture tree: the files of each kind with their
// sizes and descriptions, never through a folder link or into a pipe, and
// the paths chosen handed back.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "CdWave.h"
#include "ScriptedAnswers.h"
#include "ToolsBench.h"
#include "app/tools/FileFinder.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* const environment = testing::RegisterEngineTestApp();

class FinderOnTheBench : public testing::ToolsOnTheBench {
protected:
  // The base class goes first, because the folder and the drives used below come from it. The
  // upper-case names check that extensions match in any case, while notes.txt and noise.wav are
  // there to be left out.
  void SetUp() override {
    testing::ToolsOnTheBench::SetUp();
    root_ = folder_.File("tree");
    std::filesystem::create_directories(root_ + "/images/deeper");
    std::filesystem::create_directories(root_ + "/audio");
    folder_.Write("tree/images/BACKUP.ISO", std::string(4096, 'i'));
    folder_.Write("tree/images/deeper/DISC.IMAGE", std::string(2048, 'd'));
    folder_.Write("tree/images/notes.txt", "not an image");
    // A second of CD sound is 75 sectors, so 75 * 62 sectors make the 1:02 that the finder must
    // show.
    folder_.Write("tree/audio/song.wav", testing::SilentCdWave(75 * 62));
    folder_.Write("tree/audio/noise.wav", "RIFF but nothing else");
    folder_.Write("tree/audio/tune.mp3", std::string(3000, 'm'));
    folder_.Write("tree/audio/CLIP.MPEG", "video");
    ::symlink((root_ + "/images").c_str(), (root_ + "/images/deeper/loop").c_str());
    ::mkfifo((root_ + "/audio/pipe.wav").c_str(), 0600);
    ::mkfifo((root_ + "/images/pipe.iso").c_str(), 0600);
    // A whole-disc image of the reader's disc.
    WaitUntilReady(bench::kDefaultReader);
    const std::string dcp = root_ + "/images/reader.dcp";
    // A result of 0 or more only means that the save was accepted; the image is written while
    // events run.
    ASSERT_GE(engine_.QzSaveDiscImage(Drives().ProgramHandle, bench::kDefaultReader, dcp.c_str(),
                                      0x80000000, 0),
              0);
    // The finder describes the image from its contents, so no test may start while the status is
    // still 80 and the file incomplete.
    ASSERT_TRUE(testing::RunEventsUntil([&] {
      return engine_.QzRunningStatus(Drives().ProgramHandle, 0, nullptr, nullptr) != 80;
    }));
  }

  // The path is the first column, so sorting the rows orders them by path and the tests can use
  // fixed positions whatever order the folders were read in. Capitals sort before small letters,
  // which puts BACKUP.ISO ahead of deeper.
  std::vector<std::vector<std::string>> Rows(const frmDCXFinder& finder) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < finder.lvwFoundDCX->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = finder.lvwFoundDCX->topLevelItem(row);
      rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(),
                      item->text(2).toStdString()});
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  std::string root_;
};

TEST_F(FinderOnTheBench, ListsTheImagesOfATreeWithoutFollowingLinksOrOpeningPipes) {
  // The last argument limits the search to the fixture tree; the files of the machine itself would
  // make the counts unpredictable.
  frmDCXFinder finder(kFinderBrowse, kFindImages, nullptr, {root_});
  EXPECT_EQ(finder.windowTitle().toStdString(),
            "Bestanden zoeken  (*.dcp - *.iso *.ima *.img *.image *.udi)");
  QTest::mouseClick(finder.optSearchOnly, Qt::LeftButton);
  QTest::mouseClick(finder.btnFind, Qt::LeftButton);
  // The rows are read right after the click with no wait, so the search has to be finished when
  // the click returns.
  const auto rows = Rows(finder);
  // Three rows prove several things at once. The loop link leads back to images, so following it
  // would list BACKUP.ISO again, and opening pipe.iso to read it would block, as nothing writes to
  // it.
  ASSERT_EQ(rows.size(), 3u) << ::testing::PrintToString(rows);
  EXPECT_EQ(rows[0][0], root_ + "/images/BACKUP.ISO");
  EXPECT_EQ(rows[0][2], "Bestandstype .ISO");
  EXPECT_EQ(rows[1][0], root_ + "/images/deeper/DISC.IMAGE");
  EXPECT_EQ(rows[1][2], "Bestandstype .IMAGE");
  EXPECT_EQ(rows[2][0], root_ + "/images/reader.dcp");
  // Only the start of the description is compared, since rfind with position 0 matches at the
  // front or not at all.
  EXPECT_EQ(rows[2][2].rfind("Enkelsessieschijf gegevensmode 1 (CD D1)", 0), 0u) << rows[2][2];
  EXPECT_EQ(finder.sbrPanel1->text().toStdString(), "3 bestand(en)");
  EXPECT_FALSE(finder.btnSelect->isVisible());
}

TEST_F(FinderOnTheBench, ListsAudioFilesAndOnlyWholeWaveFiles) {
  frmDCXFinder finder(kFinderChooseSeveral, kFindAudio, nullptr, {root_});
  QTest::mouseClick(finder.optSearchOnly, Qt::LeftButton);
  QTest::mouseClick(finder.btnFind, Qt::LeftButton);
  const auto rows = Rows(finder);
  // noise.wav begins with RIFF but has no wave format after it, and pipe.wav is no regular file,
  // so both are missing although their extension fits.
  ASSERT_EQ(rows.size(), 2u) << ::testing::PrintToString(rows);
  EXPECT_EQ(rows[0][0], root_ + "/audio/song.wav");
  EXPECT_EQ(rows[0][2], "1:02 - Wave 44,1 KHz 16-bits stereo");
  EXPECT_EQ(rows[1][2], "MP3-bestand");
}

TEST_F(FinderOnTheBench, HandsTheChosenPathsBackInListOrder) {
  frmDCXFinder several(kFinderChooseSeveral, kFindImages, nullptr, {root_});
  QTest::mouseClick(several.optSearchOnly, Qt::LeftButton);
  QTest::mouseClick(several.btnFind, Qt::LeftButton);
  ASSERT_EQ(several.lvwFoundDCX->topLevelItemCount(), 3);
  // The middle row is left out on purpose, so that a result made of a range instead of the
  // selected rows would fail.
  several.lvwFoundDCX->topLevelItem(0)->setSelected(true);
  several.lvwFoundDCX->topLevelItem(2)->setSelected(true);
  // The expected paths come from the list itself, because the order in which the finder shows its
  // files is not fixed here.
  const std::string first = several.lvwFoundDCX->topLevelItem(0)->text(0).toStdString();
  const std::string third = several.lvwFoundDCX->topLevelItem(2)->text(0).toStdString();
  QTest::mouseClick(several.btnSelect, Qt::LeftButton);
  EXPECT_EQ(several.Choice().count, 2);
  // With several files each path ends in a carriage return and line feed, the last one too, so the
  // text can be split by counting line ends.
  EXPECT_EQ(several.Choice().text, first + "\r\n" + third + "\r\n");

  frmDCXFinder one(kFinderChooseOne, kFindImages, nullptr, {root_});
  QTest::mouseClick(one.optSearchOnly, Qt::LeftButton);
  QTest::mouseClick(one.btnFind, Qt::LeftButton);
  one.lvwFoundDCX->topLevelItem(1)->setSelected(true);
  const std::string second = one.lvwFoundDCX->topLevelItem(1)->text(0).toStdString();
  QTest::mouseClick(one.btnSelect, Qt::LeftButton);
  EXPECT_EQ(one.Choice().count, 1);
  // A single choice is the bare path without a line end, ready to be used as a file name.
  EXPECT_EQ(one.Choice().text, second);
}

TEST_F(FinderOnTheBench, DeletesTheSelectedFilesWhenTheUserAgrees) {
  frmDCXFinder finder(kFinderBrowse, kFindVideo, nullptr, {root_});
  QTest::mouseClick(finder.optSearchOnly, Qt::LeftButton);
  QTest::mouseClick(finder.btnFind, Qt::LeftButton);
  ASSERT_EQ(finder.lvwFoundDCX->topLevelItemCount(), 1);
  EXPECT_EQ(finder.lvwFoundDCX->topLevelItem(0)->text(2).toStdString(), "Bestandstype MPEG");
  finder.lvwFoundDCX->topLevelItem(0)->setSelected(true);
  testing::ScriptedAnswers answers;
  // The answer must be set before the click, because the question opens inside it and the click
  // does not return until it is answered. Here 0 agrees to the deletion.
  answers.ExpectMessage("Weet u zeker dat u de geselecteerde bestanden permanent", 0);
  QTest::mouseClick(finder.btnDelete, Qt::LeftButton);
  // The row has to go together with the file, or the list would offer a path that no longer
  // exists.
  EXPECT_EQ(finder.lvwFoundDCX->topLevelItemCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/audio/CLIP.MPEG"));
}

TEST(LocalFileSystems, LeavesOutTheVirtualOnes) {
  for (const std::string& place : LocalFileSystems()) {
    // rfind with position 0 looks only at the front of the path, so this refuses /proc and
    // everything below it.
    EXPECT_NE(place.rfind("/proc", 0), 0u) << place;
    EXPECT_NE(place.rfind("/sys", 0), 0u) << place;
  }
}

}  // namespace
}  // namespace velto
