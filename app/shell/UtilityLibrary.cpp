#include "UtilityLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <vector>

namespace velto {
namespace {

constexpr std::array<const char*, kQzSubRoutineCount> kRoutineNames = {
#define VELTO_QZSUB_NAME(name) #name,
    VELTO_QZSUB_ROUTINES(VELTO_QZSUB_NAME)
#undef VELTO_QZSUB_NAME
};

// The folder of the running program, with a trailing "/"; empty when unknown.
std::string ProgramFolder() {
  std::array<char, PATH_MAX> path{};
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  const std::string program(path.data(), static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

std::string LastLoadError() {
  const char* error = ::dlerror();
  return error ? error : "unknown error";
}

// Fills entry from the routine's outputs.
template <class Search>
std::int32_t SearchInto(FileSearchEntry& entry, Search search) {
  std::array<char, QZSUB_FILE_NAME_SIZE> longName{};
  std::array<char, QZSUB_FILE_NAME_SIZE> shortName{};
  const std::int32_t result = search(longName.data(), shortName.data(), &entry.kind, &entry.sizeKB);
  entry.longName = longName.data();
  entry.shortName = shortName.data();
  return result;
}

}  // namespace

UtilityLibrary& UtilityLibrary::Instance() {
  // Never destroyed: code that runs while the program exits may still call a routine.
  static UtilityLibrary* const instance = new UtilityLibrary();
  return *instance;
}

UtilityLibrary::UtilityLibrary(std::string path) : path_(std::move(path)) {}

UtilityLibrary::~UtilityLibrary() {
  if (library_) ::dlclose(library_);
}

void UtilityLibrary::BindAll() {
  for (std::size_t index = 0; index < kRoutineNames.size(); ++index)
    Bind(index, kRoutineNames[index]);
}

void* UtilityLibrary::Bind(std::size_t index, const char* name) {
  if (void* routine = routines_[index].load(std::memory_order_acquire)) return routine;
  void* const library = Library();
  std::lock_guard<std::mutex> lock(mutex_);
  ::dlerror();
  void* const routine = ::dlsym(library, name);
  if (!routine)
    throw UtilityLibraryError(std::string("The routine ") + name + " is missing from " +
                              loadedFrom_);
  routines_[index].store(routine, std::memory_order_release);
  return routine;
}

void* UtilityLibrary::Library() {
  std::lock_guard<std::mutex> lock(mutex_);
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
    if (!folder.empty() && ::access((folder + kFileName).c_str(), F_OK) == 0)
      candidates.push_back(folder + kFileName);
    candidates.push_back(kFileName);
  }
  std::string errors;
  for (const std::string& candidate : candidates) {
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

}  // namespace velto
