#pragma once
// frmJobCopy: the window of a direct copy job. Besides the frame it shows
// the reader and the disc in it, and offers to copy through a temporary
// whole-disc image on the hard disk, read at a speed of its own. A notice
// on copyright lies just below the window's standard size.

#include <QString>

#include "JobWindowBase.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTimer;

namespace velto {

class frmJobCopy : public JobWindowBase {
  Q_OBJECT

public:
  explicit frmJobCopy(int slot, QWidget* parent = nullptr);

  QLabel* lblReader() override { return lblReader_; }
  QLabel* lblReaderStatus() override { return lblReaderStatus_; }
  QCheckBox* chkViaHD() override { return chkViaHD_; }

  // Shows the reader's caption again and runs the reader check.
  void Command_Refresh() override;
  void pctJobIcon_DblClick() override;
  // The reader check: the status line describes the reader's disc.
  void CheckReader();

  QComboBox* cmbReadSpeed() const { return cmbReadSpeed_; }
  QWidget* pctParamContainer() const { return pctParamContainer_; }
  QGroupBox* fraCopyDisclaimer() const { return fraCopyDisclaimer_; }
  QLabel* lblCopyDisclaimer() const { return lblCopyDisclaimer_; }

protected:
  void LoadKindControls() override;
  void FinishKindLoading() override;
  void MoveKindControls(int deltaTwips) override;
  void EnableKindControls(bool enable) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void chkViaHD_Click();
  void cmbReadSpeed_Click();
  void ShowReaderCaption();
  void WatchReaderCaption();

  QWidget* pctParamContainer_ = nullptr;
  QLabel* lblReaderSTring_ = nullptr;
  QLabel* lblReader_ = nullptr;
  QLabel* lblReaderStatus_ = nullptr;
  QCheckBox* chkViaHD_ = nullptr;
  QLabel* lblReadSpeed_ = nullptr;
  QComboBox* cmbReadSpeed_ = nullptr;
  QGroupBox* fraCopyDisclaimer_ = nullptr;
  QLabel* lblCopyDisclaimer_ = nullptr;
  // The drive selection writes the reader's caption; each change is a new
  // reader, whose disc is described at once.
  QTimer* readerWatch_ = nullptr;
  QString checkedCaption_;
};

}  // namespace velto
