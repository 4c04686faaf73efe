#pragma once
// The main window's disc-face commands: the disc-face editor (also for a
// ".qzf" on the command line), the print position calibration, print-only
// runs, the disc-face chooser, and the print window of a job's discs.

namespace velto {

class Program;
class frmMain;

void ConnectDiscFaceCommands(frmMain& main);
void WireDiscFaceCommands(Program& program);

}  // namespace velto
