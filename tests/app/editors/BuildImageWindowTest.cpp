// The image builder: its rules, the build steps against a data job and a
// scripted engine (space, sources, the image made, filled, saved and always
// closed), the modal window running them on its timer to the end messages,
// the tape modes, and the Edit menu's way in through the medium and the
// file.

#include "app/editors/BuildImageWindow.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../engine/EngineTestSupport.h"
#include "../engine/ScriptedDataImage.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/editors/ImageBuild.h"
#include "app/editors/JobWindowHost.h"
#include "app/engine/DataEstimate.h"
#include "app/engine/RecordingSetup.h"
#include "app/shell/EngineResult.h"
#include "common/Clock.h"

namespace velto {
namespace {

// Runs the image builder at three levels: its rules as plain functions, ImageBuild stepped by
// hand, and the window and menu that drive it. Build checks sources and space, has the engine make
// an image, fills it through the scan hook and starts the save; Progress then polls the engine
// until it ends and closes the image. The scripted engine logs its calls in images and takes its
// results from there, while the view's callbacks log what was drawn and measured. Scripted
// results, messages and hooks must be in place before the step that uses them.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using testing::DataImageCall;

constexpr std::int32_t kHandle = 6;
constexpr std::int32_t kTapeUnit = 1009;
constexpr char kNoSpace[] = "Er is onvoldoende vrije ruimte op het station.";
constexpr char kDone[] = "Bewerking met succes voltooid.";

// A data job's window whose entry list finds its sources, or not.
class DataWindow : public testing::FakeJobWindow {
public:
  // Stands in for the job's window, which the build asks to list the entries again before it makes
  // an image. A false sourcesPresent ends the build there with the missing files message.
  explicit DataWindow(int slot) : FakeJobWindow(slot, JobKindData) {}
  bool UpdateEntriesList(const std::string& entries, int index, bool add) override {
    listed.push_back(entries);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(add);
    // The listing leaves the data size in the run state. With dataKB at 0 the job falls back on
    // the minimum estimate, which the space tests count on.
    Jobs().RunState(Slot()).DataKB = dataKB;
    return sourcesPresent;
  }
  void UpdateEntriesTotal() override { ++totals; }

  bool sourcesPresent = true;
  std::int32_t dataKB = 0;
  std::vector<std::string> listed;
  int totals = 0;
};

// What the engine leaves where it saves an image.
void WriteFile(const std::string& path) { std::ofstream(path) << "image"; }

// One call of the view's drawProgress. On the opening call value is -1 and total holds the bar's
// colour instead of an amount.
struct Drawn {
  int value;
  std::int32_t total;
  std::string caption;
};

// Holds the job tables, the scripted engine and the logs that the tests compare. The hooks and
// view callbacks capture this fixture and read its fields when called, so a test may change freeKB
// or scanSucceeds after they are installed.
class ImageBuilder : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    JobWindowServices() = JobWindowHost{};
    SetTimeScaleForTesting(0);
    JobExecutionHooks().goEvents = [](int) {};
    // Notes the image handle found in the run state at the moment of the scan, which shows that
    // the image was made and stored before it is filled.
    JobExecutionHooks().scanJobFiles = [this](int slot, int pass) {
      scans.push_back(pass);
      scannedImage = Jobs().RunState(slot).ImageHandle;
      return scanSucceeds;
    };
    Settings().TempFolder = temp_.File("temp");
    std::filesystem::create_directories(Settings().TempFolder);
    // Emptied so that the front entry can only be what the build under test put there.
    Settings().RecentImages = {};
    // The size of the image in sectors of 2 KB: 1200 sectors are 2400 KB, shown as 2,34MB.
    images.total = 1200;
  }
  void TearDown() override {
    JobWindowServices() = JobWindowHost{};
    JobTablesTest::TearDown();
    SetTimeScaleForTesting(-1);
  }

  // Opens a data job with one entry, ready to build. The fixture owns one window at a time, so a
  // second call destroys the window of the job before.
  int OpenDataJob() {
    const int slot = AllocateJobSlot();
    JobRecord& record = Jobs().Record(slot);
    record.Kind = JobKindData;
    record.EntryCount = 1;
    record.EntryList = "/home/u/foto's|/|";
    record.VolumeLabel = "FOTO";
    record.Publisher = "Uitgever";
    record.DataPreparer = "Samensteller";
    Jobs().RunState(slot).EngineHandle = kHandle;
    window_ = std::make_unique<DataWindow>(slot);
    Jobs().SetWindow(slot, window_.get());
    return slot;
  }

