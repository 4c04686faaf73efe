#pragma once
// The job list: one row per open job window, in the order the main window
// shows them (lvwJobs). Its order from top to bottom is the queue's order:
// when the last active job ends, the first queued row starts next. Moving a
// row up or down changes when its job starts, never its slot or run state.
//
// The main window draws its list from this model and redraws it when the
// model tells it something changed; rows are numbered from 1, as the list
// view numbers them.

#include <functional>
#include <string>
#include <vector>

namespace velto {

struct JobListRow {
  int slot = 0;
  std::string text;    // "Taak %1 - name"
  std::string status;  // column "Status"
  std::string result;  // column "Actie / Resultaat"
  int smallIcon = 0;
};

// The row key of a slot: its number in two digits and "J" ("03J").
std::string JobListKey(int slot);
// The slot of a row key; 0 when the text is no row key.
int SlotOfJobListKey(const std::string& key);

class JobList {
public:
  // A job window adds its row at the bottom when it loads; a slot has one row.
  void Add(int slot, const std::string& text, int smallIcon);
  // Its window unloaded. The selection stays on the same row, or on the row
  // now at its place.
  void Remove(int slot);
  void Clear();

  int Count() const { return static_cast<int>(rows_.size()); }
  // index 1..Count().
  const JobListRow& Row(int index) const;
  // The row of a slot, 0 when it has none.
  int IndexOf(int slot) const;
  std::vector<int> SlotsInOrder() const;

  // The selected row, 0 when none.
  int Selected() const { return selected_; }
  void Select(int index);

  // Up is offered for every row but the first, Down for every row but the last.
  bool CanMoveUp(int index) const { return index > 1 && index <= Count(); }
  bool CanMoveDown(int index) const { return index >= 1 && index < Count(); }
  // Moves the row one place and selects it there; false when it cannot move.
  bool MoveUp(int index);
  bool MoveDown(int index);

  void SetText(int slot, const std::string& text);
  void SetStatus(int slot, const std::string& status);
  void SetResult(int slot, const std::string& result);

  // The first row from the top whose slot the test accepts; 0 when none.
  int FirstSlotWhere(const std::function<bool(int slot)>& accepts) const;

  // Called after every change of rows, texts, order or selection.
  std::function<void()> changed;

private:
  JobListRow* RowOf(int slot);
  bool Swap(int index, int other);
  void Changed() const;

  std::vector<JobListRow> rows_;
  int selected_ = 0;
};

// The job list of the running program.
JobList& JobListOrder();

// The slot whose job starts next from the queue: the first row from the top
// whose job is queued and is not a server job (a server job never waits in
// the queue); 0 when none.
int NextQueuedJob();

// Shows a change of the job's run state in its row and its window. A
// non-empty status goes into the row's "Status" column and the window's
// lblGoStatus. An empty action changes nothing more; a single blank clears
// the result; any other action becomes the result with the run's disc counts
// in parentheses, shown in the row's result column and the window's lblStatus.
void SetJobListStatus(int slot, const std::string& status, const std::string& action);
// The result text of an action: the action, then the good, damaged and
// remaining disc counts of the slot's run state.
std::string JobResultText(int slot, const std::string& action);

}  // namespace velto
