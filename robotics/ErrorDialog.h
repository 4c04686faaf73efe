#pragma once
// The error dialog: it stays open beside the worker while the unit shows an
// error, changes its text when another error comes, and closes by itself
// (auto-close) once the operator cleared the error on the unit. "ABORT Job"
// aborts the job. The dialog and its 200 ms watcher live on the
// user-interface thread; other threads reach them only by posted calls.

#include <string>

namespace velto::robo {

// Shows the dialog with the message, or gives the open one the new text.
void ShowErrorDialog(int messageId, bool autoClose);
// Asks the dialog to close (the watcher closes it).
void RequestErrorDialogClose();
// Asks the dialog to close when it was opened with auto-close.
void AutoCloseErrorDialog();

// For tests: whether the dialog is up and the text it shows.
bool ErrorDialogShown();
std::string ErrorDialogText();

}  // namespace velto::robo