  // The file given here counts for the track and disc modes. For TapeFromDataJob the build
  // replaces it with its own path in the temporary folder.
  BuildImageArguments Arguments(int slot, int mode, int mediaKind = MediaCd) const {
    BuildImageArguments arguments;
    arguments.mode = mode;
    arguments.mediaKind = mediaKind;
    arguments.slot = slot;
    arguments.file = temp_.File(mode == BuildTrackImage ? "foto.iso" : "foto.dcp");
    arguments.caption = "Trackbeeld opbouwen";
    arguments.tapeUnit = kTapeUnit;
    return arguments;
  }
  ImageBuildView View() {
    ImageBuildView view;
    view.drawProgress = [this](int value, std::int32_t total, const std::string& caption) {
      drawn.push_back({value, total, caption});
    };
    view.showFile = [this](const std::string& file) { shownFiles.push_back(file); };
    view.volumeFreeKB = [this](const std::string& path) {
      measured.push_back(path);
      return freeKB;
    };
    return view;
  }
  // The window over the build, run to its end as the caller shows it.
  int RunWindow(const BuildImageArguments& arguments) {
    // The free space comes from the fixture, as in View, but drawing is left to the real window.
    frmBuildImage window(arguments, nullptr, [this](const std::string&) { return freeKB; });
    // The window exists only inside this method, so engine callbacks that press its buttons reach
    // it through this pointer, which is valid just while exec runs.
    windowUnderTest = &window;
    window.exec();
    windowUnderTest = nullptr;
    return window.Result();
  }

  testing::TempFolder temp_;
  testing::ScriptedAnswers answers_;
  testing::ScriptedDataImage images;
  std::unique_ptr<DataWindow> window_;
  frmBuildImage* windowUnderTest = nullptr;
  std::vector<int> scans;
  std::int32_t scannedImage = 0;
  bool scanSucceeds = true;
  std::int32_t freeKB = 1000000;
  std::vector<Drawn> drawn;
  std::vector<std::string> shownFiles;
  std::vector<std::string> measured;
};

// --- Rules ---

TEST(ImageBuildRules, MediaCodesKindsAndSpace) {
  EXPECT_EQ(ImageMediaTypeCode(MediaCd), 5);
  EXPECT_EQ(ImageMediaTypeCode(MediaDvd), 8);
  EXPECT_EQ(ImageMediaTypeCode(MediaBd), 94);
  EXPECT_EQ(ImageMediaTypeCode(0), 8) << "no medium chosen yet: DVD";
  EXPECT_EQ(ImageMediaMode(MediaCd), QZ_MODE_CD);
  EXPECT_EQ(ImageMediaMode(MediaDvd), QZ_MODE_DVD);
  EXPECT_EQ(ImageMediaMode(MediaBd), QZ_MODE_BLU_RAY);
  for (const int mode : {BuildTrackImage, TapeFromDataJob})
    EXPECT_EQ(ImageKindText(mode), "Trackbeeld");
  for (const int mode : {BuildDiscImage, BuildServerImage})
    EXPECT_EQ(ImageKindText(mode), "Disc-Capsule");
  // The space needed is twice the estimate, so the minimum estimate of 300 asks for 600 KB.
  EXPECT_EQ(ImageSpaceNeededKB(MinimumDataEstimate), 600);
  // The result is beyond a signed 32-bit number, whose limit is 2147483647, so the doubling must
  // be done in a wider type.
  EXPECT_EQ(ImageSpaceNeededKB(2000000000), 4000000000) << "no overflow";
  // Sectors of 2 KB become megabytes with a decimal comma: 512 sectors are 1024 KB, hence 1,00MB.
  EXPECT_EQ(ImageProgressText(BuildDiscImage, 512, 1024), "Disc-Capsule: 1,00MB van 2,00MB");
}

// --- The build steps ---

