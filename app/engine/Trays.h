#pragma once
// The program's own tray commands on a drive of the drive table, through the
// program's engine handle (ProgramHandle): the drive menu, the disc tools,
// the wizard and the job routines that hand discs to the operator use them.
// Neither reports a failure: a tray that does not move is seen by whoever
// waits for the drive next.

namespace velto {

// Ejects the drive's tray (releasing the unit first), unless the
// packet-writing software holds its disc; the user is then told how to
// eject it with that software.
void OpenTray(int drive);
// Closes the drive's tray.
void CloseTray(int drive);

// Held by the Drive menu's open and close commands for their whole run:
// they let messages run while the trays move, and the main window must not
// close under them.
class TrayCommandScope {
public:
  TrayCommandScope();
  ~TrayCommandScope();
  TrayCommandScope(const TrayCommandScope&) = delete;
  TrayCommandScope& operator=(const TrayCommandScope&) = delete;
};
bool TrayCommandRunning();

}  // namespace velto
