#pragma once
// The Printing dialog (resource 124): shown without an owner while a label
// prints, with the ink left in each cartridge and, once an estimate
// arrives, the discs that can still be printed before the ink runs low. It
// lives on the user-interface thread; the print step and the print thread
// reach it only by posting its commands to the published dialog.

#include <cstdint>

#include "UnitStatus.h"

class QDialog;

namespace velto::robo {

// The controls of resource 124 that take values.
constexpr int kDiscsBeforeLow = 1186;
constexpr int kColourValue = 1187;
constexpr int kBlackValue = 1189;

// Creates the dialog (minimised without activation when MinimizePrint is set).
void OpenPrintingDialog();
// The cancel command: the published dialog closes.
void ClosePrintingDialog();
// Posts a value command (kDiscsBeforeLow, kColourValue, kBlackValue).
void PostPrintingValue(int control, std::int64_t value);
// Waits for the dialog to be published, then sends it the percentages of
// the cartridges the unit has.
void ShowInkRemaining(const UnitStatus& status);

// The published dialog, for tests on the user-interface thread.
QDialog* PrintingDialogForTesting();

}  // namespace velto::robo
