/*
 * Keeps the entries of a data job as text, one "disc path|source|" line for each, and offers the
 * operations on that text. CollectEntries takes added paths through CandidateForPath and the drop
 * policy to new lines, which it returns without changing the list; deleting and moving likewise
 * return new values. MeasureFolder stands apart from the text: it walks a source on disk and adds
 * up folders, files and kilobytes. No state is kept between calls.
 */
#include "DataEntries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "app/shell/NumberFormat.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kRefusedNamesShown = 10;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A lone slash survives: "/home//" becomes "/home", and "///" becomes "/", which CandidateForPath
// then recognises as the root.
std::string WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes of UTF-8 letters can be where char is signed.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The disc path the policy gives a candidate; nothing when the user
// stopped the adding.
std::optional<std::string> ChosenDiscPath(const PathCandidate& candidate, int dropPolicy,
                                          const AskDestination& ask) {
  if (dropPolicy == kDropFullPath) return candidate.fullDiscPath;
  // Without a function to ask with, this policy falls through to the partial path, as do the
  // remaining policies.
  if (dropPolicy == kDropAsk && ask) return ask(candidate);
  return candidate.partialDiscPath;
}

// --- The walk ---

struct WalkTotals {
  std::int32_t folders = 0;
  std::int32_t files = 0;
  std::int64_t kilobytes = 0;
};

// Walk and Count call each other down the tree and add to the same totals, so each measurement
// needs a fresh object. A false from any depth ends the whole walk.
class FolderWalk {
public:
  explicit FolderWalk(const std::function<bool()>& keepGoing) : keepGoing_(keepGoing) {}

  // False when the folder or one below it cannot be read, or the walk was stopped.
  bool Walk(const std::string& folder) {
    // The pointer closes the folder on every way out, including a stop halfway. One listing stays
    // open for each level of depth.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return false;
    while (const dirent* match = ::readdir(listing.get())) {
      const std::string name = match->d_name;
      // These two name the folder itself and its parent; following them would never end.
      if (name == "." || name == "..") continue;
      if (!Count(folder + "/" + name)) return false;
      if (keepGoing_ && !keepGoing_()) return false;
    }
    return true;
  }

  // One match of a walk: a folder is counted and walked, a link to a folder
  // only counted, a plain file (or a link to one) counted with its size.
  bool Count(const std::string& path) {
    struct stat own {};
    // lstat looks at the link itself, so a link to a folder does not pass as a folder here and
    // links in a circle cannot trap the walk. A file that has vanished since the listing is
    // skipped without failing.
    if (::lstat(path.c_str(), &own) != 0) return true;
    if (S_ISDIR(own.st_mode)) {
      ++totals.folders;
      return Walk(path);
    }
    // stat follows the link, so a linked file counts with the size of its target. Sockets, pipes
    // and devices match neither case below and add nothing.
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return true;  // a link to nothing
    if (S_ISDIR(target.st_mode)) {
      ++totals.folders;
    } else if (S_ISREG(target.st_mode)) {
      ++totals.files;
      totals.kilobytes += SizeOnDiscKB(target.st_size);
    }
    return true;
  }

  WalkTotals totals;

private:
  // Only a reference: the caller's function must outlive the walk. An empty function means the
  // walk cannot be stopped.
  const std::function<bool()>& keepGoing_;
};

}  // namespace

// --- The entry list text ---

std::vector<std::string> SplitEntryLines(std::string_view entryList) {
  // Either character ends a line, and the empty piece between them is dropped: "a\r\nb" yields
  // "a", then nothing between \r and \n, then "b".
  std::vector<std::string> lines;
  while (!entryList.empty()) {
    const std::size_t end = entryList.find_first_of("\r\n");
    const std::string_view line = entryList.substr(0, end);
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    entryList.remove_prefix(end + 1);
  }
  return lines;
}

std::string JoinEntryLines(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets a line end too, so another line can be appended directly.
  for (const std::string& line : lines) text += line + kLineEnd;
  return text;
}

// "/a.txt|/home/a.txt|" gives disc path "/a.txt" and source "/home/a.txt"; text after the second
// bar is ignored. A line without a bar is all disc path, with an empty source.
DataEntry ParseEntryLine(std::string_view line) {
  DataEntry entry;
  const std::size_t first = line.find('|');
  entry.discPath = std::string(line.substr(0, first));
  if (first == std::string_view::npos) return entry;
  const std::string_view rest = line.substr(first + 1);
  entry.source = std::string(rest.substr(0, rest.find('|')));
  return entry;
}