TEST_F(ImageBuilder, ATrackImageIsMadeFilledAndSavedWithTheJobsTexts) {
  const int slot = OpenDataJob();
  // A placeholder that the build replaces with the current date and time, six digits, an
  // underscore and four digits. The expanded text goes to the engine and the run state, while the
  // record keeps the placeholder for the next build.
  Jobs().Record(slot).VolumeLabel = "<DATE_TIME>";
  ImageBuild build(Arguments(slot, BuildTrackImage, MediaBd), View());
  ASSERT_EQ(build.Build(), ImageBuild::Next::Progress);

  EXPECT_EQ(window_->listed, std::vector<std::string>{Jobs().Record(slot).EntryList});
  EXPECT_EQ(window_->totals, 1);
  EXPECT_EQ(measured, std::vector<std::string>{temp_.File("foto.iso")});
  // 94 is the media type code that belongs to MediaBd. The same flags must reach both the making
  // and the saving of the image.
  const std::int32_t writeMode = GetWriteModeFlags(slot, 94);
  ASSERT_EQ(images.Count("QzNewDataImage"), 1);
  const DataImageCall made = images.Named("QzNewDataImage")[0];
  EXPECT_EQ(made.handle, kHandle);
  EXPECT_EQ(made.writeMode, writeMode);
  EXPECT_EQ(made.cacheThreshold, 0);
  // The slot number in both scratch file names keeps builds of different jobs apart in the shared
  // temporary folder.
  EXPECT_EQ(made.treePath, Settings().TempFolder + "/~QzJ" + std::to_string(slot) + "DB.tmp");
  EXPECT_EQ(made.catalogPath, Settings().TempFolder + "/~QzJ" + std::to_string(slot) + "CA.tmp");
  EXPECT_EQ(scans, std::vector<int>{1});
  // 1 is the handle the scripted engine gave out, so the scan saw the new image.
  EXPECT_EQ(scannedImage, 1);

  ASSERT_EQ(images.Count("QzSaveDataImageTrack"), 1);
  const DataImageCall saved = images.Named("QzSaveDataImageTrack")[0];
  EXPECT_EQ(saved.image, 1);
  EXPECT_EQ(saved.file, temp_.File("foto.iso"));
  EXPECT_EQ(saved.writeMode, writeMode);
  EXPECT_TRUE(std::regex_match(saved.texts.volumeLabel, std::regex(R"(\d{6}_\d{4})")));
  EXPECT_EQ(saved.texts.publisher, "Uitgever");
  EXPECT_EQ(saved.texts.preparer, "Samensteller");
  EXPECT_TRUE(std::regex_match(saved.texts.applicationId,
                               std::regex(R"(VeltoDVD 2\.1 - Build \d+\.\d+\.\d{3})")));
  EXPECT_EQ(Jobs().RunState(slot).VolumeText, saved.texts.volumeLabel);
  EXPECT_EQ(Jobs().Record(slot).VolumeLabel, "<DATE_TIME>") << "the job keeps its label";
  EXPECT_EQ(Settings().RecentImages.front(), "") << "only a Disc-Capsule is remembered";

  // The bar is set up first, then the adding of files is announced, and the processing caption
  // comes last, once the save has been started.
  ASSERT_GE(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].value, -1);
  EXPECT_EQ(drawn[0].total, 0xFFC080) << "the bar starts light blue";
  EXPECT_EQ(drawn[1].caption, "Er worden bestanden toegevoegd...");
  EXPECT_EQ(drawn.back().caption, "Bezig met verwerking...");
}

