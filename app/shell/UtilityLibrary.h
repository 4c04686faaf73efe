#pragma once
// The program's binding to the utility library libQzSub.so. The library is
// loaded with dlopen when a routine is first needed (from the program's own
// folder, else by the system's search), and each routine is looked up by
// its export name on its first call and kept. A library or routine that
// cannot be found raises UtilityLibraryError naming it.
//
// A routine is added in two lines: its name in VELTO_QZSUB_ROUTINES (its
// signature comes from utility/QzSub.h, and Call<QzSubRoutine::Name> then
// calls it as exported) and, where the C form is awkward, a typed wrapper.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "utility/QzSub.h"

#define VELTO_QZSUB_ROUTINES(X) \
  X(VolumeFreeKB)               \
  X(GetWinTempPath)             \
  X(GetProgamFilesFolder)       \
  X(IsFileExisting)             \
  X(IsFileReadable)             \
  X(IsFileErasable)             \
  X(IsFolderWritable)           \
  X(FFirst)                     \
  X(FNext)                      \
  X(FEnd)                       \
  X(ReadFileInfo)               \
  X(OpenFileInSectors)          \
  X(ReadFileInSectors)          \
  X(CloseFileInSectors)         \
  X(MatchFiles)                 \
  X(CheckFileName)              \
  X(InStrBackS)                 \
  X(IsLastBackS)                \
  X(InStrDot)

namespace velto {

enum class QzSubRoutine {
#define VELTO_QZSUB_ENUMERATOR(name) name,
  VELTO_QZSUB_ROUTINES(VELTO_QZSUB_ENUMERATOR)
#undef VELTO_QZSUB_ENUMERATOR
};

// Each routine's export name and C signature.
template <QzSubRoutine>
struct QzSubExport;
#define VELTO_QZSUB_EXPORT(name)                \
  template <>                                   \
  struct QzSubExport<QzSubRoutine::name> {      \
    using Function = decltype(&::name);         \
    static constexpr const char* kName = #name; \
  };
VELTO_QZSUB_ROUTINES(VELTO_QZSUB_EXPORT)
#undef VELTO_QZSUB_EXPORT

#define VELTO_QZSUB_COUNT(name) +1
constexpr std::size_t kQzSubRoutineCount = 0 VELTO_QZSUB_ROUTINES(VELTO_QZSUB_COUNT);
#undef VELTO_QZSUB_COUNT

class UtilityLibraryError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One entry of a directory search.
struct FileSearchEntry {
  std::string longName;
  std::string shortName;
  std::int32_t kind = QZSUB_KIND_NONE;  // QZSUB_KIND_FOLDER or QZSUB_KIND_FILE
  std::int32_t sizeKB = 0;
};

struct FileVersion {
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t build = 0;
  std::int32_t revision = 0;
};

class UtilityLibrary {
public:
  static constexpr const char* kFileName = "libQzSub.so";

  // The program's library, found beside the program, else by the system's search.
  static UtilityLibrary& Instance();

  // A library at an explicit path; an empty path searches as Instance() does.
  explicit UtilityLibrary(std::string path = {});
  ~UtilityLibrary();
  UtilityLibrary(const UtilityLibrary&) = delete;
  UtilityLibrary& operator=(const UtilityLibrary&) = delete;

  // Binds every routine at once, so that a start-up can refuse an
  // incomplete library before any work depends on it.
  void BindAll();

  // Calls a routine exactly as exported.
  template <QzSubRoutine Routine, class... Args>
  auto Call(Args... args) {
    using Export = QzSubExport<Routine>;
    const auto function = reinterpret_cast<typename Export::Function>(
        Bind(static_cast<std::size_t>(Routine), Export::kName));
    return function(args...);
  }

  // Files and folders. Texts in and out are std::string; yes/no results are bool.
  std::int32_t VolumeFreeKB(const std::string& path = {}) {
    return Call<QzSubRoutine::VolumeFreeKB>(path.c_str());
  }
  // The temporary folder with a trailing "/"; empty when it is too long for the interface.
  std::string GetWinTempPath();
  std::string GetProgamFilesFolder();
  bool IsFileExisting(const std::string& pattern) {
    return Call<QzSubRoutine::IsFileExisting>(pattern.c_str()) == 1;
  }
  bool IsFileReadable(const std::string& path) {
    return Call<QzSubRoutine::IsFileReadable>(path.c_str()) == 1;
  }
  bool IsFileErasable(const std::string& path) {
    return Call<QzSubRoutine::IsFileErasable>(path.c_str()) == 1;
  }
  bool IsFolderWritable(const std::string& folder) {
    return Call<QzSubRoutine::IsFolderWritable>(folder.c_str()) == 1;
  }
  // The search handle (-1 when nothing matches) and the first entry.
  std::int32_t FFirst(const std::string& pattern, FileSearchEntry& entry);
  // False when there are no more entries.
  bool FNext(std::int32_t search, FileSearchEntry& entry);
  void FEnd(std::int32_t search) { Call<QzSubRoutine::FEnd>(search); }
  // Nothing when the file carries no version stamp.
  std::optional<FileVersion> ReadFileInfo(const std::string& path);
  std::int32_t OpenFileInSectors(const std::string& path, std::int32_t* sectorCount = nullptr) {
    return Call<QzSubRoutine::OpenFileInSectors>(path.c_str(), sectorCount);
  }
  std::int32_t ReadFileInSectors(std::int32_t file, void* buffer, std::int32_t count,
                                 std::int32_t* sectorsRead = nullptr) {
    return Call<QzSubRoutine::ReadFileInSectors>(file, buffer, count, sectorsRead);
  }
  std::int32_t CloseFileInSectors(std::int32_t file) {
    return Call<QzSubRoutine::CloseFileInSectors>(file);
  }
  std::int32_t MatchFiles(const std::string& pathA, const std::string& pathB) {
    return Call<QzSubRoutine::MatchFiles>(pathA.c_str(), pathB.c_str());
  }
  std::int32_t CheckFileName(std::int32_t level, std::int32_t flags, const std::string& name) {
    return Call<QzSubRoutine::CheckFileName>(level, flags, name.c_str());
  }
  std::int32_t InStrBackS(std::int32_t start, const std::string& text) {
    return Call<QzSubRoutine::InStrBackS>(start, text.c_str());
  }
  bool IsLastBackS(const std::string& text) {
    return Call<QzSubRoutine::IsLastBackS>(text.c_str()) == 1;
  }
  std::int32_t InStrDot(const std::string& text) {
    return Call<QzSubRoutine::InStrDot>(text.c_str());
  }

private:
  void* Bind(std::size_t index, const char* name);
  void* Library();
  void* Open();

  std::string path_;
  std::mutex mutex_;
  void* library_ = nullptr;
  std::string loadedFrom_;
  std::array<std::atomic<void*>, kQzSubRoutineCount> routines_{};
};

}  // namespace velto
