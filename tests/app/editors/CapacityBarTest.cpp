/*
 * Checks how a job's size and the recorders at hand become a capacity bar, and how that bar
 * reaches the screen. An input filled by hand is turned into a scale, then into a plan whose
 * positions count sectors, and only painting converts those into pixels. That split lets the plan
 * tests compare plain numbers and strings without drawing. Two tests instead go through the shared
 * job slots, drive table and settings, so they reset that state before use and clean up after it.
 */
#include "app/editors/CapacityBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

#include "app/engine/JobSlots.h"
#include "app/shell/DriveTable.h"

namespace velto {
namespace {

// Keeps one QApplication alive for the whole run: GoogleTest calls SetUp before the first test and
// TearDown after the last, so the application is neither created during static initialisation nor
// destroyed after main returns.
class EditorsTestApp : public ::testing::Environment {
public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

private:
  int argc_ = 1;
  // Must stay above argv_, which stores its address, and must be a writable array because argv
  // takes char*. QApplication keeps using argc and argv while it lives, so all three are members
  // rather than locals of SetUp.
  char name_[16] = "editors-test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
// Registration has to happen before RUN_ALL_TESTS, which the initialiser of a namespace-scope
// variable achieves. GoogleTest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] const auto* app = ::testing::AddGlobalTestEnvironment(new EditorsTestApp);

// The default width of 9000 twips lies above both label limits, 6000 and 4500, so tests that pass
// no width see every label.
CapacityBarInput Input(std::int32_t kind, bool dvd, bool ddcd, int widthTwips = 9000) {
  CapacityBarInput input;
  input.kind = kind;
  input.hasDvdRecorder = dvd;
  input.hasDdcdRecorder = ddcd;
  input.widthTwips = widthTwips;
  return input;
}

// Flattening the lines into a vector lets one EXPECT_EQ check count, order and values together.
std::vector<std::int32_t> Positions(const std::vector<CapacityLine>& lines) {
  std::vector<std::int32_t> positions;
  for (const CapacityLine& line : lines) positions.push_back(line.position);
  return positions;
}

std::vector<std::string> Labels(const std::vector<CapacityLine>& lines) {
  std::vector<std::string> labels;
  for (const CapacityLine& line : lines) labels.push_back(line.label);
  return labels;
}

// For a data job a DVD recorder outranks a DDCD recorder, and without either the CD scale applies.
// Audio and video CD jobs stay on the CD scale whatever recorder is present.
TEST(CapacityScale, FollowsTheRecordersOnlyForDataJobs) {
  const struct {
    std::int32_t kind;
    bool dvd, ddcd;
    std::int32_t endMark, margin, step;
  } cases[] = {
      {JobKindData, true, true, 2300000, 40000, 307200},
      {JobKindData, true, false, 2300000, 40000, 307200},
      {JobKindData, false, true, 720000, 20000, 102400},
      {JobKindData, false, false, 360000, 10000, 51200},
      {JobKindAudio, true, true, 360000, 10000, 51200},
      {JobKindVideoCd, true, false, 360000, 10000, 51200},
  };
  for (const auto& c : cases) {
    const CapacityScale scale = CapacityScaleFor(Input(c.kind, c.dvd, c.ddcd));
    EXPECT_EQ(scale.endMark, c.endMark) << c.kind << c.dvd << c.ddcd;
    EXPECT_EQ(scale.margin, c.margin) << c.kind << c.dvd << c.ddcd;
    EXPECT_EQ(scale.tickStep, c.step) << c.kind << c.dvd << c.ddcd;
  }
}

TEST(CapacityBarPlan, DataJobOnTheDvdScale) {
  CapacityBarInput input = Input(JobKindData, true, false);
  input.sectors = 250307;
  input.text = "3 objecten";
  const CapacityBarPlan plan = PlanCapacityBar(input);
  EXPECT_EQ(plan.text, "3 objecten");
  // The scale is end mark plus margin, 2300000 + 40000, while the bar stops after half the margin,
  // at 2320000.
  EXPECT_EQ(plan.scaleWidth, 2340000);
  EXPECT_EQ(plan.barEnd, 2320000);
  EXPECT_EQ(plan.used, 250307);
  // Ticks are multiples of the step that still fit: 7 x 307200 = 2150400, and an eighth at 2457600
  // would pass the scale's end.
  EXPECT_EQ(Positions(plan.ticks), (std::vector<std::int32_t>{307200, 614400, 921600, 1228800,
                                                              1536000, 1843200, 2150400}));
  // With 2048-byte sectors 512 make one MB, so 307200 / 512 gives 600MB. Thousands are separated
  // by a dot.
  EXPECT_EQ(Labels(plan.ticks), (std::vector<std::string>{"600MB", "1.200MB", "1.800MB", "2.400MB",
                                                          "3.000MB", "3.600MB", "4.200MB"}));
  EXPECT_EQ(Positions(plan.marks), (std::vector<std::int32_t>{360000, 2300000}));
  EXPECT_EQ(Labels(plan.marks), (std::vector<std::string>{"CD", "DVD"}));
}

TEST(CapacityBarPlan, DataJobOnTheDdcdAndCdScales) {
  const CapacityBarPlan ddcd = PlanCapacityBar(Input(JobKindData, false, true));
  EXPECT_EQ(ddcd.scaleWidth, 740000);
  EXPECT_EQ(ddcd.barEnd, 730000);
  // The seventh tick, 716800, falls just before the DDCD mark at 720000; the next, 819200, would
  // lie beyond the scale width of 740000.
  EXPECT_EQ(Positions(ddcd.ticks),
            (std::vector<std::int32_t>{102400, 204800, 307200, 409600, 512000, 614400, 716800}));
  EXPECT_EQ(Labels(ddcd.marks), (std::vector<std::string>{"CD", "DDCD"}));
  EXPECT_EQ(Positions(ddcd.marks), (std::vector<std::int32_t>{360000, 720000}));

  const CapacityBarPlan cd = PlanCapacityBar(Input(JobKindData, false, false));
  EXPECT_EQ(cd.scaleWidth, 370000);
  EXPECT_EQ(Labels(cd.ticks), (std::vector<std::string>{"100MB", "200MB", "300MB", "400MB", "500MB",
                                                        "600MB", "700MB"}));
  EXPECT_EQ(Labels(cd.marks), std::vector<std::string>{"CD"});
}

TEST(CapacityBarPlan, AudioJobsKeepTheCdScaleWithMinuteTicks) {
  const CapacityBarPlan plan = PlanCapacityBar(Input(JobKindAudio, true, true));
  EXPECT_EQ(plan.scaleWidth, 370000);
  // Audio ticks count time at 75 sectors a second: 10 x 60 x 75 = 45000. The eighth lands exactly
  // on the CD mark at 360000 and is still included.
  EXPECT_EQ(Positions(plan.ticks), (std::vector<std::int32_t>{45000, 90000, 135000, 180000, 225000,
                                                              270000, 315000, 360000}));
  EXPECT_EQ(plan.ticks.front().label, "10:00");
  EXPECT_EQ(plan.ticks.back().label, "80:00");
  EXPECT_EQ(Labels(plan.marks), std::vector<std::string>{"CD"});
}

TEST(CapacityBarPlan, LabelsGiveWayInNarrowPictures) {
  // Tick labels need more than 6000 twips.
  EXPECT_EQ(PlanCapacityBar(Input(JobKindData, false, false, 6000)).ticks[0].label, "");
  EXPECT_EQ(PlanCapacityBar(Input(JobKindData, false, false, 6001)).ticks[0].label, "100MB");
  // The CD and DDCD labels go below 4500 twips, but only beside a DVD recorder.
  EXPECT_EQ(Labels(PlanCapacityBar(Input(JobKindData, true, true, 4499)).marks),
            (std::vector<std::string>{"", "", "DVD"}));
  EXPECT_EQ(Labels(PlanCapacityBar(Input(JobKindData, true, true, 4500)).marks),
            (std::vector<std::string>{"CD", "DDCD", "DVD"}));
  EXPECT_EQ(Labels(PlanCapacityBar(Input(JobKindData, false, true, 1000)).marks),
            (std::vector<std::string>{"CD", "DDCD"}));
}

// A capacity of 0 means no blank was reported and gives no line. The second entry is the DDCD one,
// and the remaining lines keep the order of the input.
TEST(CapacityBarPlan, RedLinesOnlyForReportedBlanks) {
  CapacityBarInput input = Input(JobKindData, true, false);
  EXPECT_TRUE(PlanCapacityBar(input).blankLines.empty());
  input.lastBlanks = {333000, 700000, 2295104, 0};
  // The DDCD blank counts only beside a DDCD recorder.
  EXPECT_EQ(PlanCapacityBar(input).blankLines, (std::vector<std::int32_t>{333000, 2295104}));
  input.hasDdcdRecorder = true;
  EXPECT_EQ(PlanCapacityBar(input).blankLines,
            (std::vector<std::int32_t>{333000, 700000, 2295104}));
  // A blank beyond the scale is not on the picture.
  EXPECT_EQ(PlanCapacityBar(Input(JobKindAudio, false, false)).blankLines.size(), 0u);
  CapacityBarInput audio = Input(JobKindAudio, false, false);
  // The third value, 2295104, lies far outside the CD scale of 370000, so only the first is left.
  audio.lastBlanks = {359849, 0, 2295104, 0};
  EXPECT_EQ(PlanCapacityBar(audio).blankLines, std::vector<std::int32_t>{359849});
}

TEST(CapacityBarPlan, TheInputOfAJobComesFromTheDriveTableAndSettings) {
  Jobs().ResetAll();
  Drives().Clear();
  Jobs().Record(1).Kind = JobKindData;
  // Four different values make a shifted or incomplete copy show up; the last is checked below.
  Settings().LastBlankCapacities = {1, 2, 3, 4};
  Drives().Add(DriveInfo{}, KindDvdR);
  CapacityBarInput input = CapacityInputFor(1, 99, "tekst", 7000);
  EXPECT_TRUE(input.hasDvdRecorder);
  EXPECT_FALSE(input.hasDdcdRecorder);
  EXPECT_EQ(input.kind, JobKindData);
  EXPECT_EQ(input.lastBlanks[3], 4);
  // Without this the DVD recorder would still be in the table and the next input would report both
  // kinds.
  Drives().Clear();
  Drives().Add(DriveInfo{}, KindDdcdRw);
  input = CapacityInputFor(1, 99, "tekst", 7000);
  EXPECT_FALSE(input.hasDvdRecorder);
  EXPECT_TRUE(input.hasDdcdRecorder);
  Drives().Clear();
  Settings().LastBlankCapacities = {};
  Jobs().ResetAll();
}

TEST(PaintCapacityBar, FillsTheUsedPartAndDrawsTheBlankLines) {
  // At 15 twips a pixel this width equals the 370 pixels of the image. It is also below the 6000
  // twips that tick labels need, so no tick text can cover the pixels sampled below.
  CapacityBarInput input = Input(JobKindData, false, false, 370 * 15);
  input.sectors = 180000;
  input.lastBlanks = {300000, 0, 0, 0};
  const CapacityBarPlan plan = PlanCapacityBar(input);

  QPalette palette;
  palette.setColor(QPalette::Button, QColor(200, 200, 200));
  palette.setColor(QPalette::Light, QColor(255, 255, 255));
  palette.setColor(QPalette::ButtonText, QColor(0, 0, 0));
  // A new QImage has undefined contents, so the grey found above the bar shows that the painting
  // fills the background too.
  QImage image(370, 60, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&image);
    PaintCapacityBar(painter, image.rect(), plan, palette);
  }
  // One pixel a thousand sectors; the bar runs from y 30 to 43.
  const int middle = 36;
  EXPECT_EQ(image.pixelColor(100, middle), QColor(255, 255, 255));  // used
  EXPECT_EQ(image.pixelColor(250, middle), QColor(200, 200, 200));  // empty
  EXPECT_EQ(image.pixelColor(300, middle), QColor(Qt::red));        // last CD blank
  EXPECT_EQ(image.pixelColor(250, 2), QColor(200, 200, 200));       // above the bar
}

TEST(DrawCapacityBar, KeepsThePlanForItsPicture) {
  Jobs().ResetAll();
  Drives().Clear();
  Jobs().Record(1).Kind = JobKindAudio;
  CapacityBarBox box;
  // 600 pixels at 15 twips each give the 9000 twips on which the label check relies.
  box.resize(600, 60);
  DrawCapacityBar(box, 1, 45000, "1 track");
  EXPECT_EQ(box.Plan().text, "1 track");
  EXPECT_EQ(box.Plan().used, 45000);
  EXPECT_EQ(box.Plan().ticks.front().label, "10:00");  // 9000 twips wide: labelled
  Jobs().ResetAll();
}

}  // namespace
}  // namespace velto
