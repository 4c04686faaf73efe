/*
 * Checks the progress bar in two layers. PlanProgress is tested as plain arithmetic, from a table
 * of values, totals and caption widths to the expected plan. DrawProgress is then tested on a
 * ProgressBox by reading pixels back from its picture. In most of these tests a call with value -1
 * prepares the box first, and the later calls draw the bar over it.
 */
#include "app/shell/Progress.h"

#include <gtest/gtest.h>

#include "ShellTestApp.h"

namespace velto {
namespace {

// The variable exists to run the call before main; GoogleTest owns the environment, so nothing
// here deletes it.
[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

TEST(PlanProgress, WhatEachCallDraws) {
  const int width = 400;
  const int narrow = 100;  // a caption that leaves room for the percentage
  const struct {
    const char* what;
    int value;
    int total;
    int captionPixels;
    bool captionEmpty;
    ProgressPlan expected;
  } cases[] = {
      {"no total", 5, 0, narrow, false, {}},
      {"past the total: full, no percentage",
       7,
       5,
       narrow,
       false,
       {true, 400, 100, true, false, false, "100%"}},
      {"below 1 %: one decimal", 1, 200, narrow, false, {true, 2, 0.5, true, true, false, "0,5%"}},
      {"no caption: the bar alone", 150, 200, 0, true, {true, 300, 75, false, false, true, "75%"}},
      {"half", 100, 200, narrow, false, {true, 200, 50, true, true, false, "50%"}},
      {"a wide caption: the percentage alone, centred",
       100,
       200,
       370,
       false,
       {true, 200, 50, false, true, true, "50%"}},
      {"nothing done yet", 0, 200, narrow, false, {true, 0, 0, true, false, false, "0,0%"}},
      {"rounded to whole percents",
       2,
       3,
       narrow,
       false,
       {true, 266, 200.0 / 3, true, true, false, "67%"}},
  };
  // The bar end is the share of the width, cut down: 2 of 3 on 400 pixels is 266.67 and gives 266,
  // while the text rounds 66.67 to "67%".
  for (const auto& c : cases) {
    const ProgressPlan plan =
        PlanProgress(width, c.value, c.total, c.captionPixels, c.captionEmpty);
    EXPECT_EQ(plan.draws, c.expected.draws) << c.what;
    // A plan that draws nothing leaves its other fields without meaning, so they are not compared.
    if (!plan.draws) continue;
    EXPECT_EQ(plan.barEnd, c.expected.barEnd) << c.what;
    EXPECT_DOUBLE_EQ(plan.percent, c.expected.percent) << c.what;
    EXPECT_EQ(plan.showCaption, c.expected.showCaption) << c.what;
    EXPECT_EQ(plan.showPercent, c.expected.showPercent) << c.what;
    // The position of the percentage matters only when it is shown.
    if (plan.showPercent) EXPECT_EQ(plan.percentCentred, c.expected.percentCentred) << c.what;
    EXPECT_EQ(plan.percentText, c.expected.percentText) << c.what;
  }
}

class DrawProgressTest : public ::testing::Test {
protected:
  DrawProgressTest() {
    box.resize(300, 20);
    box.SetForeColor(Qt::blue);
  }
  QColor At(int x) const { return box.Picture().pixelColor(x, 1); }
  QColor Face() const { return box.palette().color(QPalette::Button); }

  ProgressBox box;
};

TEST_F(DrawProgressTest, StartingClearsTheBoxAndKeepsTheBarColour) {
  DrawProgress(box, -1, 0, "Bezig met opnemen");
  EXPECT_EQ(box.Picture().size(), QSize(300, 20));
  EXPECT_EQ(At(299), Face());
  EXPECT_EQ(box.ForeColor(), QColor(Qt::blue));
}

TEST_F(DrawProgressTest, AStartWithATotalTakesItAsTheBarColour) {
  // With value -1 the third argument is a colour instead of a total, and 0 keeps the present
  // colour. The low byte is red, so 0x0000FF becomes (255, 0, 0).
  DrawProgress(box, -1, 0x0000FF, "");  // red as a colour code (0x00BBGGRR)
  EXPECT_EQ(box.ForeColor(), QColor(255, 0, 0));
  DrawProgress(box, 150, 200, "");
  EXPECT_EQ(At(0), QColor(255, 0, 0));
}

TEST_F(DrawProgressTest, TheBarEndsAtItsShareOfTheWidth) {
  DrawProgress(box, -1, 0, "");
  DrawProgress(box, 150, 200, "");
  EXPECT_EQ(At(0), QColor(Qt::blue));
  // 300 * 150 / 200 = 225, so columns 0 to 224 are filled and 225 is the first one left in the
  // face colour.
  EXPECT_EQ(At(224), QColor(Qt::blue));
  EXPECT_EQ(At(225), Face());
  EXPECT_EQ(box.ForeColor(), QColor(Qt::blue));
}

TEST_F(DrawProgressTest, NoTotalDrawsNothing) {
  DrawProgress(box, -1, 0, "");
  DrawProgress(box, 100, 200, "");
  const QImage before = box.Picture();
  DrawProgress(box, 5, 0, "Tekst");
  EXPECT_EQ(box.Picture(), before);
}

TEST_F(DrawProgressTest, TheCaptionAndPercentageAreDrawnOverTheBar) {
  DrawProgress(box, -1, 0, "");
  DrawProgress(box, 300, 300, "");
  const QImage bare = box.Picture();
  DrawProgress(box, 299, 300, "Opnemen");
  EXPECT_NE(box.Picture(), bare);  // the texts
}

}  // namespace
}  // namespace velto