std::string EntryLineOf(const DataEntry& entry) {
  return entry.discPath + "|" + entry.source + "|";
}

std::vector<DataEntry> ParseEntryList(std::string_view entryList) {
  std::vector<DataEntry> entries;
  for (const std::string& line : SplitEntryLines(entryList))
    entries.push_back(ParseEntryLine(line));
  return entries;
}

bool IsFolderSource(std::string_view source) { return EndsWith(source, kFolderContents); }

std::string WithoutFolderContents(std::string_view path) {
  if (IsFolderSource(path)) path.remove_suffix(kFolderContents.size());
  return std::string(path);
}

// Bars and line ends are the separators of the list text. A path that holds one would be split at
// the wrong place when read back, so CollectEntries refuses it beforehand.
bool FitsEntryList(std::string_view path) {
  return path.find_first_of("|\r\n") == std::string_view::npos;
}

// --- Paths ---

std::string PathOfFile(std::string_view path) {
  // The closing slash is kept, so that a name can be put straight behind the result: "/docs/a.txt"
  // gives "/docs/".
  const std::size_t last = path.rfind('/');
  if (last == std::string_view::npos || last == 0) return std::string(path.substr(0, 1));
  return std::string(path.substr(0, last + 1));
}

// The path comes back unchanged, so a candidate's full disc path equals its source.
std::string PathWithoutRoot(std::string_view path) { return std::string(path); }

