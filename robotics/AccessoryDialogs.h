#pragma once
// The accessory's windows: its error dialog, which stays up beside the
// worker until the accessory reports no error (or the operator aborts the
// job), and its calibration dialogs: the menu, the bins, the printer
// position and the recorder positions. All live on the user-interface
// thread; other threads reach the error dialog only by posted calls.

#include <string>

namespace velto::robo {

// Shows the accessory error dialog with the message, or gives the open one
// the new message; nothing in quiet mode.
void ShowAccessoryError(int messageId, bool closeWhenClear);

// The calibration menu, as the options dialog's "Calibrate QBN-TOP" opens it (modal).
void ShowAccessoryCalibration();
// The calibration wizard of the first start: the printer position, then the recorders.
void ShowAccessoryCalibrationWizard();

// The notice that the publisher's firmware is too old for the accessory
// (modal; "Get Firmware Update" opens the firmware page).
void ShowFirmwareNotice();

// For tests: whether the error dialog is up and the text it shows.
bool AccessoryErrorShown();
std::string AccessoryErrorText();

}  // namespace velto::robo
