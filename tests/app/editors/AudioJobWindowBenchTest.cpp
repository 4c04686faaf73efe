// The audio job window's list on the engine stand-in: which files become
// tracks and in which order, the 99-track limit, the ISO track's place,
// files dropped onto the list or chosen in the file finder, and the fixed
// speed list.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <fstream>

#include "AudioFixtures.h"
#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/AudioJobWindow.h"
#include "app/editors/AudioSources.h"
#include "app/editors/JobWindowHost.h"
#include "app/engine/AudioTracks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/EngineStart.h"
#include "common/Clock.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// Drives real audio job windows through their list, toolbar and speed label, then reads the
// outcome back from the job record in Jobs(). The fixture starts an engine on a bench folder and
// hands it to the windows, so sources are recognised by the engine and not by a stub. Answers to
// message boxes are queued before the action that raises them, because the call under test runs
// straight through the question. Lengths are in CD sectors, 75 to the second.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

// These are matched as pieces of the messages (the last one starts mid-sentence), so rewording a
// message in the window breaks the tests here.
constexpr char kLimitQuestion[] = "Een audio-CD kan maximaal 99 tracks bevatten.";
constexpr char kIsoRule[] = "De ISO-track moet uniek zijn";
constexpr char kNotRecognised[] = "is niet herkend als acceptabel audiobestand";

class AudioWindowOnTheEngine : public testing::JobWindowTest {
protected:
  // The base class goes first because the engine's bench lies in its data folder. The one-second
  // tone.wav written last is the accepted source that the tests share.
  void SetUp() override {
    JobWindowTest::SetUp();
    ASSERT_TRUE(testing::StartEngineOnTheBench(engine_, dataFolder_.Folder().File("bench")));
    // The hook hands out a pointer to a member of this fixture, so it is valid only while the
    // fixture lives.
    JobWindowServices().engine = [this] { return &engine_; };
    ASSERT_TRUE(testing::WriteWave(Source("tone.wav"), 44100, 2, 1.0));
  }

  // The base teardown runs while the engine is still up, and the engine ends after it. The
  // environment variable is process-wide, so it is cleared to keep it from reaching later tests in
  // the same program.
  void TearDown() override {
    JobWindowTest::TearDown();
    EndEngine(engine_, Drives());
    ::unsetenv("VELTODVD_BENCH");
  }

  std::string Source(const std::string& name) const { return sources_.File(name); }

  // An audio job already holding so many Wave tracks.
  frmJobAudio& JobWithTracks(int count) {
    // The entries are written straight into the record, so nothing is recognised and 97 tracks
    // cost no engine work. All share tone.wav, whose one second gives the length of 75.
    return OpenJob<frmJobAudio>(JobKindAudio, [&](JobRecord& record) {
      record.CdRecordType = 3;
      for (int i = 0; i < count; ++i) {
        TrackEntry& track = record.Tracks[static_cast<std::size_t>(i)];
        track.SourcePath = Source("tone.wav");
        track.TrackKind = kTrackWave;
        track.Description = "Wave 44,1 KHz 16-bits stereo";
        track.Length = 75;
      }
      record.TrackCount = count;
    });
  }

  // Every path, the last included, ends in CR LF. A path that itself holds a line break would
  // therefore read as two entries.
  static std::string List(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) list += path + "\r\n";
    return list;
  }

  // Reads only the first TrackCount entries; whatever lies behind them in the record is not part
  // of the job.
  static std::vector<std::int32_t> Kinds(const JobRecord& record) {
    std::vector<std::int32_t> kinds;
    for (int i = 0; i < record.TrackCount; ++i) kinds.push_back(record.Tracks[i].TrackKind);
    return kinds;
  }

  // The action is enabled by force, since Qt drops clicks on a disabled button; these tests thus
  // say nothing about when the button is enabled. A missing key ends only this helper, and the
  // calling test runs on.
  void ClickEditButton(frmJobAudio& window, const char* key) {
    QAction* action = window.EditButtonByKey(key);
    ASSERT_NE(action, nullptr) << key;
    action->setEnabled(true);
    QTest::mouseClick(window.tbEdit()->widgetForAction(action), Qt::LeftButton);
  }

  testing::TempFolder sources_;
  testing::ScriptedAnswers answers_;
  qz::QzEngineClient engine_;
};

