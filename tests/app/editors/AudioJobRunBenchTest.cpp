// Audio jobs end to end on a bench of simulated drives: the real audio job
// window driven with the mouse and keys, its option and CD-Text dialogs,
// Start, the extraction of a track of an audio CD in the reader, the job
// engine and the engine stand-in's track recording. What the recorders
// wrote is read back from the bench: tracks, gaps, codes and CD-Text.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "AudioFixtures.h"
#include "JobRunBench.h"
#include "ScriptedAnswers.h"
#include "app/editors/AudioJobWindow.h"
#include "app/editors/AudioOptionsDialogs.h"
#include "app/editors/CdTextDialogs.h"
#include "app/editors/JobWindowHost.h"
#include "app/engine/AudioTracks.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/JobEngine.h"
#include "app/engine/JobStart.h"
#include "app/shell/EngineStart.h"
#include "app/shell/SizeFormat.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/CdText.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/Media.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

namespace fs = std::filesystem;

constexpr int kActionRecord = 2;
constexpr int kActionTestRecordVerify = 3;  // "Testen, opnemen en verifiëren"
constexpr int kDiscAtOnceClosed = 3;

// What cd-info reports of a BIN/CUE disc image.
std::string CdInfo(const std::string& cue) {
  const std::string command = "cd-info --no-header --no-device-info --cue-file '" +
                              cue + "' 2>&1";
  std::string report;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) report.append(buffer, got);
    ::pclose(pipe);
  }
  return report;
}

class AudioJobsRunOnTheBench : public testing::JobRunBenchTest {
protected:
  void SetUp() override {
    JobRunBenchTest::SetUp();
    JobWindowServices().runDialog = [this](QDialog& dialog) { return Fill(dialog); };
    std::ostringstream out, err;
    ASSERT_EQ(bench::RunBenchCtl(
                  {"sample", "audio-cd", "D", "--tracks", "300,450", "--upc", "--isrc", "--cdtext"},
                  out, err),
              0)
        << err.str();
    LoadBlankCds();
  }

  // The operator's part in each dialog the window opens.
  int Fill(QDialog& dialog) {
    if (auto* track = dynamic_cast<frmAudioOptionTrack*>(&dialog)) {
      track->txtPregap->setText(QString::number(nextPregap_));
      track->txtISRC->setText(QString::fromStdString(nextIsrc_));
      QTest::mouseClick(track->btnOK, Qt::LeftButton);
    } else if (auto* options = dynamic_cast<frmAudioOptions*>(&dialog)) {
      options->txtUPC->setText("1234567890123");
      QTest::mouseClick(options->btnOK, Qt::LeftButton);
    } else if (auto* show = dynamic_cast<frmCDTextShow*>(&dialog)) {
      const std::vector<std::array<const char*, 4>> rows = {
          {"DISC", "Zomerplaat", "Het Ensemble", ""},
          {"01T", "Eén", "Anna", "Bram"},
          {"02T", "Twee", "", ""},
          {"03T", "Drie", "", ""},
          {"04T", "Vier", "", "Cas"}};
      for (const auto& row : rows) {
        QTreeWidgetItem* item = show->RowOfKey(row[0]);
        if (!item) continue;
        for (int column = 1; column <= 3; ++column)
          item->setText(column, QString::fromUtf8(row[column]));
      }
      QTest::mouseClick(show->btnOK, Qt::LeftButton);
    }
    return dialog.result();
  }

  // The operator walks to the row with the keys (clicks in a row would make double clicks).
  void ClickRow(frmJobAudio& window, int row) {
    QTreeWidget* list = window.lvwAList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(list, Qt::Key_Down);
  }

  // A track of an audio CD: its number there, the disc, its start and length.
  struct CdTrack {
    int number;
    std::uint32_t serial;
    int start, length;
  };

  // A disc-at-once job recorded on the first recorder from tracks of audio
  // CDs, entered as the window's ".cda" route enters them.
  frmJobAudio& OpenCdTrackJob(const std::vector<CdTrack>& tracks) {
    return OpenJob<frmJobAudio>(JobKindAudio, [&](JobRecord& record) {
      record.CdRecordType = kDiscAtOnceClosed;
      record.RecorderCount = 1;
      record.Recorders[0] = recorder1_;
      record.Action = kActionRecord;
      record.TrackCount = static_cast<std::int32_t>(tracks.size());
      for (std::size_t i = 0; i < tracks.size(); ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Track %02d van schijfnummer:", tracks[i].number);
        TrackEntry& track = record.Tracks[i];
        track.TrackKind = kTrackFromCd;
        track.SourcePath = name + FormatDiscSerial(static_cast<std::int32_t>(tracks[i].serial));
        track.Description = "Track van audio-CD";
        track.Length = tracks[i].length;
        track.SourceStart = tracks[i].start;
        track.SourceDiscId = std::to_string(tracks[i].serial);
      }
    });
  }

