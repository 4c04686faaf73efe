/*
 * Asks for a password in a small modal dialog, either to verify it against the stored digest or to
 * set a new one. The mode given at construction decides whether the second box is visible and what
 * OK does. The digest is reached through a reference to the caller's string, which must therefore
 * outlive the dialog and changes only when a new password is accepted.
 */
#include "PasswordDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

#include "InterfaceFont.h"
#include "PasswordDigest.h"

namespace velto {
namespace {

constexpr int kMostPasswordCharacters = 12;

// The boxes show "#" for every character typed.
class HashMaskStyle : public QProxyStyle {
public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '#';
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

QLineEdit* MaskedBox(QWidget* owner, const char* name, QStyle* style) {
  auto* box = new QLineEdit(owner);
  box->setObjectName(name);
  box->setEchoMode(QLineEdit::Password);
  box->setMaxLength(kMostPasswordCharacters);
  box->setStyle(style);
  return box;
}

std::string UpperCased(const QLineEdit* box) { return box->text().toUpper().toStdString(); }

}  // namespace

frmPassword::frmPassword(PasswordMode mode, std::string& stored, QWidget* owner)
    : QDialog(owner), mode_(mode), stored_(stored) {
  setObjectName("frmPassword");
  setWindowTitle("Wachtwoordbeperkingen");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* style = new HashMaskStyle;
  // QWidget::setStyle does not take ownership, so the dialog is made the parent that deletes the
  // style shared by both boxes.
  style->setParent(this);
  lblPassword = new QLabel("&Wachtwoord:", this);
  txtPassword = MaskedBox(this, "txtPassword", style);
  lblPassword->setBuddy(txtPassword);
  lblConfirm = new QLabel("&Nogmaals hetzelfde wachtwoord:", this);
  txtConfirm = MaskedBox(this, "txtConfirm", style);
  lblConfirm->setBuddy(txtConfirm);
  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton("Annuleren", this);
  cmdCancel->setObjectName("cmdCancel");

  auto* grid = new QGridLayout(this);
  grid->addWidget(lblPassword, 0, 0);
  grid->addWidget(txtPassword, 0, 1);
  grid->addWidget(lblConfirm, 1, 0);
  grid->addWidget(txtConfirm, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  grid->addLayout(buttons, 2, 0, 1, 2);
  // The layout holds the dialog at its size hint, so it takes no space for the confirm row when
  // that is hidden.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  // Verifying asks for the password once.
  const bool verify = mode_ == PasswordMode::Verify;
  lblConfirm->setVisible(!verify);
  txtConfirm->setVisible(!verify);

  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  ApplyUiFont(this);
  txtPassword->setFocus();
}

// The text is selected so that typing again replaces the refused entry.
void frmPassword::Refuse() {
  ++beeps_;
  QApplication::beep();
  txtPassword->setFocus();
  txtPassword->selectAll();
}

void frmPassword::cmdOK_Click() {
  const std::string entry = UpperCased(txtPassword);
  if (mode_ == PasswordMode::Verify) {
    // With no password stored CheckPassword accepts any entry, even an empty one.
    if (!CheckPassword(entry, stored_)) return Refuse();
    accept();
    return;
  }
  // Both boxes are compared upper-cased, so "abc" and "ABC" count as the same. An empty entry is
  // refused, so this mode cannot remove a password.
  if (entry.empty() || entry != UpperCased(txtConfirm)) return Refuse();
  stored_ = MakePasswordDigest(entry);
  accept();
}

bool AskPassword(PasswordMode mode, std::string& stored, QWidget* owner) {
  frmPassword dialog(mode, stored, owner);
  // Cancel and closing the window both give false and leave stored as it was.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace velto
