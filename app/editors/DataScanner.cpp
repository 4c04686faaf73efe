#include "DataScanner.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "CheckNamesWindow.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/JobWindow.h"
#include "app/shell/AppSettings.h"
#include "app/shell/EngineResult.h"
#include "app/shell/TextFields.h"
#include "common/TextCodec.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr char kFolderPatternEnd[] = "/*.*";
constexpr std::size_t kAllFilesLength = 3;  // "*.*"
constexpr char kSystemSwapFile[] = "/swapfile";
constexpr char kProcSwaps[] = "/proc/swaps";

// File attributes as the disc's directory records carry them.
constexpr std::int32_t kAttributeReadOnly = 1;
constexpr std::int32_t kAttributeFolder = 16;
constexpr std::int32_t kAttributeArchive = 32;

// What one match of a search is to the walk.
enum class MatchKind {
  Folder,
  File,
  FolderLink,  // a link to a folder met within a walk: not followed
  Unreadable,  // a pipe, socket, device or a link that leads nowhere
};

struct Match {
  std::string name;
  MatchKind kind = MatchKind::Unreadable;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // seconds since 1970
  std::int32_t attributes = 0;
  bool readable = false;  // a file this process may open for reading
};

// A file of a folder that the build pass hands to the engine at the folder's end.
struct PendingFile {
  std::string discPath;
  std::string source;
  const Match* match = nullptr;
};

enum class SearchOutcome { Found, NotFound, Unreadable };

struct SearchResult {
  SearchOutcome outcome = SearchOutcome::NotFound;
  std::vector<Match> matches;
};

std::vector<std::string>& ExcludedFiles() {
  static std::vector<std::string> files;
  return files;
}

FileVerifier*& CurrentVerifier() {
  static FileVerifier* verifier = nullptr;
  return verifier;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsFolderPattern(std::string_view pattern) { return EndsWith(pattern, kFolderPatternEnd); }

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// --- The engine's data-image calls ---

// A walk without an engine cannot feed an image: its calls count as refused.
std::int32_t AddFolderCall(std::int32_t image, const std::string& discPath, std::int32_t attributes,
                           std::int32_t timeLow, std::int32_t timeHigh) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return QZ_ERR_FAILED;
  return engine->QzAddFolder(image, discPath.c_str(), attributes, timeLow, timeHigh);
}

std::int32_t AddFileCall(std::int32_t image, const std::string& discPath, const std::string& source,
                         std::int32_t attributes, std::int32_t size, std::int32_t timeLow,
                         std::int32_t timeHigh) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return QZ_ERR_FAILED;
  return engine->QzAddFile(image, discPath.c_str(), source.c_str(), attributes, size, timeLow,
                           timeHigh);
}

std::int32_t AddFile64Call(std::int32_t image, const std::string& discPath,
                           const std::string& source, std::int32_t attributes, std::int32_t sizeLow,
                           std::int32_t sizeHigh, std::int32_t timeLow, std::int32_t timeHigh) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return QZ_ERR_FAILED;
  return engine->QzAddFile64(image, discPath.c_str(), source.c_str(), attributes, sizeLow, sizeHigh,
                             timeLow, timeHigh, 0);
}

// The engine's verdict on a name; without an engine no name is refused.
std::int32_t CheckIsoNameCall(const std::string& name, std::int32_t level) {
  qz::QzEngineClient* engine = RecordingEngine();
  return engine ? engine->QzCheckIsoName(name.c_str(), level, 0, 0) : 0;
}

// --- Names ---

// Control characters (C0, DEL, C1) and "|" cannot be carried by a disc
// name nor by a line of BadNames or EntryList.
bool IsUnrecordableCharacter(char32_t character) {
  return character < 0x20 || character == 0x7F || (character >= 0x80 && character <= 0x9F) ||
         character == U'|';
}

// Calls visit(bytes, recordable) for each character of the name; bytes
// that are not UTF-8 come one at a time as unrecordable.
template <class Visit>
void ForEachCharacter(std::string_view name, Visit visit) {
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t length = Utf8CharacterLength(name, pos);
    const bool invalid = length == 1 && static_cast<unsigned char>(name[pos]) >= 0x80;
    const bool recordable = !invalid && !IsUnrecordableCharacter(Utf8CodePointAt(name, pos));
    visit(name.substr(pos, length), recordable);
    pos += length;
  }
}