TEST_F(ImageBuilder, TheProgressIsDrawnUntilTheEngineEndsAndTheImageIsClosed) {
  const int slot = OpenDataJob();
  ImageBuild build(Arguments(slot, BuildDiscImage), View());
  ASSERT_EQ(build.Build(), ImageBuild::Next::Progress);
  EXPECT_EQ(Settings().RecentImages.front(), temp_.File("foto.dcp"));
  EXPECT_EQ(images.Count("QzSaveDataImageDisc"), 1);
  // Drops what Build drew, so that the counts below concern Progress alone.
  drawn.clear();

  // The next two polls answer that the engine is busy; after these the scripted engine reports its
  // end, which the third call of Progress meets.
  images.running = {QZ_RUNNING, QZ_RUNNING};
  images.done = 0;
  EXPECT_EQ(build.Progress(false), ImageBuild::Next::Progress);
  EXPECT_TRUE(drawn.empty()) << "nothing done yet, nothing drawn";
  images.done = 600;
  EXPECT_EQ(build.Progress(false), ImageBuild::Next::Progress);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].value, 600);
  EXPECT_EQ(drawn[0].total, 1200);
  // 600 sectors are 1200 KB, and 1200 / 1024 gives 1,17; the total of 1200 sectors gives 2,34.
  EXPECT_EQ(drawn[0].caption, "Disc-Capsule: 1,17MB van 2,34MB");
  // The engine is still saving from the image, so it must stay open until a poll reports the end.
  EXPECT_FALSE(images.openImages.empty());

  images.done = 1200;
  answers_.ExpectMessage(kDone, 0);
  EXPECT_EQ(build.Progress(false), ImageBuild::Next::Close);
  EXPECT_EQ(drawn.back().value, 1200) << "the bar ends full";
  EXPECT_EQ(build.Result(), BuildDiscImage);
  EXPECT_TRUE(images.openImages.empty());
  EXPECT_EQ(Jobs().RunState(slot).ImageHandle, 0);
  // None of the polls asked for a stop, since Progress was called with false each time.
  for (const DataImageCall& poll : images.Named("QzRunningStatus")) {
    EXPECT_EQ(poll.handle, kHandle);
    EXPECT_EQ(poll.abort, 0);
  }
}

// freeKB is what the view reports for the target, and builds tells whether that is enough.
struct SpaceCase {
  const char* name;
  int mode;
  std::int32_t freeKB;
  bool builds;
};

class BuildSpace : public ImageBuilder, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(BuildSpace, NeedsTwiceTheEstimateFree) {
  const SpaceCase& c = GetParam();
  const int slot = OpenDataJob();
  // Pins the estimate at its minimum, without which the limit of 600 KB in the cases would not
  // hold.
  ASSERT_EQ(EstimateDataSectors(0, 0, 0, Jobs().Record(slot).CdFileSystem), MinimumDataEstimate);
  freeKB = c.freeKB;
  const BuildImageArguments arguments = Arguments(slot, c.mode);
  if (!c.builds) answers_.ExpectMessage(arguments.file + "\r\n\r\n" + kNoSpace, 0);
  ImageBuild build(arguments, View());
  const ImageBuild::Next next = build.Build();
  EXPECT_EQ(next == ImageBuild::Next::Progress, c.builds);
  // The space is checked before the engine is called, so a refused build has no image to close.
  EXPECT_EQ(images.Count("QzNewDataImage"), c.builds ? 1 : 0);
  if (!c.builds) EXPECT_EQ(build.Result(), 0);
}

