#pragma once
// The main window's layout arithmetic, in twips: where the
// drive list, the job list and the two splitters of the drive pane go, and
// how far a splitter may be dragged. The window only applies the results.

#include "MessageBoxLayout.h"  // TwipsRect
#include "Twips.h"

class QWidget;

namespace velto {

// Thickness of the drive pane's splitters.
constexpr int kSplitterTwips = 60;
// The drive list and the job list are never laid out lower than this.
constexpr int kMinimumListTwips = 800;
// Dragging the job splitter down stops when the job list would get lower than this.
constexpr int kMinimumJobListDragTwips = 770;
// The drive pane and the rest of the window each keep at least this width.
constexpr int kMinimumPaneTwips = 2000;
// The explorer pane's splitters stop at these sizes (the pane itself is never shown).
constexpr int kMinimumExplorerPaneTwips = 2060;
constexpr int kMinimumExplorerTreeTwips = 1910;

// Gives a control its place, designed in twips.
void PlaceInTwips(QWidget* control, int left, int top, int width, int height);

// The drive pane's controls after the pane was resized or the job list shown
// or hidden. The drive list and its no-drive label share one place.
struct DrivePaneLayout {
  TwipsRect driveList;
  TwipsRect jobList;    // meaningful only while the job list is shown
  TwipsRect splitJobs;  // likewise
  TwipsRect splitV;
};
DrivePaneLayout LayOutDrivePane(int paneWidth, int paneHeight, int jobListHeight,
                                bool jobListShown);

// The vertical splitter at the pane's right edge, dragged to x (mouse position
// within the splitter): the new width of the drive pane. The pane keeps 2000
// twips and leaves the window 2000 twips (and the explorer pane's width when
// that pane stands on the right; pass 0 otherwise).
int DragDrivePaneSplitter(int x, int paneWidth, int windowWidth, int rightExplorerWidth);

// The splitter between drive list and job list, dragged to y (mouse position
// within the splitter).
struct JobSplitterLayout {
  int driveListHeight = 0;
  TwipsRect jobList;
  TwipsRect splitJobs;
};
JobSplitterLayout DragJobSplitter(int y, int driveListHeight, int jobListHeight, int paneWidth,
                                  int paneHeight);

// One of the explorer pane's splitters dragged by delta: the new size, kept at
// least lowerLimit - 30 and moving at most (clientSize - 2000) in one step.
int DragExplorerSplitter(int delta, int size, int lowerLimit, int clientSize);

}  // namespace velto
