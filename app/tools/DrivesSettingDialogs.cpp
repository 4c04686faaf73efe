/*
 * Two modal dialogs show and change drive settings that need a restart to take effect, and
 * ShowDrivesSetting picks one by the system's type. The per-drive dialog reads each drive's
 * settings into rows_, its working copy: the value buttons change rows_ first, the list is redrawn
 * from it, and nothing is written until Save. Cancel, Escape and the window's close button all
 * pass through reject(), which asks before dropping changes. The NT dialog keeps no copy: its
 * radio buttons hold the one value, which is written only once the user confirms the restart.
 */
#include "DrivesSettingDialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/engine/DriveList.h"
#include "app/engine/JobHooks.h"
#include "app/shell/DriveTable.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MainWindowPictures.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/UtilityLibrary.h"
#include "platform/win/Shutdown.h"

namespace velto {
namespace {

constexpr int kOldWindowsFamily = 1000;
// Each list item carries its index into rows_ under this role, because its position in the list
// stops matching that index once the list is sorted.
constexpr int kRowRole = Qt::UserRole + 1;
constexpr char kOn[] = "ON";
constexpr char kOff[] = "OFF";

constexpr char kRestartQuestion[] = "Weet u zeker dat u deze computer nu opnieuw wilt opstarten?";
constexpr char kDiscardQuestion[] =
    "Weet u zeker dat u de wijzigingen in de instellingen ongedaan wilt maken?";
// The second button, No, is the default, so pressing Enter by reflex neither restarts the computer
// nor discards changes.
constexpr std::uint32_t kAskNoFirst = MbYesNo | MbIconQuestion | MbDefaultButton2;

// The value buttons' captions: [value][0] on, [value][1] off.
constexpr const char* kValueButtons[kTuningValueCount][2] = {
    {"&Verbinding verb. AAN", "Ver&binding verb. UIT"},
    {"Gegevensover&dracht sync. AAN", "Gegevensoverdrach&t sync. UIT "},
    {"Bericht bij automatisch invoegen AAN", "Bericht bij automatisch invoegen UIT"},
};
constexpr const char* kValueButtonNames[kTuningValueCount][2] = {
    {"btnDisconnectOn", "btnDisconnectOff"},
    {"btnSyncOn", "btnSyncOff"},
    {"btnAutoInsertOn", "btnAutoInsertOff"},
};

// Icons 1, 3, 5 and 7 of the drive table have a picture in the dialog.
bool HasTuningPicture(int icon) { return icon == 1 || icon == 3 || icon == 5 || icon == 7; }

QLabel* WrappedLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setWordWrap(true);
  return label;
}

QGroupBox* NoteFrame(const char* text, QWidget* parent) {
  auto* frame = new QGroupBox("Opmerking", parent);
  frame->setObjectName("fraNote");
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(WrappedLabel(text, frame));
  return frame;
}

// The order of on[] is fixed across the dialog: index 0 is disconnect, 1 synchronous transfer, 2
// auto-insert. CreateControls fills it in that order, and the caption tables and list columns
// follow it, so a change here must be made in all of them.
DriveSettings9x ToSettings(const DriveTuningRow& row) {
  DriveSettings9x settings;
  settings.disconnect = row.on[0] ? 1 : 0;
  settings.syncDataTransfer = row.on[1] ? 1 : 0;
  settings.autoInsertNotification = row.on[2] ? 1 : 0;
  return settings;
}

}  // namespace

// Indexes go through at(), so a bad row or value throws std::out_of_range instead of writing
// outside the rows.
bool SetTuningValue(std::vector<DriveTuningRow>& rows, const std::vector<int>& chosen, int value,
                    bool on) {
  bool changed = false;
  for (int row : chosen) {
    bool& current = rows.at(static_cast<std::size_t>(row)).on.at(static_cast<std::size_t>(value));
    // Rows that already hold the wanted value don't count as changed. With rows {on, off} both
    // chosen and set to on, only the second is written and the result is true; a repeat of the
    // same call returns false.
    if (current == on) continue;
    current = on;
    changed = true;
  }
  return changed;
}

// --- The old Windows family ---