// 600 KB is just enough and 599 is not. A negative answer from the measurement counts as too
// little space, not as a reason to go on.
INSTANTIATE_TEST_SUITE_P(Cases, BuildSpace,
                         ::testing::Values(SpaceCase{"ExactlyTwice", BuildTrackImage, 600, true},
                                           SpaceCase{"OneShort", BuildTrackImage, 599, false},
                                           SpaceCase{"DiscImageOneShort", BuildDiscImage, 599,
                                                     false},
                                           SpaceCase{"Unmeasurable", BuildServerImage, -69, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageBuilder, ATapeImageShortOfSpaceOffersTheOptionsAndTriesTheNewTemporaryFolder) {
  const int slot = OpenDataJob();
  const std::string roomy = temp_.File("roomy");
  std::filesystem::create_directories(roomy);
  std::vector<std::string> pages;
  // Acts as the user who picks another temporary folder on the options page; true reports that the
  // options were changed.
  JobExecutionHooks().showOptionsPage = [&](const std::string& page) {
    pages.push_back(page);
    Settings().TempFolder = roomy;
    return true;
  };
  ImageBuildView view = View();
  view.volumeFreeKB = [&](const std::string& path) {
    measured.push_back(path);
    // A search that starts and ends at position 0 tests whether the path begins with the roomy
    // folder. There 1000 KB covers the 600 needed; elsewhere 10 KB falls short.
    return path.rfind(roomy, 0) == 0 ? 1000 : 10;
  };
  answers_.ExpectMessage("onvoldoende vrije ruimte beschikbaar in map '" + Settings().TempFolder +
                             "' voor de tijdelijke bestanden; 600KB is vereist.",
                         0);
  ImageBuild build(Arguments(slot, TapeFromDataJob), view);
  const std::string first = build.File();
  EXPECT_EQ(first, Settings().TempFolder + "/~QzJ" + std::to_string(slot) + "Cp.dcp");
  ASSERT_EQ(build.Build(), ImageBuild::Next::Progress);
  EXPECT_EQ(pages, std::vector<std::string>{"Tijdelijk"});
  const std::string moved = roomy + "/~QzJ" + std::to_string(slot) + "Cp.dcp";
  // The space is measured again after the change, on the path in the new folder. The save and the
  // file name on show must follow that path too.
  EXPECT_EQ(measured, (std::vector<std::string>{first, moved}));
  EXPECT_EQ(shownFiles, std::vector<std::string>{moved});
  EXPECT_EQ(images.Named("QzSaveDataImageTrack").at(0).file, moved);
}

// Asked once: the same question again could only get the same answer.
TEST_F(ImageBuilder, ATapeImageShortOfSpaceStopsUnlessTheOptionsWereChanged) {
  // One way in which the offer to open the options leads nowhere; a null optionsPage means that
  // the hook is not installed.
  struct Refusal {
    const char* name;
    int answer;  // 0 OK, 1 Cancel
    std::function<bool(const std::string&)> optionsPage;
  };
  const Refusal refusals[] = {
      {"the user declines", 1, [](const std::string&) { return true; }},
      {"no options window to go to", 0, nullptr},
      {"the options are cancelled", 0, [](const std::string&) { return false; }},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const int slot = OpenDataJob();
    freeKB = 10;
    JobExecutionHooks().showOptionsPage = refusal.optionsPage;
    answers_.ExpectMessage("Wilt u nu naar de opties gaan?", refusal.answer);
    ImageBuild build(Arguments(slot, TapeFromDataJob), View());
    EXPECT_EQ(build.Build(), ImageBuild::Next::Close);
    EXPECT_EQ(build.Result(), 0);
    // The build gives up before its first engine call, so nothing was made that needs closing.
    EXPECT_TRUE(images.calls.empty());
  }
}

TEST_F(ImageBuilder, EveryWayABuildFailsClosesTheImageItMade) {
  // arrange sets up the failure, and imagesMade is the number of images that must be closed again:
  // 0 when the build stops before it has one, otherwise 1.
  struct Failure {
    const char* name;
    std::function<void()> arrange;
    const char* message;  // "" none
    int imagesMade;
  };
  const std::vector<Failure> failures = {
      {"missing source", [this] { window_->sourcesPresent = false; },
       "Sommige bestandsgegevens ontbreken of zijn verplaatst.", 0},
      {"no image", [this] { images.newResult = QZ_ERR_FILE; }, "Fout -22 in Qz-engine.", 0},
      {"scan cancelled", [this] { scanSucceeds = false; }, "", 1},
      {"save refused", [this] { images.saveResult = QZ_ERR_NO_FILE; }, "Fout -15 in Qz-engine.", 1},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    // The rounds share one scripted engine, so its log and results are reset here; otherwise the
    // failure of one round would carry over into the next.
    images.calls.clear();
    images.newResult = 1;
    images.saveResult = QZ_OK;
    scanSucceeds = true;
    const int slot = OpenDataJob();
    // Must come after OpenDataJob, which makes the new window that the missing source case
    // changes.
    failure.arrange();
    if (*failure.message) answers_.ExpectMessage(failure.message, 0);
    ImageBuild build(Arguments(slot, BuildTrackImage), View());
    EXPECT_EQ(build.Build(), ImageBuild::Next::Close);
    EXPECT_EQ(build.Result(), 0);
    EXPECT_EQ(images.Count("QzCloseImage"), failure.imagesMade);
    EXPECT_TRUE(images.openImages.empty());
    EXPECT_EQ(Jobs().RunState(slot).ImageHandle, 0);
    // Saves and polls are counted together: a refused save makes one save call and no poll, and
    // the other failures end before the save.
    EXPECT_EQ(images.Count("QzSaveDataImageTrack") + images.Count("QzRunningStatus"),
              failure.name == std::string("save refused") ? 1 : 0);
    CloseJobSlot(slot);
  }
}

TEST_F(ImageBuilder, ABuildLeftRunningIsStoppedAndClosedWhenItEnds) {
  const int slot = OpenDataJob();
  {
    // The inner block destroys the build while the engine is still at work, so the destructor has
    // to end it.
    ImageBuild build(Arguments(slot, BuildTrackImage), View());
    ASSERT_EQ(build.Build(), ImageBuild::Next::Progress);
  }
  const auto polls = images.Named("QzRunningStatus");
  // The destructor polls with the stop flag set and closes the image after that. One poll is
  // enough here because the scripted engine reports its end at once.
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_EQ(polls[0].abort, 1);
  EXPECT_EQ(images.calls.back().name, "QzCloseImage");
  EXPECT_TRUE(images.openImages.empty());
}

// --- The window ---

struct EndCase {
  const char* name;
  int mode;
  std::int32_t running;
  const char* message;  // "" none
  int result;
};

class WindowEnd : public ImageBuilder, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WindowEnd, ShowsTheEndAndClosesTheImage) {
  const EndCase& c = GetParam();
  const int slot = OpenDataJob();
  // Two busy answers and then the final status make the three polls counted below; a fourth would
  // mean that the window went on after the end.
  images.running = {QZ_RUNNING, QZ_RUNNING};
  images.runningAfter = c.running;
  images.done = 300;
  if (*c.message) answers_.ExpectMessage(c.message, 0);
  EXPECT_EQ(RunWindow(Arguments(slot, c.mode)), c.result);
  EXPECT_EQ(images.Count("QzRunningStatus"), 3);
  EXPECT_TRUE(images.openImages.empty());
  EXPECT_EQ(Jobs().RunState(slot).ImageHandle, 0);
}

// A finished build returns its mode and an engine error returns 0. The server image ends without a
// message, and the DVD layout error has a text of its own instead of the general one with the
// error number.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowEnd,
    ::testing::Values(EndCase{"TrackImage", BuildTrackImage, QZ_OK, kDone, BuildTrackImage},
                      EndCase{"DiscCapsule", BuildDiscImage, QZ_OK, kDone, BuildDiscImage},
                      EndCase{"ServerImageTellsNothing", BuildServerImage, QZ_OK, "",
                              BuildServerImage},
                      EndCase{"DvdLayout", BuildDiscImage, QZ_ERR_DVD_LAYOUT,
                              "Gestopt vanwege DVD-indelingsfout VIDEO_TS of AUDIO_TS.", 0},
                      EndCase{"EngineError", BuildTrackImage, QZ_ERR_SOURCE_UNREADABLE,
                              "Fout -1008 tijdens opbouwen van beeldbestand.", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageBuilder, AnnulerenAsksTheEngineToStopAtTheNextTickAndEndsWithoutAMessage) {
  const int slot = OpenDataJob();
  images.running = {QZ_RUNNING, QZ_RUNNING};
  images.runningAfter = QZ_ABORTED;
  int polls = 0;
  // Runs inside the engine's status call, so the press falls in the middle of the second tick.
  // That poll already carries its stop flag of 0, and the request goes out with the third.
  images.onRunningStatus = [&] {
    if (++polls == 2) windowUnderTest->btnCancel->click();
  };
  EXPECT_EQ(RunWindow(Arguments(slot, BuildTrackImage)), 0);
  const auto asked = images.Named("QzRunningStatus");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].abort, 0) << "the press lands during the second tick";
  EXPECT_EQ(asked[2].abort, 1);
  EXPECT_TRUE(images.openImages.empty());
}

