/*
 * Shows module errors in a window that does not block its caller and whose closing is polled. A
 * posted error reaches the user-interface thread, which reuses the visible dialog or makes a new
 * one, then sets its text. The abort button only raises flags; a later timer tick sees the close
 * request, or the module's stop flag, and tears the dialog down. Cancel goes straight to that
 * teardown.
 */
#include "WatchedErrorDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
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

}  // namespace

WatchedErrorDialog::WatchedErrorDialog(const Look& look) : waitAfterAbort_(look.waitAfterAbort) {
  setObjectName(look.name);
  setWindowTitle(kCaption);
  auto* layout = new QVBoxLayout(this);
  text_ = new QPlainTextEdit(look.placeholder, this);
  text_->setObjectName("1081");
  text_->setReadOnly(true);
  text_->setMinimumSize(460, look.textHeight);
  layout->addWidget(text_);
  auto* abort = new QPushButton("ABORT Job", this);
  abort->setObjectName("1178");
  abort->setVisible(look.abortShown);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(abort);
  row->addStretch();
  layout->addLayout(row);
  connect(abort, &QPushButton::clicked, this, [this] { Abort(); });
  watcher_ = new QTimer(this);
  watcher_->setInterval(static_cast<int>(ScaledTimerMs(kWatchMs)));
  connect(watcher_, &QTimer::timeout, this, [this] { Watch(); });
  Log("%s() started", look.watcher);
  watcher_->start();
}

void WatchedErrorDialog::SetMessage(int messageId) {
  std::string text = MessageText(messageId);
  if (text.size() > kErrorTextLimit) text.resize(kErrorTextLimit);
  text_->setPlainText(QString::fromStdString(text));
}

std::string WatchedErrorDialog::Text() const { return text_->toPlainText().toStdString(); }

void WatchedErrorDialog::reject() {
  Log("DlgFnMessage(IDCANCEL)");
  Finish();
}

void WatchedErrorDialog::Abort() {
  AskClose();
  Log("g_fJobAborted set to TRUE");
  M().jobAborted = true;
  // Pause lets window events run on this thread, so the watcher can close the dialog within these
  // 200 ms; no member is touched afterwards.
  if (waitAfterAbort_) Pause(200);
}

void WatchedErrorDialog::Watch() {
  const bool ending = M().stop;
  if (!ending && !CloseAsked()) return;
  Log("%s", ending ? "Shutting down Message" : "Shutting down Message2");
  Finish();
  Log("Message should be gone");
}

// Hiding makes the next posted error build a new dialog at once, while deleteLater puts off the
// deletion because a member of this object is still running.
void WatchedErrorDialog::Finish() {
  watcher_->stop();
  Closed();
  hide();
  deleteLater();
}

void PostErrorMessage(ErrorWindow& window, int messageId) {
  // The window is captured by reference, so it must outlive the queued call.
  PostToUiThread([&window, messageId] {
    // A dialog that closed (and waits to be deleted) is gone for the next error.
    const bool shown = window.dialog && window.dialog->isVisible();
    // Tested when the call runs, so an abort after posting still keeps a new dialog from opening.
    if (M().stop || M().jobAborted) {
      if (!shown) window.noteOpen(false);
      return;
    }
    if (!shown) {
      window.dialog = window.make();
      window.dialog->show();
    }
    window.noteOpen(true);
    window.dialog->SetMessage(messageId);
  });
}

bool ErrorWindowShown(ErrorWindow& window) {
  bool shown = false;
  RunOnUiThread([&] { shown = window.dialog && window.dialog->isVisible(); });
  return shown;
}

std::string ErrorWindowText(ErrorWindow& window) {
  std::string text;
  RunOnUiThread([&] {
    if (window.dialog) text = window.dialog->Text();
  });
  return text;
}

}  // namespace velto::robo