struct LengthRule {
  int fileSystem;
  std::size_t maximum;
};
// The file systems whose names are checked by their length alone.
constexpr std::array<LengthRule, 4> kLengthRules = {{{2, 212}, {3, 106}, {4, 128}, {5, 106}}};

// The ISO levels the engine checks names for: level 1 (8.3) and level 2.
constexpr int kIsoLevel1 = 1;
constexpr int kIsoLevel2 = 1024;

int EngineNameCheck(const std::string& name, int level) {
  switch (CheckIsoNameCall(name, level)) {
    case QZ_ERR_NAME_LENGTH:
      return kBadNameLength;
    case QZ_ERR_NAME_CHARACTER:
      return kBadNameCharacter;
    default:
      return 0;
  }
}

// --- Searching ---

// A name beginning with "." is no attribute on Linux: such an item is
// recorded in every tree of the disc like any other.
std::int32_t AttributesOf(const struct stat& status, bool folder) {
  std::int32_t attributes = folder ? kAttributeFolder : kAttributeArchive;
  if ((status.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
  return attributes;
}

bool InOurGroups(gid_t group) {
  if (group == ::getegid()) return true;
  static const std::vector<gid_t> groups = [] {
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> ids(static_cast<std::size_t>(std::max(count, 0)));
    if (count > 0 && ::getgroups(count, ids.data()) < 0) ids.clear();
    return ids;
  }();
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Whether this process may open a file of that status for reading, told by
// its permission bits as the system applies them. No file is opened for it:
// a file that still cannot be read when the engine opens it to record is
// reported as a read error then.
bool ReadableByUs(const struct stat& status) {
  const uid_t user = ::geteuid();
  if (user == 0) return true;
  if (status.st_uid == user) return (status.st_mode & S_IRUSR) != 0;
  if (InOurGroups(status.st_gid)) return (status.st_mode & S_IRGRP) != 0;
  return (status.st_mode & S_IROTH) != 0;
}

Match DescribeAs(const std::string& name, const struct stat& status, MatchKind kind) {
  Match match;
  match.name = name;
  match.kind = kind;
  match.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec);
  if (kind == MatchKind::File) {
    match.size = static_cast<std::uint64_t>(status.st_size);
    match.readable = ReadableByUs(status);
  }
  match.attributes = AttributesOf(status, kind != MatchKind::File);
  return match;
}

// What the path is to the walk. A link is looked through to its target; a
// link to a folder is followed only when followFolderLinks is set.
Match Describe(const std::string& name, const std::string& path, bool followFolderLinks) {
  struct stat own {};
  if (::lstat(path.c_str(), &own) != 0) return DescribeAs(name, own, MatchKind::Unreadable);
  struct stat target = own;
  const bool link = S_ISLNK(own.st_mode);
  if (link && ::stat(path.c_str(), &target) != 0)
    return DescribeAs(name, own, MatchKind::Unreadable);
  if (S_ISDIR(target.st_mode)) {
    return DescribeAs(name, target,
                      link && !followFolderLinks ? MatchKind::FolderLink : MatchKind::Folder);
  }
  if (S_ISREG(target.st_mode)) return DescribeAs(name, target, MatchKind::File);
  return DescribeAs(name, own, MatchKind::Unreadable);
}

SearchOutcome OutcomeOfError(int error) {
  return error == ENOENT || error == ENOTDIR ? SearchOutcome::NotFound : SearchOutcome::Unreadable;
}

SearchResult SearchFolder(const std::string& folder) {
  SearchResult result;
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) {
    result.outcome = OutcomeOfError(errno);
    return result;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    result.matches.push_back(Describe(name, folder + name, false));
  result.outcome = SearchOutcome::Found;
  return result;
}

// The path an entry names itself (a file, or a folder without "/*.*").
SearchResult SearchPath(const std::string& path) {
  SearchResult result;
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    result.outcome = OutcomeOfError(errno);
    return result;
  }
  result.matches.push_back(Describe(LastComponent(path), path, true));
  result.outcome = SearchOutcome::Found;
  return result;
}

SearchResult Search(const std::string& pattern) {
  if (IsFolderPattern(pattern))
    return SearchFolder(pattern.substr(0, pattern.size() - kAllFilesLength));
  return SearchPath(pattern);
}

// --- The walk ---

struct FileTime {
  std::int32_t low = 0;
  std::int32_t high = 0;
};

FileTime TimeOf(int slot, std::int64_t modified) {
  // Both halves 0 give every item the mastering time.
  if (Jobs().Record(slot).FileDates != 0) return {};
  const auto bits = static_cast<std::uint64_t>(modified);
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))};
}

