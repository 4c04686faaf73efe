#pragma once
// The drive tuning dialogs. On the old Windows family three values per drive
// (disconnect, synchronous data transfer, auto-insert notification) were
// kept for each CD drive; on the NT family one switch of the CD-ROM service
// (auto-insert notification) holds for all. Both dialogs change the values
// through the utility library and offer a restart, since the system reads
// them at start-up only.

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velto {

class DriveTable;
class frmMain;

constexpr int kTuningValueCount = 3;  // disconnect, synchronous transfer, auto-insert

// The rows of the 9x dialog's list: a drive's letter and its three values.
struct DriveTuningRow {
  std::string letter;
  std::array<bool, kTuningValueCount> on{};
};

// Sets value (0 disconnect, 1 synchronous transfer, 2 auto-insert) to on in
// the chosen rows; true when some row changed.
bool SetTuningValue(std::vector<DriveTuningRow>& rows, const std::vector<int>& chosen, int value,
                    bool on);

class frmDrivesSetting9598 : public QDialog {
  Q_OBJECT

public:
  frmDrivesSetting9598(const DriveTable& drives, bool gridLines, QWidget* owner);

  QTreeWidget* lvwDrvSet = nullptr;
  // [value][0] sets it on, [value][1] off.
  std::array<std::array<QPushButton*, 2>, kTuningValueCount> btnValue{};
  QPushButton* btnOK = nullptr;
  QPushButton* btnReboot = nullptr;
  QPushButton* btnCancel = nullptr;

  bool Changed() const { return changed_; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void CreateControls(const DriveTable& drives, bool gridLines);
  void lvwDrvSet_Click();
  void SetValue(int value, bool on);
  void ShowRow(int row);
  void SortByColumn(int column);
  void Save();
  void btnReboot_Click();
  std::vector<int> SelectedRows() const;

  std::vector<DriveTuningRow> rows_;
  bool changed_ = false;
  bool closing_ = false;
  Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
};

class frmDrivesSettingNT : public QDialog {
  Q_OBJECT

public:
  explicit frmDrivesSettingNT(QWidget* owner);

  QRadioButton* optOn = nullptr;
  QRadioButton* optOff = nullptr;
  QPushButton* btnRestart = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  void btnRestart_Click();
};

// The tuning dialog of the system the program runs on (OSType below 1000:
// the old family's), modal over the main window.
void ShowDrivesSetting(frmMain& main);

}  // namespace velto