TEST_F(ImageBuilder, EscapeAndTheCloseBoxOnlyAskTheBuildToStop) {
  const int slot = OpenDataJob();
  images.running = {QZ_RUNNING, QZ_RUNNING};
  images.runningAfter = QZ_ABORTED;
  int polls = 0;
  images.onRunningStatus = [&] {
    // Only the first poll acts; the later ones let the build run to its end.
    if (++polls != 1) return;
    windowUnderTest->reject();
    EXPECT_FALSE(windowUnderTest->close()) << "the window stays while the build runs";
    // Neither way closes the window. The request is kept in its Tag, and the next poll passes it
    // to the engine as the stop flag.
    EXPECT_EQ(windowUnderTest->Tag(), "1");
  };
  EXPECT_EQ(RunWindow(Arguments(slot, BuildTrackImage)), 0);
  EXPECT_EQ(images.Named("QzRunningStatus").at(1).abort, 1);
}

TEST_F(ImageBuilder, TheWindowShowsWhatItBuilds) {
  const int slot = OpenDataJob();
  // Announced before exec, because the window builds and shows its end message inside that call.
  answers_.ExpectMessage(kDone, 0);
  BuildImageArguments arguments = Arguments(slot, BuildDiscImage);
  arguments.caption = "Disc-Capsule opbouwen";
  frmBuildImage window(arguments, nullptr, [](const std::string&) { return 1000000; });
  EXPECT_EQ(window.windowTitle(), "Disc-Capsule opbouwen");
  EXPECT_EQ(window.lblStrFilename->text(), "Disc-Capsule:");
  EXPECT_EQ(window.lblFilename->text().toStdString(), arguments.file);
  EXPECT_EQ(window.btnCancel->text(), "Annuleren");
  // The title bar offers no close box, which leaves Annuleren as the visible way to stop.
  EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
  window.exec();
  EXPECT_EQ(window.Result(), BuildDiscImage);
}

