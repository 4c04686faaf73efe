#pragma once
// "Supported Drives": the recording engine's table of supported drive
// models, with a search over brands and models, sorting by any column, the
// raw bytes of the selected brand and model in the status bar, and the
// long and short copies of the whole table for the clipboard. The table is
// read once, on the first turn of the window's timer, so the window is on
// the screen (with the hourglass) while the engine answers.

#include <QDialog>

#include <vector>

#include "SupportedDrives.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace velto {

namespace qz {
class QzEngineClient;
}

class frmDriveSupport : public QDialog {
  Q_OBJECT

public:
  // gridLines: the main window's job list's setting, which the list takes.
  frmDriveSupport(qz::QzEngineClient& engine, bool gridLines, QWidget* owner);

  QLineEdit* txtFind = nullptr;
  QToolBar* tbFind = nullptr;
  QToolButton* btbFind = nullptr;
  QPushButton* cmdCopyShort = nullptr;
  QPushButton* cmdCopyLong = nullptr;
  QPushButton* btnOK = nullptr;
  QTreeWidget* lvwDrives = nullptr;
  QStatusBar* sbrDriveSupport = nullptr;
  QLabel* sbrPanel1 = nullptr;
  QLabel* lblTotal = nullptr;
  QTimer* tmrTimer = nullptr;

  void tmrTimer_Timer();
  void FindEntry();
  void cmdCopyLong_Click();
  void cmdCopyShort_Click();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateControls(bool gridLines);
  void PlaceInWorkArea();
  void ShowBytes(int row);
  void SortByColumn(int column);
  void UpdateFindButton();
  std::vector<SupportedDriveRow> RowsInListOrder() const;
  int SelectedRow() const;

  qz::QzEngineClient& engine_;
  bool findFromSelection_ = false;
  Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
};

// Shows the window modally over the owner (the about command with Ctrl held).
void ShowDriveSupport(qz::QzEngineClient& engine, bool gridLines, QWidget* owner);

}  // namespace velto
