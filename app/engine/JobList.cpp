/*
 * Holds the rows of the job list and answers which queued job is next from their order. An edit
 * that takes effect ends in Changed, so the listener can redraw. Slots name jobs and stay fixed,
 * while row indexes count from 1 and shift as rows move, so the setters look a slot up afresh
 * through RowOf. SetJobListStatus carries one job's news to both its row and its window.
 */
#include "JobList.h"

#include <QLabel>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "JobSlots.h"
#include "JobWindow.h"
#include "app/shell/TextTemplates.h"

namespace velto {

std::string JobListKey(int slot) {
  char key[16];
  std::snprintf(key, sizeof key, "%02dJ", slot);
  return key;
}

int SlotOfJobListKey(const std::string& key) {
  if (key.size() < 2 || key.back() != 'J') return 0;
  int slot = 0;
  // The loop leaves out the final J. Testing slot before it grows keeps a long run of digits from
  // overflowing the int; "03J" gives 0, then 3.
  for (std::size_t i = 0; i + 1 < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9' || slot > 1000) return 0;
    slot = slot * 10 + (key[i] - '0');
  }
  return slot;
}

void JobList::Add(int slot, const std::string& text, int smallIcon) {
  // A slot that already has a row keeps its place, status and result; only the text and icon are
  // replaced.
  if (JobListRow* row = RowOf(slot)) {
    row->text = text;
    row->smallIcon = smallIcon;
  } else {
    rows_.push_back(JobListRow{slot, text, "", "", smallIcon});
  }
  Changed();
}

void JobList::Remove(int slot) {
  const int index = IndexOf(slot);
  if (index == 0) return;
  rows_.erase(rows_.begin() + (index - 1));
  // Count() is already the lower number here. With three rows and row 3 selected, removing row 1
  // or row 3 gives selection 2; removing the only row gives 0, no selection.
  if (selected_ > index || selected_ > Count()) --selected_;
  Changed();
}

void JobList::Clear() {
  rows_.clear();
  selected_ = 0;
  Changed();
}

const JobListRow& JobList::Row(int index) const {
  if (index < 1 || index > Count()) throw std::out_of_range("job list row out of range");
  return rows_[static_cast<std::size_t>(index - 1)];
}

int JobList::IndexOf(int slot) const {
  for (int index = 1; index <= Count(); ++index) {
    if (Row(index).slot == slot) return index;
  }
  return 0;
}

std::vector<int> JobList::SlotsInOrder() const {
  std::vector<int> inOrder;
  for (const JobListRow& row : rows_) inOrder.push_back(row.slot);
  return inOrder;
}

void JobList::Select(int index) {
  selected_ = (index >= 1 && index <= Count()) ? index : 0;
  Changed();
}

bool JobList::Swap(int index, int other) {
  // The indexes are not checked here, so callers must test CanMoveUp or CanMoveDown first.
  std::swap(rows_[static_cast<std::size_t>(index - 1)], rows_[static_cast<std::size_t>(other - 1)]);
  selected_ = other;
  Changed();
  return true;
}

bool JobList::MoveUp(int index) { return CanMoveUp(index) && Swap(index, index - 1); }

bool JobList::MoveDown(int index) { return CanMoveDown(index) && Swap(index, index + 1); }

JobListRow* JobList::RowOf(int slot) {
  const int index = IndexOf(slot);
  // The pointer leads into rows_ and is good only until a row is added or removed.
  return index == 0 ? nullptr : &rows_[static_cast<std::size_t>(index - 1)];
}

void JobList::SetText(int slot, const std::string& text) {
  if (JobListRow* row = RowOf(slot)) {
    row->text = text;
    Changed();
  }
}

void JobList::SetStatus(int slot, const std::string& status) {
  if (JobListRow* row = RowOf(slot)) {
    row->status = status;
    Changed();
  }
}

void JobList::SetResult(int slot, const std::string& result) {
  if (JobListRow* row = RowOf(slot)) {
    row->result = result;
    Changed();
  }
}

int JobList::FirstSlotWhere(const std::function<bool(int slot)>& accepts) const {
  for (const JobListRow& row : rows_) {
    if (accepts(row.slot)) return row.slot;
  }
  return 0;
}

void JobList::Changed() const {
  // Calling an empty std::function throws, so a list without a listener must skip the call.
  if (changed) changed();
}

JobList& JobListOrder() {
  static JobList list;
  return list;
}

int NextQueuedJob() {
  return JobListOrder().FirstSlotWhere([](int slot) {
    // IsOpen comes first so that the run state and record are read only for an open slot.
    return Jobs().IsOpen(slot) && IsQueuedState(Jobs().RunState(slot).RunState) &&
           Jobs().Record(slot).Kind != JobKindServer;
  });
}

std::string JobResultText(int slot, const std::string& action) {
  const JobRunState& state = Jobs().RunState(slot);
  std::string counts = FormatText("%1 goede schijf/schijven", state.GoodCount);
  if (state.DamagedCount > 0) {
    counts += ", " + FormatText("%1 beschadigde schijf/schijven", state.DamagedCount);
  }
  if (state.CopiesLeft > 0) {
    counts += ", " + FormatText("%1 nog te bewerken schijf/schijven", state.CopiesLeft);
  }
  return action + " (" + counts + ")";
}

namespace {

void SetWindowLabel(QLabel* label, const std::string& text) {
  if (label) label->setText(QString::fromStdString(text));
}

}  // namespace

void SetJobListStatus(int slot, const std::string& status, const std::string& action) {
  JobWindow* window = Jobs().Window(slot);
  if (!status.empty()) {
    JobListOrder().SetStatus(slot, status);
    if (window) SetWindowLabel(window->lblGoStatus(), status);
  }
  if (!action.empty()) {
    // A single blank must skip JobResultText, which would otherwise still show the counts in
    // parentheses.
    const std::string result = action == " " ? std::string() : JobResultText(slot, action);
    JobListOrder().SetResult(slot, result);
    if (window) SetWindowLabel(window->lblStatus(), result);
  }
  if (window) window->PlaceStatusRow();
}

}  // namespace velto
