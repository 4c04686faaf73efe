#pragma once
// frmOtherImageOptions: the record options of a track image job, for the
// job slot it is made for. OK stores them in the job's record and marks the
// job modified; Annuleren changes nothing.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace velto {

class frmOtherImageOptions : public QDialog {
  Q_OBJECT

public:
  explicit frmOtherImageOptions(int slot, QWidget* parent = nullptr);

  QComboBox* cmbRecType = nullptr;
  QComboBox* cmbImageType = nullptr;
  QCheckBox* chkCheckAddPostGap = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  void cmdOK_Click();

private:
  int slot_;
};

}  // namespace velto
