/*
 * Builds the modal options box and the two texts it can show, for a communications check and for
 * "About". The constructor copies the module's state under the lock, creates the controls and then
 * fills the printer list, which settles the current printer. Buttons act at once, whereas the
 * check boxes reach the INI only through Ok. Each way of closing goes through reject and Close,
 * where the current printer is saved. The text functions stand outside the dialog class and work
 * from a status or a printer name alone.
 */
#include "OptionsDialog.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include "AccessoryDialogs.h"
#include "Commands.h"
#include "DialogParts.h"
#include "DriveDialog.h"
#include "Messages.h"
#include "Module.h"
#include "Settings.h"
#include "UnitStatus.h"
#include "Waits.h"

namespace velto::robo {
namespace {

// The controls of each family.
constexpr int kUseAccessory = kPlus ? 1199 : 1208;
constexpr int kCalibrate = kPlus ? 1203 : 1209;
constexpr int kChangeCartridge = kPlus ? 1202 : 1210;

constexpr const char* kKioskNote =
    "You are enabling Kiosk Mode.\nIn this mode both bins are used for input \nand all output is directed to the "
    "slide in front of the unit.";
constexpr const char* kRestartNote =
    "In order for this setting to take effect you must shutdown and restart VeltoDVD.";
constexpr const char* kCartridgeCaption = "Cartridge Change";

// The option check boxes and their INI keys.
struct OptionBox {
  // The id doubles as the control's object name, by which Box finds it again, so it must be unique
  // within the dialog.
  int id;
  const char* text;
  const char* key;
};
// The constructor loads and Ok stores by walking this table, so a new option needs just a row here
// and, if it should start ticked, a case in DefaultOf.
constexpr OptionBox kOptionBoxes[] = {
    {1105, "Record and Print Simultaneously", "Record-Print"},
    {1196, "Enable Kiosk Mode", "Kiosk-Mode"},
    {1197, "Print \"Reject\"", "Print-Reject"},
    {1198, "Minimize Printing Dialog", "MinimizePrint"},
    {kUseAccessory, "Use QBN-TOP", "UseQBNTop"},
};

// Supplies the second argument of IniInt. Recording with printing and the accessory start as 1,
// MinimizePrint starts as 1 only in Sdk mode, and other keys start as 0.
int DefaultOf(const char* key) {
  const std::string name = key;
  if (name == "Record-Print" || name == "UseQBNTop") return 1;
  if (name == "MinimizePrint") {
    std::lock_guard guard(M().lock);
    return M().mode == HostMode::Sdk ? 1 : 0;
  }
  return 0;
}

// The opcode goes to RobotPrinter(), not to the row highlighted in the list. Anything but OK in
// the first box leaves the unit untouched; the second box appears after the command has been sent.
void ChangeInkCartridge() {
  if (ShowBox(kCartridgeCaption, "Click OK to start the cartridge change procedure", Buttons::OkCancel) != Reply::Ok)
    return;
  SendOpcode(RobotPrinter(), robot::kChangeCartridge);
  ShowBox(kCartridgeCaption,
          "Install the new cartridge.\nAfter the new cartridge is installed press the Left button on the Media "
          "Courier.");
}

// Blanks the stored serial first, so the choice is dropped even where no selection dialog follows.
// That dialog exists only for the PLUS family; the restart note is shown in both.
void ReselectDrives() {
  WriteIni("Drive1Serial", "");
  if (kPlus) ShowDriveSelectionDialog();
  ShowBox("Warning", kRestartNote);
}

class OptionsDialog : public QDialog {
public:
  explicit OptionsDialog(QWidget* host) : QDialog(host) {
    setObjectName(Name(119));
    setWindowTitle("Media Courier Options/Services");
    bool accessory, printOnly;
    {
      // The lock is held just long enough to copy the three values. DefaultOf takes it again
      // further down, after this block has released it.
      std::lock_guard guard(M().lock);
      accessory = M().accessoryPresent;
      printOnly = M().mode == HostMode::PrintOnly;
      current_ = M().printer;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeLabel(this, 1080, "Printer:"));
    printers_ = Named(new QListWidget(this), 1081);
    printers_->setMinimumSize(360, 90);
    layout->addWidget(printers_);
    auto* services = new QGridLayout;
    AddButton(services, 0, 0, 1078, "Check Communications", [this] { CheckCommunications(); });
    AddButton(services, 0, 1, 1179, "About", [this] { About(); });
    AddButton(services, 1, 0, 1201, "Re-Select Drives", [] { ReselectDrives(); })->setVisible(!printOnly);
    // Visible for the older family in any case, but for the PLUS family only when the accessory is
    // present.
    AddButton(services, 1, 1, kChangeCartridge, "Change Ink Cartridge", [] { ChangeInkCartridge(); })
        ->setVisible(accessory || !kPlus);
    AddButton(services, 2, 0, kCalibrate, "Calibrate QBN-TOP", [] { ShowAccessoryCalibration(); })->setVisible(accessory);
    layout->addLayout(services);
    for (const OptionBox& option : kOptionBoxes) {
      QCheckBox* box = MakeCheck(this, option.id, option.text);
      box->setChecked(IniInt(option.key, DefaultOf(option.key)) != 0);
      boxes_.push_back(box);
      layout->addWidget(box);
    }
    Box(kUseAccessory)->setVisible(accessory);
    // Kiosk mode is ruled out while the accessory is present. Since Ok writes every box,
    // confirming the dialog then also stores Kiosk-Mode as 0.
    if (accessory) {
      Box(1196)->setChecked(false);
      Box(1196)->setEnabled(false);
    }
    // Connected after the boxes have received their initial state, so the note appears when the
    // operator ticks the box and not when a stored 1 is loaded.
    connect(Box(1196), &QCheckBox::toggled, this, [](bool on) {
      if (on) ShowBox("NOTE", kKioskNote);
    });
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = MakeButton(this, 1, "OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    row->addWidget(ok);
    auto* cancel = MakeButton(this, 2, "Cancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    layout->addLayout(row);
    FillPrinters();
  }

  // Cancel, Escape and the window's close button arrive here, and Ok calls it too. The dialog
  // result is therefore the same for all of them, and ShowOptionsDialog does not look at it.
  void reject() override {
    Close();
    QDialog::reject();
  }

private:
  template <typename Act>
  QPushButton* AddButton(QGridLayout* grid, int row, int column, int id, const char* text, Act act) {
    QPushButton* button = MakeButton(this, id, text);
    connect(button, &QPushButton::clicked, this, act);
    grid->addWidget(button, row, column);
    return button;
  }

  // Searches by object name and gives null for an id that was never created; callers use the
  // result unchecked.
  QCheckBox* Box(int id) const { return findChild<QCheckBox*>(Name(id)); }

  // Rows are added in the order of printers_list_, so a row number is also an index into it. If
  // the listing fails, current_ keeps the module's printer taken in the constructor.
  void FillPrinters() {
    if (!ListLocalPrinters(printers_list_)) {
      ShowRoboMessage(138);
      return;
    }
    for (const LocalPrinter& printer : printers_list_) {
      char entry[600];
      std::snprintf(entry, sizeof entry, "%s on %s", printer.name.c_str(), printer.port.c_str());
      printers_->addItem(QString::fromStdString(entry));
    }
    const bool named = IniHas("Printer");
    const std::string wanted = IniString("Printer");
    int chosen = -1;
    // Stops at the first match. A stored name must match exactly; without a stored name, one that
    // starts with "Media Courier" will do.
    for (std::size_t i = 0; i < printers_list_.size() && chosen < 0; ++i) {
      const std::string& name = printers_list_[i].name;
      if (named ? name == wanted : name.rfind("Media Courier", 0) == 0) chosen = static_cast<int>(i);
    }
    if (named && chosen >= 0) {
      current_ = wanted;
    } else {
      // Without a known printer the entry shown is taken as the publisher's.
      if (chosen < 0) chosen = 0;
      current_ = printers_list_[static_cast<std::size_t>(chosen)].name;
    }
    printers_->setCurrentRow(chosen);
  }

  // The printer selected in the list becomes the current printer.
  void TakeSelectedPrinter() {
    // The row is -1 when nothing is selected, and current_ then stays as it was.
    const int row = printers_->currentRow();
    if (row >= 0 && row < static_cast<int>(printers_list_.size()))
      current_ = printers_list_[static_cast<std::size_t>(row)].name;
  }

  // Adopts the highlighted printer before asking it, and that choice stays: Close saves it even if
  // the operator cancels afterwards. The wait cursor is removed before the box opens.
  void CheckCommunications() {
    TakeSelectedPrinter();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    UnitStatus status;
    const bool answered = QueryUnitStatus(current_, status, false);
    QApplication::restoreOverrideCursor();
    const std::string text = CommunicationsText(answered, status);
    if (!text.empty()) ShowBox("QZROBO", text);
  }

  // Describes current_, which follows the highlighted row only after a communications check or Ok.
  void About() { ShowBox(kPlainCaption, AboutText(current_)); }

  void Ok() {
    for (const OptionBox& option : kOptionBoxes)
      WriteIni(option.key, Box(option.id)->isChecked() ? "1" : "0");
    // The printer chosen in the list is the publisher's from now on.
    TakeSelectedPrinter();
    reject();
  }

  // Runs its work once, guarded by closed_. An empty name is not written, so a stored printer is
  // not replaced by nothing. Clearing the list comes last because TakeSelectedPrinter needs it
  // until then.
  void Close() {
    if (closed_) return;
    closed_ = true;
    if (!current_.empty() && !WriteIni("Printer", current_)) ShowRoboMessage(133);
    printers_list_.clear();
  }

  QListWidget* printers_ = nullptr;
  std::vector<QCheckBox*> boxes_;
  std::vector<LocalPrinter> printers_list_;
  std::string current_;
  bool closed_ = false;
};

}  // namespace

// Only an idle unit reaches the error test. Idle with error 0 gives the plain OK text, while idle
// with error 5 gives "Communicating OK.  Error Code: 5".
std::string CommunicationsText(bool answered, const UnitStatus& status) {
  if (!answered) return PlainMessageText(130);
  switch (status.state) {
    case robot::kUnitBusy: return PlainMessageText(127);
    case robot::kUnitCoverOpen: return PlainMessageText(167);
    case robot::kUnitIdle: break;
    default: return {};
  }
  if (status.error == 0) return "Communications OK!";
  char text[64];
  std::snprintf(text, sizeof text, "Communicating OK.  Error Code: %hu", static_cast<unsigned short>(status.error));
  return text;
}

// The firmware line is copied under the lock, which is released before the unit is queried. If the
// PLUS unit's identity cannot be read, the text simply omits serial and date.
std::string AboutText(const std::string& printer) {
  std::string firmware;
  {
    std::lock_guard guard(M().lock);
    firmware = M().firmwareLine;
  }
  char text[512];
  std::string serial, model, date;
  if (!kPlus) {
    std::snprintf(text, sizeof text, "QzRobo.dll USB Version %s\nFirmware: %s", kModuleVersion, firmware.c_str());
  } else if (ReadUnitSerialAndDate(printer, serial, model, date) == 0) {
    std::snprintf(text, sizeof text, "QzRoboMCPLUS.dll Version %s\nFirmware: %s\nSerial: %s\nDate Manf: %s",
                  kModuleVersion, firmware.c_str(), serial.c_str(), date.c_str());
  } else {
    std::snprintf(text, sizeof text, "QzRoboMCPLUS.dll Version %s\nFirmware: %s", kModuleVersion, firmware.c_str());
  }
  return text;
}

// The three strings are written only when 0 is returned; otherwise they keep the caller's values.
// The view is given the block's full length, so zero bytes inside it do not cut it short.
int ReadUnitSerialAndDate(const std::string& printer, std::string& serial, std::string& model, std::string& date) {
  std::uint8_t block[robot::kExtendedBlockSize] = {};
  if (!QueryExtendedUnitInfo(printer, block)) return 1;
  const auto identity =
      robot::ReadUnitIdentity(std::string_view(reinterpret_cast<const char*>(block), sizeof block));
  if (!identity) return 2;
  serial = identity->serial;
  model = identity->third;
  date = identity->date;
  return 0;
}

// In quiet mode it returns without showing anything, as nobody is there to close a modal box.
void ShowOptionsDialog() {
  RunOnUiThread([] {
    if (M().quiet) return;
    OptionsDialog dialog(HostWindow());
    dialog.exec();
  });
}

}  // namespace velto::robo
