#pragma once
// frmPassword: sets or verifies the password that guards the restriction
// page of the options. The password is not case-sensitive: it is compared
// and kept upper-cased, and only its salted digest is stored (PasswordDigest.h).
// A wrong entry only beeps and leaves the dialog open.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

enum class PasswordMode { Verify = 1, Set = 2 };

class frmPassword : public QDialog {
  Q_OBJECT

public:
  // stored: the settings' stored form, checked in verify mode and replaced
  // by the new digest in set mode.
  frmPassword(PasswordMode mode, std::string& stored, QWidget* owner = nullptr);

  QLabel* lblPassword = nullptr;
  QLineEdit* txtPassword = nullptr;
  QLabel* lblConfirm = nullptr;
  QLineEdit* txtConfirm = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The beeps given for entries refused.
  int Beeps() const { return beeps_; }

private:
  void cmdOK_Click();
  void Refuse();

  PasswordMode mode_;
  std::string& stored_;
  int beeps_ = 0;
};

// Shows the dialog modally; true when it ended with OK.
bool AskPassword(PasswordMode mode, std::string& stored, QWidget* owner);

}  // namespace velto
