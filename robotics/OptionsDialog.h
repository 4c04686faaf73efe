#pragma once
// The options dialog "Media Courier Options/Services" (resource 119): the
// publisher's printer, the communication check, the module's options in its
// INI, the recorders' reselection, the cartridge change and the accessory's
// calibration. Modal to the host's window, on the user-interface thread.

#include <string>

namespace velto::robo {

// Shows the dialog and returns once it is closed.
void ShowOptionsDialog();

// The box text of "Check Communications" for the unit's answer; empty when
// the unit's state shows nothing.
struct UnitStatus;
std::string CommunicationsText(bool answered, const UnitStatus& status);
// The text of "About".
std::string AboutText(const std::string& printer);

// The unit's serial, third field and date of manufacture from its extended
// block: 0 read, 1 no block, 2 checksum wrong.
int ReadUnitSerialAndDate(const std::string& printer, std::string& serial, std::string& model, std::string& date);

}  // namespace velto::robo
