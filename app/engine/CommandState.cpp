/*
 * Turns plain inputs about the active job, its list, the drives and the edition into visibility
 * and enabled settings, without touching a control itself. The edit commands come from two tables
 * with one row per control and one column per job kind; EditCommandsFor picks the column and
 * ApplyTable turns its cells into settings, testing each condition through Holds. The drive
 * commands, job commands and run toolbar are computed directly from their arguments. Nothing is
 * remembered between calls except constant tables, built on first use.
 */
#include "CommandState.h"

#include <array>

#include "app/engine/JobHooks.h"
#include "app/shell/JobRecord.h"
#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

// What a condition of the command tables asks of the inputs.
enum class When {
  Always,
  ClipboardFiles,
  CanMoveUp,      // one track selected, not the first
  CanMoveDown,    // one track selected, not the last
  AnySelected,    // n > 0
  OneSelected,    // n = 1
  HasRows,        // the list has rows (tracks)
  DriveList,      // the drive list is shown
  DriveListRows,  // the drive list is shown and the list has rows
  ServerJobs,
  CdTextWriter,
  RobotPrinter,
  OptionsButton,
};

bool Holds(When when, const EditCommandInputs& in) {
  switch (when) {
    case When::Always:
      return true;
    case When::ClipboardFiles:
      return in.clipboardHasFiles;
    case When::CanMoveUp:
      // With exactly one track selected, lastSelected is that track's position, counted from 1. In
      // a list of 5 with track 1 selected, this is false and CanMoveDown is true.
      return in.selected == 1 && in.lastSelected > 1;
    case When::CanMoveDown:
      // Works because lastSelected and rows are counted alike, both leaving out the end marker:
      // track 5 of 5 cannot move down.
      return in.selected == 1 && in.lastSelected != in.rows;
    case When::AnySelected:
      return in.selected > 0;
    case When::OneSelected:
      return in.selected == 1;
    case When::HasRows:
      return in.rows > 0;
    case When::DriveList:
      return in.driveListShown;
    case When::DriveListRows:
      return in.driveListShown && in.rows > 0;
    case When::ServerJobs:
      return in.serverJobsOffered;
    case When::CdTextWriter:
      return in.cdTextWriterPresent;
    case When::RobotPrinter:
      return in.robotPrinterPresent;
    case When::OptionsButton:
      return in.optionsButtonEnabled;
  }
  return false;
}

enum class Rule {
  Untouched,       // the cell is empty: the control keeps its state
  Hidden,          // "–"
  Shown,           // visible, enabled state untouched
  ShownIf,         // visible when the condition holds
  EnabledIf,       // enabled when the condition holds, visibility untouched
  ShownEnabledIf,  // visible, enabled when the condition holds
};

// The condition counts only for the three rules ending in If; the others leave it at Always and
// ignore it.
struct Cell {
  Rule rule = Rule::Untouched;
  When when = When::Always;
};

constexpr Cell U{Rule::Untouched};
constexpr Cell H{Rule::Hidden};
constexpr Cell S{Rule::Shown};
constexpr Cell ShownIf(When when) { return {Rule::ShownIf, when}; }
constexpr Cell EnabledIf(When when) { return {Rule::EnabledIf, when}; }
constexpr Cell ShownEnabledIf(When when) { return {Rule::ShownEnabledIf, when}; }

// Columns: copy, image, data, audio, Video CD.
constexpr int kKindColumns = 5;
// Key is a control name for the menu and an EditButton for the toolbar. The cells must stand in
// the order ColumnOfKind returns. A row with fewer than five cells still compiles, and its
// remaining columns become Untouched.
template <typename Key>
struct TableRow {
  Key control;
  std::array<Cell, kKindColumns> cells;
};

// The result indexes TableRow::cells, so a new kind needs a new column in both tables and a larger
// kKindColumns. Test for -1 before using it: converted to size_t it would index far past the row.
int ColumnOfKind(std::int32_t kind) {
  switch (kind) {
    case JobKindCopy:
      return 0;
    case JobKindImage:
      return 1;
    case JobKindData:
      return 2;
    case JobKindAudio:
      return 3;
    case JobKindVideoCd:
      return 4;
    default:
      return -1;
  }
}

