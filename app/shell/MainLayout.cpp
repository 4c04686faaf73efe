/*
 * Turns pane sizes and mouse positions into twips rectangles and splitter positions, by arithmetic
 * that keeps no state between calls. The drag functions clamp the mouse step first and take off
 * half the splitter afterwards, so a result can end 30 twips under its limit.
 */
#include "MainLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace velto {
namespace {

// The splitter's middle follows the mouse, so half its thickness comes off.
constexpr int kHalfSplitterTwips = kSplitterTwips / 2;

}  // namespace

void PlaceInTwips(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                       TwipsToPixels(height));
}

DrivePaneLayout LayOutDrivePane(int paneWidth, int paneHeight, int jobListHeight,
                                bool jobListShown) {
  DrivePaneLayout layout;
  const int listWidth = paneWidth - kSplitterTwips;
  layout.splitV = {listWidth, 0, kSplitterTwips, paneHeight};
  if (!jobListShown) {
    layout.driveList = {0, 0, listWidth, paneHeight};
    return layout;
  }
  // Pane 6000 high, job list 2000: the drive list gets 3940 and the job list 2000 again. In a pane
  // lower than 1660 the minimums win and the lists run past its bottom.
  const int driveListHeight =
      std::max(kMinimumListTwips, paneHeight - jobListHeight - kSplitterTwips);
  const int newJobListHeight =
      std::max(kMinimumListTwips, paneHeight - driveListHeight - kSplitterTwips);
  layout.driveList = {0, 0, listWidth, driveListHeight};
  layout.jobList = {0, driveListHeight + kSplitterTwips, listWidth, newJobListHeight};
  layout.splitJobs = {0, driveListHeight, listWidth, kSplitterTwips};
  return layout;
}

int DragDrivePaneSplitter(int x, int paneWidth, int windowWidth, int rightExplorerWidth) {
  if (paneWidth + x < kMinimumPaneTwips) x = kMinimumPaneTwips - paneWidth;
  // Applied after the minimum, so in a narrow window this limit wins.
  const int rightLimit = windowWidth - kMinimumPaneTwips - rightExplorerWidth;
  if (paneWidth + x > rightLimit) x = rightLimit - paneWidth;
  return paneWidth + x - kHalfSplitterTwips;
}

JobSplitterLayout DragJobSplitter(int y, int driveListHeight, int jobListHeight, int paneWidth,
                                  int paneHeight) {
  if (driveListHeight + y < kMinimumListTwips) y = kMinimumListTwips - driveListHeight;
  // At this stop the job list comes out at 770 + 30 = 800, kMinimumListTwips, provided the lists
  // and the splitter filled the pane.
  if (jobListHeight - y < kMinimumJobListDragTwips) y = jobListHeight - kMinimumJobListDragTwips;
  JobSplitterLayout layout;
  layout.driveListHeight = driveListHeight + y - kHalfSplitterTwips;
  const int listWidth = paneWidth - kSplitterTwips;
  layout.jobList = {0, layout.driveListHeight + kSplitterTwips, listWidth,
                    paneHeight - layout.driveListHeight - kSplitterTwips};
  layout.splitJobs = {0, layout.driveListHeight, listWidth, kSplitterTwips};
  return layout;
}

int DragExplorerSplitter(int delta, int size, int lowerLimit, int clientSize) {
  const int largestStep = std::max(0, clientSize - kMinimumPaneTwips);
  delta = std::min(delta, largestStep);
  // Size 2500, lower limit 2060, delta -1000: delta becomes -440 and the result 2030.
  if (size + delta < lowerLimit) delta = lowerLimit - size;
  return size + delta - kHalfSplitterTwips;
}

}  // namespace velto
