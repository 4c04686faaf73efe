#pragma once
// The drive selection dialog (resource 101): the operator tells which of the
// host's recorders sit in the publisher. Its choice is written to the module
// INI, so the next start finds them by their serials.

namespace velto::robo {

// Runs the dialog on the user-interface thread; true on OK with at least
// one recorder chosen, false when cancelled.
bool ShowDriveSelectionDialog();

}  // namespace velto::robo
