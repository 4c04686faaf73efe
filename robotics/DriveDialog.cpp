/*
 * Builds a dialog from a copy of the module's unit list, one row per recorder, and turns the
 * checked buttons into module state and INI entries. The row number ties everything together: it
 * is the index into the unit list, the button's id in its group and the offset of the control's
 * object name. OK leads to Accept, which works on a second copy of the list, saves the serials and
 * then copies flags and names back. The module lock is held only for these short copies, not while
 * the dialog waits for the operator.
 */
#include "DriveDialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include "Messages.h"
#include "Module.h"
#include "Settings.h"
#include "Units.h"
#include "Waits.h"

namespace velto::robo {
namespace {

// Bounds both the rows shown and trayOpen_. The numbering of the controls relies on it as well:
// tray buttons run from 1108 to 1115, just below the label 1116, and the top buttons from 1127 to
// 1134, below 1136.
constexpr int kDialogRows = 8;

QString Name(int id) { return QString::number(id); }

class DriveSelectionDialog : public QDialog {
public:
  DriveSelectionDialog() {
    setObjectName(Name(101));
    Module& m = M();
    std::vector<UnitEntry> units;
    {
      std::lock_guard guard(m.lock);
      units = m.units;
      // Decides whether the bottom column exists at all; without it bottom_ stays an empty group
      // and no row can count as bottom.
      twoRecorders_ = kPlus && m.twoRecorderModel;
      setWindowTitle(QString::fromStdString(m.hostName));
      printer_ = QString::fromStdString(m.printer);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label(1116, kPlus ? "Choose the drive\\s in your Media Courier."
                                        : "Choose the drive in your Media Courier."));
    layout->addWidget(Label(1117, "If you are unsure, try each Open/Close button to determine the proper drive."));
    layout->addWidget(Label(1200, printer_));
    auto* grid = new QGridLayout;
    grid->addWidget(Label(1136, twoRecorders_ ? "TOP" : "SELECT"), 0, 1);
    if (twoRecorders_) grid->addWidget(Label(1152, "BOTTOM"), 0, 2);
    top_ = new QButtonGroup(this);
    bottom_ = new QButtonGroup(this);
    // Further units are not shown, and an empty list gives a dialog without rows, which OK cannot
    // accept.
    const int rows = std::min<int>(kDialogRows, static_cast<int>(units.size()));
    for (int row = 0; row < rows; ++row) AddRow(grid, row, units[static_cast<std::size_t>(row)]);
    layout->addLayout(grid);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName(Name(1001));
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName(Name(1002));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  }

private:
  QLabel* Label(int id, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(Name(id));
    label->setWordWrap(true);
    return label;
  }

  void AddRow(QGridLayout* grid, int row, const UnitEntry& unit) {
    char text[64];
    std::snprintf(text, sizeof text, "Recorder at Host:%d ID:%d   ", unit.host, unit.target);
    grid->addWidget(Label(1137 + row, QString::fromLatin1(text) + QString::fromStdString(unit.vendorProduct)),
                    row + 1, 0);
    // Radio buttons of one row exclude each other; the groups keep one top
    // and one bottom recorder.
    auto* topButton = new QRadioButton(this);
    topButton->setObjectName(Name(1127 + row));
    topButton->setAutoExclusive(false);
    // The row serves as the button's id, by which Accept finds it again.
    top_->addButton(topButton, row);
    grid->addWidget(topButton, row + 1, 1);
    QRadioButton* bottomButton = nullptr;
    if (twoRecorders_) {
      bottomButton = new QRadioButton(this);
      bottomButton->setObjectName(Name(2017 + row));
      bottomButton->setAutoExclusive(false);
      bottom_->addButton(bottomButton, row);
      grid->addWidget(bottomButton, row + 1, 2);
      connect(bottomButton, &QRadioButton::toggled, this, [topButton](bool on) {
        if (on) topButton->setChecked(false);
      });
    }
    connect(topButton, &QRadioButton::toggled, this, [bottomButton](bool on) {
      if (on && bottomButton) bottomButton->setChecked(false);
    });
    auto* tray = new QPushButton("Open/Close", this);
    tray->setObjectName(Name(1108 + row));
    grid->addWidget(tray, row + 1, 3);
    connect(tray, &QPushButton::clicked, this, [this, row] {
      // The flag starts as closed and flips with each click; it is not read from the recorder. The
      // first click therefore passes false with kTrayOpenEmpty, the second true with
      // kTrayClosedEmpty.
      bool& open = trayOpen_[row];
      OpenCloseTray(open, row, open ? kTrayClosedEmpty : kTrayOpenEmpty);
      open = !open;
    });
  }