void AddBadName(int slot, std::string_view name, int code) {
  AppendBadName(Jobs().RunState(slot).BadNames, name, code);
}

int FileSystemOf(int slot) { return Jobs().Record(slot).CdFileSystem; }

// An item the engine refused ends the walk as a failure of the job, not as
// the user's stop: the recording that waits for the walk is told so.
bool AcceptedByEngine(int slot, std::int32_t result) {
  if (CheckEngineResult(result, slot)) return true;
  if (Jobs().IsOpen(slot)) Jobs().RunState(slot).HeldOutcome = kNoOutcome;
  return false;
}

bool AddFolderToImage(int slot, const std::string& discPath, std::int32_t attributes,
                      FileTime time) {
  const std::int32_t result =
      AddFolderCall(Jobs().RunState(slot).ImageHandle, discPath, attributes, time.low, time.high);
  return AcceptedByEngine(slot, result);
}

bool AddFileToImage(int slot, const std::string& discPath, const std::string& source,
                    const Match& match) {
  const std::int32_t image = Jobs().RunState(slot).ImageHandle;
  const FileTime time = TimeOf(slot, match.modified);
  const auto sizeLow = static_cast<std::int32_t>(static_cast<std::uint32_t>(match.size));
  const auto sizeHigh = static_cast<std::int32_t>(static_cast<std::uint32_t>(match.size >> 32));
  const std::int32_t result =
      sizeHigh != 0
          ? AddFile64Call(image, discPath, source, match.attributes, sizeLow, sizeHigh, time.low,
                          time.high)
          : AddFileCall(image, discPath, source, match.attributes, sizeLow, time.low, time.high);
  return AcceptedByEngine(slot, result);
}

// The image library keeps each folder's items in name order and looks for
// a new item's place from the first one: a folder's files go to it at the
// folder's end, last name first, so each finds its place at once and a
// folder of many files costs no more per file than a small one.
bool AddPendingFiles(int slot, const std::vector<PendingFile>& files) {
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    if (!AddFileToImage(slot, file->discPath, file->source, *file->match)) return false;
  }
  return true;
}

int ScanSubfolder(int slot, int pass, const Match& match, const std::string& source,
                  const std::string& discPath, const std::string& discBase, std::size_t cut) {
  if (pass == ScanBuild &&
      !AddFolderToImage(slot, discPath + "/", match.attributes, TimeOf(slot, match.modified)))
    return -1;
  return ScanFolder(slot, pass, source + kFolderPatternEnd, discBase, cut) < 0 ? -1 : 0;
}

int ScanFile(int slot, int pass, const Match& match, const std::string& source,
             const std::string& discPath, std::vector<PendingFile>& pending) {
  if (Settings().CheckReadable != 0 && !match.readable) {
    AddBadName(slot, source, kSourceUnreadable);
    if (pass != ScanVerify) return 0;
  }
  if (pass == ScanBuild) {
    pending.push_back(PendingFile{discPath, source, &match});
    return 0;
  }
  if (pass == ScanVerify) return ActiveFileVerifier()->VerifyFile(discPath, source) < 0 ? -1 : 0;
  return 0;
}

int ScanMatch(int slot, int pass, const Match& match, const std::string& source,
              const std::string& discPath, const std::string& discBase, std::size_t cut,
              bool folderPattern, std::vector<PendingFile>& pending) {
  // A file that never goes onto the disc has no name there to check.
  if (match.kind == MatchKind::FolderLink) return 0;
  if (match.kind == MatchKind::File && IsExcludedFile(source)) return 0;
  const std::string name = folderPattern ? match.name : LastComponent(discPath);
  const int code = CheckNameForFileSystem(FileSystemOf(slot), name);
  if (code != 0) {
    AddBadName(slot, discPath, code);
    if (pass != ScanVerify) return 0;
  }
  switch (match.kind) {
    case MatchKind::Folder:
      return ScanSubfolder(slot, pass, match, source, discPath, discBase, cut);
    case MatchKind::File:
      return ScanFile(slot, pass, match, source, discPath, pending);
    default:
      // Opening a pipe or a device could wait for ever; it is only listed.
      AddBadName(slot, source, kSourceUnreadable);
      return 0;
  }
}

