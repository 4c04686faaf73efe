/*
 * Tests the logo window's answers to dragged and dropped files, first through free functions that
 * work on plain data, then through a real frmLogo that receives Qt events. The plain tests pass
 * DraggedData values to LogoDragOver and LogoDropJobFile, and DraggedDataOf links the two levels
 * by turning Qt mime data into that struct. The window tests give frmLogo a host whose callbacks
 * count calls or store paths in the fixture, and read the outcome there. Drag and drop tests run
 * processEvents before the final check, because the window may put the work off until the event
 * has returned.
 */
#include "app/shell/LogoWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include "ShellTestApp.h"

namespace velto {
namespace {

// The call runs during static initialization, ahead of the tests. The pointer itself is not read
// again, hence maybe_unused.
[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

struct NameCase {
  const char* path;
  bool jobFile;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of NameCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class JobFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(JobFileNames, AreKnownByTheirLastFourCharactersInAnyCase) {
  EXPECT_EQ(IsJobFileName(GetParam().path), GetParam().jobFile) << GetParam().path;
}

// The ending alone decides: ".qzj" is just long enough with four characters, "qzj" is one short,
// and "/a/bqzj" fails because its last four characters are "bqzj", without the dot. The é checks
// that a multi-byte character before the ending does no harm.
INSTANTIATE_TEST_SUITE_P(Names, JobFileNames,
                         ::testing::Values(NameCase{"/a/Week 12.qzj", true},
                                           NameCase{"/a/WEEK.QZJ", true},
                                           NameCase{"/a/é.QzJ", true}, NameCase{".qzj", true},
                                           NameCase{"/a/b.qzj.bak", false},
                                           NameCase{"/a/bqzj", false}, NameCase{"qzj", false},
                                           NameCase{"", false}, NameCase{"/a/b.qzf", false}));

// Sets hasFiles even for an empty list, so a case without files has to build its DraggedData by
// hand.
DraggedData Files(std::vector<std::string> files, int offered = kDropEffectAll) {
  return {true, std::move(files), offered};
}

// The name labels failures, data and jobOpen are the input, and effect and createDataJob are the
// expected answer.
struct DragCase {
  const char* name;
  DraggedData data;
  bool jobOpen;
  int effect;
  bool createDataJob;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class LogoDrags : public ::testing::TestWithParam<DragCase> {};

TEST_P(LogoDrags, AnswerByWhatIsDragged) {
  const DragCase& c = GetParam();
  const LogoDragAnswer answer = LogoDragOver(c.data, c.jobOpen);
  EXPECT_EQ(answer.effect, c.effect) << c.name;
  EXPECT_EQ(answer.createDataJob, c.createDataJob) << c.name;
}

// One job file is answered with move whether or not a job is open. Other files get no effect, and
// a data job is asked for only if no job is open and the source offers enough: 3, copy and move
// without link, is too little. Data without files still gets move here, although the drop itself
// is refused later.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogoDrags,
    ::testing::Values(
        DragCase{"one job file", Files({"/a/b.qzj"}), false, kDropEffectMove, false},
        DragCase{"one job file, job open", Files({"/a/b.QZJ"}), true, kDropEffectMove, false},
        DragCase{"two job files", Files({"/a/b.qzj", "/a/c.qzj"}), false, kDropEffectNone, true},
        DragCase{"other files", Files({"/a/song.wav"}), false, kDropEffectNone, true},
        DragCase{"other files, job open", Files({"/a/song.wav"}), true, kDropEffectNone, false},
        DragCase{"other files, copy or move only", Files({"/a/song.wav"}, 3), false,
                 kDropEffectNone, false},
        DragCase{"no files", DraggedData{false, {}, kDropEffectAll}, false, kDropEffectMove,
                 false}));

// The path comes back with its letter case unchanged. Two job files give nullopt rather than the
// first of them.
TEST(LogoDrop, OpensOnlyOneJobFile) {
  EXPECT_EQ(LogoDropJobFile(Files({"/a/B.QZJ"})), std::optional<std::string>("/a/B.QZJ"));
  EXPECT_EQ(LogoDropJobFile(Files({"/a/b.qzj", "/a/c.qzj"})), std::nullopt);
  EXPECT_EQ(LogoDropJobFile(Files({"/a/b.txt"})), std::nullopt);
  EXPECT_EQ(LogoDropJobFile(DraggedData{}), std::nullopt);
}

// A web address and a plain text both end in ".qzj" here, yet neither sets hasFiles: what counts
// is a URL that names a local file.
TEST(LogoDrop, OnlyLocalFilesCountAsFiles) {
  QMimeData local;
  local.setUrls({QUrl::fromLocalFile(QStringLiteral("/a/b.qzj"))});
  DraggedData data = DraggedDataOf(&local, Qt::CopyAction | Qt::MoveAction);
  EXPECT_TRUE(data.hasFiles);
  EXPECT_EQ(data.files, (std::vector<std::string>{"/a/b.qzj"}));
  // Qt::CopyAction is 1 and Qt::MoveAction is 2, so the offered set is 3.
  EXPECT_EQ(data.offeredEffects, 3);

  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/b.qzj"))});
  EXPECT_FALSE(DraggedDataOf(&web, Qt::CopyAction).hasFiles);
  QMimeData text;
  text.setText(QStringLiteral("/a/b.qzj"));
  EXPECT_FALSE(DraggedDataOf(&text, Qt::CopyAction).hasFiles);
}

TEST(LogoPlace, CentresThePicture) {
  // Half the spare room on each axis: (600 - 296) / 2 = 152 and (400 - 196) / 2 = 102.
  EXPECT_EQ(CentredPlace(QSize(600, 400), QSize(296, 196)), QPoint(152, 102));
  // A picture larger than the window gets a negative place, (200 - 296) / 2 = -48, so it overhangs
  // equally on opposite sides instead of being pinned to the corner.
  EXPECT_EQ(CentredPlace(QSize(200, 100), QSize(296, 196)), QPoint(-48, -48));
}

// ---- the window ---------------------------------------------------------------

class LogoWindowTest : public ::testing::Test {
protected:
  // The callbacks capture this and write to the fixture's members, so a window must not outlive
  // its fixture. The size of 400 by 300 is what the centring test below calculates with.
  LogoWindowTest() {
    LogoWindowHost host;
    host.jobOpen = [this] { return jobOpen; };
    host.newDataJob = [this] { ++newDataJobs; };
    host.openJobFile = [this](const std::string& path) { opened.push_back(path); };
    host.focusDriveList = [this] { ++driveListFocused; };
    window = std::make_unique<frmLogo>(host);
    window->resize(400, 300);
    window->show();
  }

  // The caller must keep the returned data alive as long as an event uses it, because Qt's drag
  // events hold just a plain pointer to it.
  static std::unique_ptr<QMimeData> FileData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
  }

  // A drag move as the drag under way delivers it (the application passes
  // moves only to the target of an entered drag).
  bool DragMove(const QMimeData* data, Qt::DropActions offered) {
    QDragMoveEvent event(QPoint(10, 10), offered, data, Qt::LeftButton, Qt::NoModifier);
    // QWidget declares event() protected while QObject has it public, hence the cast. The call is
    // virtual, so it still reaches the window's own handlers, but it bypasses QApplication.
    static_cast<QObject*>(window.get())->event(&event);
    return event.isAccepted();
  }

  // Read by the host callback at the time of the call, so a test can change it after the window
  // has been built.
  bool jobOpen = false;
  int newDataJobs = 0;
  int driveListFocused = 0;
  std::vector<std::string> opened;
  // Declared last and therefore destroyed first, while the members its callbacks write to still
  // exist.
  std::unique_ptr<frmLogo> window;
};

// One enter and two moves carry the same unsuitable files, yet a single data job may result. A
// drag sends moves continually, so a job for each event would flood the program.
TEST_F(LogoWindowTest, DraggingOtherFilesMakesOneDataJobAfterTheDragEvent) {
  auto data = FileData({QStringLiteral("/a/b.qzj"), QStringLiteral("/a/c.qzj")});
  const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QDragEnterEvent enter(QPoint(10, 10), all, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  EXPECT_FALSE(DragMove(data.get(), all));
  EXPECT_FALSE(DragMove(data.get(), all));
  EXPECT_EQ(newDataJobs, 0);  // never inside the drag event
  QApplication::processEvents();
  EXPECT_EQ(newDataJobs, 1);
}

TEST_F(LogoWindowTest, ADroppedJobFileIsOpenedAndTheDropIsACopy) {
  auto data = FileData({QStringLiteral("/jobs/WEEK.QZJ")});
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(QPoint(10, 10), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  // The drag is answered with move, but the drop below reports copy. A source that is told move
  // may delete its original, which would remove the job file just opened.
  EXPECT_EQ(enter.dropAction(), Qt::MoveAction);

  QDropEvent drop(QPointF(10, 10), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  QApplication::processEvents();
  EXPECT_EQ(opened, (std::vector<std::string>{"/jobs/WEEK.QZJ"}));
}

// The move is accepted because data without files gets the move effect; the refusal comes at the
// drop. As the drop is not accepted, the source has no reason to remove its data.
TEST_F(LogoWindowTest, OtherDroppedDataIsRefusedAndKeptBySource) {
  QMimeData text;
  text.setText(QStringLiteral("some text"));
  EXPECT_TRUE(DragMove(&text, Qt::MoveAction));
  QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  EXPECT_FALSE(drop.isAccepted());
  // Lets a postponed opening happen, so that the empty list below proves something.
  QApplication::processEvents();
  EXPECT_TRUE(opened.empty());
}

// The event is sent directly, so the test does not depend on the window being active on the
// desktop. There is no processEvents here: the callback has to run inside the handler.
TEST_F(LogoWindowTest, TheFocusGoesOnToTheDriveList) {
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(window.get(), &focus);
  EXPECT_EQ(driveListFocused, 1);
}

TEST_F(LogoWindowTest, APictureSmallerThanTheWindowIsCentred) {
  QImage logo(296, 196, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  window->SetPicture(logo);
  // In the 400 by 300 window, (400 - 296) / 2 and (300 - 196) / 2 both give 52.
  EXPECT_EQ(window->imgSplash->geometry(), QRect(QPoint(52, 52), QSize(296, 196)));
}

}  // namespace
}  // namespace velto