frmDrivesSetting9598::frmDrivesSetting9598(const DriveTable& drives, bool gridLines,
                                           QWidget* owner)
    : QDialog(owner) {
  setObjectName("frmDrivesSetting9598");
  setWindowTitle(QString::fromUtf8("Drives Tuning (Microsoft® Windows® 95/98/ME)"));
  CreateControls(drives, gridLines);
  ApplyUiFont(this);
  // No selection signal has fired yet, so this call gives the value buttons their first state:
  // disabled, as nothing is selected. It needs the buttons that CreateControls has just made.
  lvwDrvSet_Click();
}

void frmDrivesSetting9598::CreateControls(const DriveTable& drives, bool gridLines) {
  lvwDrvSet = new QTreeWidget(this);
  lvwDrvSet->setObjectName("lvwDrvSet");
  lvwDrvSet->setRootIsDecorated(false);
  lvwDrvSet->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvwDrvSet->setHeaderLabels({"Station", "Verbinding verbreken",
                              "Gegevensoverdracht synchroniseren",
                              "Bericht bij automatisch invoegen"});
  // A header emits sectionClicked only for clickable sections, and SortByColumn depends on that
  // signal.
  lvwDrvSet->header()->setSectionsClickable(true);
  SetGridLines(lvwDrvSet, gridLines);
  const ImageList pictures = SmallDrivePictures();
  for (const DriveInfo& drive : drives) {
    DriveTuningRow row;
    row.letter = std::string(1, static_cast<char>(drive.Letter));
    // A drive the registry does not list shows the defaults.
    DriveSettings9x settings;
    // The false asks for a read into settings; Save makes the same call with true to write.
    UtilityLibrary::Instance().DriveSetting9598(row.letter, false, settings);
    row.on = {settings.disconnect != 0, settings.syncDataTransfer != 0,
              settings.autoInsertNotification != 0};
    auto* item = new QTreeWidgetItem(lvwDrvSet);
    item->setText(0, QString::fromStdString(DriveDisplayName(drive)));
    item->setData(0, kRowRole, static_cast<int>(rows_.size()));
    if (HasTuningPicture(drive.Icon))
      item->setIcon(0, pictures.Picture(SmallDrivePicture(drive.Icon, 0)));
    rows_.push_back(row);
    // ShowRow reads rows_ and finds the item by its stored index, so both the item data and the
    // new row must be in place before this call.
    ShowRow(static_cast<int>(rows_.size()) - 1);
  }
  for (int column = 0; column < lvwDrvSet->columnCount(); ++column)
    lvwDrvSet->resizeColumnToContents(column);

  auto* buttons = new QGridLayout;
  for (int value = 0; value < kTuningValueCount; ++value) {
    for (int off = 0; off < 2; ++off) {
      // A reference into btnValue, so the assignment below fills the member array that
      // lvwDrvSet_Click later walks.
      QPushButton*& button = btnValue[value][off];
      button = new QPushButton(QString::fromUtf8(kValueButtons[value][off]), this);
      button->setObjectName(kValueButtonNames[value][off]);
      // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter in the
      // list could press one of them.
      button->setAutoDefault(false);
      buttons->addWidget(button, value, off);
      // Column 0 holds the "on" buttons, so !off turns column 0 into true and column 1 into false.
      // value and off are captured by copy because the loop variables are gone when the click
      // comes.
      connect(button, &QPushButton::clicked, this, [this, value, off] { SetValue(value, !off); });
    }
  }
  btnOK = new QPushButton("Wijzigingen opslaan, &niet opnieuw opstarten", this);
  btnOK->setObjectName("btnOK");
  btnReboot = new QPushButton("Wijzigingen opslaan, nu opnieuw opsta&rten", this);
  btnReboot->setObjectName("btnReboot");
  btnCancel = new QPushButton("Annuleren", this);
  btnCancel->setObjectName("btnCancel");
  for (QPushButton* button : {btnOK, btnReboot, btnCancel}) button->setAutoDefault(false);
  // Both save buttons stay disabled until SetValue has really changed a row.
  btnOK->setEnabled(false);
  btnReboot->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lvwDrvSet, 1);
  layout->addLayout(buttons);
  layout->addWidget(WrappedLabel(
      "Verbinding verbreken moet altijd AAN staan om gelijktijdig opnemen mogelijk te maken.",
      this));
  layout->addWidget(WrappedLabel(
      "Door synchronisatie van gegevensoverdracht, indien beschikbaar, kan de bus sneller worden "
      "en meer stations tegelijk verwerken.",
      this));
  layout->addWidget(NoteFrame("Wanneer u deze stationsinstellingen wijzigt, moet u de computer "
                              "opnieuw opstarten voordat de wijzigingen actief worden.",
                              this));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnOK);
  bottom->addWidget(btnReboot);
  bottom->addStretch(1);
  bottom->addWidget(btnCancel);
  layout->addLayout(bottom);
  // Each dimension is raised to its minimum separately: a size hint of 500 by 600 gives 640 by
  // 600.
  resize(sizeHint().expandedTo(QSize(640, 420)));

  connect(lvwDrvSet, &QTreeWidget::itemSelectionChanged, this,
          &frmDrivesSetting9598::lvwDrvSet_Click);
  // Pressing the list takes the focus rectangle off its rows.
  connect(lvwDrvSet, &QTreeWidget::itemPressed, this,
          [this] { UtilityLibrary::Instance().RemoveLVFocus(lvwDrvSet); });
  connect(lvwDrvSet->header(), &QHeaderView::sectionClicked, this,
          &frmDrivesSetting9598::SortByColumn);
  connect(btnOK, &QPushButton::clicked, this, &frmDrivesSetting9598::Save);
  connect(btnReboot, &QPushButton::clicked, this, &frmDrivesSetting9598::btnReboot_Click);
  connect(btnCancel, &QPushButton::clicked, this, &frmDrivesSetting9598::reject);
}

