#pragma once
// frmCheckNames: the folders and files the data-job scanner found unfit,
// each with what is wrong with it. After the name check and before Start
// it only informs (mode 0); while a job records (mode 1) the user goes on
// without those files (OK) or cancels the recording (Annuleren).

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace velto {

inline constexpr char kCheckNamesTitle[] = "Resultaten bestandsnamen controleren";

// One line of a BadNames text.
struct CheckNamesItem {
  std::string name;
  int code = 0;
};
std::vector<CheckNamesItem> CheckNamesItems(std::string badNames);
// The "Fout" column's text of a code; the number itself for a code the
// scanner never gives.
std::string CheckNamesErrorText(int code);
// "%1 object(en)", followed by " ..." when the list text was cut short.
std::string CheckNamesStatusText(int itemCount, const std::string& badNames);

class frmCheckNames : public QDialog {
  Q_OBJECT

public:
  frmCheckNames(int mode, const std::string& badNames, QWidget* owner = nullptr);

  // 1 OK, 0 Annuleren or the window closed.
  int Result() const { return result_; }

  QLabel* lblExplanation = nullptr;
  QLabel* lblWarning = nullptr;
  QTreeWidget* lvwFiles = nullptr;
  QStatusBar* sbrCheckNames = nullptr;
  QWidget* pctContainer = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOK_Click();
  void lvwFiles_ColumnClick(int column);
  void Form_Resize();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void CreateControls();
  void FillList(const std::string& badNames);

  int result_ = 0;
};

// Shows the findings modally over the owner (nullptr: the active window);
// 1 for OK, 0 for Annuleren or closing. The window is a question to the
// user: a test answers it with button 0 (OK) or 1 (Annuleren).
int ShowCheckNames(int mode, const std::string& badNames, QWidget* owner);

}  // namespace velto
