#include "ErrorDialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "DebugLog.h"
#include "Family.h"
#include "Messages.h"
#include "Module.h"
#include "Waits.h"
#include "common/Clock.h"

namespace velto::robo {
namespace {

constexpr int kWatchMs = 200;

class ErrorDialog : public QDialog {
public:
  ErrorDialog() {
    setObjectName("ErrorDialog");
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit("Put error message here.", this);
    text_->setObjectName("1081");
    text_->setReadOnly(true);
    text_->setMinimumSize(460, 150);
    layout->addWidget(text_);
    abort_ = new QPushButton("ABORT Job", this);
    abort_->setObjectName("1178");
    abort_->setVisible(!kPlus || M().mode != HostMode::Sdk);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(abort_);
    row->addStretch();
    layout->addLayout(row);
    connect(abort_, &QPushButton::clicked, this, [] {
      M().errorCloseRequested = true;
      M().jobAborted = true;
      Log("g_fJobAborted set to TRUE");
    });
    watcher_ = new QTimer(this);
    watcher_->setInterval(static_cast<int>(ScaledTimerMs(kWatchMs)));
    connect(watcher_, &QTimer::timeout, this, [this] { Watch(); });
    Log("CheckEndMessageThread() started");
    watcher_->start();
  }

  void SetMessage(int id) {
    std::string text = MessageText(id);
    if (text.size() > kErrorTextLimit) text.resize(kErrorTextLimit);
    text_->setPlainText(QString::fromStdString(text));
  }

  std::string Text() const { return text_->toPlainText().toStdString(); }

  void reject() override {
    Log("DlgFnMessage(IDCANCEL)");
    Finish();
  }

private:
  // The watcher: every 200 ms, a close request or the module's end closes the dialog.
  void Watch() {
    if (M().stop) {
      Log("Shutting down Message");
      Finish();
    } else if (M().errorCloseRequested) {
      Log("Shutting down Message2");
      Finish();
      Log("Message should be gone");
    }
  }

  void Finish() {
    watcher_->stop();
    M().errorDialogOpen = false;
    M().errorCloseRequested = false;
    hide();
    deleteLater();
  }

  QPlainTextEdit* text_ = nullptr;
  QPushButton* abort_ = nullptr;
  QTimer* watcher_ = nullptr;
};

QPointer<ErrorDialog>& Dialog() {
  static QPointer<ErrorDialog> dialog;
  return dialog;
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
    if (!m.errorDialogOpen) m.errorCloseRequested = false;
    m.errorDialogOpen = true;
  }
  PostToUiThread([messageId] {
    QPointer<ErrorDialog>& dialog = Dialog();
    // A dialog that closed (and waits to be deleted) is gone for the next error.
    const bool shown = dialog && dialog->isVisible();
    if (M().stop || M().jobAborted) {
      if (!shown) M().errorDialogOpen = false;
      return;
    }
    if (!shown) {
      dialog = new ErrorDialog;
      dialog->show();
    }
    M().errorDialogOpen = true;
    dialog->SetMessage(messageId);
  });
}

void RequestErrorDialogClose() {
  if (M().errorDialogOpen) M().errorCloseRequested = true;
}

void AutoCloseErrorDialog() {
  std::lock_guard guard(M().lock);
  if (M().errorDialogOpen && M().errorAutoClose) M().errorCloseRequested = true;
}

bool ErrorDialogShown() {
  bool shown = false;
  RunOnUiThread([&] { shown = Dialog() && Dialog()->isVisible(); });
  return shown;
}

std::string ErrorDialogText() {
  std::string text;
  RunOnUiThread([&] {
    if (Dialog()) text = Dialog()->Text();
  });
  return text;
}

}  // namespace velto::robo