// Searches all items for the stored index rather than using row as a position, since sorting moves
// the items but leaves rows_ in its loading order.
void frmDrivesSetting9598::ShowRow(int row) {
  for (int i = 0; i < lvwDrvSet->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = lvwDrvSet->topLevelItem(i);
    if (item->data(0, kRowRole).toInt() != row) continue;
    // Column 0 shows the drive's name, so value 0 goes to column 1 and value 2 to column 3.
    for (int value = 0; value < kTuningValueCount; ++value)
      item->setText(value + 1, rows_[static_cast<std::size_t>(row)].on[value] ? kOn : kOff);
  }
}

// Returns indexes into rows_, not list positions, so the result can go straight to SetTuningValue
// and ShowRow.
std::vector<int> frmDrivesSetting9598::SelectedRows() const {
  std::vector<int> rows;
  for (const QTreeWidgetItem* item : lvwDrvSet->selectedItems())
    rows.push_back(item->data(0, kRowRole).toInt());
  return rows;
}

void frmDrivesSetting9598::lvwDrvSet_Click() {
  const bool any = !lvwDrvSet->selectedItems().isEmpty();
  for (auto& pair : btnValue)
    for (QPushButton* button : pair) button->setEnabled(any);
}

void frmDrivesSetting9598::SetValue(int value, bool on) {
  // The selection is copied to plain indexes first, because redrawing a row in a sorted list can
  // move its item.
  const std::vector<int> chosen = SelectedRows();
  // Pressing a button that alters nothing leaves changed_ alone, so closing afterwards asks no
  // question.
  if (!SetTuningValue(rows_, chosen, value, on)) return;
  for (int row : chosen) ShowRow(row);
  // Set on the first real change and not cleared when the user puts the old value back; only Save
  // resets it.
  changed_ = true;
  btnOK->setEnabled(true);
  btnReboot->setEnabled(true);
}

// Every click turns the order round, whichever column it sorts.
void frmDrivesSetting9598::SortByColumn(int column) {
  // sortOrder_ starts as descending, so the first click sorts ascending. A click on column 0 and
  // then one on column 2 gives column 0 ascending, then column 2 descending.
  sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  // Sorting is switched on at the first click, so until then the drives keep the order of the
  // drive table. From then on the widget also re-sorts when a value in the sorted column changes.
  lvwDrvSet->setSortingEnabled(true);
  lvwDrvSet->sortItems(column, sortOrder_);
}

// Writes every drive, changed or not, and closes.
void frmDrivesSetting9598::Save() {
  for (const DriveTuningRow& row : rows_) {
    DriveSettings9x settings = ToSettings(row);
    UtilityLibrary::Instance().DriveSetting9598(row.letter, true, settings);
  }
  // Both flags are set before accept(), so a close event that follows goes through without the
  // discard question.
  changed_ = false;
  closing_ = true;
  accept();
}

