#pragma once
// The entries of a data job, as plain text and plain rules: the entry list
// of the job record (one line per entry: disc path, "|", source, "|", CR LF),
// how a path on disk becomes an entry, the duplicate rule, deleting and
// moving entries, counting what lies under a source, and the status line.
//
// A folder entry's source and disc path both end in "/*.*" (the folder's
// whole contents); a file entry names the file on both sides. A disc path
// always starts with "/". The line number of an entry (from 1) is its
// identity in the window.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// What ends a folder entry's source and disc path.
inline constexpr std::string_view kFolderContents = "/*.*";

struct DataEntry {
  std::string discPath;
  std::string source;
  bool operator==(const DataEntry&) const = default;
};

// --- The entry list text ---

// The lines of an entry list without their line ends; empty lines are left
// out.
std::vector<std::string> SplitEntryLines(std::string_view entryList);
// The lines joined, each followed by CR LF.
std::string JoinEntryLines(const std::vector<std::string>& lines);
// One entry line's disc path and source.
DataEntry ParseEntryLine(std::string_view line);
// The line of an entry, without its line end.
std::string EntryLineOf(const DataEntry& entry);
std::vector<DataEntry> ParseEntryList(std::string_view entryList);

// True when the source names a folder's contents.
bool IsFolderSource(std::string_view source);
// The source or disc path without a trailing "/*.*".
std::string WithoutFolderContents(std::string_view path);
// The list keeps its fields apart with "|" and its lines with CR LF, so a
// name holding either cannot become an entry.
bool FitsEntryList(std::string_view path);

// --- Paths ---

// The path up to and including its last "/" (a "/" in the first position
// does not count; without any other, the first character).
std::string PathOfFile(std::string_view path);
// The path without the part that names its volume. A POSIX path names no
// drive or share: it stays as it is.
std::string PathWithoutRoot(std::string_view path);
// The last component of a path (after its last "/").
std::string LastComponent(std::string_view path);

// --- Adding ---

// How an added path gets its disc path (AppSettings::DropMode).
constexpr int kDropPartialPath = 0;
constexpr int kDropFullPath = 1;
constexpr int kDropAsk = 2;

// What a path on disk offers as an entry.
struct PathCandidate {
  std::string source;
  std::string partialDiscPath;  // the name under the root
  std::string fullDiscPath;     // the whole path
  bool folder = false;
};

// The candidate of an existing folder or plain file; nothing for a path
// that does not exist, for the root itself and for anything else (a pipe,
// a device). A trailing "/" is ignored.
std::optional<PathCandidate> CandidateForPath(std::string_view path);

// The drop policy in force; read again before each path, since the
// question of the policy "ask" may change it ("Niet meer vragen").
using DropPolicy = std::function<int()>;
// The destination the user gives for a candidate when the policy asks;
// nothing stops the adding.
using AskDestination = std::function<std::optional<std::string>(const PathCandidate&)>;

struct AddOutcome {
  std::vector<std::string> lines;    // the new entry lines, in order
  std::vector<std::string> refused;  // names the list cannot hold
  bool cancelled = false;            // the user stopped at a question
};

// The batch of new entries for the paths: paths that do not exist are left
// out, and so is a line that the list already holds whole (lines of the
// same batch are not compared with each other).
AddOutcome CollectEntries(const std::vector<std::string>& paths, std::string_view entryList,
                          const DropPolicy& dropPolicy, const AskDestination& ask);
// True when the list holds exactly this line.
bool ContainsEntryLine(std::string_view entryList, std::string_view line);

// The CR LF lines of a path list (a file dialog's answer, the wizard's
// paths) as single paths.
std::vector<std::string> SplitPathLines(std::string_view paths);

// --- Deleting and moving ---

// The lines left when the lines with these numbers (from 1) go.
std::vector<std::string> DeleteEntryLines(std::vector<std::string> lines,
                                          std::vector<int> lineNumbers);

// The entries after the user chose a new place on the disc for them. With
// one entry it takes the destination and the (possibly corrected) first
// source of the returned list; with several, each keeps its own last
// component under the destination's folder ("*.*" for a folder) and its
// source.
std::vector<DataEntry> MovedEntries(const std::vector<DataEntry>& selected,
                                    std::string_view destination, std::string_view returnedSources);

// --- Measuring ---

struct FolderMeasure {
  bool found = false;
  std::int32_t folders = 0;
  std::int32_t files = 0;
  // Each file's size in KB rounded up to whole 2 KB sectors.
  std::int64_t kilobytes = 0;
};

// A file's size on the disc in KB: rounded up to KB, then up to an even
// number (whole 2,048-byte sectors).
std::int64_t SizeOnDiscKB(std::int64_t bytes);

// Counts the folders, files and KB under a source: a folder's "/*.*"
// pattern or one file. Not found when nothing matches or a folder on the
// way cannot be read. A link to a folder met on the way is counted as a
// folder and never walked into, so a link loop cannot trap the walk; pipes,
// sockets and devices are not counted. keepGoing runs after every match
// (it lets messages through); false from it stops the walk as not found.
FolderMeasure MeasureFolder(std::string_view pattern,
                            const std::function<bool()>& keepGoing = nullptr);

// --- Showing ---

// The disc path is a DVD's VIDEO_TS or AUDIO_TS folder in the root.
bool IsDvdRootFolderEntry(std::string_view discPath);

// The status line under the list; empty without entries.
std::string EntriesStatusText(std::int32_t entryCount, std::int32_t folders, std::int32_t files,
                              std::int32_t sectors);

// The message for names the list cannot hold.
std::string RefusedNamesMessage(const std::vector<std::string>& names);

}  // namespace velto