bool WalkStopped(int slot) {
  return !Jobs().IsOpen(slot) || IsFlagSet(Jobs().RunState(slot).AbortRequested);
}

// Checks the folder components of an entry's disc path (all but the last);
// false when one is bad.
bool DiscFoldersValid(int slot, const std::string& discPath) {
  bool valid = true;
  std::size_t start = discPath.find('/');
  while (start != std::string::npos) {
    const std::size_t end = discPath.find('/', start + 1);
    if (end == std::string::npos) break;
    const std::string component = discPath.substr(start + 1, end - start - 1);
    if (!component.empty()) {
      const int code = CheckNameForFileSystem(FileSystemOf(slot), component);
      if (code != 0) {
        AddBadName(slot, component, code);
        valid = false;
      }
    }
    start = end;
  }
  return valid;
}

// Adds the folders of an entry's disc path, outermost first. A folder met
// again for a later entry is simply added again.
bool AddDiscFolders(int slot, const std::string& discPath) {
  for (std::size_t slash = discPath.find('/', 1); slash != std::string::npos;
       slash = discPath.find('/', slash + 1)) {
    if (!AddFolderToImage(slot, discPath.substr(0, slash + 1), kAttributeFolder, {})) return false;
  }
  return true;
}

// One line of EntryList; false when the walk must stop.
bool ScanEntry(int slot, int pass, const std::string& discPath, const std::string& source) {
  if (!DiscFoldersValid(slot, discPath) && pass != ScanVerify) return true;
  if (pass == ScanBuild && !AddDiscFolders(slot, discPath)) return false;
  std::string discBase = discPath;
  std::size_t cut = source.size();
  if (IsFolderPattern(source)) {
    discBase = discPath.substr(0, discPath.rfind('/') + 1);
    cut = source.rfind('/') + 1;
  }
  return ScanFolder(slot, pass, source, discBase, cut) >= 0;
}

QWidget* OwnerOf(int slot) {
  JobWindow* window = Jobs().Window(slot);
  return window ? window->Widget() : nullptr;
}

// Shows the findings; false when a recording is to be cancelled.
bool ConfirmFindings(int slot, int pass) {
  if (pass == ScanVerify || Jobs().RunState(slot).BadNames.empty()) return true;
  const std::string badNames = Jobs().RunState(slot).BadNames;
  const int answer = ShowCheckNames(pass, badNames, OwnerOf(slot));
  GoEventsHook(0);
  return !(pass == ScanBuild && answer == 0) && Jobs().IsOpen(slot);
}

void AddSwapFiles(std::vector<std::string>& files) {
  files.emplace_back(kSystemSwapFile);
  std::ifstream swaps(kProcSwaps);
  if (!swaps) return;
  std::ostringstream text;
  text << swaps.rdbuf();
  for (std::string& file : SwapFilesOf(text.str())) files.push_back(std::move(file));
}

// A /proc/swaps field writes blanks, tabs, line breaks and "\" as "\" and
// three octal digits.
std::string DecodeSwapField(std::string_view field) {
  std::string decoded;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const bool escape = field[i] == '\\' && i + 3 < field.size() &&
                        std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                                    [](char c) { return c >= '0' && c <= '7'; });
    if (!escape) {
      decoded += field[i];
      continue;
    }
    decoded += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                 (field[i + 3] - '0'));
    i += 3;
  }
  return decoded;
}

// Another job's walk may run while this one lets messages through; each
// walk keeps its own exclusions and gives the outer walk its own back.
class ExclusionScope {
public:
  explicit ExclusionScope(int slot) : outer_(ExcludedFiles()) { BuildExcludedFiles(slot); }
  ~ExclusionScope() { ExcludedFiles() = std::move(outer_); }
  ExclusionScope(const ExclusionScope&) = delete;
  ExclusionScope& operator=(const ExclusionScope&) = delete;

private:
  std::vector<std::string> outer_;
};

}  // namespace

