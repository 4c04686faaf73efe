#pragma once
// The Tools menu's DLT tape commands: detecting the tape unit, and writing a
// track image or the active data job to it as a DDP master through the
// image builder window.

namespace velto {

class frmMain;

// "DLT tapestation detecteren".
void DetectTapeCommand();
// Item 1 writes a track image the user chooses, item 2 the active data job.
void WriteTapeCommand(int item);

// "Gegevenstaak vastleggen op tape" is enabled while the active job is a
// data job that is not queued or running; the Tools menu asks as it opens.
void RefreshTapeCommands(frmMain& main);

void ConnectTapeCommands(frmMain& main);

}  // namespace velto
