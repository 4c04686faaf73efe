#pragma once
// The user's operations on job files and workspaces: open a job file into a
// slot with its window, save a job to its file or under a new name, and keep
// or restore the open jobs with their window places in one of the eight
// workspaces of the settings. Saving one job is the job windows' own
// (app/editors/JobSave.h). Every outcome is shown to the user; the
// results only tell the caller what happened.

#include <limits>
#include <string>

#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/JobRecord.h"

namespace velto {

// Window places in twips; kKeepPlace as left keeps the window's own place.
// A window partly past the left edge has a negative left, so the mark lies
// where no window can stand.
constexpr int kKeepPlace = std::numeric_limits<int>::min();
// As the window state: the state stored in the file.
constexpr int kStoredWindowState = -1;

// Checks a job read from a file against the drives there are now: a copy
// job's reader beyond the table becomes none; the recorders are dropped all
// together at the first that is beyond the table, is no recorder, or
// records DVDs while the edition does not.
void CheckJobDrives(JobRecord& job, const DriveTable& drives, const EditionConfig& edition);

// Opens the job file (empty path: asks for it) into the slot (0: the first
// free one) with its window in the state (kStoredWindowState: as stored,
// a minimised job opening normal) and place (left kKeepPlace: its own).
// The slot opened, 0 when nothing was opened.
int OpenJobFile(const std::string& path = {}, int slot = 0, int windowState = kStoredWindowState,
                int left = kKeepPlace, int top = 0, int width = 0, int height = 0);

// The message of a workspace whose jobs did not all open, and of a damaged
// workspace text.
extern const char kWorkspaceNotLoaded[];
// True when the workspace text can be read (see ParseWorkspace).
bool WorkspaceTextIsSound(const std::string& text);

// Stores the open jobs and their window places in workspace n (1..8).
void SaveWorkspace(int n);
// Opens the jobs of workspace n into their slots (the caller has closed
// every job). A damaged workspace text opens nothing.
void LoadWorkspace(int n);
// The workspace menus' captions ("&3 *" for a saved one) and checks; -1
// for no current workspace.
void UpdateWorkspaceMenus(int current);

}  // namespace velto