// --- Tape ---

TEST_F(ImageBuilder, AnImageFileGoesToTapeWithoutABuild) {
  for (const bool written : {true, false}) {
    SCOPED_TRACE(written ? "written" : "failed");
    std::vector<std::string> taped;
    BuildImageArguments arguments = Arguments(0, TapeFromImageFile);
    arguments.file = temp_.Write("master.iso", "data");
    // Stands in for the tape writer and returns whether the tape was written. On success the
    // window's result is 1, not the mode as with the other builds.
    arguments.writeDdpTape = [&](QWidget* window, std::int32_t unit, const std::string& file) {
      EXPECT_NE(window, nullptr);
      EXPECT_EQ(unit, kTapeUnit);
      taped.push_back(file);
      return written;
    };
    if (written) answers_.ExpectMessage(kDone, 0);
    EXPECT_EQ(RunWindow(arguments), written ? 1 : 0);
    EXPECT_EQ(taped, std::vector<std::string>{arguments.file});
    EXPECT_TRUE(std::filesystem::exists(arguments.file)) << "the user's image stays";
  }
  // The file goes to the tape writer as it is, without one data image call in either round.
  EXPECT_TRUE(images.calls.empty());
}

TEST_F(ImageBuilder, ADataJobGoesToTapeThroughATemporaryImageThatIsDeletedAfterwards) {
  const int slot = OpenDataJob();
  const std::string temporary = TapeImagePath(slot);
  images.runningAfter = QZ_OK;
  // The scripted engine writes no file itself, so the poll puts one where the save would have left
  // it.
  images.onRunningStatus = [&] { WriteFile(temporary); };
  std::vector<std::string> taped;
  BuildImageArguments arguments = Arguments(slot, TapeFromDataJob, 0);
  arguments.writeDdpTape = [&](QWidget*, std::int32_t, const std::string& file) {
    // The image must still be there while the tape is written; it is deleted only after the writer
    // returns.
    EXPECT_TRUE(std::filesystem::exists(file));
    taped.push_back(file);
    return true;
  };
  answers_.ExpectMessage(kDone, 0);
  EXPECT_EQ(RunWindow(arguments), 1);
  EXPECT_EQ(taped, std::vector<std::string>{temporary});
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_EQ(images.Named("QzSaveDataImageTrack").at(0).writeMode,
            GetWriteModeFlags(slot, 8) | QZ_MODE_DVD)
      << "built for DVD when no medium was ever chosen";
}

