#pragma once
// The Tools and Help commands whose windows the program has, and the
// commands whose windows a later part brings: those stay disabled (with
// their toolbar buttons) rather than doing nothing when chosen.

namespace velto {

class frmMain;

// Connects the Help menu's about window and disables every command that
// has no window yet.
void ConnectToolsAndHelpCommands(frmMain& main);

}  // namespace velto