// A command foreign to a kind is mostly hidden here, so switching from an audio to a copy job
// removes mnuEditUp from the menu. Empty cells leave a control as the previous state set it.
const std::vector<TableRow<const char*>>& EditMenuTable() {
  using W = When;
  static const std::vector<TableRow<const char*>> table = {
      {"mnuEditPaste",
       {H, H, ShownEnabledIf(W::ClipboardFiles), ShownEnabledIf(W::ClipboardFiles),
        ShownEnabledIf(W::ClipboardFiles)}},
      {"mnuEditBar0", {H, H, S, S, S}},
      {"mnuEditAddFolder", {H, H, S, H, H}},
      {"mnuEditAdd", {H, S, S, S, S}},
      {"mnuEditAddFinder", {H, S, H, S, S}},
      {"mnuEditAddTrackFromCD", {H, H, H, S, H}},
      {"mnuEditBar1", {H, S, S, S, S}},
      {"mnuEditUp", {H, H, H, ShownEnabledIf(W::CanMoveUp), ShownEnabledIf(W::CanMoveUp)}},
      {"mnuEditDown", {H, H, H, ShownEnabledIf(W::CanMoveDown), ShownEnabledIf(W::CanMoveDown)}},
      {"mnuEditDelete",
       {H, H, ShownEnabledIf(W::AnySelected), ShownEnabledIf(W::AnySelected),
        ShownEnabledIf(W::AnySelected)}},
      {"mnuEditDeleteAll",
       {H, H, ShownEnabledIf(W::HasRows), ShownEnabledIf(W::HasRows), ShownEnabledIf(W::HasRows)}},
      {"mnuEditBar2", {H, H, S, S, S}},
      {"mnuEditModify", {H, H, ShownEnabledIf(W::AnySelected), H, H}},
      {"mnuEditProperties", {H, H, ShownEnabledIf(W::OneSelected), H, H}},
      {"mnuEditDataTools", {H, H, S, H, H}},
      {"mnuEditVerify", {U, U, EnabledIf(W::DriveList), U, U}},
      {"mnuEditBuildImage(3)", {U, U, ShownIf(W::ServerJobs), U, U}},
      {"mnuEditPregap", {H, H, H, ShownEnabledIf(W::AnySelected), H}},
      {"mnuEditPlay", {H, H, H, ShownEnabledIf(W::OneSelected), ShownEnabledIf(W::OneSelected)}},
      {"mnuEditBar3", {H, H, S, S, S}},
      {"mnuEditOptions",
       {H, ShownEnabledIf(W::OptionsButton), ShownEnabledIf(W::Always), ShownEnabledIf(W::Always),
        H}},
      {"mnuEditCDText", {H, H, H, ShownIf(W::CdTextWriter), H}},
      {"mnuEditPrintImage",
       {ShownIf(W::RobotPrinter), ShownIf(W::RobotPrinter), ShownIf(W::RobotPrinter),
        ShownIf(W::RobotPrinter), ShownIf(W::RobotPrinter)}},
      {"mnuEditBar4", {H, H, S, S, H}},
      {"mnuEditRefresh", {S, H, S, S, S}},
  };
  return table;
}

// Unlike the menu table, no cell hides a button outright. An empty cell produces no entry, so for
// a copy job only Sep1 and Image appear in the result.
const std::vector<TableRow<EditButton>>& EditToolbarTable() {
  using W = When;
  using B = EditButton;
  static const std::vector<TableRow<EditButton>> table = {
      {B::Sep1, {ShownIf(W::RobotPrinter), U, U, U, ShownIf(W::RobotPrinter)}},
      {B::Image,
       {ShownIf(W::RobotPrinter), ShownIf(W::RobotPrinter), ShownIf(W::RobotPrinter),
        ShownIf(W::RobotPrinter), ShownIf(W::RobotPrinter)}},
      {B::SepOptions, {U, S, S, S, S}},
      {B::Options, {U, S, S, S, U}},
      {B::Delete,
       {U, U, EnabledIf(W::AnySelected), EnabledIf(W::AnySelected), EnabledIf(W::AnySelected)}},
      {B::Modify, {U, U, EnabledIf(W::AnySelected), U, U}},
      {B::FileVerify, {U, U, ShownEnabledIf(W::DriveListRows), U, U}},
      {B::CheckNames, {U, U, ShownEnabledIf(W::HasRows), U, U}},
      {B::Up, {U, U, U, EnabledIf(W::CanMoveUp), EnabledIf(W::CanMoveUp)}},
      {B::Down, {U, U, U, EnabledIf(W::CanMoveDown), EnabledIf(W::CanMoveDown)}},
      {B::Pregap, {U, U, U, ShownEnabledIf(W::AnySelected), U}},
      {B::SepPregap, {U, U, U, S, U}},
      {B::CDText, {U, U, U, ShownIf(W::CdTextWriter), U}},
  };
  return table;
}

