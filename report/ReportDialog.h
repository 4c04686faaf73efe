#pragma once
// The report program's one dialog: the customer's contact data and problem,
// where the report goes, and the Save and Email commands. The steps behind
// the buttons are ReportActions'.

#include <QDialog>
#include <memory>

#include "DiagpackSettings.h"
#include "ReportActions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velto::report {

class ReportDialog : public QDialog {
  Q_OBJECT
public:
  ReportDialog(DiagpackConfig config, ReportServices services, QWidget* parent = nullptr);
  ~ReportDialog() override;

  // The opening steps: mail check, the remembered contact data, the lists.
  // Quiet mode 1 then saves at once and closes.
  void Open();

  // What the form holds now.
  ReportForm Form() const;
  ReportActions& Actions() { return *actions_; }
  void ShowAbout();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Build();
  QLineEdit* AddEdit(const char* name);
  void CheckMail();
  void FillFromUserInfo();
  void Save();
  void Email();

  DiagpackConfig config_;
  ReportServices services_;
  std::unique_ptr<ReportActions> actions_;
  QLineEdit* firstName_ = nullptr;
  QLineEdit* lastName_ = nullptr;
  QLineEdit* company_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLineEdit* address_ = nullptr;
  QLineEdit* city_ = nullptr;
  QComboBox* state_ = nullptr;
  QLineEdit* postalCode_ = nullptr;
  QLineEdit* country_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QLineEdit* serial_ = nullptr;
  QLineEdit* representative_ = nullptr;
  QPlainTextEdit* problem_ = nullptr;
  QComboBox* emailTo_ = nullptr;
  QCheckBox* arranger_ = nullptr;
  QPushButton* emailButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QLabel* logo_ = nullptr;
};

}  // namespace velto::report