// Five files added to 97 tracks: the limit question, and on Yes the first
// two sources of the batch, counted before they are recognised.
TEST_F(AudioWindowOnTheEngine, TheNinetyNineTrackLimitCountsSourcesBeforeRecognisingThem) {
  std::ofstream(Source("noise.wav")) << "not a Wave file";
  const std::string good = Source("tone.wav"), bad = Source("noise.wav");
  // With 97 tracks there is room for two of the five sources. Two good ones give 99; when
  // noise.wav is the first, it uses up one of the two places and is then refused, which leaves 98.
  // No adds nothing.
  struct Case {
    std::vector<std::string> batch;
    int answer;  // to the limit question: 0 Yes, 1 No
    int tracks;  // afterwards
  } cases[] = {
      {{good, good, good, good, good}, 0, 99},
      {{bad, good, good, good, good}, 0, 98},
      {{good, good, good, good, good}, 1, 97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch.front() + (c.answer == 0 ? " Yes" : " No"));
    frmJobAudio& window = JobWithTracks(97);
    Answer answer;
    answer.button = c.answer;
    answers_.Expect(QuestionKind::Message, kLimitQuestion, answer);
    // After No no source is examined, so the refusal is expected only when the answer is Yes.
    if (c.answer == 0 && c.batch.front() == bad) answers_.ExpectMessage(kNotRecognised, 0);
    // Positions count from 1, so 98 is the place just behind the 97 existing tracks.
    window.AddTracks(98, List(c.batch), static_cast<int>(c.batch.size()));
    EXPECT_EQ(Jobs().Record(window.Slot()).TrackCount, c.tracks);
    window.Unload();
    DeleteClosedWindows();
  }
}

// The ISO image is the first track of a mixed-mode disc or none; a refused
// source may end the batch (Cancel) or be skipped (OK).
TEST_F(AudioWindowOnTheEngine, SourcesBecomeTracksByTheirKindAndTheIsoTrackOnlyComesFirst) {
  // Forty blocks of 2048 bytes, which is the length of 40 checked for the ISO track below.
  const std::string iso = sources_.Write("data.iso", std::string(40 * 2048, 'd'));
  ASSERT_TRUE(testing::WriteMp3(Source("half.mp3"), 22050, 2, 1.0));
  ASSERT_TRUE(testing::WriteMp3(Source("full.mp3"), 44100, 2, 1.0));
  ASSERT_TRUE(testing::WriteMp3(Source("mono.mp3"), 44100, 1, 1.0));
  ASSERT_TRUE(testing::WriteWave(Source("mono.wav"), 44100, 1, 1.0));
  ASSERT_TRUE(testing::WriteWma(Source("song.wma"), 44100, 2, 1.0));
  const std::string wave = Source("tone.wav");
  // The two refusals differ in effect. An ISO image behind another track stops the batch, so the
  // Wave after it is not added; an unrecognised file is passed over and the Wave after it still
  // becomes a track.
  struct Case {
    const char* name;
    std::vector<std::string> batch;
    std::vector<const char*> refusals;  // in order, each answered with OK
    std::vector<std::int32_t> kinds;
  } cases[] = {
      {"ISO then Wave", {iso, wave}, {}, {kTrackIso, kTrackWave}},
      {"Wave then ISO", {wave, iso, wave}, {kIsoRule}, {kTrackWave}},
      {"MP3 at 22.05 and 44.1 kHz, WMA",
       {Source("half.mp3"), Source("full.mp3"), Source("song.wma")},
       {},
       {kTrackMp3, kTrackMp3, kTrackWma}},
      {"mono MP3 and mono Wave refused",
       {Source("mono.mp3"), wave, Source("mono.wav")},
       {kNotRecognised, kNotRecognised},
       {kTrackWave}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmJobAudio& window = JobWithTracks(0);
    for (const char* refusal : c.refusals) answers_.ExpectMessage(refusal, 0);
    window.AddTracks(1, List(c.batch), static_cast<int>(c.batch.size()));
    const JobRecord& record = Jobs().Record(window.Slot());
    EXPECT_EQ(Kinds(record), c.kinds);
    // Taking the front is allowed because each case expects at least one track. The pregap of 150
    // sectors is two seconds.
    if (c.kinds.front() == kTrackIso) {
      EXPECT_EQ(record.Tracks[0].Pregap, 150);
      EXPECT_EQ(record.Tracks[0].Length, 40);
    }
    window.Unload();
    DeleteClosedWindows();
  }
}

TEST_F(AudioWindowOnTheEngine, FilesDroppedOnTheListAreAddedUnlessTheJobRuns) {
  frmJobAudio& window = JobWithTracks(1);
  // Sends the events to the viewport, which is where a Qt item view receives drags. The drop is
  // sent even when the enter was refused, so the track count afterwards also shows whether the
  // drop handler itself holds back. The result tells only whether the enter was accepted as a
  // copy.
  const auto drop = [&](const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QWidget* viewport = window.lvwAList()->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    const bool accepted = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &dropped);
    QCoreApplication::processEvents();
    return accepted;
  };
  ASSERT_TRUE(testing::WriteWave(Source("second.wav"), 44100, 2, 2.0));
  EXPECT_TRUE(drop({Source("second.wav"), Source("tone.wav")}));
  const JobRecord& record = Jobs().Record(window.Slot());
  ASSERT_EQ(record.TrackCount, 3);
  EXPECT_EQ(record.Tracks[1].SourcePath, Source("second.wav"));
  EXPECT_EQ(record.Tracks[1].Length, 150);

  // No job is started; the state is set by hand to make the window treat the job as running, and
  // is put back to Idle before teardown.
  Jobs().RunState(window.Slot()).RunState = JobRunStateCode::Recording;
  EXPECT_FALSE(drop({Source("tone.wav")})) << "no drop while the job runs";
  EXPECT_EQ(record.TrackCount, 3);
  Jobs().RunState(window.Slot()).RunState = JobRunStateCode::Idle;
}

