#include "app/shell/MainLayout.h"

#include <gtest/gtest.h>

#include <tuple>

namespace velto {
namespace {

auto Fields(const TwipsRect& rect) {
  return std::make_tuple(rect.left, rect.top, rect.width, rect.height);
}
auto Rect(int left, int top, int width, int height) {
  return std::make_tuple(left, top, width, height);
}

TEST(DrivePaneLayout, WithTheJobListTheDriveListTakesWhatTheJobListLeaves) {
  const DrivePaneLayout layout = LayOutDrivePane(3600, 9000, 3000, true);
  EXPECT_EQ(Fields(layout.driveList), Rect(0, 0, 3540, 5940));
  EXPECT_EQ(Fields(layout.splitJobs), Rect(0, 5940, 3540, 60));
  EXPECT_EQ(Fields(layout.jobList), Rect(0, 6000, 3540, 3000));
  EXPECT_EQ(Fields(layout.splitV), Rect(3540, 0, 60, 9000));
}

TEST(DrivePaneLayout, ALowPaneKeepsBothListsAt800Twips) {
  struct Case {
    int paneHeight, jobListHeight, driveList, jobList;
  } cases[] = {
      {4000, 3000, 940, 3000},  // the drive list shrinks first
      {2000, 3000, 800, 1140},  // then the job list gives way
      {1000, 3000, 800, 800},   // both at their least; the pane is too low for them
      {1660, 0, 1600, 800},     // a job list of no height is laid out at 800
  };
  for (const Case& c : cases) {
    const DrivePaneLayout layout = LayOutDrivePane(3000, c.paneHeight, c.jobListHeight, true);
    EXPECT_EQ(layout.driveList.height, c.driveList) << c.paneHeight;
    EXPECT_EQ(layout.jobList.height, c.jobList) << c.paneHeight;
    EXPECT_EQ(layout.jobList.top, c.driveList + kSplitterTwips) << c.paneHeight;
  }
}

TEST(DrivePaneLayout, WithoutTheJobListTheDriveListFillsThePane) {
  const DrivePaneLayout layout = LayOutDrivePane(2600, 7000, 3000, false);
  EXPECT_EQ(Fields(layout.driveList), Rect(0, 0, 2540, 7000));
  EXPECT_EQ(Fields(layout.splitV), Rect(2540, 0, 60, 7000));
}

TEST(DrivePaneSplitter, KeepsThePaneAndTheRestOfTheWindowAt2000Twips) {
  struct Case {
    int x, paneWidth, windowWidth, rightExplorer, expected;
  } cases[] = {
      {300, 3600, 12000, 0, 3870},      // the splitter's middle follows the mouse
      {-3000, 3600, 12000, 0, 1970},    // left limit: 2000 less half the splitter
      {9000, 3600, 12000, 0, 9970},     // right limit: window less 2000
      {9000, 3600, 12000, 1500, 8470},  // a right-aligned explorer pane counts too
      {-3000, 3600, 3000, 0, 970},      // a window too narrow for both: the right limit wins
  };
  for (const Case& c : cases)
    EXPECT_EQ(DragDrivePaneSplitter(c.x, c.paneWidth, c.windowWidth, c.rightExplorer), c.expected)
        << c.x << " " << c.windowWidth;
}

TEST(JobSplitter, LeavesTheDriveListAt770AndTheJobListAt770Twips) {
  struct Case {
    int y, driveList, jobList, newDriveList;
  } cases[] = {
      {300, 5940, 3000, 6210},   // within limits
      {-9000, 5940, 3000, 770},  // up as far as possible: 800 less half the splitter
      {9000, 5940, 3000, 8140},  // down as far as possible: the job list keeps 770 + 30
      {0, 700, 3000, 770},       // an already low drive list is lifted to the limit
  };
  for (const Case& c : cases) {
    const JobSplitterLayout layout = DragJobSplitter(c.y, c.driveList, c.jobList, 3600, 9000);
    EXPECT_EQ(layout.driveListHeight, c.newDriveList) << c.y;
    EXPECT_EQ(Fields(layout.splitJobs), Rect(0, c.newDriveList, 3540, 60)) << c.y;
    EXPECT_EQ(Fields(layout.jobList),
              Rect(0, c.newDriveList + 60, 3540, 9000 - c.newDriveList - 60))
        << c.y;
  }
  // Dragged down to the end, the job list keeps 800 twips.
  EXPECT_EQ(DragJobSplitter(9000, 5940, 3000, 3600, 9000).jobList.height, 800);
}

TEST(ExplorerSplitter, KeepsItsLowerLimitAndMovesAtMostTheClientLess2000) {
  EXPECT_EQ(DragExplorerSplitter(-5000, 3000, kMinimumExplorerPaneTwips, 9000), 2030);
  EXPECT_EQ(DragExplorerSplitter(-5000, 3000, kMinimumExplorerTreeTwips, 9000), 1880);
  EXPECT_EQ(DragExplorerSplitter(500, 3000, kMinimumExplorerPaneTwips, 9000), 3470);
  EXPECT_EQ(DragExplorerSplitter(20000, 3000, kMinimumExplorerPaneTwips, 9000), 9970);
}

TEST(Twips, FifteenToAPixelRounded) {
  EXPECT_EQ(TwipsToPixels(3600), 240);
  EXPECT_EQ(TwipsToPixels(2600), 173);
  EXPECT_EQ(TwipsToPixels(-45), -3);
  EXPECT_EQ(PixelsToTwips(3), 45);
}

}  // namespace
}  // namespace velto