  // Keeps the dialog open when nothing is marked. In that case nothing has been saved either, as
  // the INI and module writes for a row come after the test of its mark.
  void Accept() {
    Module& m = M();
    int marked = 0;
    std::vector<UnitEntry> units;
    {
      std::lock_guard guard(m.lock);
      units = m.units;
    }
    for (int row = 0; row < static_cast<int>(units.size()); ++row) {
      UnitEntry& unit = units[static_cast<std::size_t>(row)];
      // A group returns null for a row without a button, as with rows past the eighth or the
      // bottom column of a single-recorder model; such a row counts as unchecked.
      const bool isTop = top_->button(row) && top_->button(row)->isChecked();
      const bool isBottom = bottom_->button(row) && bottom_->button(row)->isChecked();
      unit.publisher = isTop || isBottom;
      if (!unit.publisher) continue;
      ++marked;
      // Bottom is tested first here and below, so a row checked in both columns would be stored as
      // the bottom recorder. A bottom recorder gives the keys Drive2Serial and Drive2BridgeSerial,
      // any other Drive1Serial and Drive1BridgeSerial.
      const char* which = isBottom ? "2" : "1";
      // A recorder without a serial leaves the INI entry as it was instead of blanking it.
      if (!unit.serial.empty()) WriteIni((std::string("Drive") + which + "Serial").c_str(), unit.serial);
      if (kPlus && !unit.bridgeSerial.empty())
        WriteIni((std::string("Drive") + which + "BridgeSerial").c_str(), unit.bridgeSerial);
      const char* base = isBottom ? "Publisher Drive Bottom" : twoRecorders_ ? "Publisher Drive Top" : "Publisher Drive";
      unit.name = PublisherName(base, unit.letter);
      // Taken anew for each marked row, after the INI writes, so other threads do not wait for the
      // file. Marking only a bottom recorder leaves currentRow and currentUnit unchanged.
      std::lock_guard guard(m.lock);
      if (isBottom) m.bottomRow = row;
      else {
        m.currentRow = row;
        m.currentUnit = unit.unitId;
      }
    }
    if (marked == 0) {
      ShowRoboMessage(103);
      return;
    }
    {
      std::lock_guard guard(m.lock);
      // The module's list may have changed in length since the copy was made, so both sizes bound
      // the loop. Only the flag and the name are copied back, which keeps newer values in the
      // other fields; an unmarked unit loses its name.
      for (std::size_t i = 0; i < units.size() && i < m.units.size(); ++i) {
        m.units[i].publisher = units[i].publisher;
        m.units[i].name = units[i].publisher ? units[i].name : std::string();
      }
    }
    accept();
  }

  bool twoRecorders_ = false;
  QString printer_;
  QButtonGroup* top_ = nullptr;
  QButtonGroup* bottom_ = nullptr;
  bool trayOpen_[kDialogRows] = {};
};

}  // namespace

bool ShowDriveSelectionDialog() {
  bool chosen = false;
  // The lambda writes to a local by reference, so the result depends on this call finishing before
  // the function returns. In quiet mode no dialog opens and the answer is false.
  RunOnUiThread([&] {
    if (M().quiet) return;
    DriveSelectionDialog dialog;
    chosen = dialog.exec() == QDialog::Accepted;
  });
  return chosen;
}

}  // namespace velto::robo