// An empty optional means no entry for the control at all, while a CommandSetting with an unset
// part changes just the other part. ShownEnabledIf(CanMoveUp) with the first track selected gives
// {true, false}: visible but greyed.
std::optional<CommandSetting> SettingOf(const Cell& cell, const EditCommandInputs& inputs) {
  const bool holds = Holds(cell.when, inputs);
  switch (cell.rule) {
    case Rule::Untouched:
      return std::nullopt;
    case Rule::Hidden:
      return CommandSetting{false, std::nullopt};
    case Rule::Shown:
      return CommandSetting{true, std::nullopt};
    case Rule::ShownIf:
      return CommandSetting{holds, std::nullopt};
    case Rule::EnabledIf:
      return CommandSetting{std::nullopt, holds};
    case Rule::ShownEnabledIf:
      return CommandSetting{true, holds};
  }
  return std::nullopt;
}

template <typename Key, typename Target>
void ApplyTable(const std::vector<TableRow<Key>>& table, int column,
                const EditCommandInputs& inputs, Target& target) {
  for (const TableRow<Key>& row : table) {
    // The cast relies on the caller having ruled out a negative column. Menu names become
    // std::string keys here, so they are compared by text, not by pointer.
    if (const auto setting = SettingOf(row.cells[static_cast<std::size_t>(column)], inputs))
      target[row.control] = *setting;
  }
}

}  // namespace

// Has three outcomes: menuEnabled false with both maps empty, menuEnabled unset with both maps
// empty, or menuEnabled true with the maps filled. The first check wins, so without an editable
// job the kind is not looked at.
EditCommandState EditCommandsFor(const EditCommandInputs& inputs) {
  EditCommandState state;
  if (!inputs.hasJob || !inputs.editable) {
    state.menuEnabled = false;
    return state;
  }
  if (inputs.kind == JobKindStream || inputs.kind == JobKindServer) {
    state.menuEnabled = false;
    return state;
  }
  const int column = ColumnOfKind(inputs.kind);
  // A kind without a column leaves menuEnabled unset, which differs from the explicit false above.
  if (column < 0) return state;
  state.menuEnabled = true;
  ApplyTable(EditMenuTable(), column, inputs, state.menu);
  ApplyTable(EditToolbarTable(), column, inputs, state.toolbar);
  return state;
}

// Example: flags {no, yes, no, yes} with an end marker give rows 3, selected 1 and lastSelected 2;
// the marker's own flag is ignored.
ListSelection CountListSelection(const std::vector<bool>& rowSelected, bool endsInMarker) {
  ListSelection selection;
  std::size_t rows = rowSelected.size();
  // The test for rows keeps the unsigned count from wrapping round on an empty list.
  if (endsInMarker && rows > 0) --rows;
  selection.rows = static_cast<int>(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    if (!rowSelected[row]) continue;
    ++selection.selected;
    // Positions start at 1 so that 0 can mean no selection; later selected rows overwrite earlier
    // ones.
    selection.lastSelected = static_cast<int>(row) + 1;
  }
  return selection;
}