void frmDrivesSetting9598::btnReboot_Click() {
  // Answering No returns before Save, so the edits stay pending and the dialog stays open.
  if (ShowMessage(kRestartQuestion, kAskNoFirst) != IdYes) return;
  // Saving comes first because the restart ends the program. accept() inside Save only ends the
  // dialog's event loop, so the lines after it still run.
  Save();
  GoEventsHook(0);
  win::ExitWindowsEx(win::EWX_REBOOT);
}

void frmDrivesSetting9598::reject() {
  // The question appears only with unsaved changes. On No, closing_ stays false and the dialog
  // remains open with its edits intact.
  if (changed_ && ShowMessage(kDiscardQuestion, kAskNoFirst) != IdYes) return;
  closing_ = true;
  QDialog::reject();
}

void frmDrivesSetting9598::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  // The close is refused here and handed to reject(), so the title bar's close button asks the
  // same question as Cancel. If the user agrees, reject() closes the dialog itself.
  event->ignore();
  reject();
}

// --- The NT family ---

frmDrivesSettingNT::frmDrivesSettingNT(QWidget* owner) : QDialog(owner) {
  setObjectName("frmDrivesSettingNT");
  setWindowTitle(QString::fromUtf8("Drives Tuning (Microsoft® Windows® NT/2000)"));
  optOn = new QRadioButton("Bericht bij automatisch invoegen AA&N", this);
  optOn->setObjectName("optOn");
  optOff = new QRadioButton("Bericht bij automatisch invoegen &UIT", this);
  optOff->setObjectName("optOff");
  btnRestart = new QPushButton("Opnieuw opsta&rten", this);
  btnRestart->setObjectName("btnRestart");
  btnCancel = new QPushButton("Annuleren", this);
  btnCancel->setObjectName("btnCancel");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(WrappedLabel("Functie Bericht bij automatisch invoegen moet zijn uitgeschakeld "
                                 "wanneer u professioneel werkt met CD- of DVD-recorders.",
                                 this));
  layout->addWidget(optOn);
  layout->addWidget(optOff);
  layout->addWidget(NoteFrame(
      "Wanneer u deze instellingen wijzigt, moet u de computer opnieuw opstarten voordat de "
      "wijziging actief wordt. Ook moet u zijn aangemeld als Administrator om deze waarden "
      "correct weer te geven.",
      this));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnRestart);
  bottom->addStretch(1);
  bottom->addWidget(btnCancel);
  layout->addLayout(bottom);
  ApplyUiFont(this);
  setMinimumWidth(480);

  // Any nonzero value selects "on". The initial 0 means "off" is shown if the read leaves the
  // variable untouched.
  std::int32_t autorun = 0;
  UtilityLibrary::Instance().DriveSettingNT(false, autorun);
  (autorun != 0 ? optOn : optOff)->setChecked(true);
  // Nothing has been chosen yet, so there is nothing to write or restart for.
  btnRestart->setEnabled(false);

  // Choosing an option, even the one loaded, offers the restart.
  for (QRadioButton* option : {optOn, optOff})
    connect(option, &QRadioButton::clicked, this, [this] { btnRestart->setEnabled(true); });
  connect(btnRestart, &QPushButton::clicked, this, &frmDrivesSettingNT::btnRestart_Click);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmDrivesSettingNT::btnRestart_Click() {
  // Choosing an option writes nothing by itself; the value is stored only after this Yes, so
  // leaving by any other way keeps the old setting.
  if (ShowMessage(kRestartQuestion, kAskNoFirst) != IdYes) return;
  std::int32_t autorun = optOn->isChecked() ? 1 : 0;
  UtilityLibrary::Instance().DriveSettingNT(true, autorun);
  // The dialog is closed before the restart is requested, so it isn't still open in its modal loop
  // when the system begins to shut down.
  accept();
  UtilityLibrary::Instance().NTRestart();
}

void ShowDrivesSetting(frmMain& main) {
  // A type of 999 opens the per-drive dialog and 1000 the NT one. Either dialog lives on the
  // stack, which works because exec() returns only after it has closed.
  if (UtilityLibrary::Instance().OSType() < kOldWindowsFamily) {
    frmDrivesSetting9598 dialog(Drives(), HasGridLines(main.lvwJobs), &main);
    dialog.exec();
    return;
  }
  frmDrivesSettingNT dialog(&main);
  dialog.exec();
}

}  // namespace velto
