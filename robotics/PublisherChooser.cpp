/*
 * Finds the connected publishers and settles which one this module works with. ChoosePublisher
 * filters the local printers by name and by whether they answer, and consults the "InUse" mark in
 * each unit's own INI. It asks the operator only if several remain, and TakePublisher then records
 * the choice in the INI and the module. While choosing, the operator can move a unit's printer
 * tray to recognise it.
 */
#include "PublisherChooser.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "Commands.h"
#include "DialogParts.h"
#include "Messages.h"
#include "Module.h"
#include "Settings.h"
#include "Waits.h"
#include "platform/win/Profile.h"

namespace velto::robo {
namespace {

constexpr const char* kChooserText =
    "More then one Media Courier was found.  Please select the unit you would like to use.  Use the \"Move "
    "Printer Tray\" button to help distinguish which unit is which.";

// The PLUS family matches by beginning, so "Media Courier PLUS 2" qualifies; the other family
// needs one of three exact names.
bool PrinterIsCandidate(const std::string& name) {
  if (kPlus) return name.rfind("Media Courier PLUS", 0) == 0 || name.rfind("Media Courier WIDEPLUS", 0) == 0;
  return name == "Media Courier DUO" || name == "Media Courier" || name == "Media Courier WIDE";
}

// Nothing is put between folder and name, so the data path has to bring its own separator.
std::string CandidateIni(HostMode mode, const std::string& printer) {
  return LocateDataPath(mode) + printer + "_CFG.ini";
}

bool Answers(const std::string& printer) {
  UnitStatus status;
  return QueryUnitStatus(printer, status, true);
}

class ChooserDialog : public QDialog {
public:
  explicit ChooserDialog(const std::vector<std::string>& listed) : QDialog(HostWindow()) {
    setObjectName(Name(132));
    setWindowTitle("Select a Media Courier...");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeLabel(this, 1201, kChooserText));
    list_ = Named(new QListWidget(this), 1202);
    for (const std::string& name : listed) list_->addItem(QString::fromStdString(name));
    // The first row is selected from the start, so closing the dialog untouched still yields a
    // unit.
    list_->setCurrentRow(0);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    auto* move = MakeButton(this, 1203, "Move Printer Tray");
    connect(move, &QPushButton::clicked, this, [this] { MovePublisherPrinterTray(Selected()); });
    row->addWidget(move);
    row->addStretch();
    auto* ok = MakeButton(this, 1, "OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    layout->addLayout(row);
    setMinimumWidth(420);
  }

  std::string Selected() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->text().toStdString() : std::string();
  }

private:
  QListWidget* list_ = nullptr;
};

// OK and the close command alike take the entry selected.
std::string AskOperator(const std::vector<std::string>& listed) {
  // The local is filled by reference on the user-interface thread and read only after
  // RunOnUiThread returns. The list must not be empty, since its first entry stands in for a
  // missing selection.
  std::string chosen;
  RunOnUiThread([&] {
    ChooserDialog dialog(listed);
    dialog.exec();
    chosen = dialog.Selected();
  });
  return chosen.empty() ? listed.front() : chosen;
}

void TakePublisher(HostMode mode, const std::string& chosen) {
  const std::string ini = CandidateIni(mode, chosen);
  win::WritePrivateProfileString(kSection, "InUse", "1", ini);
  // A failed write is reported, but the choice still takes effect for this run.
  if (!win::WritePrivateProfileString(kSection, "Printer", chosen.c_str(), ini)) ShowRoboMessage(133);
  {
    std::lock_guard guard(M().lock);
    M().printer = chosen;
    M().printerChosen = true;
  }
  // Comes last, once the module holds the chosen printer, and outside the lock.
  BuildPaths({});
}

}  // namespace

// Toggles the tray: out in either of its two forms goes in, any other state goes out. A unit that
// is silent or not idle is left alone.
void MovePublisherPrinterTray(const std::string& printer) {
  UnitStatus status;
  if (!QueryUnitStatus(printer, status, true) || !status.Idle()) return;
  const bool out = status.tray == robot::kTrayOut || status.tray == robot::kTrayOutUnknown;
  SendOpcode(printer, out ? robot::kPrinterTrayIn : robot::kPrinterTrayOut);
}

// n is the number of units expected to be marked in use; 0 ignores the marks. Returns 1 when a
// unit was taken. With n above 0, finding no marks gives 0, while a different count or no free
// unit gives 2. With n = 1 and three units answering, one of them marked, the other two are
// offered.
int ChoosePublisher(int n) {
  HostMode mode;
  {
    std::lock_guard guard(M().lock);
    mode = M().mode;
  }
  std::vector<LocalPrinter> printers;
  ListLocalPrinters(printers);
  std::vector<std::string> listed, candidates;
  int inUse = 0;
  for (const LocalPrinter& printer : printers) {
    // The name is tested first, so unrelated printers are not queried.
    if (!PrinterIsCandidate(printer.name) || !Answers(printer.name)) continue;
    candidates.push_back(printer.name);
    if (n > 0 && win::ReadProfileString(CandidateIni(mode, printer.name), kSection, "InUse", "0") == "1") {
      ++inUse;
      continue;
    }
    listed.push_back(printer.name);
  }
  if (n > 0 && inUse != n) return inUse == 0 ? 0 : 2;
  if (listed.empty()) return n > 0 ? 2 : 0;
  if (listed.size() == 1) {
    TakePublisher(mode, listed.front());
    return 1;
  }
  const std::string chosen = M().quiet ? listed.front() : AskOperator(listed);
  // A fresh choice resets the marks of the other units that still answer; the chosen one gets its
  // mark in TakePublisher.
  if (n == 0)
    for (const std::string& other : candidates)
      if (other != chosen && Answers(other))
        win::WritePrivateProfileString(kSection, "InUse", "0", CandidateIni(mode, other));
  TakePublisher(mode, chosen);
  return 1;
}

}  // namespace velto::robo