// The finder's chosen files come in at the insertion point in their order;
// a name holding a line break cannot stand in the list and is refused.
TEST_F(AudioWindowOnTheEngine, FilesChosenInTheFinderBecomeTracks) {
  ASSERT_TRUE(testing::WriteWave(Source("second.wav"), 44100, 2, 2.0));
  // A valid Wave file, so its refusal can come only from the line break in its name.
  ASSERT_TRUE(testing::WriteWave(Source("odd\nname.wav"), 44100, 2, 1.0));
  int askedKind = 0;
  // Captures a local by reference, so it must not be called after this test; the empty finder set
  // further down replaces it.
  JobWindowServices().findFiles = [&](int kind) {
    askedKind = kind;
    return std::vector<std::string>{Source("second.wav"), Source("odd\nname.wav"),
                                    Source("tone.wav")};
  };
  frmJobAudio& window = JobWithTracks(0);
  answers_.ExpectMessage(kNotRecognised, 0);
  ClickEditButton(window, "btbAddFinder");
  EXPECT_EQ(askedKind, kFindAudio);
  const JobRecord& record = Jobs().Record(window.Slot());
  ASSERT_EQ(record.TrackCount, 2);
  EXPECT_EQ(record.Tracks[0].SourcePath, Source("second.wav"));
  EXPECT_EQ(record.Tracks[1].SourcePath, Source("tone.wav"));

  // Nothing chosen adds nothing.
  JobWindowServices().findFiles = [](int) { return std::vector<std::string>{}; };
  ClickEditButton(window, "btbAddFinder");
  EXPECT_EQ(record.TrackCount, 2);
}

TEST_F(AudioWindowOnTheEngine, ShiftAndCtrlOnTheSpeedLabelGiveTheFixedSpeedList) {
  frmJobAudio& window = JobWithTracks(1);
  QComboBox* speeds = window.cmbSpeed();
  const int before = speeds->count();
  QTest::mouseDClick(window.lblSpeed(), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(speeds->count(), before) << "Shift alone does nothing";
  QTest::mouseDClick(window.lblSpeed(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
  QStringList texts;
  for (int i = 0; i < speeds->count(); ++i) texts << speeds->itemText(i);
  EXPECT_EQ(texts, (QStringList{"16x", "14x", "12x", "10x", "8x", "6x", "4x", "2x", "1x"}));
  EXPECT_EQ(speeds->currentIndex(), 0);
  EXPECT_EQ(Jobs().Record(window.Slot()).WriteSpeed, 16);
  // Index 6 is the seventh entry, "4x": the record takes the speed itself, not the index.
  speeds->setCurrentIndex(6);
  EXPECT_EQ(Jobs().Record(window.Slot()).WriteSpeed, 4);
}

}  // namespace
}  // namespace velto