std::string LastComponent(std::string_view path) {
  // A path that ends in a slash would give an empty name, which is why CandidateForPath strips
  // trailing slashes first.
  const std::size_t last = path.rfind('/');
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

// --- Adding ---

std::optional<PathCandidate> CandidateForPath(std::string_view path) {
  const std::string clean = WithoutTrailingSlashes(path);
  // The root would put the whole computer on the disc.
  if (clean.empty() || clean == "/") return std::nullopt;
  // stat follows links, so a link to a folder is added as a folder, unlike a link met during a
  // walk.
  struct stat info {};
  if (::stat(clean.c_str(), &info) != 0) return std::nullopt;
  PathCandidate candidate;
  const std::string name = LastComponent(clean);
  if (S_ISDIR(info.st_mode)) {
    candidate.folder = true;
    // "/home/docs" gets the folder suffix as its source, and "/docs" with the same suffix as its
    // partial disc path; IsFolderSource later tells folders from files by that suffix.
    candidate.source = clean + std::string(kFolderContents);
    candidate.partialDiscPath = "/" + name + std::string(kFolderContents);
  } else if (S_ISREG(info.st_mode)) {
    candidate.source = clean;
    candidate.partialDiscPath = "/" + name;
  } else {
    return std::nullopt;
  }
  candidate.fullDiscPath = PathWithoutRoot(candidate.source);
  return candidate;
}

bool ContainsEntryLine(std::string_view entryList, std::string_view line) {
  const std::vector<std::string> lines = SplitEntryLines(entryList);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

AddOutcome CollectEntries(const std::vector<std::string>& paths, std::string_view entryList,
                          const DropPolicy& dropPolicy, const AskDestination& ask) {
  AddOutcome outcome;
  for (const std::string& path : paths) {
    // Tested before the disk is looked at or the user is asked anything about the path.
    if (!FitsEntryList(path)) {
      outcome.refused.push_back(path);
      continue;
    }
    const std::optional<PathCandidate> candidate = CandidateForPath(path);
    if (!candidate) continue;
    // The policy is asked for again with each path, so a change made while adding holds from the
    // next path on.
    const std::optional<std::string> discPath = ChosenDiscPath(*candidate, dropPolicy(), ask);
    // No answer and an empty answer both stop the adding; lines collected before that stay in the
    // outcome.
    if (!discPath || discPath->empty()) {
      outcome.cancelled = true;
      break;
    }
    const std::string line = EntryLineOf({*discPath, candidate->source});
    if (!ContainsEntryLine(entryList, line)) outcome.lines.push_back(line);
  }
  return outcome;
}

std::vector<std::string> SplitPathLines(std::string_view paths) { return SplitEntryLines(paths); }

// --- Deleting and moving ---

std::vector<std::string> DeleteEntryLines(std::vector<std::string> lines,
                                          std::vector<int> lineNumbers) {
  // Deleting from the highest number down keeps the lower numbers valid: 2 and 4 out of a, b, c, d
  // removes d, then b, and leaves a, c.
  std::sort(lineNumbers.begin(), lineNumbers.end(), std::greater<>());
  // A repeated number would delete the line that moved up into the gap. unique only finds
  // neighbours, so it relies on the sort above.
  lineNumbers.erase(std::unique(lineNumbers.begin(), lineNumbers.end()), lineNumbers.end());
  for (const int number : lineNumbers) {
    // Numbers count from 1; those outside the list are ignored.
    if (number >= 1 && number <= static_cast<int>(lines.size()))
      lines.erase(lines.begin() + (number - 1));
  }
  return lines;
}

std::vector<DataEntry> MovedEntries(const std::vector<DataEntry>& selected,
                                    std::string_view destination,
                                    std::string_view returnedSources) {
  // For a single entry the destination is its complete new disc path, and the first returned
  // source, if there is one, replaces the old source. For several entries only the folder part of
  // the destination is used and the sources stay.
  if (selected.size() == 1) {
    const std::vector<std::string> sources = SplitPathLines(returnedSources);
    return {
        {std::string(destination), sources.empty() ? selected.front().source : sources.front()}};
  }
  std::vector<DataEntry> moved;
  const std::string folder = PathOfFile(destination);
  for (const DataEntry& entry : selected)
    moved.push_back({folder + LastComponent(entry.discPath), entry.source});
  return moved;
}

// --- Measuring ---

std::int64_t SizeOnDiscKB(std::int64_t bytes) {
  if (bytes <= 0) return 0;
  // Rounds up to whole kilobytes and then to an even number, as a sector holds 2 KB: 1 byte gives
  // 2, 2048 bytes give 2, and 2049 bytes give 3 and then 4.
  const std::int64_t kilobytes = (bytes + 1023) / 1024;
  return kilobytes + (kilobytes % 2);
}

FolderMeasure MeasureFolder(std::string_view pattern, const std::function<bool()>& keepGoing) {
  FolderWalk walk(keepGoing);
  bool found = false;
  if (IsFolderSource(pattern)) {
    const std::string folder = WithoutFolderContents(pattern);
    found = !folder.empty() && walk.Walk(folder);
  } else {
    // One file (or a folder named without its pattern, measured whole).
    const std::string path(pattern);
    struct stat info {};
    // Count also returns true for paths it cannot measure, so existence and kind are settled here
    // first.
    if (::stat(path.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))) {
      found = walk.Count(path);
      // A single file never reaches the stop test inside Walk, so it is made here.
      if (found && keepGoing) found = keepGoing();
    }
  }
  // A failed or stopped walk returns no partial totals, only an empty measure.
  if (!found) return {};
  return {true, walk.totals.folders, walk.totals.files, walk.totals.kilobytes};
}

// --- Showing ---

bool IsDvdRootFolderEntry(std::string_view discPath) {
  // Compared in capitals, so lower case matches too, but only for these folders directly in the
  // root of the disc.
  const std::string upper = Upper(discPath);
  return upper == "/VIDEO_TS/*.*" || upper == "/AUDIO_TS/*.*";
}

// The sector count is widened to 64 bits before it is doubled into kilobytes; in 32 bits it would
// overflow from 1,073,741,824 sectors on. Without entries the text is empty.
std::string EntriesStatusText(std::int32_t entryCount, std::int32_t folders, std::int32_t files,
                              std::int32_t sectors) {
  if (entryCount <= 0) return {};
  constexpr char kCountFormat[] = "#,###,##0";
  return FormatText("%1 object(en)", entryCount) + " - " +
         FormatText("%1 map(pen)", FormatNumber(folders, kCountFormat)) + "  " +
         FormatText("%1 bestand(en)", FormatNumber(files, kCountFormat)) + " - " +
         FormatText("Totale hoeveelheid gegevens op schijf: %1",
                    FormatKB(2 * static_cast<std::int64_t>(sectors)));
}

std::string RefusedNamesMessage(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t index = 0; index < names.size() && index < kRefusedNamesShown; ++index) {
    std::string shown = names[index];
    // A line end inside a name becomes a space, so each refused name keeps to one line of the
    // message.
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    list += std::string(kLineEnd) + "   " + shown;
  }
  // From the eleventh name on, a single line with dots stands for the rest.
  if (names.size() > kRefusedNamesShown) list += std::string(kLineEnd) + "   ...";
  return FormatText(
      "De volgende namen bevatten een verticale streep (|) of een regeleinde. Een taak kan "
      "zulke namen niet bewaren; ze zijn niet toegevoegd:%n%1",
      list);
}

}  // namespace velto
