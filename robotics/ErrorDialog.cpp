/*
 * Connects the module's error flags to a watched dialog. Showing sets the flags and posts the
 * message; closing only raises errorCloseRequested, which the dialog reads through CloseAsked, and
 * Closed then resets both flags.
 */
#include "ErrorDialog.h"

#include "Family.h"
#include "Module.h"
#include "WatchedErrorDialog.h"

namespace velto::robo {
namespace {

class ErrorDialog : public WatchedErrorDialog {
public:
  ErrorDialog()
      : WatchedErrorDialog({"ErrorDialog", "Put error message here.", 150, !kPlus || M().mode != HostMode::Sdk,
                            "CheckEndMessageThread", false}) {}

protected:
  void AskClose() override { M().errorCloseRequested = true; }
  bool CloseAsked() override { return M().errorCloseRequested; }
  void Closed() override {
    M().errorDialogOpen = false;
    M().errorCloseRequested = false;
  }
};

ErrorWindow& Window() {
  static ErrorWindow window{[] { return new ErrorDialog; }, [](bool open) { M().errorDialogOpen = open; }, {}};
  return window;
}

}  // namespace

void ShowErrorDialog(int messageId, bool autoClose) {
  Module& m = M();
  // The operator aborted the job: its errors are answered, no dialog opens
  // for them (the worker may read the error once more before it sees the abort).
  if (m.quiet || m.jobAborted) return;
  {
    std::lock_guard guard(m.lock);
    m.errorMessageId = messageId;
    m.errorAutoClose = autoClose;
    // A request left from an earlier dialog would close the new one at once. A request pending for
    // a dialog that is still open stands.
    if (!m.errorDialogOpen) m.errorCloseRequested = false;
    // Set before the message is posted, so a close request that comes before the window exists is
    // not lost.
    m.errorDialogOpen = true;
  }
  PostErrorMessage(Window(), messageId);
}

void RequestErrorDialogClose() {
  // Without an open dialog the request is dropped.
  if (M().errorDialogOpen) M().errorCloseRequested = true;
}

void AutoCloseErrorDialog() {
  std::lock_guard guard(M().lock);
  if (M().errorDialogOpen && M().errorAutoClose) M().errorCloseRequested = true;
}

bool ErrorDialogShown() { return ErrorWindowShown(Window()); }

std::string ErrorDialogText() { return ErrorWindowText(Window()); }

}  // namespace velto::robo
