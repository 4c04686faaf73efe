#pragma once
// The text of a workspace: the open jobs with their slots, paths and window
// places, and the job window that was active. Lines end with CR LF:
//
//   <count>,<active slot>
//   <slot>,<path>                        (the path is the rest of the line)
//   <state>,<left>,<top>,<width>,<height>   (twips, in the normal state)
//
// the last two lines once per job, in slot order. The settings keep eight
// such texts; an empty text is a workspace never saved.

#include <optional>
#include <string>
#include <vector>

namespace velto {

struct WorkspaceJob {
  int slot = 0;
  std::string path;
  int windowState = 0;  // WindowNormal, WindowMinimized, WindowMaximized
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct Workspace {
  int activeSlot = 0;
  std::vector<WorkspaceJob> jobs;
};

std::string FormatWorkspace(const Workspace& workspace);

// Reads a workspace text; nothing when the text is damaged: a count that
// does not match its lines, a slot outside 1..maxSlot or used twice, an
// empty path, a window state outside 0..2, a negative size, or any number
// that is not plain decimal (only left and top may carry a minus sign: a
// window partly past the edge stands there). A damaged text opens nothing.
std::optional<Workspace> ParseWorkspace(const std::string& text, int maxSlot);

// The caption of workspace menu item number (1..8): "&3", and " *" when the
// workspace has been saved.
std::string WorkspaceMenuCaption(int number, const std::string& text);

}  // namespace velto
