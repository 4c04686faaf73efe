/*
 * Turns a set of open job windows into text and back, and makes the caption of its menu item.
 * Reading is all or nothing: the text is cut into lines, the head line fixes how many lines must
 * follow, and each pair of lines passes through strict number checks before it becomes a job. The
 * first failed check discards the whole text, so a caller never gets half a workspace.
 */
#include "Workspaces.h"

#include <charconv>
#include <set>

namespace velto {
namespace {

constexpr char kLineEnd[] = "\r\n";

// Accepts a bare LF as well as CR LF. A line end after the last line adds no empty line, which the
// exact line count in ParseWorkspace relies on; an empty line in the middle is kept and counted.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Gives at least one part, and keeps empty ones: "1,,3" becomes three parts, the middle of which
// PlainNumber then refuses.
std::vector<std::string> SplitCommas(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    parts.push_back(line.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// Plain decimal with at most nine digits, no blanks; a minus sign only where
// the number may be negative.
std::optional<int> PlainNumber(const std::string& text, bool mayBeNegative = false) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t digits = text.size() - (negative ? 1 : 0);
  // Nine digits at most, so the value fits an int (999999999). A lone minus sign has no digits and
  // is refused here.
  if (digits == 0 || digits > 9 || (negative && !mayBeNegative)) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text: "12x" converts to 12 but stops before the x.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The numbers of a line; the first `signedCount` of them after the first
// may be negative.
std::optional<std::vector<int>> Numbers(const std::string& line, std::size_t count,
                                        std::size_t signedCount = 0) {
  const std::vector<std::string> parts = SplitCommas(line);
  if (parts.size() != count) return std::nullopt;
  std::vector<int> numbers;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    // With signedCount 2, as for a window place, the entries at index 1 and 2 (left and top) may
    // be negative; the state at 0 and the sizes at 3 and 4 may not.
    const bool mayBeNegative = index >= 1 && index <= signedCount;
    const std::optional<int> number = PlainNumber(parts[index], mayBeNegative);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}

std::optional<WorkspaceJob> ParseJob(const std::string& pathLine, const std::string& placeLine,
                                     int maxSlot) {
  // Only the first comma separates, so a path may hold commas itself.
  const std::size_t comma = pathLine.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const std::optional<int> slot = PlainNumber(pathLine.substr(0, comma));
  // A window partly past the left or top edge of the document area stands
  // at a negative place; a size is never negative.
  const std::optional<std::vector<int>> place = Numbers(placeLine, 5, 2);
  if (!slot || *slot < 1 || *slot > maxSlot || !place || (*place)[0] > 2) return std::nullopt;
  WorkspaceJob job{
      *slot,      pathLine.substr(comma + 1), (*place)[0], (*place)[1], (*place)[2], (*place)[3],
      (*place)[4]};
  if (job.path.empty()) return std::nullopt;
  return job;
}

}  // namespace

// A path must hold no line break: it would add a line, and ParseWorkspace would then refuse the
// text.
std::string FormatWorkspace(const Workspace& workspace) {
  std::string text =
      std::to_string(workspace.jobs.size()) + "," + std::to_string(workspace.activeSlot) + kLineEnd;
  for (const WorkspaceJob& job : workspace.jobs) {
    text += std::to_string(job.slot) + "," + job.path + kLineEnd;
    text += std::to_string(job.windowState) + "," + std::to_string(job.left) + "," +
            std::to_string(job.top) + "," + std::to_string(job.width) + "," +
            std::to_string(job.height) + kLineEnd;
  }
  return text;
}

std::optional<Workspace> ParseWorkspace(const std::string& text, int maxSlot) {
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.empty()) return std::nullopt;
  const std::optional<std::vector<int>> head = Numbers(lines[0], 2);
  if (!head) return std::nullopt;
  const std::size_t count = static_cast<std::size_t>((*head)[0]);
  // A head of "2,3" needs exactly five lines. This check also keeps a huge count from starting the
  // loop below, whose indexes it makes valid.
  if (lines.size() != 1 + 2 * count) return std::nullopt;
  Workspace workspace;
  workspace.activeSlot = (*head)[1];
  std::set<int> slots;
  for (std::size_t index = 0; index < count; ++index) {
    std::optional<WorkspaceJob> job = ParseJob(lines[1 + 2 * index], lines[2 + 2 * index], maxSlot);
    // The insertion fails for a slot already seen, which is how a slot used twice is found.
    if (!job || !slots.insert(job->slot).second) return std::nullopt;
    workspace.jobs.push_back(std::move(*job));
  }
  return workspace;
}

std::string WorkspaceMenuCaption(int number, const std::string& text) {
  // The ampersand makes the digit the item's access key.
  std::string caption = "&" + std::to_string(number);
  if (!text.empty()) caption += " *";
  return caption;
}

}  // namespace velto
