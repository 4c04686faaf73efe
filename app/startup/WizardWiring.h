#pragma once
// The wizard in the program: opened by the command-line option "/WIZARD",
// it takes the main window's place; the main window's Start and Stop, its
// refreshes, the job engine and the message box serve its job while it is up.

namespace velto {

class frmMain;

// Fills the wizard's hooks in the job execution, the main window's commands
// and the data window, and the wizard's own services.
void ConnectWizard(frmMain& main);

}  // namespace velto
