/*
 * Holds the program's shared settings and carries them between memory and a binary file.
 * AppSettingsLayout fixes the field order for both directions: SaveSettingsTo packs the record and
 * replaces the file, while LoadSettingsFrom unpacks it, applies the defaults when either magic
 * number is wrong, and then repairs implausible values field by field. The defaults are set in
 * three steps whose order matters, as the last uses a width set by the second. LoadSettings and
 * SaveSettings do this for the Settings() object and the standard path.
 */
#include "AppSettings.h"

#include <unistd.h>
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "EditionConfig.h"
#include "FileRepairLog.h"
#include "MessageBox.h"
#include "PasswordDigest.h"
#include "UtilityLibrary.h"
#include "common/AtomicFile.h"
#include "common/DataFolder.h"
#include "common/TextCase.h"

namespace velto {
namespace {

using S = AppSettings;

// Flags are 16-bit integers in which -1, with all bits set, means on.
constexpr std::int16_t True16 = -1;

// Sets the values that do not depend on the edition. Fields that none of the three default steps
// touch, such as the recent lists and the robot state, keep what the object already holds.
void ApplyEditionIndependentDefaults(S& s, const std::string& systemTempFolder) {
  s.TempFolder = systemTempFolder;
  s.ShowStarter = True16;
  s.RememberLastJob = True16;
  s.NewJobSpeed = 0;
  s.NewJobAction = 2;
  s.NewJobVerify = 0;
  s.MaximizeFirstJob = True16;
  s.NewVolumeDefault = 0;
  s.ExplorerAutoRefresh = 1;
  s.ShowTips = 0;
  s.FullErrorReport = 0;
  s.CountOnlyGoodDiscs = 0;
  s.DropMode = 0;
  s.BlankSizeMode = 0;
  s.OverburnSectors = 5000;
  s.BlankSizeSectors = 360000;
  s.LastBlankCapacities = {0, 0, 0, 0};
  s.DriveMixing = 2;
  s.TrayCloseSeconds = 0;
  s.RoundEndTrays = 1;
  s.PauseAfterRound = 0;
  s.PrintCalibrationMode = 1;
  s.PrintOnlyRobotics = True16;
  s.CheckReadable = True16;
  s.StopUnreadable = 0;
  s.BurnProofMode = 1;
  s.CheckReadSpeed = 1;
  s.PlaySounds = 1;
  s.AutorunShield = 1;
  s.ExplorerExtractType = 0;
  s.ShowToolbar = True16;
  s.ShowRobotToolbar = True16;
  s.ShowStatusBar = True16;
  s.JobListHeight = 3000;
  s.ShowConfirmation = 0;
  s.ShowResultBox = 0;
  s.FlatToolbars = 1;
  s.GridLines = True16;
  s.ShowIdleLogoOption = True16;
  s.ShowUpcIsrc = 0;
  s.ShowPregaps = 0;
  s.ReverseDriveSort = 0;
  s.ExplorerPaneVisible = 0;
  s.SplitterTop = 2500;
  s.ExplorerPaneAlign = 1;
  s.MainWindowState = 0;
}

// The professional switch chooses between two sets of values, except for HandleVideoTs, which
// depends on ManagesDvd alone.
void ApplyEditionDefaults(S& s, const EditionConfig& edition) {
  const bool pro = edition.ProfessionalDefaults();
  s.NewJobDrives = pro ? 0 : 1;
  s.ReadErrorMode = pro ? 0 : 1;
  s.CacheBuffers = pro ? 512 : 128;
  s.ShowJobList = pro ? True16 : 0;
  s.LargeIcons = pro ? 0 : True16;
  s.DrivePaneWidth = pro ? 3600 : 2600;
  s.ShowSectors = pro ? True16 : 0;
  s.CopyUpcIsrc = pro ? True16 : 0;
  s.CopyPregaps = pro ? True16 : 0;
  s.HandleVideoTs = edition.ManagesDvd() ? True16 : 0;
}

// Has to run after ApplyEditionDefaults because ExplorerSplit is derived from DrivePaneWidth: 3600
// gives 3540 and 2600 gives 2540. Run earlier, it would use whatever width the record held before.
void ApplyDependentDefaults(S& s, const EditionConfig& edition) {
  s.LogLimit = 10000;
  s.ExplorerSplit = s.DrivePaneWidth - 60;
  // UnsetWindowLeft marks a place as not set yet; the zeros after it are no real position or size.
  s.MainWindowPlace = {UnsetWindowLeft, 0, 0, 0};
  s.LogWindowPlace = {UnsetWindowLeft, 0, 0, 0};
  s.WizardWindowPlace = {UnsetWindowLeft, 0, 0, 0};
  s.PrintPosCrop = "2400,6710,3260,3320";
  // The number is too large for a positive 32-bit integer; the cast keeps its bit pattern, so the
  // field reads as -2147483632.
  s.MaskColour = static_cast<std::int32_t>(0x80000010u);  // the system's button-shadow colour
  s.Password = MakePasswordDigest(edition.InitialPassword());
  s.RestrictCopy = edition.InitialRestriction('C') ? True16 : 0;
  s.RestrictExtract = edition.InitialRestriction('E') ? True16 : 0;
  s.RestrictCompilation = edition.InitialRestriction('A') ? True16 : 0;
  // The codes share one text in which each is ended by a carriage return and a line feed, the last
  // one included.
  for (const std::string& code : edition.InitialAcceptedOsjCodes())
    s.AcceptedOsjCodes += code + "\r\n";
  // With both magic numbers in place, a record made of defaults passes the test in
  // LoadSettingsFrom once it has been saved.
  s.SettingsMagic = SettingsRecordMagic;
  s.EndMagic = SettingsRecordMagic;
}

bool IsOneOf(std::int32_t value, std::initializer_list<std::int32_t> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Both ends belong to the range, so 60 passes for 5 to 60.
bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

// Window places further off than this, or sizes beyond it, cannot be real.
constexpr std::int32_t kMaxTwips = 1'000'000;

bool IsSanePlace(const WindowPlace& place) {
  // An unset place has to pass before the numbers are tested, since its sizes of 0 would fail
  // below.
  if (!IsWindowPlaceSet(place)) return true;
  // Left and top may be negative, as on a monitor to the left of or above the main one, but width
  // and height must be at least 1.
  return InRange(place[0], -kMaxTwips, kMaxTwips) && InRange(place[1], -kMaxTwips, kMaxTwips) &&
         InRange(place[2], 1, kMaxTwips) && InRange(place[3], 1, kMaxTwips);
}

// A path in a recent list never holds control characters; one that does is
// left over from a damaged file.
bool IsSaneName(const std::string& name) {
  // The cast matters for names with accented letters: where char is signed, their UTF-8 bytes are
  // negative and would count as control characters. An empty name passes.
  return name.size() <= 4096 && std::none_of(name.begin(), name.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20;
         });
}

template <class T>
void RepairField(S& s, const S& defaults, T S::*field, const std::function<bool(T)>& valid) {
  // A rejected value is replaced by the default and not moved to the nearest allowed one: a
  // LogLimit of 700 becomes 10000, not 500 or 1000. The default itself is not tested, so a new
  // range has to include it.
  if (!valid(s.*field)) s.*field = defaults.*field;
}

// Works without defaults, because each stored value can be read as on or off: 0 stays off even
// where the default is on, and 1 becomes -1. LogLimit is the one Int16 field of the layout that
// must stay out of this list, since it holds a number and would be turned into -1.
void RepairFlags(S& s) {
  // A flag is -1 or 0; any other non-zero value was meant as "on".
  for (std::int16_t S::*flag :
       {&S::ShowStarter,        &S::RememberLastJob,     &S::MaximizeFirstJob,
        &S::ShowTips,           &S::FullErrorReport,     &S::CountOnlyGoodDiscs,
        &S::PrintOnlyRobotics,  &S::CheckReadable,       &S::StopUnreadable,
        &S::HandleVideoTs,      &S::ShowToolbar,         &S::ShowRobotToolbar,
        &S::ShowStatusBar,      &S::ShowJobList,         &S::LargeIcons,
        &S::ShowConfirmation,   &S::ShowResultBox,       &S::GridLines,
        &S::ShowIdleLogoOption, &S::ShowSectors,         &S::ShowUpcIsrc,
        &S::CopyUpcIsrc,        &S::ShowPregaps,         &S::CopyPregaps,
        &S::ReverseDriveSort,   &S::ExplorerPaneVisible, &S::RestrictCopy,
        &S::RestrictExtract,    &S::RestrictCompilation})
    if (s.*flag != 0) s.*flag = True16;
}

void RepairNumbers(S& s, const S& d) {
  using I = std::int32_t;
  // The limits are captured by value because the predicate is used after this lambda has returned.
  const auto range = [](I low, I high) {
    return std::function<bool(I)>([=](I v) { return InRange(v, low, high); });
  };
  // The values are copied into a vector that the predicate owns, so it does not depend on how long
  // the initializer list lives.
  const auto oneOf = [](std::initializer_list<I> allowed) {
    std::vector<I> values(allowed);
    return std::function<bool(I)>(
        [values](I v) { return std::find(values.begin(), values.end(), v) != values.end(); });
  };
  RepairField<I>(s, d, &S::NewJobAction, range(0, 5));
  RepairField<I>(s, d, &S::NewJobVerify, range(0, 4));
  RepairField<I>(s, d, &S::NewJobDrives, range(0, 2));
  RepairField<I>(s, d, &S::NewVolumeDefault, range(-1, 0));
  RepairField<I>(s, d, &S::ExplorerAutoRefresh, range(0, 1));
  RepairField<I>(s, d, &S::DropMode, range(0, 2));
  RepairField<I>(s, d, &S::BlankSizeMode, range(0, 2));
  RepairField<I>(s, d, &S::OverburnSectors, range(0, 10'000'000));
  RepairField<I>(s, d, &S::BlankSizeSectors, range(5000, 1'000'000'000));
  RepairField<I>(s, d, &S::DriveMixing, range(0, 2));
  RepairField<I>(s, d, &S::ReadErrorMode, range(0, 1));
  // Valid are 0 and 5 to 60, with a gap between them: 3 is rejected and becomes the default of 0.
  RepairField<I>(s, d, &S::TrayCloseSeconds,
                 std::function<bool(I)>([](I v) { return v == 0 || InRange(v, 5, 60); }));
  RepairField<I>(s, d, &S::RoundEndTrays, range(0, 2));
  RepairField<I>(s, d, &S::PauseAfterRound, range(0, 1));
  RepairField<I>(s, d, &S::PrintCalibrationMode, range(1, 2));
  RepairField<I>(s, d, &S::BurnProofMode, range(0, 2));
  RepairField<I>(s, d, &S::CheckReadSpeed, range(0, 1));
  RepairField<I>(s, d, &S::PlaySounds, range(0, 1));
  RepairField<I>(s, d, &S::AutorunShield, range(0, 1));
  // Only the listed sizes count. A value between them, such as 300, becomes 512 with the
  // professional defaults and 128 without them.
  RepairField<I>(s, d, &S::CacheBuffers, oneOf({32, 64, 128, 256, 512, 1024, 2048}));
  RepairField<I>(s, d, &S::DrivePaneWidth, range(0, kMaxTwips));
  RepairField<I>(s, d, &S::JobListHeight, range(0, kMaxTwips));
  RepairField<I>(s, d, &S::FlatToolbars, range(0, 1));
  RepairField<I>(s, d, &S::SplitterTop, range(0, kMaxTwips));
  RepairField<I>(s, d, &S::ExplorerSplit, range(0, kMaxTwips));
  RepairField<I>(s, d, &S::MainWindowState, range(0, 1));
  // The upper limit is the largest 32-bit integer, so the test rejects negative counts only.
  RepairField<I>(s, d, &S::StartCount, range(0, 0x7FFFFFFF));
  RepairField<std::int16_t>(s, d, &S::LogLimit,
                            std::function<bool(std::int16_t)>([](std::int16_t v) {
                              return IsOneOf(v, {100, 500, 1000, 10000});
                            }));
  // Each capacity is mended by itself, so one damaged entry does not cost the others.
  for (auto& capacity : s.LastBlankCapacities)
    if (capacity < 0) capacity = 0;
  // A place is replaced as a whole when one of its numbers is off, as a position from the file and
  // a size from the defaults would not belong together.
  for (WindowPlace S::*place : {&S::MainWindowPlace, &S::LogWindowPlace, &S::WizardWindowPlace})
    if (!IsSanePlace(s.*place)) s.*place = d.*place;
}

void RepairTexts(S& s, const S& d) {
  // A damaged name is emptied where it stands, so the other entries keep their positions in the
  // list.
  for (RecentList S::*list :
       {&S::RecentJobs, &S::RecentImages, &S::RecentExtractFolders, &S::RecentDiscFaces})
    for (std::string& name : s.*list)
      if (!IsSaneName(name)) name.clear();
  // An empty name is accepted in the recent lists, but the temporary folder must not be empty and
  // falls back to the default then as well.
  if (s.TempFolder.empty() || !IsSaneName(s.TempFolder)) s.TempFolder = d.TempFolder;
}

}  // namespace

// The order of these calls is the order of the fields in the file, for saving and loading alike.
// Moving, adding or removing one shifts all that follow, so files already written would be read
// into the wrong fields. SettingsMagic stands first and EndMagic last, which lets a shifted or
// broken-off record be noticed at its end. Each Hole follows an odd run of Int16 fields.
const RecordLayout<AppSettings>& AppSettingsLayout() {
  // Built on the first call and shared by later ones.
  static const auto layout = RecordLayout<S>()
                                 .UInt32(&S::SettingsMagic)
                                 .Paths(&S::RecentJobs)
                                 .Paths(&S::RecentImages)
                                 .Paths(&S::RecentExtractFolders)
                                 .Paths(&S::RecentDiscFaces)
                                 .Path(&S::LastServerFolder)
                                 .Path(&S::TempFolder)
                                 .Int16(&S::ShowStarter)
                                 .Int16(&S::RememberLastJob)
                                 .Int32(&S::NewJobSpeed)
                                 .Int32(&S::NewJobAction)
                                 .Int32(&S::NewJobVerify)
                                 .Int32(&S::NewJobDrives)
                                 .Text(&S::LastRecorders)
                                 .Text(&S::LastReader)
                                 .Int16(&S::MaximizeFirstJob)
                                 .Hole()
                                 .Int32(&S::NewVolumeDefault)
                                 .Int32(&S::ExplorerAutoRefresh)
                                 .Reserved(&S::Reserved1)
                                 .Int16(&S::ShowTips)
                                 .Int16(&S::FullErrorReport)
                                 .Int16(&S::CountOnlyGoodDiscs)
                                 .Hole()
                                 .Int32(&S::DropMode)
                                 .Int32(&S::BlankSizeMode)
                                 .Int32(&S::OverburnSectors)
                                 .Int32(&S::BlankSizeSectors)
                                 .Int32s(&S::LastBlankCapacities)
                                 .Int32(&S::DriveMixing)
                                 .Int32(&S::ReadErrorMode)
                                 .Int32(&S::TrayCloseSeconds)
                                 .Int32(&S::RoundEndTrays)
                                 .Int32(&S::PauseAfterRound)
                                 .Text(&S::PrinterName)
                                 .Int32(&S::PrintCalibrationMode)
                                 .Int16(&S::PrintOnlyRobotics)
                                 .Int16(&S::CheckReadable)
                                 .Int16(&S::StopUnreadable)
                                 .Int16(&S::HandleVideoTs)
                                 .Int32(&S::BurnProofMode)
                                 .Int32(&S::CheckReadSpeed)
                                 .Int32(&S::PlaySounds)
                                 .Int32(&S::AutorunShield)
                                 .Int32(&S::ExplorerExtractType)
                                 .Int32(&S::CacheBuffers)
                                 .Int16(&S::ShowToolbar)
                                 .Int16(&S::ShowRobotToolbar)
                                 .Int16(&S::ShowStatusBar)
                                 .Int16(&S::ShowJobList)
                                 .Reserved(&S::Reserved2)
                                 .Int16(&S::LargeIcons)
                                 .Int32(&S::DrivePaneWidth)
                                 .Int32(&S::JobListHeight)
                                 .Int16(&S::ShowConfirmation)
                                 .Int16(&S::ShowResultBox)
                                 .Int32(&S::FlatToolbars)
                                 .Int16(&S::GridLines)
                                 .Int16(&S::ShowIdleLogoOption)
                                 .Int16(&S::ShowSectors)
                                 .Int16(&S::ShowUpcIsrc)
                                 .Int16(&S::CopyUpcIsrc)
                                 .Int16(&S::ShowPregaps)
                                 .Int16(&S::CopyPregaps)
                                 .Int16(&S::ReverseDriveSort)
                                 .Int16(&S::LogLimit)
                                 .Int16(&S::ExplorerPaneVisible)
                                 .Int32(&S::SplitterTop)
                                 .Int32(&S::ExplorerPaneAlign)
                                 .Int32(&S::ExplorerSplit)
                                 .Int32(&S::MainWindowState)
                                 .Int32s(&S::MainWindowPlace)
                                 .Int32s(&S::LogWindowPlace)
                                 .Int32s(&S::WizardWindowPlace)
                                 .Text(&S::RobotState)
                                 .Paths(&S::Workspaces)
                                 .Text(&S::DriveReport)
                                 .Int32(&S::StartCount)
                                 .Text(&S::PrintPosCrop)
                                 .Int32(&S::MaskColour)
                                 .Text(&S::Password)
                                 .Int16(&S::RestrictCopy)
                                 .Int16(&S::RestrictExtract)
                                 .Int16(&S::RestrictCompilation)
                                 .Hole()
                                 .Text(&S::AcceptedOsjCodes)
                                 .UInt32(&S::EndMagic);
  return layout;
}

// The object is created on first use with its initial values only, so LoadSettings has to run
// before it reflects the file. Callers get a reference, and what they change is what the next
// SaveSettings writes.
AppSettings& Settings() {
  static AppSettings settings;
  return settings;
}

std::string SettingsFilePath() { return DataPath("VeltoDVD.iii"); }

void ApplySettingsDefaults(AppSettings& settings, const EditionConfig& edition,
                           const std::string& systemTempFolder) {
  ApplyEditionIndependentDefaults(settings, systemTempFolder);
  ApplyEditionDefaults(settings, edition);
  ApplyDependentDefaults(settings, edition);
}

// Builds a complete set of defaults for the same edition, so that a replaced value is the one this
// edition would start with. The three repairs work on separate fields and do not depend on one
// another's order.
void RepairSettings(AppSettings& settings, const EditionConfig& edition,
                    const std::string& systemTempFolder) {
  AppSettings defaults;
  ApplySettingsDefaults(defaults, edition, systemTempFolder);
  RepairFlags(settings);
  RepairNumbers(settings, defaults);
  RepairTexts(settings, defaults);
}

void LoadSettingsFrom(const std::string& path, AppSettings& settings, const EditionConfig& edition,
                      const std::string& systemTempFolder) {
  // Starting from a fresh object keeps the values of an earlier load out of fields that the file
  // does not fill.
  settings = AppSettings();
  std::string bytes;
  int textsCut = 0;
  // Whether the record counts is not decided here but by the two magic numbers below. A file that
  // cannot be read leaves the fresh object as it is.
  if (ReadWholeFile(path, bytes)) GetRecord(bytes, AppSettingsLayout(), settings, nullptr, &textsCut);
  // Shortened texts do not make the load fail; they are only noted in the repair log.
  if (textsCut > 0) LogFileRepair(TextsCutLogText(path, textsCut));
  // Both ends have to match, because a correct first magic number says nothing about whether the
  // record was read through to its last field.
  if (settings.SettingsMagic != SettingsRecordMagic || settings.EndMagic != SettingsRecordMagic)
    ApplySettingsDefaults(settings, edition, systemTempFolder);
  // What a short file left in the fields without a default is checked like
  // an intact file's values, so nothing damaged is saved back.
  RepairSettings(settings, edition, systemTempFolder);
}

// The record is packed in memory before the file is touched, so a text that does not fit leaves
// the existing file as it was. error may be null.
bool SaveSettingsTo(const std::string& path, const AppSettings& settings, std::string* error) {
  std::string bytes;
  if (!PutRecord(bytes, AppSettingsLayout(), settings)) {
    if (error) *error = "a text of the settings is too long to be stored";
    return false;
  }
  return WriteFileAtomically(path, bytes, error);
}

std::string SettingsNotSavedMessage(const std::string& path) {
  return "De instellingen konden niet worden opgeslagen in het bestand '" + path +
         "'. De wijzigingen in de opties van deze sessie gaan verloren.";
}

// Tests the folder by doing the real thing: creating, filling, closing and deleting a file there.
// A missing folder and a lack of rights therefore both give false.
bool IsTempFolderWritable(const std::string& folder) {
  std::string probe = folder;
  // With this, "/tmp" and "/tmp/" lead to the same probe file; without the slash the name would be
  // glued to the folder's and the file would land beside it.
  if (probe.empty() || probe.back() != '/') probe += '/';
  probe += "~QzJ0Dg.tmp";
  // The probe is a whole settings record, so a folder that is nearly full fails here.
  std::string bytes;
  PutRecord(bytes, AppSettingsLayout(), Settings());
  FILE* file = std::fopen(probe.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Data may still sit in the stream's buffer, so a full disk can show itself only when closing.
  // Each result is taken on its own line before they are combined, so the file is closed and
  // deleted even after a failed write.
  const bool closed = std::fclose(file) == 0;
  const bool removed = ::unlink(probe.c_str()) == 0;
  return written && closed && removed;
}

// Puts name at the front without letting it appear twice. From A, B, C, D, pushing C gives C, B,
// A, D, as the old front takes the place of the entry found; pushing a new E gives E, A, B, C, and
// D drops out. Case is ignored in the search, and the new spelling is the one kept.
void PushRecentName(RecentList& list, const std::string& name) {
  const auto found = std::find_if(list.begin(), list.end(), [&](const std::string& entry) {
    return EqualsIgnoringCase(entry, name);
  });
  if (found != list.end())
    *found = list.front();
  else
    std::move_backward(list.begin(), list.end() - 1, list.end());
  list.front() = name;
}

// Changes the list in memory only; it reaches the file with the next SaveSettings.
void AddRecentJob(const std::string& path) { PushRecentName(Settings().RecentJobs, path); }

// The system's temporary folder is passed along as the default for a record that has no usable
// one.
void LoadSettings() {
  LoadSettingsFrom(SettingsFilePath(), Settings(), Edition(),
                   UtilityLibrary::Instance().GetWinTempPath());
}

bool SaveSettings() {
  const std::string path = SettingsFilePath();
  // Both keys must be held, and further modifiers do not matter. The keyboard is asked only when a
  // QApplication exists, so a run without a user interface goes straight on to saving.
  const bool shiftCtrl =
      qobject_cast<QApplication*>(QCoreApplication::instance()) &&
      (QGuiApplication::queryKeyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) ==
          (Qt::ShiftModifier | Qt::ControlModifier);
  // Holding the two keys discards the stored settings instead of saving: the file is deleted, a
  // beep confirms it, and the result still counts as success. The next load then finds no file to
  // read.
  if (shiftCtrl) {
    std::remove(path.c_str());
    QApplication::beep();
    return true;
  }
  // Success is silent; a failure is shown to the user here, so callers need the result only to
  // decide how to go on.
  if (SaveSettingsTo(path, Settings())) return true;
  ShowMessage(SettingsNotSavedMessage(path), MbIconExclamation);
  return false;
}

}  // namespace velto
