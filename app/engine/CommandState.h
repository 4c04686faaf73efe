#pragma once
// Which commands of the main window and of the active job window are shown
// and enabled, as plain functions of the jobs, their run states, the
// selection, the clipboard and the edition. Nothing polls: the places that
// change one of these inputs call the refresh routines (CommandRefresh.h),
// which compute the state here and write it into the shared actions of the
// menus and toolbars.
//
// A setting leaves a part unset where the command keeps what it has: a
// "shown" entry gets its visibility, its enabled state is not touched.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "JobWindow.h"

namespace velto {

struct CommandSetting {
  std::optional<bool> visible;
  std::optional<bool> enabled;
  bool operator==(const CommandSetting&) const = default;
};

// By control name ("mnuEditUp", "mnuDriveEjectClose(1)", "btbSave").
using CommandSettings = std::map<std::string, CommandSetting, std::less<>>;

// ---- Edit menu and the job window's edit toolbar ---------------------------

struct EditCommandInputs {
  bool hasJob = false;  // false: no job is active
  std::int32_t kind = 0;
  bool editable = true;  // the job's run state is below queued
  // The job's list: data jobs count rows, audio and Video CD jobs tracks
  // (the rows before the end-marker row).
  int selected = 0;      // n
  int lastSelected = 0;  // k: position (from 1) of the last selected track
  int rows = 0;          // rows (data) or tracks
  bool clipboardHasFiles = false;
  bool driveListShown = false;     // at least one drive was found
  bool serverJobsOffered = false;  // the edition's CONF_JOBS holds "E"
  bool cdTextWriterPresent = false;
  bool robotPrinterPresent = false;
  bool optionsButtonEnabled = true;  // the job window's btbOptions
};

struct EditCommandState {
  // The whole Edit menu; nothing when it keeps its state (an unknown kind).
  std::optional<bool> menuEnabled;
  CommandSettings menu;
  std::map<EditButton, CommandSetting> toolbar;
};

EditCommandState EditCommandsFor(const EditCommandInputs& inputs);

// The selection of a job's list as the edit commands count it. For the
// track lists the last row is the end marker and is not counted.
struct ListSelection {
  int selected = 0;
  int lastSelected = 0;
  int rows = 0;
};
ListSelection CountListSelection(const std::vector<bool>& rowSelected, bool endsInMarker);

// ---- Drive menu and its toolbar buttons -------------------------------------

struct SelectedDrive {
  std::int32_t capabilities = 0;
  std::int32_t battery = 0;
};

struct DriveCommandInputs {
  std::vector<SelectedDrive> selected;  // in list order
  bool largeIcons = false;
  int openJobs = 0;
  std::int32_t activeKind = 0;
  bool dvdRecordingEdition = false;  // CONF_DVDR is "1"
};

constexpr std::int32_t kRewritableMask = 0x11404;
constexpr std::int32_t kDvdWriteMask = 0x1600;
constexpr std::int32_t kCdWriteMask = 0x6;

// Groups of controls that always take one value, in the order they are
// written; the first control of a group stands for the group's current value.
struct CommandGroup {
  std::vector<std::string> controls;
  CommandSetting setting;
};
std::vector<CommandGroup> DriveCommandsFor(const DriveCommandInputs& inputs);

// ---- Job commands and the run toolbar ---------------------------------------

// The job commands of the File menu and the main toolbar; activeSlotRow is
// the selected row of the job list (0 none) among jobRows rows.
CommandSettings JobCommandsFor(bool hasJob, int selectedRow, int jobRows);

struct RunButtonState {
  bool pressed = false;
  bool enabled = false;
  bool operator==(const RunButtonState&) const = default;
};
struct RunToolbarState {
  RunButtonState go, pause, stop;
  bool operator==(const RunToolbarState&) const = default;
};
// The run toolbar for a RefreshJobCommands mode (JobCommandMode); nothing
// for mode 0 (refresh only) or an unknown mode.
std::optional<RunToolbarState> RunToolbarFor(int mode);

// ---- Status bar and the Window commands -------------------------------------

// "3 geopende taak/taken"; empty with no job open.
std::string OpenJobCountText(int openJobs);

// The Window menu and its toolbar buttons, enabled from the first job
// window until the last job closes.
const std::vector<std::string>& WindowCommandControls();

}  // namespace velto
