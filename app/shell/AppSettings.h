#pragma once
// The one settings record of the program: recent lists, folders, the
// defaults of new jobs, every option, pane and window places, the robotics
// state text, the eight workspaces and the restrictions. Read once at
// start-up, changed in place while the program runs, written at shut-down.
// The file ("VeltoDVD.iii" in the data folder) is one record whose first and
// last fields hold SettingsRecordMagic; with every text empty it is 362 bytes.

#include <array>
#include <cstdint>
#include <string>

#include "common/RecordCodec.h"

namespace velto {

class EditionConfig;

constexpr std::uint32_t SettingsRecordMagic = 0x0427A613;
constexpr std::size_t EmptySettingsRecordBytes = 362;
constexpr int RecentListSize = 8;
constexpr int WorkspaceCount = 8;
// A window place whose left is this value is not known yet: the window
// centres itself and stores the place it computed.
constexpr std::int32_t UnsetWindowLeft = 696969;

using RecentList = std::array<std::string, RecentListSize>;

// Left, top, width and height in twips.
using WindowPlace = std::array<std::int32_t, 4>;
inline bool IsWindowPlaceSet(const WindowPlace& place) { return place[0] != UnsetWindowLeft; }

struct AppSettings {
  std::uint32_t SettingsMagic = 0;
  RecentList RecentJobs;
  RecentList RecentImages;
  RecentList RecentExtractFolders;
  RecentList RecentDiscFaces;
  std::string LastServerFolder;
  std::string TempFolder;
  std::int16_t ShowStarter = 0;
  std::int16_t RememberLastJob = 0;
  std::int32_t NewJobSpeed = 0;
  std::int32_t NewJobAction = 0;
  std::int32_t NewJobVerify = 0;
  std::int32_t NewJobDrives = 0;
  std::string LastRecorders;
  std::string LastReader;
  std::int16_t MaximizeFirstJob = 0;
  std::int32_t NewVolumeDefault = 0;
  std::int32_t ExplorerAutoRefresh = 0;
  std::array<std::uint8_t, 4> Reserved1{};
  std::int16_t ShowTips = 0;
  std::int16_t FullErrorReport = 0;
  std::int16_t CountOnlyGoodDiscs = 0;
  std::int32_t DropMode = 0;
  std::int32_t BlankSizeMode = 0;
  std::int32_t OverburnSectors = 0;
  std::int32_t BlankSizeSectors = 0;
  // Free sectors of the last blank seen in each family: CD, DDCD, DVD, BD.
  std::array<std::int32_t, 4> LastBlankCapacities{};
  std::int32_t DriveMixing = 0;
  std::int32_t ReadErrorMode = 0;
  std::int32_t TrayCloseSeconds = 0;
  std::int32_t RoundEndTrays = 0;
  std::int32_t PauseAfterRound = 0;
  std::string PrinterName;
  // PrintFrameMode: what the disc explorer's geometry print draws around each
  // block, 1 a layout frame, 2 crop marks (chosen in the print calibration).
  std::int32_t PrintCalibrationMode = 0;
  std::int16_t PrintOnlyRobotics = 0;
  std::int16_t CheckReadable = 0;
  std::int16_t StopUnreadable = 0;
  std::int16_t HandleVideoTs = 0;
  std::int32_t BurnProofMode = 0;
  std::int32_t CheckReadSpeed = 0;
  std::int32_t PlaySounds = 0;
  std::int32_t AutorunShield = 0;
  std::int32_t ExplorerExtractType = 0;
  std::int32_t CacheBuffers = 0;
  std::int16_t ShowToolbar = 0;
  std::int16_t ShowRobotToolbar = 0;
  std::int16_t ShowStatusBar = 0;
  std::int16_t ShowJobList = 0;
  std::array<std::uint8_t, 2> Reserved2{};
  std::int16_t LargeIcons = 0;
  std::int32_t DrivePaneWidth = 0;
  std::int32_t JobListHeight = 0;
  std::int16_t ShowConfirmation = 0;
  std::int16_t ShowResultBox = 0;
  std::int32_t FlatToolbars = 0;
  std::int16_t GridLines = 0;
  std::int16_t ShowIdleLogoOption = 0;
  std::int16_t ShowSectors = 0;
  std::int16_t ShowUpcIsrc = 0;
  std::int16_t CopyUpcIsrc = 0;
  std::int16_t ShowPregaps = 0;
  std::int16_t CopyPregaps = 0;
  std::int16_t ReverseDriveSort = 0;
  std::int16_t LogLimit = 0;
  std::int16_t ExplorerPaneVisible = 0;
  std::int32_t SplitterTop = 0;
  std::int32_t ExplorerPaneAlign = 0;
  std::int32_t ExplorerSplit = 0;
  std::int32_t MainWindowState = 0;
  WindowPlace MainWindowPlace{};
  WindowPlace LogWindowPlace{};
  WindowPlace WizardWindowPlace{};
  std::string RobotState;
  std::array<std::string, WorkspaceCount> Workspaces;
  std::string DriveReport;
  std::int32_t StartCount = 0;
  std::string PrintPosCrop;
  std::int32_t MaskColour = 0;
  // Stored form of the restriction password (see PasswordDigest.h); "" = none.
  std::string Password;
  std::int16_t RestrictCopy = 0;
  std::int16_t RestrictExtract = 0;
  std::int16_t RestrictCompilation = 0;
  // Accepted blank-disc manufacturer codes, each followed by CR LF; "" = any.
  std::string AcceptedOsjCodes;
  std::uint32_t EndMagic = 0;
};

const RecordLayout<AppSettings>& AppSettingsLayout();

// The settings in force for the whole run.
AppSettings& Settings();

// The settings file: "VeltoDVD.iii" in the data folder.
std::string SettingsFilePath();

// Applies the defaults to every field that has one, in their order of
// dependence, for the given edition; systemTempFolder is the system's
// temporary folder. Fields without a default keep what they hold.
void ApplySettingsDefaults(AppSettings& settings, const EditionConfig& edition,
                           const std::string& systemTempFolder);

// Replaces values that no option can hold (from a damaged or foreign file)
// by their defaults, so the rest of the program can rely on their ranges.
void RepairSettings(AppSettings& settings, const EditionConfig& edition,
                    const std::string& systemTempFolder);

// Reads path into settings. When the file is missing, short or foreign the
// defaults are applied; what could be read of fields without a default stays,
// checked as an intact file's values are. Never reports an error.
void LoadSettingsFrom(const std::string& path, AppSettings& settings, const EditionConfig& edition,
                      const std::string& systemTempFolder);
// Writes settings to path through a temporary file; false when it failed,
// with the reason in *error (when given).
bool SaveSettingsTo(const std::string& path, const AppSettings& settings,
                    std::string* error = nullptr);

// The program's own: reads the settings file into Settings() for this
// edition, with the system's temporary folder from the utility library.
void LoadSettings();
// With Shift and Ctrl held down the settings file is deleted instead, so
// the next start uses the defaults. A save that fails tells the user (the
// options of this run are lost) and where; false then.
bool SaveSettings();
// The message of a settings file that could not be written.
std::string SettingsNotSavedMessage(const std::string& path);

// True when a test file can be written into the folder and deleted again.
bool IsTempFolderWritable(const std::string& folder);

// Puts name at the head of a recent list. A name already in the list (in
// any letter case) swaps places with the first entry; otherwise every entry
// moves down one place and the last falls out.
void PushRecentName(RecentList& list, const std::string& name);
void AddRecentJob(const std::string& path);

}  // namespace velto
