#pragma once
// The modeless window "Aligning the printer..." that stays up while the
// module waits for the print engine's cartridge data. It lives on the
// user-interface thread; any thread opens and closes it by posted calls.

namespace velto::robo {

void ShowAlignmentWindow();
void CloseAlignmentWindow();
// For tests: whether it is up now.
bool AlignmentWindowShown();

}  // namespace velto::robo
