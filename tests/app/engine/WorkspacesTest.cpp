/*
 * Checks the text a workspace is saved as, by comparing it with a fixed text, reading it back and
 * refusing damaged ones. The first line holds the number of jobs and the active slot. Two lines
 * follow for each job: slot and path, then window state, left, top, width and height. The second
 * argument of ParseWorkspace is the highest slot it accepts.
 */
#include "app/engine/Workspaces.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(Workspaces, FormatsAndReadsBackJobsWithPathsHoldingCommas) {
  Workspace workspace;
  workspace.activeSlot = 5;
  // Only the first comma of a path line separates: "2,/home/u/a,b.qzj" is slot 2 with the path
  // "/home/u/a,b.qzj".
  workspace.jobs = {{2, "/home/u/a,b.qzj", 0, 150, 300, 4500, 3000},
                    {5, "/home/u/c.qzj", 2, 0, 0, 6000, 4000}};
  const std::string text = FormatWorkspace(workspace);
  EXPECT_EQ(text,
            "2,5\r\n2,/home/u/a,b.qzj\r\n0,150,300,4500,3000\r\n5,/home/u/c.qzj\r\n"
            "2,0,0,6000,4000\r\n");
  const std::optional<Workspace> read = ParseWorkspace(text, 32);
  // Has to stop the test on failure, because the lines below dereference the optional.
  ASSERT_TRUE(read);
  EXPECT_EQ(read->activeSlot, 5);
  ASSERT_EQ(read->jobs.size(), 2u);
  EXPECT_EQ(read->jobs[0].path, "/home/u/a,b.qzj");
  EXPECT_EQ(read->jobs[1].windowState, 2);
  EXPECT_EQ(read->jobs[1].height, 4000);
}

TEST(Workspaces, ReadsBackWindowsPartlyPastTheLeftOrTopEdge) {
  Workspace workspace;
  workspace.activeSlot = 1;
  // Left and top may be negative, as a window can lie partly outside the screen; width and height
  // may not, as RefusesDamagedTexts shows.
  workspace.jobs = {{1, "/a.qzj", 0, -1500, -300, 4500, 3000},
                    {2, "/b.qzj", 1, 0, -15, 4500, 3000}};
  const std::optional<Workspace> read = ParseWorkspace(FormatWorkspace(workspace), 32);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->jobs.size(), 2u);
  EXPECT_EQ(read->jobs[0].left, -1500);
  EXPECT_EQ(read->jobs[0].top, -300);
  EXPECT_EQ(read->jobs[1].top, -15);
  EXPECT_EQ(read->jobs[1].width, 4500);
}

TEST(Workspaces, RefusesDamagedTexts) {
  const char* damaged[] = {
      "",
      "1,1\r\n",                                                        // a job missing
      "1,1\r\n0,/a.qzj\r\n0,0,0,10,10\r\n",                             // slot 0
      "1,1\r\n33,/a.qzj\r\n0,0,0,10,10\r\n",                            // beyond the tables
      "2,1\r\n1,/a.qzj\r\n0,0,0,10,10\r\n1,/b.qzj\r\n0,0,0,10,10\r\n",  // slot twice
      "1,1\r\n1,/a.qzj\r\n0,0,0,-10,10\r\n",                           // negative width
      "1,1\r\n1,/a.qzj\r\n0,0,0,10,-10\r\n",                           // negative height
      "1,1\r\n1,/a.qzj\r\n-1,0,0,10,10\r\n",                           // negative state
      "1,1\r\n-1,/a.qzj\r\n0,0,0,10,10\r\n",                           // negative slot
      "1,-1\r\n1,/a.qzj\r\n0,0,0,10,10\r\n",                           // negative active slot
      "1,1\r\n1,/a.qzj\r\n0,-,0,10,10\r\n",                            // a sign alone
      "1,1\r\n1,/a.qzj\r\n0,--15,0,10,10\r\n",                         // two signs
      "1,1\r\n1,/a.qzj\r\n0,-1234567890,0,10,10\r\n",                  // too many digits
      "1,1\r\n1,/a.qzj\r\n3,0,0,10,10\r\n",                             // no such window state
      "1,1\r\n1,/a.qzj\r\n0,0,0,10\r\n",                                // a number short
      "1,1\r\n1,\r\n0,0,0,10,10\r\n",                                   // no path
      "1,x\r\n1,/a.qzj\r\n0,0,0,10,10\r\n",                             // not a number
      "1,1\r\n1 ,/a.qzj\r\n0,0,0,10,10\r\n",                            // blank in a number
  };
  // The text itself is the message, as nothing else would tell which entry was accepted.
  for (const char* text : damaged) EXPECT_FALSE(ParseWorkspace(text, 32)) << text;
}

TEST(Workspaces, MenuCaptionMarksSavedWorkspaces) {
  EXPECT_EQ(WorkspaceMenuCaption(3, ""), "&3");
  // The star depends on there being a text, not on its being readable: ParseWorkspace refuses this
  // very text for its missing job.
  EXPECT_EQ(WorkspaceMenuCaption(8, "1,1\r\n"), "&8 *");
}

}  // namespace
}  // namespace velto
