/*
 * Loads a shared library on demand and wraps its C routines in C++ types. A wrapper goes through
 * Call to Bind, which returns the address kept in routines_ or has Library open the file and looks
 * the name up. One mutex guards loading and lookup, while addresses already found are read without
 * it. Most of the remaining code moves texts through fixed-size buffers: SearchInto, TextOf and
 * FillText lend the routine a zeroed buffer and copy the result into a std::string. Failure to
 * load or find a routine throws; a routine's own failure comes back in its result.
 */
#include "UtilityLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "utility/WindowHandles.h"

namespace velto {
namespace {

// Built from the same list as QzSubRoutine, so a name's position equals its enumerator's value and
// its slot in routines_. BindAll depends on this.
constexpr std::array<const char*, kQzSubRoutineCount> kRoutineNames = {
#define VELTO_QZSUB_NAME(name) #name,
    VELTO_QZSUB_ROUTINES(VELTO_QZSUB_NAME)
#undef VELTO_QZSUB_NAME
};

// The folder of the running program, with a trailing "/"; empty when unknown.
std::string ProgramFolder() {
  std::array<char, PATH_MAX> path{};
  // readlink writes no terminating null, so the length it returns marks the end of the path.
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  const std::string program(path.data(), static_cast<std::size_t>(length));
  // "/opt/app/program" gives "/opt/app/". Without a slash, npos + 1 wraps to 0 and the result is
  // empty.
  return program.substr(0, program.rfind('/') + 1);
}

std::string LastLoadError() {
  // dlerror gives null when there is no error to report, and a std::string must not be made from
  // null.
  const char* error = ::dlerror();
  return error ? error : "unknown error";
}

// Fills entry from the routine's outputs.
template <class Search>
std::int32_t SearchInto(FileSearchEntry& entry, Search search) {
  // The names pass through zeroed buffers, so one that the routine leaves untouched becomes empty.
  // The entry is overwritten whatever the result, so it has to be read together with it.
  std::array<char, QZSUB_FILE_NAME_SIZE> longName{};
  std::array<char, QZSUB_FILE_NAME_SIZE> shortName{};
  const std::int32_t result = search(longName.data(), shortName.data(), &entry.kind, &entry.sizeKB);
  entry.longName = longName.data();
  entry.shortName = shortName.data();
  return result;
}

// A text written into a buffer of a fixed size.
template <std::size_t Size, class Fill>
std::string TextOf(Fill fill, std::int32_t* result = nullptr) {
  std::vector<char> buffer(Size, '\0');
  const std::int32_t value = fill(buffer.data());
  if (result) *result = value;
  // strnlen stops at the buffer's end, even if the routine has filled it without a terminating
  // null.
  return std::string(buffer.data(), strnlen(buffer.data(), Size));
}

// The text in a buffer of a fixed size that holds the caller's text first.
template <std::size_t Size, class Fill>
std::int32_t FillText(std::string& text, Fill fill) {
  std::vector<char> buffer(Size, '\0');
  // At most Size - 1 bytes go in, so the routine receives a terminated text; a longer one is cut.
  // Afterwards text takes the buffer's contents whatever the result.
  std::memcpy(buffer.data(), text.data(), std::min(text.size(), Size - 1));
  const std::int32_t result = fill(buffer.data());
  text.assign(buffer.data(), strnlen(buffer.data(), Size));
  return result;
}

std::int32_t Handle(QWidget* widget) { return qzsub::WindowHandle(widget); }

}  // namespace

UtilityLibrary& UtilityLibrary::Instance() {
  // Never destroyed: code that runs while the program exits may still call a routine.
  static UtilityLibrary* const instance = new UtilityLibrary();
  return *instance;
}

UtilityLibrary::UtilityLibrary(std::string path) : path_(std::move(path)) {}

// Closing the library makes the addresses in routines_ invalid, so no call may still be running.
UtilityLibrary::~UtilityLibrary() {
  if (library_) ::dlclose(library_);
}

void UtilityLibrary::BindAll() {
  for (std::size_t index = 0; index < kRoutineNames.size(); ++index)
    Bind(index, kRoutineNames[index]);
}

void* UtilityLibrary::Bind(std::size_t index, const char* name) {
  // The usual path after the first call, without the lock. The acquire load pairs with the release
  // store below.
  if (void* routine = routines_[index].load(std::memory_order_acquire)) return routine;
  // Library takes mutex_ itself and releases it again, so it has to be called before the lock
  // below; a std::mutex locked twice by one thread would deadlock.
  void* const library = Library();
  std::lock_guard<std::mutex> lock(mutex_);
  ::dlerror();
  // Two threads may both get here for the same routine; they look up one name in one library and
  // store the same address. A missing routine leaves its slot null, so a later call looks again.
  void* const routine = ::dlsym(library, name);
  if (!routine)
    throw UtilityLibraryError(std::string("The routine ") + name + " is missing from " +
                              loadedFrom_);
  routines_[index].store(routine, std::memory_order_release);
  return routine;
}

void* UtilityLibrary::Library() {
  std::lock_guard<std::mutex> lock(mutex_);
  // If Open throws, library_ stays null and the next call tries again.
  if (!library_) library_ = Open();
  return library_;
}

// An explicit path is the only place tried. Otherwise the copy beside the
// program comes first, so that an installed program uses its own library
// whatever else the system holds.
void* UtilityLibrary::Open() {
  std::vector<std::string> candidates;
  if (!path_.empty()) {
    candidates.push_back(path_);
  } else {
    const std::string folder = ProgramFolder();
    // The copy is listed only if it exists, so its absence adds nothing to the error text. One
    // that exists but fails to load still leaves the system's search to try.
    if (!folder.empty() && ::access((folder + kFileName).c_str(), F_OK) == 0)
      candidates.push_back(folder + kFileName);
    // A name without a slash makes dlopen search the system's library paths.
    candidates.push_back(kFileName);
  }
  std::string errors;
  for (const std::string& candidate : candidates) {
    // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails the load
    // instead of a later call. RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
    if (void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      loadedFrom_ = candidate;
      return library;
    }
    errors += (errors.empty() ? "" : "; ") + LastLoadError();
  }
  throw UtilityLibraryError(std::string("The utility library ") + kFileName +
                            " cannot be loaded: " + errors);
}

std::string UtilityLibrary::GetWinTempPath() {
  std::array<char, QZSUB_TEMP_PATH_SIZE> buffer{};
  const std::int32_t length = Call<QzSubRoutine::GetWinTempPath>(buffer.data());
  // A length equal to the buffer's size or above leaves no room for the terminating null, so it
  // counts as failure, as do 0 and negative values.
  if (length <= 0 || length >= QZSUB_TEMP_PATH_SIZE) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string UtilityLibrary::GetProgamFilesFolder() {
  std::array<char, QZSUB_PROGRAM_FILES_SIZE> buffer{};
  Call<QzSubRoutine::GetProgamFilesFolder>(buffer.data());
  return buffer.data();
}

std::int32_t UtilityLibrary::FFirst(const std::string& pattern, FileSearchEntry& entry) {
  return SearchInto(
      entry, [&](char* longName, char* shortName, std::int32_t* kind, std::int32_t* sizeKB) {
        return Call<QzSubRoutine::FFirst>(pattern.c_str(), longName, shortName, kind, sizeKB);
      });
}

bool UtilityLibrary::FNext(std::int32_t search, FileSearchEntry& entry) {
  return SearchInto(entry,
                    [&](char* longName, char* shortName, std::int32_t* kind, std::int32_t* sizeKB) {
                      return Call<QzSubRoutine::FNext>(search, longName, shortName, kind, sizeKB);
                    }) == 1;
}

std::optional<FileVersion> UtilityLibrary::ReadFileInfo(const std::string& path) {
  FileVersion version;
  if (Call<QzSubRoutine::ReadFileInfo>(path.c_str(), &version.major, &version.minor, &version.build,
                                       &version.revision) != 1)
    return std::nullopt;
  return version;
}

std::string UtilityLibrary::OSTypeText() {
  return TextOf<QZSUB_OS_TEXT_SIZE>([&](char* text) { return Call<QzSubRoutine::OSType>(text); });
}

std::int32_t UtilityLibrary::EnableZPW(std::int32_t operation, std::int32_t drive,
                                       std::string* text) {
  // The routine gets a real buffer even when the caller passes no text. The caller's text goes in
  // first and is replaced by the answer afterwards, whatever the result.
  std::string answer = text ? *text : std::string();
  const std::int32_t result = FillText<QZSUB_ZPW_TEXT_SIZE>(answer, [&](char* buffer) {
    return Call<QzSubRoutine::EnableZPW>(operation, drive, buffer);
  });
  if (text) *text = answer;
  return result;
}

std::int32_t UtilityLibrary::ReadRegBlock(const std::string& key, const std::string& name,
                                          std::string& block, std::int32_t expectedLength) {
  // Exactly expectedLength bytes, with a negative length treated as 0 for the buffer's size.
  std::vector<char> buffer(static_cast<std::size_t>(std::max(expectedLength, 0)));
  const std::int32_t result =
      Call<QzSubRoutine::ReadRegBlock>(key.c_str(), name.c_str(), buffer.data(), expectedLength);
  // block keeps its old contents unless the result is 1. The whole buffer is copied, so null bytes
  // within the value survive.
  if (result == 1) block.assign(buffer.data(), buffer.size());
  return result;
}

QWidget* UtilityLibrary::FindThisMDIWindow(const std::string& prefix) {
  return qzsub::WindowFromHandle(Call<QzSubRoutine::FindThisMDIWindow>(prefix.c_str()));
}

std::int32_t UtilityLibrary::AllineaConExplorer(QWidget* mainWindow, std::int32_t operation) {
  return Call<QzSubRoutine::AllineaConExplorer>(Handle(mainWindow), operation);
}

std::vector<std::string> UtilityLibrary::GetQzDrives(const std::string& path) {
  const std::string text = TextOf<QZSUB_DRIVE_LIST_SIZE>(
      [&](char* buffer) { return Call<QzSubRoutine::GetQzDrives>(buffer, path.c_str()); });
  std::vector<std::string> lines;
  // A line counts once its CR LF is found: "A\r\nB\r\nC" gives A and B, without C. Two line ends
  // in a row give an empty line.
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::int32_t UtilityLibrary::PrinterSetup(QWidget* owner, std::int32_t mode,
                                          std::string& deviceNames, std::string& deviceMode,
                                          std::int32_t* deviceContext) {
  // Each buffer has room for the block that comes back: the library gives
  // at most the larger of QZSUB_PRINTER_BLOCK_SIZE and what went in.
  std::vector<char> names(std::max<std::size_t>(QZSUB_PRINTER_BLOCK_SIZE, deviceNames.size()));
  std::vector<char> settings(std::max<std::size_t>(QZSUB_PRINTER_BLOCK_SIZE, deviceMode.size()));
  std::memcpy(names.data(), deviceNames.data(), deviceNames.size());
  std::memcpy(settings.data(), deviceMode.data(), deviceMode.size());
  // The lengths go in as the sizes of the given blocks and come back as those of the returned
  // ones. They are needed because the blocks are copied by length, not up to a null.
  auto namesLength = static_cast<std::int32_t>(deviceNames.size());
  auto settingsLength = static_cast<std::int32_t>(deviceMode.size());
  const std::int32_t result =
      Call<QzSubRoutine::PrinterSetup>(Handle(owner), mode, deviceContext, names.data(),
                                       &namesLength, settings.data(), &settingsLength);
  deviceNames.assign(names.data(), static_cast<std::size_t>(std::max(namesLength, 0)));
  deviceMode.assign(settings.data(), static_cast<std::size_t>(std::max(settingsLength, 0)));
  return result;
}

std::int32_t UtilityLibrary::GetFilenameForOpenOrSave(QWidget* owner, std::int32_t kind,
                                                      const std::string& title,
                                                      const std::string& filter,
                                                      std::string& file) {
  return FillText<QZSUB_FILE_LIST_SIZE>(file, [&](char* buffer) {
    // An empty title is passed as null, which the routine can tell apart from a text.
    return Call<QzSubRoutine::GetFilenameForOpenOrSave>(
        Handle(owner), kind, title.empty() ? nullptr : title.c_str(), filter.c_str(), buffer);
  });
}

std::int32_t UtilityLibrary::GetFileAndFolder(QWidget* owner, const std::string& title,
                                              const std::string& okCaption, std::string& text) {
  return FillText<QZSUB_FILE_AND_FOLDER_SIZE>(text, [&](char* buffer) {
    return Call<QzSubRoutine::GetFileAndFolder>(
        Handle(owner), 0, title.empty() ? nullptr : title.c_str(), okCaption.c_str(), buffer);
  });
}

std::int32_t UtilityLibrary::ShellGetFolder(QWidget* owner, const std::string& title,
                                            std::string& folder) {
  return FillText<QZSUB_FOLDER_SIZE>(folder, [&](char* buffer) {
    return Call<QzSubRoutine::ShellGetFolder>(Handle(owner), title.c_str(), buffer);
  });
}

bool UtilityLibrary::GetAFont(QWidget* owner, FontChoice& font) {
  std::int32_t italic = font.italic ? 1 : 0;
  std::int32_t underline = font.underline ? 1 : 0;
  // The routine works on a copy, so the caller's font stays as it was unless the result is 1. The
  // two flags travel as 32-bit integers because the C interface takes pointers to those, not to
  // bool.
  FontChoice chosen = font;
  const std::int32_t result = FillText<QZSUB_FACE_NAME_SIZE>(chosen.faceName, [&](char* face) {
    return Call<QzSubRoutine::GetAFont>(Handle(owner), face, &chosen.size, &chosen.weight, &italic,
                                        &underline, &chosen.color);
  });
  if (result != 1) return false;
  chosen.italic = italic != 0;
  chosen.underline = underline != 0;
  font = chosen;
  return true;
}

std::int32_t UtilityLibrary::GetAColor(QWidget* owner, std::int32_t initialColor) {
  return Call<QzSubRoutine::GetAColor>(Handle(owner), initialColor);
}

std::string UtilityLibrary::GetLVItemText(QWidget* listView, std::int32_t item,
                                          std::int32_t subItem) {
  return TextOf<QZSUB_LV_TEXT_SIZE>([&](char* text) {
    return Call<QzSubRoutine::GetLVItemText>(Handle(listView), item, subItem, text);
  });
}

std::int32_t UtilityLibrary::SetLVItemText(QWidget* listView, std::int32_t item,
                                           std::int32_t subItem, const std::string& text) {
  return Call<QzSubRoutine::SetLVItemText>(Handle(listView), item, subItem, text.c_str());
}

std::int32_t UtilityLibrary::RemoveLVFocus(QWidget* listView) {
  return Call<QzSubRoutine::RemoveLVFocus>(Handle(listView));
}

std::int32_t UtilityLibrary::GetHDrop(QWidget* owner, std::string& text) {
  std::int32_t count = 0;
  // One call supplies both the text and the count, which TextOf passes out through its second
  // argument.
  text = TextOf<QZSUB_HDROP_SIZE>(
      [&](char* buffer) { return Call<QzSubRoutine::GetHDrop>(Handle(owner), buffer); }, &count);
  return count;
}

}  // namespace velto
