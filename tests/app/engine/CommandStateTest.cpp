/*
 * Checks the functions that turn a plain description of the program's state into what its menus
 * and toolbars should show and allow. A test fills an input struct or passes a few values, calls
 * the function and looks up the result by control name or button, without opening a window.
 * Visible and enabled are optional values, so a result can say on, off or nothing, and the tests
 * keep "off" apart from "leave as it is". Edit and job commands come back as maps, while drive
 * commands come back as groups of controls that share a setting and have to be merged before they
 * can be read.
 */
#include "app/engine/CommandState.h"

#include <gtest/gtest.h>

#include "app/engine/JobHooks.h"
#include "app/shell/JobRecord.h"

namespace velto {
namespace {

// Leaves the other inputs at their defaults, which describe an editable job: the kind table
// expects an enabled menu without setting more than this.
EditCommandInputs JobOfKind(std::int32_t kind) {
  EditCommandInputs inputs;
  inputs.hasJob = true;
  inputs.kind = kind;
  return inputs;
}

// The visibility an entry gets: 'v' shown, '-' hidden, ' ' untouched.
char VisibilityOf(const EditCommandState& state, const std::string& name) {
  // An entry can be present with just its enabled state set, and that also counts as untouched.
  // mnuEditVerify is such a case for a data job: it is disabled there, yet its visibility stays
  // blank in the table.
  const auto found = state.menu.find(name);
  if (found == state.menu.end() || !found->second.visible) return ' ';
  return *found->second.visible ? 'v' : '-';
}

// Character n of the string belongs to element n of the kinds array in the test, so "---v-" means
// shown for audio and hidden for the other four. Reordering or adding kinds means changing every
// string along with the array.
struct KindRow {
  const char* entry;
  const char* copyImageDataAudioVideo;  // visibility per kind, as VisibilityOf gives it
};

TEST(EditCommands, EachKindShowsItsEntries) {
  const std::int32_t kinds[] = {JobKindCopy, JobKindImage, JobKindData, JobKindAudio,
                                JobKindVideoCd};
  const KindRow rows[] = {
      {"mnuEditPaste", "--vvv"},     {"mnuEditBar0", "--vvv"},
      {"mnuEditAddFolder", "--v--"}, {"mnuEditAdd", "-vvvv"},
      {"mnuEditAddFinder", "-v-vv"}, {"mnuEditAddTrackFromCD", "---v-"},
      {"mnuEditBar1", "-vvvv"},      {"mnuEditUp", "---vv"},
      {"mnuEditDown", "---vv"},      {"mnuEditDelete", "--vvv"},
      {"mnuEditDeleteAll", "--vvv"}, {"mnuEditBar2", "--vvv"},
      {"mnuEditModify", "--v--"},    {"mnuEditProperties", "--v--"},
      {"mnuEditDataTools", "--v--"}, {"mnuEditVerify", "     "},
      {"mnuEditPregap", "---v-"},    {"mnuEditPlay", "---vv"},
      {"mnuEditBar3", "--vvv"},      {"mnuEditOptions", "-vvv-"},
      {"mnuEditCDText", "-----"},    {"mnuEditPrintImage", "-----"},
      {"mnuEditBar4", "--vv-"},      {"mnuEditRefresh", "v-vvv"},
  };
  // The bound has to match both the number of kinds and the length of the strings, as the column
  // indexes the two alike.
  for (std::size_t column = 0; column < 5; ++column) {
    const EditCommandState state = EditCommandsFor(JobOfKind(kinds[column]));
    EXPECT_EQ(state.menuEnabled, true);
    for (const KindRow& row : rows)
      EXPECT_EQ(VisibilityOf(state, row.entry), row.copyImageDataAudioVideo[column])
          << row.entry << " kind " << kinds[column];
  }
}

// Here "off" and "no opinion" differ: a missing job, a job that can't be edited and the stream and
// server kinds give false, while the unknown kind 99 leaves the menu's state unset.
TEST(EditCommands, NoJobRunningJobAndStreamOrServerDisableTheWholeMenu) {
  EXPECT_EQ(EditCommandsFor(EditCommandInputs{}).menuEnabled, false);
  EditCommandInputs queued = JobOfKind(JobKindAudio);
  queued.editable = false;
  const EditCommandState state = EditCommandsFor(queued);
  EXPECT_EQ(state.menuEnabled, false);
  EXPECT_TRUE(state.menu.empty());  // nothing else changes
  EXPECT_EQ(EditCommandsFor(JobOfKind(JobKindStream)).menuEnabled, false);
  EXPECT_EQ(EditCommandsFor(JobOfKind(JobKindServer)).menuEnabled, false);
  EXPECT_FALSE(EditCommandsFor(JobOfKind(99)).menuEnabled.has_value());
}

struct SelectionCase {
  const char* name;
  std::vector<bool> rows;  // including the end marker
  bool up, down, del, deleteAll, play, pregap;
};

// Follows a selection through CountListSelection into the inputs and on to the commands. Moving
// takes a single track with room on that side: the second of two goes up but not down. With both
// selected, moving and playing are off, but Delete and Pregap stay on. Delete All needs a track,
// not a selection.
TEST(EditCommands, AudioTrackSelectionDecidesUpDownDeletePlayAndPregap) {
  const SelectionCase cases[] = {
      {"second of two", {false, true, false}, true, false, true, true, true, true},
      {"first of two", {true, false, false}, false, true, true, true, true, true},
      {"both", {true, true, false}, false, false, true, true, false, true},
      {"none", {false, false, false}, false, false, false, true, false, false},
      {"no tracks", {false}, false, false, false, false, false, false},
      {"only the marker", {true}, false, false, false, false, false, false},
  };
  for (const SelectionCase& c : cases) {
    EditCommandInputs inputs = JobOfKind(JobKindAudio);
    const ListSelection selection = CountListSelection(c.rows, true);
    inputs.selected = selection.selected;
    inputs.lastSelected = selection.lastSelected;
    inputs.rows = selection.rows;
    const EditCommandState state = EditCommandsFor(inputs);
    // at() throws when the entry is absent, so these lines also prove that the entry is set for an
    // audio job.
    EXPECT_EQ(state.menu.at("mnuEditUp").enabled, c.up) << c.name;
    EXPECT_EQ(state.menu.at("mnuEditDown").enabled, c.down) << c.name;
    EXPECT_EQ(state.menu.at("mnuEditDelete").enabled, c.del) << c.name;
    EXPECT_EQ(state.menu.at("mnuEditDeleteAll").enabled, c.deleteAll) << c.name;
    EXPECT_EQ(state.menu.at("mnuEditPlay").enabled, c.play) << c.name;
    EXPECT_EQ(state.menu.at("mnuEditPregap").enabled, c.pregap) << c.name;
    // The toolbar is checked against the same expected values as the menu, so the two can't drift
    // apart for these three commands.
    EXPECT_EQ(state.toolbar.at(EditButton::Up).enabled, c.up) << c.name;
    EXPECT_EQ(state.toolbar.at(EditButton::Down).enabled, c.down) << c.name;
    EXPECT_EQ(state.toolbar.at(EditButton::Pregap).enabled, c.pregap) << c.name;
  }
}

// Judges the same job twice. First there is one selected row and the optional inputs keep their
// defaults; then those inputs are switched on together and a second row is selected. Properties
// goes the other way from the rest, enabled for one row and disabled for two.
TEST(EditCommands, DataJobFollowsClipboardDrivesAndEdition) {
  EditCommandInputs data = JobOfKind(JobKindData);
  data.rows = 3;
  data.selected = 1;
  EditCommandState state = EditCommandsFor(data);
  EXPECT_EQ(state.menu.at("mnuEditPaste").enabled, false);
  EXPECT_EQ(state.menu.at("mnuEditVerify").enabled, false);
  EXPECT_EQ(state.menu.at("mnuEditBuildImage(3)").visible, false);
  EXPECT_EQ(state.menu.at("mnuEditProperties").enabled, true);
  EXPECT_EQ(state.toolbar.at(EditButton::FileVerify).enabled, false);
  EXPECT_EQ(state.toolbar.at(EditButton::CheckNames).enabled, true);

  data.clipboardHasFiles = data.driveListShown = data.serverJobsOffered = true;
  data.robotPrinterPresent = true;
  data.selected = 2;
  state = EditCommandsFor(data);
  EXPECT_EQ(state.menu.at("mnuEditPaste").enabled, true);
  EXPECT_EQ(state.menu.at("mnuEditVerify").enabled, true);
  EXPECT_EQ(state.menu.at("mnuEditBuildImage(3)").visible, true);
  EXPECT_EQ(state.menu.at("mnuEditPrintImage").visible, true);
  EXPECT_EQ(state.menu.at("mnuEditProperties").enabled, false);
  EXPECT_EQ(state.toolbar.at(EditButton::FileVerify).enabled, true);
  EXPECT_EQ(state.toolbar.count(EditButton::Sep1), 0u);  // untouched for data
}

// Options is shown for an image job whatever the button's state, so the button decides whether it
// is enabled. CD-Text works through visibility instead: the kind table has it hidden for audio
// when no writer is reported.
TEST(EditCommands, ImageOptionsFollowTheWindowsButtonAndCdTextTheWriter) {
  EditCommandInputs image = JobOfKind(JobKindImage);
  image.optionsButtonEnabled = false;
  EXPECT_EQ(EditCommandsFor(image).menu.at("mnuEditOptions").enabled, false);
  EditCommandInputs audio = JobOfKind(JobKindAudio);
  audio.cdTextWriterPresent = true;
  const EditCommandState state = EditCommandsFor(audio);
  EXPECT_EQ(state.menu.at("mnuEditCDText").visible, true);
  EXPECT_EQ(state.toolbar.at(EditButton::CDText).visible, true);
}

// A control may be named in several groups. They are merged in list order, field by field: a group
// that sets just enabled keeps the visible value of an earlier one, and a later value replaces an
// earlier one. A control named nowhere comes back with both fields unset, which fails a comparison
// with true or false.
CommandSetting SettingOf(const std::vector<CommandGroup>& groups, const std::string& name) {
  CommandSetting merged;
  for (const CommandGroup& group : groups)
    for (const std::string& control : group.controls)
      if (control == name) {
        // Tests whether a value is present, not whether it is true, so a group that hides a
        // control also takes effect.
        if (group.setting.visible) merged.visible = group.setting.visible;
        if (group.setting.enabled) merged.enabled = group.setting.enabled;
      }
  return merged;
}

// Goes from two drives to three, then to one and none. Disc information and drive properties are
// off for two drives, whereas ejecting and erasing work on both.
TEST(DriveCommands, FollowTheSelectedDrives) {
  const SelectedDrive rewritableDvd{0x7F07, 1};
  const SelectedDrive cdR{0x2, 1};
  DriveCommandInputs two;
  two.selected = {rewritableDvd, rewritableDvd};
  two.openJobs = 1;
  two.activeKind = JobKindCopy;
  two.dvdRecordingEdition = true;
  std::vector<CommandGroup> groups = DriveCommandsFor(two);
  EXPECT_EQ(SettingOf(groups, "mnuDriveDiscInfo(0)").enabled, false);
  EXPECT_EQ(SettingOf(groups, "mnuDriveExplProp(2)").enabled, false);
  EXPECT_EQ(SettingOf(groups, "btbEject").enabled, true);
  EXPECT_EQ(SettingOf(groups, "mnuDriveBattery").visible, false);
  EXPECT_EQ(SettingOf(groups, "mnuDriveErase").enabled, true);
  EXPECT_EQ(SettingOf(groups, "mnuDriveSelectReader").enabled, false);
  EXPECT_EQ(SettingOf(groups, "btbSelRec").enabled, true);

  // One drive of the other sort is enough to switch erasing off for the whole selection.
  two.selected.push_back(cdR);
  EXPECT_EQ(SettingOf(DriveCommandsFor(two), "btbErase").enabled, false);

  // One drive, and dvdRecordingEdition left at its default: choosing the reader is now allowed and
  // choosing recorders is not, the reverse of the first inputs.
  DriveCommandInputs dvd;
  dvd.selected = {rewritableDvd};
  dvd.openJobs = 1;
  dvd.activeKind = JobKindCopy;
  groups = DriveCommandsFor(dvd);
  EXPECT_EQ(SettingOf(groups, "mnuDriveSelectRecorders").enabled, false);
  EXPECT_EQ(SettingOf(groups, "mnuDriveSelectReader").enabled, true);
  EXPECT_EQ(SettingOf(groups, "mnuDriveBattery").visible, true);
  EXPECT_EQ(SettingOf(groups, "mnuDriveCheckDisc").visible, true);
  dvd.largeIcons = true;
  EXPECT_EQ(SettingOf(DriveCommandsFor(dvd), "mnuDriveCheckDiscSep").visible, false);

  // With nothing selected the commands still get explicit values instead of being left out.
  groups = DriveCommandsFor(DriveCommandInputs{});
  EXPECT_EQ(SettingOf(groups, "btbCloseTray").enabled, false);
  EXPECT_EQ(SettingOf(groups, "btbRoboReject").visible, false);
}

// The last two arguments are the selected position, counted from 1, and the number of jobs: 1 of 3
// can't move up and 3 of 3 can't move down. Without a job, Go and Stop are switched off here; with
// one they are left out of the map.
TEST(JobCommands, FollowTheJobAndTheJobListSelection) {
  const CommandSettings none = JobCommandsFor(false, 0, 0);
  for (const char* name : {"mnuFileSave", "btbSave", "mnuFileSaveWS", "mnuFileGo", "mnuFileStop"})
    EXPECT_EQ(none.at(name).enabled, false) << name;
  CommandSettings first = JobCommandsFor(true, 1, 3);
  EXPECT_EQ(first.at("mnuFileSave").enabled, true);
  EXPECT_EQ(first.at("mnuJobMoveUp").enabled, false);
  EXPECT_EQ(first.at("mnuJobMoveDown").enabled, true);
  CommandSettings last = JobCommandsFor(true, 3, 3);
  EXPECT_EQ(last.at("mnuJobMoveUp").enabled, true);
  EXPECT_EQ(last.at("mnuJobMoveDown").enabled, false);
  EXPECT_EQ(last.count("mnuFileGo"), 0u);  // taken from the run toolbar
}

// An empty result means the toolbar stays as it is. The states are compared whole; running and
// queued or paused differ in one flag, the first of the second pair.
TEST(JobCommands, RunToolbarByMode) {
  EXPECT_FALSE(RunToolbarFor(JobCommandsActivated));
  EXPECT_EQ(RunToolbarFor(JobCommandsIdle),
            (RunToolbarState{{false, true}, {false, false}, {false, false}}));
  EXPECT_EQ(RunToolbarFor(JobCommandsRunning),
            (RunToolbarState{{true, false}, {false, true}, {false, true}}));
  EXPECT_EQ(RunToolbarFor(JobCommandsQueuedOrPaused),
            (RunToolbarState{{true, false}, {true, true}, {false, true}}));
  EXPECT_EQ(RunToolbarFor(JobCommandsStopping),
            (RunToolbarState{{true, false}, {false, false}, {true, false}}));
}

// No open jobs gives an empty text, not a zero count.
TEST(JobCommands, OpenJobCountText) {
  EXPECT_EQ(OpenJobCountText(0), "");
  EXPECT_EQ(OpenJobCountText(3), "3 geopende taak/taken");
}

}  // namespace
}  // namespace velto
