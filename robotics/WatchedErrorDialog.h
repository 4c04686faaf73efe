#pragma once
// What the robot's error dialog and the accessory's error dialog (117)
// share: a read-only message (1081) above a centred "ABORT Job" (1178); a
// watcher that looks every 200 ms and closes the dialog once the module ends
// or its close was asked for; Cancel, which closes it. Each dialog keeps its
// flags in the module and reaches them through three hooks. The dialogs
// live on the user-interface thread; other threads post their messages.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <string>

class QPlainTextEdit;
class QTimer;

namespace velto::robo {

class WatchedErrorDialog : public QDialog {
public:
  // Shows the message of that number (at most the family's error text limit).
  void SetMessage(int messageId);
  std::string Text() const;
  void reject() override;

protected:
  struct Look {
    const char* name;         // the object name (its resource)
    const char* placeholder;  // the text before the first message
    int textHeight;
    bool abortShown;
    const char* watcher;  // the watcher's name in the log
    bool waitAfterAbort;  // "ABORT Job" waits 200 ms
  };
  explicit WatchedErrorDialog(const Look& look);

  // The dialog's own close request: set by "ABORT Job", read by the watcher.
  virtual void AskClose() = 0;
  virtual bool CloseAsked() = 0;
  // The dialog has closed: its flags are cleared.
  virtual void Closed() = 0;

private:
  void Abort();
  void Watch();
  void Finish();

  const bool waitAfterAbort_;
  QPlainTextEdit* text_ = nullptr;
  QTimer* watcher_ = nullptr;
};

// One kind of error dialog: its window while it is up, how to make it, and
// how to note it open or closed in the module.
struct ErrorWindow {
  std::function<WatchedErrorDialog*()> make;
  std::function<void(bool open)> noteOpen;
  QPointer<WatchedErrorDialog> dialog;
};

// On the user-interface thread: shows the message in the window, made and
// shown first when none is on screen (one that closed is gone). Once the
// module is ending or the job was aborted nothing opens; the dialog is
// noted closed unless one is still on screen.
void PostErrorMessage(ErrorWindow& window, int messageId);

// For tests: whether the window is up and the text it shows.
bool ErrorWindowShown(ErrorWindow& window);
std::string ErrorWindowText(ErrorWindow& window);

}  // namespace velto::robo
