/*
 * Collects the settings for sending a job to a server folder: a number of copies, an optional disc
 * face and the folder itself. The copies field and its up-down bar drive each other through their
 * change signals, each writing only when the other differs, which ends the exchange. The browse
 * buttons only fill in fields. The OK handler does the checking and stores the image path and disc
 * face just before the dialog is accepted, so a caller reads them after asking whether it was
 * cancelled.
 */
#include "RemoteWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <filesystem>

#include "JobFrameRules.h"
#include "app/engine/ServerTicket.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ComboLists.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/TextFields.h"
#include "app/shell/UpDownBar.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {


// The width is three times that of the dots in the button's own font, so dots 9 pixels wide give a
// button of 27.
QPushButton* BrowseButton(QWidget* owner, const char* name) {
  auto* button = new QPushButton("...", owner);
  button->setObjectName(name);
  button->setToolTip("Bladeren...");
  button->setFixedWidth(button->fontMetrics().horizontalAdvance("...") * 3);
  return button;
}

}  // namespace

frmRemote::frmRemote(DiscFaceChooser chooseDiscFace, QWidget* owner)
    : QDialog(owner), chooseDiscFace_(std::move(chooseDiscFace)) {
  setObjectName("frmRemote");
  setWindowTitle("Externe server");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* copiesLabel = new QLabel("&Kopiëen:", this);
  txtCopies = new QLineEdit(this);
  txtCopies->setObjectName("txtCopies");
  txtCopies->setMaxLength(kCopiesMaxLength);
  copiesLabel->setBuddy(txtCopies);
  scbCopies = new UpDownBar(this);
  scbCopies->setObjectName("scbCopies");
  // The lower bound matches the least value that txtCopies_Change accepts, so bar and field agree
  // on 1 as the minimum.
  scbCopies->setRange(1, kMostTicketCopies);
  scbCopies->setPageStep(10);
  auto* discFaceLabel = new QLabel("&Afdrukken", this);
  cmbDiscFace = new QComboBox(this);
  cmbDiscFace->setObjectName("cmbDiscFace");
  cmbDiscFace->setEditable(true);
  // Pressing Enter on typed text must not add it to the list, which is filled from the recent disc
  // faces in the settings.
  cmbDiscFace->setInsertPolicy(QComboBox::NoInsert);
  discFaceLabel->setBuddy(cmbDiscFace);
  btnDiscFace = BrowseButton(this, "btnDiscFace");
  auto* folderLabel = new QLabel("Server&map:", this);
  txtServerFolder = new QLineEdit(this);
  txtServerFolder->setObjectName("txtServerFolder");
  txtServerFolder->setMinimumWidth(txtServerFolder->fontMetrics().averageCharWidth() * 48);
  folderLabel->setBuddy(txtServerFolder);
  btnBrowse = BrowseButton(this, "btnBrowse");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Annuleren", this);
  btnCancel->setObjectName("btnCancel");

  auto* grid = new QGridLayout(this);
  grid->addWidget(copiesLabel, 0, 0);
  auto* copies = new QHBoxLayout;
  copies->addWidget(txtCopies);
  copies->addWidget(scbCopies);
  copies->addStretch();
  txtCopies->setFixedWidth(txtCopies->fontMetrics().horizontalAdvance("99999") + 12);
  scbCopies->setFixedHeight(txtCopies->sizeHint().height());
  grid->addLayout(copies, 0, 1);
  grid->addWidget(discFaceLabel, 1, 0);
  grid->addWidget(cmbDiscFace, 1, 1);
  grid->addWidget(btnDiscFace, 1, 2);
  grid->addWidget(folderLabel, 2, 0);
  grid->addWidget(txtServerFolder, 2, 1);
  grid->addWidget(btnBrowse, 2, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  grid->addLayout(buttons, 3, 0, 1, 3);
  // The dialog is held at the layout's size hint, so the user cannot resize it.
  grid->setSizeConstraint(QLayout::SetFixedSize);

  connect(txtCopies, &QLineEdit::textChanged, this, [this] { txtCopies_Change(); });
  connect(scbCopies, &QScrollBar::valueChanged, this, [this] { scbCopies_Change(); });
  // This only tests for an empty field; whether the folder can be written to is checked when OK is
  // clicked.
  connect(txtServerFolder, &QLineEdit::textChanged, this,
          [this] { btnOK->setEnabled(!txtServerFolder->text().isEmpty()); });
  connect(btnDiscFace, &QPushButton::clicked, this, [this] { btnDiscFace_Click(); });
  connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowse_Click(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  ApplyUiFont(this);
  // The signals are connected by now, so setting the text also runs txtCopies_Change.
  txtCopies->setText("1");
  FillComboFromList(Settings().RecentDiscFaces, cmbDiscFace);
  // The combo starts blank after filling, so no disc face is used unless the user picks or types
  // one.
  cmbDiscFace->setEditText("");
  txtServerFolder->setText(QString::fromStdString(Settings().LastServerFolder));
  // Set explicitly because textChanged does not fire when the stored folder is empty and the field
  // stays as it was.
  btnOK->setEnabled(!txtServerFolder->text().isEmpty());
}

// Keeps the count within 1 and kMostTicketCopies. Typing 7 sets copies_ to 7 and moves the bar to
// 7; the bar's handler then finds the field already at 7 and stops.
void frmRemote::txtCopies_Change() {
  if (LeadingNumber(txtCopies->text().toStdString()) < 1) {
    // Blocked so that putting back the 1 does not enter this handler a second time; the lines
    // below read the corrected text anyway.
    const QSignalBlocker quiet(txtCopies);
    txtCopies->setText("1");
  }
  copies_ = std::min(CopiesFromText(txtCopies->text().toStdString()), kMostTicketCopies);
  if (scbCopies->value() != copies_) scbCopies->setValue(copies_);
}

void frmRemote::scbCopies_Change() {
  const QString value = QString::number(scbCopies->value());
  if (txtCopies->text() != value) txtCopies->setText(value);
}

void frmRemote::btnDiscFace_Click() {
  // Calling an empty std::function throws, so without a chooser the button does nothing.
  if (!chooseDiscFace_) return;
  const std::string chosen = chooseDiscFace_(cmbDiscFace->currentText().toStdString());
  if (chosen.empty()) return;
  PushRecentName(Settings().RecentDiscFaces, chosen);
  // The list is refilled before the text is set, so the chosen file is what the field shows in the
  // end.
  FillComboFromList(Settings().RecentDiscFaces, cmbDiscFace);
  cmbDiscFace->setEditText(QString::fromStdString(chosen));
}

void frmRemote::btnBrowse_Click() {
  std::string folder;
  if (UtilityLibrary::Instance().ShellGetFolder(this, "Servermap", folder) > 0)
    txtServerFolder->setText(QString::fromStdString(StripAtNull(folder)));
}

// Each refusal shows a message and returns with the dialog still open and the results untouched.
// The folder is remembered in the settings only once both checks have passed.
void frmRemote::btnOK_Click() {
  const std::string folder = txtServerFolder->text().toStdString();
  if (!UtilityLibrary::Instance().IsFolderWritable(folder)) {
    ShowMessage("U moet een geldige servermap selecteren voordat u deze taak activeert.",
                MbIconInformation);
    return;
  }
  const std::string discFace = cmbDiscFace->currentText().toStdString();
  std::error_code error;
  // With the error_code overload a path that cannot be examined gives false instead of throwing,
  // so it is refused like a missing file. An empty field skips the check.
  if (!discFace.empty() && !std::filesystem::is_regular_file(discFace, error)) {
    ShowMessage(
        "U moet een geldig Disc Face-bestand opgeven of het veld leeg laten zodat geen afdruk "
        "wordt gemaakt.",
        MbIconInformation);
    return;
  }
  imagePath_ = NextSubmissionImage(folder);
  discFace_ = discFace;
  Settings().LastServerFolder = folder;
  cancelled_ = false;
  accept();
}

}  // namespace velto