std::vector<CommandGroup> DriveCommandsFor(const DriveCommandInputs& inputs) {
  const std::size_t n = inputs.selected.size();
  // front() must not be called on an empty vector, so no selection counts as a drive without
  // capabilities.
  const std::int32_t first = n > 0 ? inputs.selected.front().capabilities : 0;
  // Starts false for an empty selection; otherwise the loop would leave it true and enable erasing
  // with no drive selected. One bit of the mask is enough for a drive to qualify.
  bool allRewritable = n > 0;
  for (const SelectedDrive& drive : inputs.selected)
    allRewritable = allRewritable && (drive.capabilities & kRewritableMask) != 0;
  const bool jobsOpen = inputs.openJobs > 0;
  const bool firstWritesDvd = (first & kDvdWriteMask) != 0;
  // Looks at the first selected drive only. A drive with a DVD bit depends on the edition even if
  // it has a CD bit too: 0x202 needs dvdRecordingEdition, while 0x2 fits in either case.
  const bool recorderFits = (firstWritesDvd && inputs.dvdRecordingEdition) ||
                            (!firstWritesDvd && (first & kCdWriteMask) != 0);
  const bool checkDisc = n > 0 && !inputs.largeIcons;
  const auto enabled = [](bool on) { return CommandSetting{std::nullopt, on}; };
  // mnuDriveCheckDisc is in two groups because its visibility is shared with the separator, while
  // the enabled state is set for the item alone. The battery test checks n == 1 first, so front()
  // is reached only when a drive exists. The btbRobo buttons are hidden and disabled whatever the
  // inputs.
  return {
      {{"mnuDriveCheckDisc", "mnuDriveCheckDiscSep"}, {checkDisc, std::nullopt}},
      {{"mnuDriveCheckDisc"}, enabled(checkDisc)},
      {{"mnuDriveDiscInfo(0)", "mnuDriveDiscInfo(1)", "mnuDriveDiscInfo(2)", "btbDiscInfo",
        "mnuDriveExplProp(1)", "mnuDriveExplProp(2)"},
       enabled(n == 1)},
      {{"mnuDriveBattery"}, {n == 1 && inputs.selected.front().battery == 1, std::nullopt}},
      {{"mnuDriveErase", "btbErase", "btbEraseQuick", "btbEraseFull"}, enabled(allRewritable)},
      {{"mnuDriveEjectClose(1)", "mnuDriveEjectClose(2)", "btbEject", "btbCloseTray"},
       enabled(n > 0)},
      {{"mnuDriveSelectReader", "btbSelRead"},
       enabled(n == 1 && jobsOpen && inputs.activeKind == JobKindCopy)},
      {{"mnuDriveSelectRecorders", "btbSelRec"}, enabled(n > 0 && jobsOpen && recorderFits)},
      {{"btbRoboLoad", "btbRoboUnload", "btbRoboReject"}, {false, false}},
  };
}

// With a job open, mnuFileGo, mnuFilePause and mnuFileStop get no entry, so their state is not
// decided here; without one they are switched off with the rest.
CommandSettings JobCommandsFor(bool hasJob, int selectedRow, int jobRows) {
  CommandSettings settings;
  const CommandSetting off{std::nullopt, false};
  const CommandSetting on{std::nullopt, true};
  if (!hasJob) {
    for (const char* name :
         {"mnuFileSave", "btbSave", "mnuFileSaveAs", "mnuFileSaveWS", "mnuJobMoveUp",
          "mnuJobMoveDown", "mnuFileGo", "mnuFilePause", "mnuFileStop"})
      settings[name] = off;
    return settings;
  }
  for (const char* name : {"mnuFileSave", "btbSave", "mnuFileSaveAs", "mnuFileSaveWS"})
    settings[name] = on;
  // Rows count from 1. Of 3 rows, row 1 can only move down and row 3 only up; row 0 (none) and a
  // row beyond the list switch both off.
  settings["mnuJobMoveUp"] = selectedRow > 1 && selectedRow <= jobRows ? on : off;
  settings["mnuJobMoveDown"] = selectedRow >= 1 && selectedRow < jobRows ? on : off;
  return settings;
}

// Each initializer lists go, pause and stop in that order, each as {pressed, enabled}.
std::optional<RunToolbarState> RunToolbarFor(int mode) {
  switch (mode) {
    case JobCommandsIdle:
      return RunToolbarState{{false, true}, {false, false}, {false, false}};
    case JobCommandsRunning:
      return RunToolbarState{{true, false}, {false, true}, {false, true}};
    case JobCommandsQueuedOrPaused:
      // Pause is pressed yet still enabled, so it can be clicked again; go stays pressed and
      // disabled.
      return RunToolbarState{{true, false}, {true, true}, {false, true}};
    case JobCommandsStopping:
      // Go and stop both show as pressed and no button accepts a click.
      return RunToolbarState{{true, false}, {false, false}, {true, false}};
    default:
      return std::nullopt;
  }
}

std::string OpenJobCountText(int openJobs) {
  return openJobs == 0 ? std::string() : FormatText("%1 geopende taak/taken", openJobs);
}

const std::vector<std::string>& WindowCommandControls() {
  static const std::vector<std::string> controls = {"mnuWindow", "btbCascade", "btbTileHorz",
                                                    "btbTileVert"};
  return controls;
}

}  // namespace velto
