#pragma once
// The options dialog in the program: what it asks of the drives and the
// engine, and how its view options come into force at once after OK.

namespace velto {

class frmMain;

// Fills the dialog's services, the options command and the callers' hook
// that open it on a page.
void ConnectOptions(frmMain& main);

// Puts the stored view options into force in the main window, the log and
// every open job window; data jobs rescan their entries.
void ApplyOptionsAtOnce(frmMain& main);

}  // namespace velto
