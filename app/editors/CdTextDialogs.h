#pragma once
// CD-Text of an audio job: frmCDTextShow lists the disc and its tracks with
// their title, performer and composer (edited through frmCDTextEdit and
// stored in the job on OK), or shows the CD-Text read from a disc (view
// mode, nothing to edit).

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velto {

class frmCDTextEdit : public QDialog {
  Q_OBJECT

public:
  frmCDTextEdit(const std::string& title, const std::string& performer, const std::string& composer,
                QWidget* parent = nullptr);

  // 0 cancelled, else 1 + 2 (title for all tracks) + 4 (performer) + 8 (composer).
  int Result() const { return result_; }
  std::string Title() const;
  std::string Performer() const;
  std::string Composer() const;

  QLineEdit* txtTitle = nullptr;
  QLineEdit* txtPerformer = nullptr;
  QLineEdit* txtComposer = nullptr;
  QCheckBox* chkTitleApplyToAll = nullptr;
  QCheckBox* chkPerformerApplyToAll = nullptr;
  QCheckBox* chkComposerApplyToAll = nullptr;
  QPushButton* btnClear = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  int result_ = 0;
};

// One row of the view mode: its first column and its three texts.
struct CdTextViewRow {
  std::string name, title, performer, composer;
  int icon = 6;  // the disc list's: 1 to 4 a disc, 6 audio, 7 and 8 data
};

class frmCDTextShow : public QDialog {
  Q_OBJECT

public:
  // Edit mode on a job.
  explicit frmCDTextShow(int slot, QWidget* parent = nullptr);
  // View mode on CD-Text read from a disc.
  explicit frmCDTextShow(const std::vector<CdTextViewRow>& rows, QWidget* parent = nullptr);

  QTreeWidget* lvwDisc = nullptr;
  QLabel* lblNote = nullptr;
  QPushButton* btnEdit = nullptr;
  QPushButton* btnGetFilenames = nullptr;
  QPushButton* btnClearAll = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  // The row of a key ("DISC", or the track in two digits and "T").
  QTreeWidgetItem* RowOfKey(const std::string& key) const;
  void btnEdit_Click();

private:
  void Build();
  void AddRow(const std::string& key, const std::string& name, const std::string& row, int icon);
  void btnGetFilenames_Click();
  void btnClearAll_Click();
  void btnOK_Click();
  std::string RowText(const std::string& key) const;

  int slot_ = 0;
  bool editMode_ = false;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace velto
