#pragma once
// The publisher chooser "Select a Media Courier..." (resource 132) behind
// QzRobo_Services 500 + n: the candidate publishers that answer, those in
// use by another module left out when n > 0, one taken at once, several
// offered to the operator, who can move a unit's printer tray to tell
// which is which. Taking a publisher marks its INI in use and switches the
// module's files to it.

#include <string>
#include <vector>

namespace velto::robo {

// 1 chosen; otherwise 0 when none was in use, 2 when the publishers in use
// do not match the count asked.
int ChoosePublisher(int n);

// The chooser's "Move Printer Tray": the printer's tray in when it is out,
// else out; nothing unless the unit is idle.
void MovePublisherPrinterTray(const std::string& printer);

}  // namespace velto::robo
