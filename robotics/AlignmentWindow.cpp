/*
 * Posts creation and closing of one dialog to the user-interface thread, where alone the shared
 * pointer is touched.
 */
#include "AlignmentWindow.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "Messages.h"
#include "Module.h"
#include "Waits.h"

namespace velto::robo {
namespace {

constexpr int kWaitText = 2046;

// The dialog deletes itself on close, and the QPointer then turns null by itself, so a later show
// builds a new window.
QPointer<QDialog>& Window() {
  static QPointer<QDialog> window;
  return window;
}

QDialog* MakeWindow() {
  auto* window = new QDialog;
  window->setObjectName("2044");
  window->setWindowTitle("Aligning the printer...");
  window->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(window);
  auto* text = new QLabel(QString::fromStdString(MessageText(kWaitText)), window);
  text->setObjectName(QString::number(kWaitText));
  text->setMinimumWidth(320);
  layout->addWidget(text);
  return window;
}

}  // namespace

void ShowAlignmentWindow() {
  if (M().quiet) return;
  PostToUiThread([] {
    // Tested when the posted call runs, since a stop or an earlier show may have come after
    // posting.
    if (M().stop || Window()) return;
    Window() = MakeWindow();
    Window()->show();
  });
}

void CloseAlignmentWindow() {
  PostToUiThread([] {
    if (Window()) Window()->close();
  });
}

bool AlignmentWindowShown() {
  bool shown = false;
  RunOnUiThread([&] { shown = Window() && Window()->isVisible(); });
  return shown;
}

}  // namespace velto::robo
