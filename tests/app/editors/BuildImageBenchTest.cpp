// The image builder with the engine stand-in: a data job's folder and file
// saved as an ISO track image that a reader of ISO 9660 recognises, with the
// volume label and the publisher the job gave, and the engine's image
// closed at the end; a whole-disc image described on the medium chosen.

#include <gtest/gtest.h>

#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../engine/EngineTestSupport.h"
#include "EventWait.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/editors/ImageBuild.h"
#include "app/shell/EngineStart.h"
#include "common/Clock.h"
#include "platform/bench/ImageFile.h"
#include "platform/bench/Media.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

constexpr double kTimeScale = 0.01;
constexpr int kSector = 2048;

// The bytes of an image file at an offset.
std::string ReadAt(const std::string& path, std::streamoff offset, std::size_t count) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(count, '\0');
  file.seekg(offset);
  file.read(bytes.data(), static_cast<std::streamsize>(count));
  return file ? bytes : std::string();
}

class ImageBuildOnTheBench : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    ::setenv("VELTODVD_BENCH", data_.Folder().File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    std::string error;
    ASSERT_TRUE(engine_.Load(std::string(), &error)) << error;
    EngineStartHost host;
    host.debugMode = true;
    host.letEventsRun = [](int) {};
    ASSERT_TRUE(InitEngineAndScanBuses(engine_, Drives(), false, host));
    handle_ = engine_.QzOpenHandle();
    ASSERT_GE(handle_, 0);
    JobExecutionHooks().engine = [this] { return &engine_; };
    JobExecutionHooks().goEvents = [](int) {};
    const std::string source = data_.Folder().Write("bron/verslag.txt", "verslag van de dag");
    JobExecutionHooks().scanJobFiles = [this, source](int slot, int) {
      const std::int32_t image = Jobs().RunState(slot).ImageHandle;
      filledImage_ = image;
      return engine_.QzAddFolder(image, "/", 16, 0, 0) >= 0 &&
             engine_.QzAddFolder(image, "/VERSLAG/", 16, 0, 0) >= 0 &&
             engine_.QzAddFile(image, "/VERSLAG/verslag.txt", source.c_str(), 32, 18, 0, 0) >= 0;
    };
    Settings().TempFolder = data_.Folder().File("temp");
    std::filesystem::create_directories(Settings().TempFolder);
  }
  void TearDown() override {
    engine_.QzCloseHandle(handle_);
    EndEngine(engine_, Drives());
    JobTablesTest::TearDown();
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  // Builds the data job into the file and runs the build to its end.
  ImageBuild::Next BuildInto(int slot, int mode, int mediaKind, const std::string& file) {
    BuildImageArguments arguments;
    arguments.mode = mode;
    arguments.mediaKind = mediaKind;
    arguments.slot = slot;
    arguments.file = file;
    ImageBuildView view;
    view.volumeFreeKB = [](const std::string&) { return 1000000; };
    ImageBuild build(arguments, view);
    EXPECT_EQ(build.Build(), ImageBuild::Next::Progress);
    ImageBuild::Next next = ImageBuild::Next::Progress;
    testing::RunEventsUntil(
        [&] {
          next = build.Progress(false);
          return next != ImageBuild::Next::Progress;
        },
        testing::kHangLimitMs, 5);
    EXPECT_EQ(build.Result(), mode);
    return next;
  }

  testing::ScopedDataFolder data_;
  testing::ScriptedAnswers answers_;
  qz::QzEngineClient engine_;
  std::int32_t handle_ = -1;
  std::int32_t filledImage_ = 0;  // the engine's image the last build filled
};

TEST_F(ImageBuildOnTheBench, ADataJobBecomesAnIsoTrackImage) {
  const int slot = OpenJob(JobKindData);
  JobRecord& record = Jobs().Record(slot);
  record.EntryCount = 1;
  record.VolumeLabel = "VERSLAG";
  // Longer than the engine's usual text buffers.
  record.Publisher = "Uitgeverij van de dag en van de nacht te Amsterdam";
  Jobs().RunState(slot).EngineHandle = handle_;

  const std::string file = data_.Folder().File("verslag.iso");
  answers_.ExpectMessage("Bewerking met succes voltooid.", 0);
  ASSERT_EQ(BuildInto(slot, BuildTrackImage, MediaCd, file), ImageBuild::Next::Close);

  // The primary volume descriptor: its mark, label and publisher.
  const std::streamoff descriptor = 16 * kSector;
  EXPECT_EQ(ReadAt(file, descriptor, 6),
            "\x01"
            "CD001");
  EXPECT_EQ(ReadAt(file, descriptor + 40, 7), "VERSLAG");
  EXPECT_EQ(ReadAt(file, descriptor + 318, 51),
            "UITGEVERIJ VAN DE DAG EN VAN DE NACHT TE AMSTERDAM ");
  EXPECT_EQ(Jobs().RunState(slot).ImageHandle, 0);
  EXPECT_LT(engine_.QzAddFolder(filledImage_, "/", 16, 0, 0), 0) << "the image is closed";
}

// The data fit a CD, yet a whole-disc image built for a DVD or a BD is one.
TEST_F(ImageBuildOnTheBench, AWholeDiscImageIsDescribedOnTheMediumChosen) {
  const int slot = OpenJob(JobKindData);
  Jobs().Record(slot).EntryCount = 1;
  Jobs().Record(slot).VolumeLabel = "VERSLAG";
  Jobs().RunState(slot).EngineHandle = handle_;
  const struct {
    int mediaKind;
    int mediaType;
  } cases[] = {{MediaCd, bench::kCdR}, {MediaDvd, bench::kDvdR}, {MediaBd, bench::kBdR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mediaKind);
    const std::string file = data_.Folder().File("verslag" + std::to_string(c.mediaKind) + ".dcp");
    answers_.ExpectMessage("Bewerking met succes voltooid.", 0);
    ASSERT_EQ(BuildInto(slot, BuildDiscImage, c.mediaKind, file), ImageBuild::Next::Close);
    bench::ImageLayout layout;
    ASSERT_EQ(bench::DescribeImage(file, layout), 1);
    EXPECT_EQ(layout.disc.mediaType, c.mediaType);
  }
}

}  // namespace
}  // namespace velto