  bool ReaderOpen() {
    bool open = false;
    bench::Bench(benchFolder_).Read([&](const bench::BenchState& state) {
      open = bench::FindUnit(state, bench::kDefaultReader)->tray.open;
    });
    return open;
  }

  testing::TempFolder sources_;
  testing::ScriptedAnswers answers_;
  int nextPregap_ = 0;
  std::string nextIsrc_;
};

TEST_F(AudioJobsRunOnTheBench, TheOperatorBuildsAnAudioCdAndTwoRecordersWriteItAsSet) {
  ASSERT_TRUE(testing::WriteWave(sources_.File("a.wav"), 44100, 2, 1.5));
  ASSERT_TRUE(testing::WriteMp3(sources_.File("b.mp3"), 22050, 2, 2.0));
  ASSERT_TRUE(testing::WriteWma(sources_.File("c.wma"), 44100, 2, 2.0));
  auto& window = OpenJob<frmJobAudio>(JobKindAudio, [&](JobRecord& record) {
    record.CdRecordType = kDiscAtOnceClosed;
    record.RecorderCount = 2;
    record.Recorders[0] = recorder1_;
    record.Recorders[1] = recorder2_;
    record.Copies = 2;
    record.Action = kActionTestRecordVerify;
    record.VerifyEvery = 1;
  });
  const int slot = window.Slot();
  EXPECT_TRUE(window.pctDragHere()->isVisible());

  // Wave, MP3 and WMA through the file dialog, then the second track of the CD in D.
  Answer files;
  files.paths = {sources_.File("a.wav"), sources_.File("c.wma"), sources_.File("b.mp3")};
  answers_.Expect(QuestionKind::OpenFile, "", files);
  Click(window, "btbAdd");
  Answer cd;
  cd.paths = {"D:/Track02.cda"};
  answers_.Expect(QuestionKind::OpenFile, "", cd);
  Click(window, "btbAddTrackFromCD");
  const JobRecord& record = Jobs().Record(slot);
  ASSERT_EQ(record.TrackCount, 4);
  EXPECT_EQ(window.lvwAList()->topLevelItemCount(), 5);
  EXPECT_EQ(window.lvwAList()->topLevelItem(4)->text(0), "  <<< >>> ");
  EXPECT_EQ(record.Tracks[3].TrackKind, kTrackFromCd);
  EXPECT_EQ(record.Tracks[3].SourcePath.rfind("Track 02 van schijfnummer:", 0), 0u);
  EXPECT_EQ(record.Tracks[3].Length, 450);

  // The MP3 (row 3) moves up above the WMA with the "-" key.
  ClickRow(window, 2);
  QTest::keyClick(window.lvwAList(), Qt::Key_Minus);
  EXPECT_EQ(record.Tracks[1].TrackKind, kTrackMp3);
  EXPECT_EQ(record.Tracks[2].TrackKind, kTrackWma);

  // Pregaps 0, 300 and 75 and two ISRCs, options with the UPC, then CD-Text.
  const struct {
    int row, pregap;
    const char* isrc;
  } gaps[] = {{1, 0, ""}, {2, 300, "NLABC2600002"}, {3, 75, ""}, {0, 150, "NLABC2600001"}};
  for (const auto& gap : gaps) {
    ClickRow(window, gap.row);
    nextPregap_ = gap.pregap;
    nextIsrc_ = gap.isrc;
    Click(window, "btbPregap");
  }
  Click(window, "btbOptions");
  EXPECT_EQ(record.Upc, "1234567890123");
  Click(window, "btbCDText");
  CdTextLists lists;
  ASSERT_EQ(CollectCdText(record, lists), 1);

  StartJob(slot);
  EXPECT_EQ(RunUntilEnded(slot), JobRunStateCode::Succeeded)
      << window.lblStatus()->text().toStdString();
  EXPECT_TRUE(ReaderOpen()) << "the source CD is ejected after its track was read";

  const std::vector<bench::Disc> discs = WrittenCds();
  ASSERT_EQ(discs.size(), 2u);
  // Every pregap and ISRC the operator typed is in the job, and on each disc as set.
  std::multiset<int> typed;
  for (int i = 0; i < 4; ++i) typed.insert(PregapInEffect(record, i));
  EXPECT_EQ(typed, (std::multiset<int>{150, 0, 300, 75}));
  for (const bench::Disc& disc : discs) {
    SCOPED_TRACE(disc.id);
    ASSERT_EQ(disc.tracks.size(), 4u);
    EXPECT_EQ(disc.upc, "1234567890123");
    for (int i = 0; i < 4; ++i) {
      const bench::Track& track = disc.tracks[static_cast<std::size_t>(i)];
      EXPECT_EQ(track.pregap, PregapInEffect(record, i)) << i;
      EXPECT_EQ(track.isrc, record.Tracks[static_cast<std::size_t>(i)].Isrc) << i;
      // The list's "Starten" column tells where the track lies on the disc.
      EXPECT_EQ(window.lvwAList()->topLevelItem(i)->text(kColumnStart).toStdString(),
                FormatSectorsAsTime(track.start, false));
      EXPECT_EQ(track.length, record.Tracks[static_cast<std::size_t>(i)].Length);
    }
    EXPECT_EQ(disc.tracks[0].isrc, "NLABC2600001");
    std::vector<bench::CdTextRow> rows;
    ASSERT_TRUE(bench::ReadCdTextPacks(disc.cdText, rows));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].title, "Zomerplaat");
    EXPECT_EQ(rows[1].title, "Eén");
    EXPECT_EQ(rows[4].composer, "Cas");
    // The CD track holds the source disc's second track as it was.
    std::string expected(450u * 2352u, '\0');
    for (int s = 0; s < 450; ++s)
      bench::SampleAudioSector(2, s, reinterpret_cast<std::uint8_t*>(&expected[s * 2352u]));
    std::string held;
    ReadWholeFile(bench::Bench(benchFolder_).TrackPath(disc.id, disc.tracks[3]), held);
    EXPECT_TRUE(held == expected);
  }
  EXPECT_TRUE(fs::is_empty(tempFolder_)) << "the extracted track is gone";

  // Another program reads the disc written out as BIN/CUE as the bench holds it.
  const bench::Disc& disc = discs.front();
  const std::string cue = sources_.File("disc.cue");
  std::ostringstream out, err;
  ASSERT_EQ(bench::RunBenchCtl({"export", disc.id, cue}, out, err), 0) << err.str();
  std::string sheet;
  ASSERT_TRUE(ReadWholeFile(cue, sheet));
  EXPECT_NE(sheet.find("CATALOG 1234567890123\n"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("    ISRC NLABC2600001\n"), std::string::npos) << sheet;
  if (std::system("command -v cd-info >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "cd-info (libcdio-utils) is not installed";
  const std::string report = CdInfo(cue);
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    const int address = disc.tracks[i].start + 150;  // sector 0 lies two seconds in
    char line[64];
    std::snprintf(line, sizeof line, "%3zu: %02d:%02d:%02d  %06d audio", i + 1, address / 4500,
                  address / 75 % 60, address % 75, disc.tracks[i].start);
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  EXPECT_NE(report.find("Media Catalog Number (MCN): 1234567890123"), std::string::npos);
  EXPECT_NE(report.find("TITLE: Zomerplaat"), std::string::npos) << report;
  EXPECT_NE(report.find("TITLE: Eén"), std::string::npos) << report;
  EXPECT_NE(report.find("COMPOSER: Cas"), std::string::npos) << report;
}

TEST_F(AudioJobsRunOnTheBench, ADiscInADriveIsReadFirstAndACancelledPromptLeavesNoFiles) {
  std::ostringstream out, err;
  ASSERT_EQ(bench::RunBenchCtl({"sample", "audio-cd", "--tracks", "200", "--title", "A"}, out, err),
            0);
  std::uint32_t serialA = 0, serialB = 0;
  bench::Bench(benchFolder_).Read([&](const bench::BenchState& state) {
    for (const auto& [id, disc] : bench::AllDiscs(state)) {
      if (disc.title == "A") serialA = disc.serial;
      if (bench::InTray(state, id) && disc.mediaType != bench::kCdR) serialB = disc.serial;
    }
  });
  ASSERT_NE(serialA, 0u);
  ASSERT_NE(serialB, 0u);
  auto& window = OpenCdTrackJob({{1, serialA, 0, 200}, {1, serialB, 0, 300}});
  const int slot = window.Slot();
  // A file left by a run that crashed is not taken for the track.
  std::ofstream(CdTrackTempPath(slot, 2)) << "oud";
  Answer cancel;
  cancel.button = 1;
  answers_.Expect(QuestionKind::Message, FormatDiscSerial(static_cast<std::int32_t>(serialA)),
                  cancel);
  StartJob(slot);
  const std::string prompt = answers_.LastQuestion().text;
  EXPECT_EQ(prompt.find(FormatDiscSerial(static_cast<std::int32_t>(serialB))), std::string::npos)
      << "the disc already read is not asked for";
  EXPECT_TRUE(ReaderOpen()) << "the disc whose track was read is ejected";
  EXPECT_NE(Jobs().RunState(slot).RunState, JobRunStateCode::Recording);
  EXPECT_TRUE(fs::is_empty(tempFolder_)) << "a cancelled prefetch deletes what it read";
  EXPECT_TRUE(WrittenCds().empty());
}

// The temporary folder has no room for the tracks to be read: OK offers
// the options' temporary-folder page; when that is not shown the start ends
// rather than ask the same question again.
TEST_F(AudioJobsRunOnTheBench, WithoutRoomForTheTracksTheStartEndsUnlessTheOptionsWereShown) {
  auto& window = OpenCdTrackJob({{1, 12345, 0, 2'000'000'000}});
  std::vector<std::string> pages;
  JobExecutionHooks().showOptionsPage = [&](const std::string& page) {
    pages.push_back(page);
    return false;
  };
  answers_.ExpectMessage("Er is onvoldoende vrije ruimte beschikbaar in map '" + Settings().TempFolder, 0);
  StartJob(window.Slot());
  EXPECT_EQ(pages, std::vector<std::string>{"Tijdelijk"});
  EXPECT_EQ(answers_.Asked(), 1);
  EXPECT_NE(Jobs().RunState(window.Slot()).RunState, JobRunStateCode::Recording);
  EXPECT_TRUE(WrittenCds().empty());
}

// A sector of the source CD that cannot be read ends the start with the
// engine's error, unless the read-error option puts silence in its place.
TEST_F(AudioJobsRunOnTheBench, AnUnreadableSectorOfACdTrackEndsTheStartOrBecomesSilence) {
  std::uint32_t serial = 0;
  int start = 0;
  bench::Bench(benchFolder_).Read([&](const bench::BenchState& state) {
    const bench::Disc* disc =
        bench::FindDisc(state, bench::FindUnit(state, bench::kDefaultReader)->tray.disc);
    serial = disc->serial;
    start = disc->tracks[1].start;
  });
  struct Case {
    int readErrorMode;
    JobRunStateCode ends;
  } cases[] = {{0, JobRunStateCode::Idle}, {1, JobRunStateCode::Succeeded}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readErrorMode);
    Settings().ReadErrorMode = c.readErrorMode;
    std::ostringstream out, err;
    ASSERT_EQ(bench::RunBenchCtl({"fault", "D", "read-error", "--sector",
                                  std::to_string(start + 10)},
                                 out, err),
              0)
        << err.str();
    auto& window = OpenCdTrackJob({{2, serial, start, 450}});
    const int slot = window.Slot();
    if (c.readErrorMode == 0) answers_.ExpectMessage("Fout -1008 in Qz-engine.", 0);
    StartJob(slot);
    EXPECT_EQ(RunUntilEnded(slot), c.ends) << window.lblStatus()->text().toStdString();
    EXPECT_TRUE(fs::is_empty(tempFolder_)) << "no extracted track is left";
    const std::vector<bench::Disc> discs = WrittenCds();
    if (c.readErrorMode == 0) {
      EXPECT_TRUE(discs.empty());
    } else {
      ASSERT_EQ(discs.size(), 1u);
      std::string held;
      ReadWholeFile(bench::Bench(benchFolder_).TrackPath(discs[0].id, discs[0].tracks[0]), held);
      ASSERT_EQ(held.size(), 450u * 2352u);
      EXPECT_EQ(held.substr(10 * 2352, 2352), std::string(2352, '\0')) << "the bad sector";
      EXPECT_NE(held.substr(11 * 2352, 2352), std::string(2352, '\0'));
    }
    window.Unload();
    DeleteClosedWindows();
  }
}

}  // namespace
}  // namespace velto