TEST_F(ImageBuilder, AFailedTapeBuildLeavesNoTemporaryImage) {
  const int slot = OpenDataJob();
  const std::string temporary = TapeImagePath(slot);
  images.runningAfter = QZ_ERR_SOURCE_UNREADABLE;
  // Leaves a file behind although the build fails, so that there is something to clean up.
  images.onRunningStatus = [&] { WriteFile(temporary); };
  bool taped = false;
  BuildImageArguments arguments = Arguments(slot, TapeFromDataJob);
  // The assignment both notes the call and returns true. The writer must not be reached, because
  // the build failed.
  arguments.writeDdpTape = [&](QWidget*, std::int32_t, const std::string&) { return taped = true; };
  answers_.ExpectMessage("Fout -1008 tijdens opbouwen van beeldbestand.", 0);
  EXPECT_EQ(RunWindow(arguments), 0);
  EXPECT_FALSE(taped);
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

// --- The Edit menu ---

TEST_F(ImageBuilder, TheMenuAsksForTheMediumAndTheFileThenBuilds) {
  const int slot = OpenDataJob();
  std::vector<std::string> dialogs;
  // The medium dialog is answered here by hand, with its OK button pressed without showing it. The
  // build window that follows is really run, as its timer has to carry the build to the end.
  JobWindowServices().runDialog = [&](QDialog& dialog) {
    dialogs.push_back(dialog.objectName().toStdString());
    if (auto* type = dynamic_cast<frmBuildImageType*>(&dialog)) {
      EXPECT_EQ(type->windowTitle(), "Trackbeeld opbouwen");
      EXPECT_TRUE(type->optCD->isChecked());
      type->optDVD->setChecked(true);
      type->btnOK->click();
      return type->result();
    }
    return dialog.exec();
  };
  const std::string file = temp_.File("foto.udi");
  answers_.ExpectPath(QuestionKind::SaveFile, file);
  answers_.ExpectMessage(kDone, 0);
  EXPECT_EQ(BuildDataImage(slot, BuildTrackImage), BuildTrackImage);
  EXPECT_EQ(dialogs, (std::vector<std::string>{"frmBuildImageType", "frmBuildImage"}));
  // The choice is remembered beyond this build, for later callers that name no medium.
  EXPECT_EQ(LastImageMediaKind(), MediaDvd);
  const DataImageCall saved = images.Named("QzSaveDataImageTrack").at(0);
  EXPECT_EQ(saved.file, file);
  EXPECT_EQ(saved.writeMode, GetWriteModeFlags(slot, 8) | QZ_MODE_DVD);
}

TEST_F(ImageBuilder, TheMenuOffersTheFileTypesOfTheMedium) {
  const int slot = OpenDataJob();
  struct Offer {
    int menuIndex;
    int mediaKind;
    const char* filter;
  };
  // The extension of a track image follows the medium, .iso for CD and .udi for BD, while a disc
  // image is offered as .dcp.
  const Offer offers[] = {
      {BuildTrackImage, MediaCd, "ISO-beeldbestand (*.iso)|*.iso|Alle bestanden (*.*)|*.*|"},
      {BuildTrackImage, MediaBd, "UDF-beeldbestand (*.udi)|*.udi|Alle bestanden (*.*)|*.*|"},
      {BuildDiscImage, MediaDvd, "Disc-Capsule (*.dcp)|*.dcp|Alle bestanden (*.*)|*.*|"},
  };
  for (const Offer& offer : offers) {
    // Expects to see the medium dialog alone: the file question is cancelled right after it, so
    // the build window never opens.
    JobWindowServices().runDialog = [&](QDialog& dialog) {
      auto* type = dynamic_cast<frmBuildImageType*>(&dialog);
      EXPECT_NE(type, nullptr) << "the file dialog is cancelled before any build";
      if (!type) return 0;
      (offer.mediaKind == MediaBd    ? type->OptBD
       : offer.mediaKind == MediaDvd ? type->optDVD
                                     : type->optCD)
          ->setChecked(true);
      type->btnOK->click();
      // Reports the dialog as accepted, which lets the menu go on to the file question.
      return 1;
    };
    answers_.ExpectCancel(QuestionKind::SaveFile);
    EXPECT_EQ(BuildDataImage(slot, offer.menuIndex), 0);
    EXPECT_EQ(answers_.LastQuestion().filter, offer.filter);
  }
  EXPECT_TRUE(images.calls.empty());
}

TEST_F(ImageBuilder, TheMenuStopsOnAnEmptyListOrACancelledMedium) {
  const int slot = OpenDataJob();
  JobWindowServices().runDialog = [](QDialog& dialog) {
    // The cast relies on the medium dialog being the first one the menu opens; cancelling it means
    // that no other follows.
    static_cast<frmBuildImageType&>(dialog).btnCancel->click();
    return 0;
  };
  EXPECT_EQ(BuildDataImage(slot, BuildDiscImage), 0);

  // An empty entry list is met with a message and a result of 0, and the engine is not called.
  Jobs().Record(slot).EntryCount = 0;
  answers_.ExpectMessage("De lijst met taken is leeg.", 0);
  EXPECT_EQ(BuildDataImage(slot, BuildDiscImage), 0);
  EXPECT_TRUE(images.calls.empty());
}

}  // namespace
}  // namespace velto
