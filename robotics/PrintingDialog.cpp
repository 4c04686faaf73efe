/*
 * Shows the progress box of a label print and feeds it from other threads. Opening, closing and
 * value updates are posted to the user-interface thread, where the one dialog pointer is kept. An
 * atomic flag beside it lets the worker learn that the dialog exists without touching the pointer.
 * ShowInkRemaining waits for that flag, then turns the unit's ink counters into percentages and
 * posts them.
 */
#include "PrintingDialog.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>

#include "InkEstimates.h"
#include "Module.h"
#include "Commands.h"
#include "Waits.h"

namespace velto::robo {
namespace {

// The 31st look at intervals of 100 ms ends the wait, after about 3 seconds.
constexpr int kPublishTries = 31;
constexpr double kPublishPollMs = 100;

class PrintingDialog : public QDialog {
public:
  PrintingDialog() {
    setObjectName("124");
    setWindowTitle("Printing");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label(1188, "PRINTING...."));
    auto* frame = new QGroupBox("Ink Remaining--");
    auto* grid = new QGridLayout(frame);
    AddRow(grid, 0, 1191, "Color:", kColourValue, 1193);
    AddRow(grid, 1, 1192, "Black:", kBlackValue, 1194);
    layout->addWidget(frame);
    auto* discs = new QHBoxLayout;
    discs->addWidget(Label(1195, "Discs before Ink Low:"));
    discs->addWidget(Label(kDiscsBeforeLow, ""));
    layout->addLayout(discs);
    // Find works only from here on: the labels are created without a parent and get one when their
    // layouts join the dialog's. The estimate row stays hidden until Show receives a first value.
    for (int id : {1195, kDiscsBeforeLow}) {
      Find(id)->setVisible(false);
      Find(id)->setEnabled(false);
    }
  }

  // A value command.
  void Show(int control, std::int64_t value) {
    // A count of 12 is shown as "12", a negative one as "Warning Disabled". Either makes the row
    // visible.
    if (control == kDiscsBeforeLow) {
      Find(kDiscsBeforeLow)->setText(value < 0 ? "Warning Disabled" : QString::number(value));
      for (int id : {1195, kDiscsBeforeLow}) {
        Find(id)->setVisible(true);
        Find(id)->setEnabled(true);
      }
      return;
    }
    // The value with its name and its "%".
    static constexpr int kColourRow[] = {kColourValue, 1191, 1193};
    static constexpr int kBlackRow[] = {kBlackValue, 1192, 1194};
    Find(control)->setText(QString::number(value));
    for (int id : control == kColourValue ? kColourRow : kBlackRow) Find(id)->setEnabled(true);
  }

private:
  QLabel* Label(int id, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::number(id));
    return label;
  }
  // A cartridge's row: its name, the value ("?" until one arrives) and "%",
  // all disabled until then.
  void AddRow(QGridLayout* grid, int row, int nameId, const QString& name, int valueId, int percentId) {
    const int ids[] = {nameId, valueId, percentId};
    const QString texts[] = {name, "?", "%"};
    for (int column = 0; column < 3; ++column) {
      QLabel* label = Label(ids[column], texts[column]);
      label->setEnabled(false);
      grid->addWidget(label, row, column);
    }
  }
  QLabel* Find(int id) { return findChild<QLabel*>(QString::number(id)); }
};

// The published dialog; read and written on the user-interface thread only.
QPointer<PrintingDialog>& Printing() {
  // QPointer becomes null by itself if the dialog is destroyed elsewhere, so the tests on it stay
  // valid.
  static QPointer<PrintingDialog> dialog;
  return dialog;
}

// Whether the dialog has been published (asked from any thread).
std::atomic<bool>& Published() {
  // Kept apart from the pointer because QPointer may not be read while another thread changes it;
  // an atomic flag may.
  static std::atomic<bool> published{false};
  return published;
}

}  // namespace

void OpenPrintingDialog() {
  int minimise;
  {
    std::lock_guard guard(M().lock);
    minimise = M().settings.minimizePrint;
  }
  PostToUiThread([minimise] {
    // Checked when the posted call runs, so a stop set in the meantime still counts. A second
    // dialog is not made, and widgets need a full QApplication.
    if (M().stop || Printing() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    Printing() = new PrintingDialog;
    Published() = true;
    if (minimise) {
      Printing()->setAttribute(Qt::WA_ShowWithoutActivating);
      Printing()->showMinimized();
    } else {
      Printing()->show();
    }
  });
}

void ClosePrintingDialog() {
  PostToUiThread([] {
    // The flag falls before the dialog goes. deleteLater frees the object from the event loop,
    // while the pointer is cleared at once, so a new dialog can be opened before the old one is
    // gone.
    Published() = false;
    if (Printing()) {
      Printing()->close();
      Printing()->deleteLater();
      Printing() = nullptr;
    }
  });
}

// A value that arrives while no dialog exists is dropped.
void PostPrintingValue(int control, std::int64_t value) {
  PostToUiThread([control, value] {
    if (Printing()) Printing()->Show(control, value);
  });
}

// Blocks the calling thread, so OpenPrintingDialog has to be posted first, as RunPrintStep does.
// If no dialog appears, or the capacities are unknown, the "?" entries remain.
void ShowInkRemaining(const UnitStatus& status) {
  int tries = 0;
  if (!PauseUntil([&] { return Published().load() || ++tries >= kPublishTries; }, kPublishPollMs) ||
      !Published())
    return;
  Pause(kPublishPollMs);
  const auto capacities = DialogCapacities(RobotPrinter(), status);
  if (!capacities) return;
  const int cartridges = status.cartridgeCode;
  // The most used of the three colours decides: counters of 120, 300 and 250 count as 300.
  const std::uint64_t colourUsed = std::max({status.counters[0], status.counters[1], status.counters[2]});
  // Code 1 means colour only, 2 black only and 3 both.
  if (cartridges == 1 || cartridges == 3)
    if (const auto percent = InkPercent(capacities->colour, colourUsed))
      PostPrintingValue(kColourValue, *percent);
  if (cartridges == 2 || cartridges == 3)
    if (const auto percent = InkPercent(capacities->black, status.counters[3]))
      PostPrintingValue(kBlackValue, *percent);
}

QDialog* PrintingDialogForTesting() { return Printing(); }

}  // namespace velto::robo
