/*
 * Checks the ordered list of jobs: the keys of its rows, moving and removing rows, and how list
 * order decides which job starts next. Rows are counted from 1 and each carries the slot of its
 * job, so a row's position may change while its slot stays. The first tests build a list of their
 * own; the later ones use the shared list, whose rows come from opening jobs, together with the
 * run states and windows of the same slots. A 0 stands for no row or no job.
 */
#include "app/engine/JobList.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

TEST(JobListKey, IsTheSlotInTwoDigitsAndJ) {
  EXPECT_EQ(JobListKey(3), "03J");
  EXPECT_EQ(JobListKey(32), "32J");
  // Parsing needs the closing J and a plain number before it, but not the leading zero. Whatever
  // does not fit gives 0, which is never a valid slot.
  const struct {
    const char* key;
    int slot;
  } cases[] = {{"03J", 3}, {"32J", 32}, {"3J", 3}, {"J", 0}, {"03D", 0}, {"0xJ", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(SlotOfJobListKey(c.key), c.slot) << c.key;
}

TEST(JobList, MovesTheSelectedRowWithinItsEnds) {
  JobList list;
  int changes = 0;
  list.changed = [&] { ++changes; };
  // The slots are added out of numeric order, so that a mix-up of row and slot shows in the checks
  // below. Each Add fires the changed callback once.
  for (int slot : {4, 1, 2}) list.Add(slot, "Taak " + std::to_string(slot), slot);
  EXPECT_EQ(list.SlotsInOrder(), (std::vector<int>{4, 1, 2}));
  EXPECT_EQ(changes, 3);

  EXPECT_FALSE(list.CanMoveUp(1));
  EXPECT_FALSE(list.MoveUp(1));
  EXPECT_FALSE(list.CanMoveDown(3));
  EXPECT_FALSE(list.MoveDown(3));
  EXPECT_FALSE(list.MoveUp(0));

  // These two calls take a slot while the moves take a row: slot 2 stands in row 3 at this point,
  // and after the move in row 2.
  list.SetStatus(2, "In wachtrij");
  list.SetResult(2, "Opnemen (1 goede schijf/schijven)");
  ASSERT_TRUE(list.MoveUp(3));
  EXPECT_EQ(list.SlotsInOrder(), (std::vector<int>{4, 2, 1}));
  EXPECT_EQ(list.Selected(), 2);
  // The row keeps everything: its key (slot), text, icon, status and result.
  const JobListRow& moved = list.Row(2);
  EXPECT_EQ(moved.slot, 2);
  EXPECT_EQ(moved.text, "Taak 2");
  EXPECT_EQ(moved.smallIcon, 2);
  EXPECT_EQ(moved.status, "In wachtrij");
  EXPECT_EQ(moved.result, "Opnemen (1 goede schijf/schijven)");

  // The selection follows the moved row: slot 4 goes from row 1 to row 2 and is selected there.
  ASSERT_TRUE(list.MoveDown(1));
  EXPECT_EQ(list.SlotsInOrder(), (std::vector<int>{2, 4, 1}));
  EXPECT_EQ(list.Selected(), 2);
}

// Remove takes a slot, not a row. When slot 1 goes, slot 3 slides from row 3 to row 2 and the
// selection index must drop with it. When the selected row itself goes, the selection passes to
// the remaining row, and to 0 once the list is empty.
TEST(JobList, KeepsTheSelectionOnItsRowWhenAnotherGoes) {
  JobList list;
  for (int slot : {1, 2, 3}) list.Add(slot, "", 0);
  list.Select(3);
  list.Remove(1);
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_EQ(list.Row(list.Selected()).slot, 3);
  list.Remove(3);
  EXPECT_EQ(list.Selected(), 1);
  list.Remove(2);
  EXPECT_EQ(list.Selected(), 0);
  list.Remove(7);  // no row: nothing
  EXPECT_EQ(list.Count(), 0);
}

using JobQueueOrder = testing::JobTablesTest;

TEST_F(JobQueueOrder, TheFirstQueuedRowFromTheTopStartsNext) {
  const int running = OpenJob(JobKindData);
  const int a = OpenJob(JobKindData);
  const int b = OpenJob(JobKindAudio);
  const int server = OpenJob(JobKindServer);
  SetRunState(running, JobRunStateCode::Recording);
  // The server job is the only one queued, yet the search returns 0: server jobs are passed over.
  SetRunState(server, JobRunStateCode::Queued);
  EXPECT_EQ(NextQueuedJob(), 0);

  // Queued in list order B, A: B is first.
  SetRunState(a, JobRunStateCode::Queued);
  SetRunState(b, JobRunStateCode::Queued);
  JobList& list = JobListOrder();
  // IndexOf turns the slot into the row that MoveUp expects. The order becomes running, b, a,
  // server; the recording job on top is skipped because it is not queued.
  ASSERT_TRUE(list.MoveUp(list.IndexOf(b)));
  EXPECT_EQ(NextQueuedJob(), b);

  // Moving A above B makes A start first; slots and run states stay.
  ASSERT_TRUE(list.MoveUp(list.IndexOf(a)));
  EXPECT_EQ(NextQueuedJob(), a);
  EXPECT_EQ(Jobs().RunState(b).RunState, JobRunStateCode::Queued);
}

TEST_F(JobQueueOrder, StatusAndResultGoToTheRowAndTheWindow) {
  const int slot = OpenJob(JobKindData);
  auto& window = WindowOf(slot);
  JobRunState& state = Jobs().RunState(slot);

  SetJobListStatus(slot, "In wachtrij", "");
  EXPECT_EQ(JobListOrder().Row(1).status, "In wachtrij");
  EXPECT_EQ(window.GoStatusText(), "In wachtrij");
  EXPECT_EQ(window.StatusText(), "");

  const struct {
    int good, damaged, left;
    const char* result;
  } cases[] = {
      {0, 0, 0, "Opnemen (0 goede schijf/schijven)"},
      {3, 1, 0, "Opnemen (3 goede schijf/schijven, 1 beschadigde schijf/schijven)"},
      {1, 0, 4, "Opnemen (1 goede schijf/schijven, 4 nog te bewerken schijf/schijven)"},
      {1, 2, 3,
       "Opnemen (1 goede schijf/schijven, 2 beschadigde schijf/schijven, 3 nog te bewerken "
       "schijf/schijven)"},
  };
  // The counts are read from the run state at each call, so they must be set before the status is
  // written. Zero damaged or remaining counts are left out of the text.
  for (const auto& c : cases) {
    state.GoodCount = c.good;
    state.DamagedCount = c.damaged;
    state.CopiesLeft = c.left;
    SetJobListStatus(slot, "", "Opnemen");
    EXPECT_EQ(JobListOrder().Row(1).result, c.result);
    EXPECT_EQ(window.StatusText(), c.result);
    EXPECT_EQ(JobListOrder().Row(1).status, "In wachtrij");  // empty status: unchanged
  }

  // An empty action leaves the result; a single blank clears it.
  SetJobListStatus(slot, " ", "");
  EXPECT_EQ(JobListOrder().Row(1).status, " ");
  EXPECT_FALSE(JobListOrder().Row(1).result.empty());
  SetJobListStatus(slot, "", " ");
  EXPECT_EQ(JobListOrder().Row(1).result, "");
  EXPECT_EQ(window.StatusText(), "");
}

}  // namespace
}  // namespace velto
