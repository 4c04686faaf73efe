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
// Windows cross as window handles (utility/WindowHandles.h): the wrappers
// take and give QWidget pointers and turn them into handles and back.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "utility/QzSub.h"

class QWidget;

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
  X(InStrDot)                   \
  X(OSType)                     \
  X(ItsNT)                      \
  X(GoEvents)                   \
  X(MySleep)                    \
  X(SoundATune)                 \
  X(SoundAFile)                 \
  X(ExtensionReg)               \
  X(ReadRegBlock)               \
  X(WriteRegBlock)              \
  X(DriveSetting9598)           \
  X(DriveSettingNT)             \
  X(NTRestart)                  \
  X(EnableezPW)                 \
  X(EnableZPW)                  \
  X(FindMeridask)               \
  X(FindThisMDIWindow)          \
  X(AllineaConExplorer)         \
  X(GetQzDrives)                \
  X(PrinterSetup)               \
  X(DumpFileToPrinter)          \
  X(GetFilenameForOpenOrSave)   \
  X(GetFileAndFolder)           \
  X(ShellGetFolder)             \
  X(GetAFont)                   \
  X(GetAColor)                  \
  X(GetLVItemText)              \
  X(SetLVItemText)              \
  X(RemoveLVFocus)              \
  X(GetHDrop)                   \
  X(InvokeShellProperties)      \
  X(AnalyzeMpeg)                \
  X(PrepareVcdFiles)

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

// The three settings of a CD drive on Windows 9x, with their defaults.
struct DriveSettings9x {
  std::int32_t disconnect = 1;
  std::int32_t syncDataTransfer = 0;
  std::int32_t autoInsertNotification = 0;
};

// What AnalyzeMpeg reports of an MPEG file.
struct MpegFacts {
  std::int32_t isVideoCd = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t aspect = 0;
  std::int32_t frameRate = 0;
  std::int32_t bitRate = 0;
  std::int32_t duration = -1;  // seconds; -1 unmeasured
  std::int32_t sectors = 0;
};

// A font as the font dialog takes and gives it.
struct FontChoice {
  std::string faceName;
  std::int32_t size = 0;  // twips
  std::int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  std::int32_t color = 0;  // 0x00BBGGRR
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

  // System.
  std::int32_t OSType() { return Call<QzSubRoutine::OSType>(nullptr); }
  // The running system's description that OSType writes.
  std::string OSTypeText();
  std::int32_t ItsNT() { return Call<QzSubRoutine::ItsNT>(); }
  std::int32_t GoEvents(std::int32_t milliseconds) {
    return Call<QzSubRoutine::GoEvents>(milliseconds);
  }
  void MySleep(std::int32_t milliseconds) { Call<QzSubRoutine::MySleep>(milliseconds); }
  bool SoundATune(std::int32_t id) { return Call<QzSubRoutine::SoundATune>(id) == 1; }
  bool SoundAFile(const std::string& path) {
    return Call<QzSubRoutine::SoundAFile>(path.c_str()) == 1;
  }
  std::int32_t NTRestart() { return Call<QzSubRoutine::NTRestart>(); }
  std::int32_t EnableezPW(std::int32_t code) { return Call<QzSubRoutine::EnableezPW>(code); }
  // Operation 2 gives the component's answer text in *text.
  std::int32_t EnableZPW(std::int32_t operation, std::int32_t drive, std::string* text = nullptr);

  // Registry.
  std::int32_t ExtensionReg(const std::string& extension, const std::string& progId,
                            const std::string& description, const std::string& command,
                            const std::string& icon) {
    return Call<QzSubRoutine::ExtensionReg>(extension.c_str(), progId.c_str(), description.c_str(),
                                            command.c_str(), icon.c_str());
  }
  // 1 with the value in block, 0 when its length is not expectedLength, -1 failure.
  std::int32_t ReadRegBlock(const std::string& key, const std::string& name, std::string& block,
                            std::int32_t expectedLength);
  bool WriteRegBlock(const std::string& key, const std::string& name, std::string_view data) {
    return Call<QzSubRoutine::WriteRegBlock>(key.c_str(), name.c_str(), data.data(),
                                             static_cast<std::int32_t>(data.size())) == 1;
  }
  std::int32_t DriveSetting9598(const std::string& letter, bool write, DriveSettings9x& settings) {
    return Call<QzSubRoutine::DriveSetting9598>(letter.c_str(), write ? 1 : 0, &settings.disconnect,
                                                &settings.syncDataTransfer,
                                                &settings.autoInsertNotification);
  }
  std::int32_t DriveSettingNT(bool write, std::int32_t& autorun) {
    return Call<QzSubRoutine::DriveSettingNT>(write ? 1 : 0, &autorun);
  }

  // Windows.
  bool FindMeridask() { return Call<QzSubRoutine::FindMeridask>() == 1; }
  QWidget* FindThisMDIWindow(const std::string& prefix);
  std::int32_t AllineaConExplorer(QWidget* mainWindow, std::int32_t operation);

  // The lines of the engine's supported-drive file, without their CR LF.
  std::vector<std::string> GetQzDrives(const std::string& path);

  // Dialogs. Each owner may be null.
  std::int32_t PrinterSetup(QWidget* owner, std::int32_t mode, std::string& deviceNames,
                            std::string& deviceMode, std::int32_t* deviceContext = nullptr);
  bool DumpFileToPrinter(const std::string& path, std::int32_t port) {
    return Call<QzSubRoutine::DumpFileToPrinter>(path.c_str(), port) == 1;
  }
  // file: the proposed name, then the chosen path (kinds 1, 5, 6) or the
  // chosen paths, each followed by CR LF (kind 2). An empty title is none.
  std::int32_t GetFilenameForOpenOrSave(QWidget* owner, std::int32_t kind, const std::string& title,
                                        const std::string& filter, std::string& file);
  std::int32_t GetFileAndFolder(QWidget* owner, const std::string& title,
                                const std::string& okCaption, std::string& text);
  std::int32_t ShellGetFolder(QWidget* owner, const std::string& title, std::string& folder);
  bool GetAFont(QWidget* owner, FontChoice& font);
  std::int32_t GetAColor(QWidget* owner, std::int32_t initialColor);

  // List views.
  std::string GetLVItemText(QWidget* listView, std::int32_t item, std::int32_t subItem);
  std::int32_t SetLVItemText(QWidget* listView, std::int32_t item, std::int32_t subItem,
                             const std::string& text);
  std::int32_t RemoveLVFocus(QWidget* listView);

  // Shell.
  std::int32_t GetHDrop(QWidget* owner, std::string& text);
  bool InvokeShellProperties(const std::string& path) {
    return Call<QzSubRoutine::InvokeShellProperties>(path.c_str()) != 0;
  }

  // Video CD. AnalyzeMpeg: 1 a Video CD stream, 0 not, -1 unreadable.
  std::int32_t AnalyzeMpeg(const std::string& path, MpegFacts& facts) {
    return Call<QzSubRoutine::AnalyzeMpeg>(path.c_str(), &facts.isVideoCd, &facts.width,
                                           &facts.height, &facts.aspect, &facts.frameRate,
                                           &facts.bitRate, &facts.duration, &facts.sectors);
  }
  // The template by its path; the lists are CR LF lines.
  std::int32_t PrepareVcdFiles(const std::string& templatePath, const std::string& sources,
                               const std::string& outputs) {
    std::string path = templatePath;
    return Call<QzSubRoutine::PrepareVcdFiles>(path.data(), 0, sources.c_str(), outputs.c_str());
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