bool ScanJobFiles(int slot, int pass) {
  if (!Jobs().IsOpen(slot)) return false;
  Jobs().RunState(slot).BadNames.clear();
  const ExclusionScope exclusions(slot);
  if (pass == ScanVerify && !ActiveFileVerifier()) return false;
  if (pass == ScanBuild && !AddFolderToImage(slot, "/", kAttributeFolder, {})) return false;
  std::string entries = Jobs().Record(slot).EntryList;
  while (!entries.empty()) {
    std::string line = PopLine(entries);
    if (line.find('|') == std::string::npos) continue;
    const std::string discPath = PopTextField(line);
    const std::string source = PopTextField(line);
    if (!ScanEntry(slot, pass, discPath, source) || !Jobs().IsOpen(slot)) return false;
  }
  return ConfirmFindings(slot, pass);
}

int ScanFolder(int slot, int pass, const std::string& pattern, const std::string& discBase,
               std::size_t cut) {
  const SearchResult search = Search(pattern);
  if (search.outcome != SearchOutcome::Found) {
    AddBadName(slot, pattern,
               search.outcome == SearchOutcome::NotFound ? kSourceNotFound : kSourceUnreadable);
    return 0;
  }
  const bool folderPattern = IsFolderPattern(pattern);
  const std::string folder = pattern.substr(0, pattern.size() - kAllFilesLength);
  std::vector<PendingFile> pending;
  for (const Match& match : search.matches) {
    const std::string source = folderPattern ? folder + match.name : pattern;
    const std::string discPath = discBase + (cut < source.size() ? source.substr(cut) : "");
    if (ScanMatch(slot, pass, match, source, discPath, discBase, cut, folderPattern, pending) < 0)
      return -1;
    GoEventsHook(0);
    if (WalkStopped(slot)) return -1;
  }
  return AddPendingFiles(slot, pending) ? 0 : -1;
}

void BuildExcludedFiles(int slot) {
  std::vector<std::string>& files = ExcludedFiles();
  files.clear();
  if (Jobs().IsSlot(slot)) {
    const JobRunState& state = Jobs().RunState(slot);
    for (const std::string* path : {&state.TempDbPath, &state.TempCaPath})
      if (!path->empty()) files.push_back(*path);
  }
  AddSwapFiles(files);
}

bool IsExcludedFile(const std::string& path) {
  const std::vector<std::string>& files = ExcludedFiles();
  return std::find(files.begin(), files.end(), path) != files.end();
}

std::vector<std::string> SwapFilesOf(std::string_view procSwaps) {
  std::vector<std::string> files;
  std::istringstream lines{std::string(procSwaps)};
  std::string line;
  std::getline(lines, line);  // the column titles
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string field;
    if (fields >> field) files.push_back(DecodeSwapField(field));
  }
  return files;
}

int CheckNameForFileSystem(int fileSystem, const std::string& name) {
  if (!IsRecordableName(name)) return kBadNameCharacter;
  if (fileSystem == 0) return EngineNameCheck(name, kIsoLevel1);
  if (fileSystem == 1) return EngineNameCheck(name, kIsoLevel2);
  for (const LengthRule& rule : kLengthRules) {
    if (rule.fileSystem == fileSystem)
      return Utf8CharacterCount(name) > rule.maximum ? kBadNameLength : 0;
  }
  return 0;
}

bool IsRecordableName(std::string_view name) {
  bool recordable = true;
  ForEachCharacter(name, [&](std::string_view, bool ok) { recordable = recordable && ok; });
  return recordable;
}

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  ForEachCharacter(name, [&](std::string_view bytes, bool ok) {
    if (ok)
      shown += bytes;
    else
      shown += '?';
  });
  return shown;
}

void AppendBadName(std::string& badNames, std::string_view name, int code) {
  // Counting characters only matters once the bytes alone reach the limit.
  if (badNames.size() >= kBadNamesLimit && Utf8CharacterCount(badNames) >= kBadNamesLimit) return;
  badNames += ShownName(name);
  badNames += '|';
  badNames += std::to_string(code);
  badNames += "|\r\n";
}

ScopedFileVerifier::ScopedFileVerifier(FileVerifier* verifier) : previous_(CurrentVerifier()) {
  CurrentVerifier() = verifier;
}

ScopedFileVerifier::~ScopedFileVerifier() { CurrentVerifier() = previous_; }

FileVerifier* ActiveFileVerifier() { return CurrentVerifier(); }

}  // namespace velto
