#pragma once
// The commands of the main window that open the disc tools: the disc
// explorer on the selected drive, the eraser of rewritable discs and the
// file finder.

namespace velto {

class frmMain;

// Connects the tools' commands and fills the job routines' eraser hook.
void ConnectToolCommands(frmMain& main);

// The commands, for the menu and for tests.
// 1 quick, 2 full: erases the discs of the selected drives.
void EraseCommand(int mode);
// The explorer on the selected drive with no pane (0), the image pane (1) or
// the track pane (2).
void ExplorerCommand(int paneMode);

}  // namespace velto
