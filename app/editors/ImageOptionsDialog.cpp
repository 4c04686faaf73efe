/*
 * Builds a small dialog whose two lists and check box show the image options of one job's record,
 * and writes the choice back on OK. The constructor makes and lays out the controls first and
 * reads the record last, through ImageOptionsOfRecord; cmdOK_Click goes the opposite way through
 * StoreImageOptions. Both ends first ask the job tables whether the slot is open, so a slot
 * without a job shows the controls' defaults and stores nothing.
 */
#include "ImageOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ImageJobRules.h"
#include "JobFrame.h"
#include "app/engine/JobSlots.h"
#include "app/shell/InterfaceFont.h"

namespace velto {
namespace {

void Fill(QComboBox* combo, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) combo->addItem(QString::fromStdString(text));
}

}  // namespace

frmOtherImageOptions::frmOtherImageOptions(int slot, QWidget* parent)
    : QDialog(parent), slot_(slot) {
  setObjectName("frmOtherImageOptions");
  setWindowTitle("Opties voor beeldbestand van schijf");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

  cmbRecType = new QComboBox(this);
  cmbRecType->setObjectName("cmbRecType");
  // The record is matched by list index, not by text, so the order of these entries has to agree
  // with the indexes ImageOptionsOfRecord gives and StoreImageOptions takes.
  Fill(cmbRecType, RecordTypeTexts());
  cmbImageType = new QComboBox(this);
  cmbImageType->setObjectName("cmbImageType");
  Fill(cmbImageType, ImageTypeTexts());
  chkCheckAddPostGap = new QCheckBox(
      "O&p afsluitinterval controleren en zonodig 150 blokken met waarde nul toevoegen", this);
  chkCheckAddPostGap->setObjectName("chkCheckAddPostGap");
  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton("Annuleren", this);
  cmdCancel->setObjectName("cmdCancel");

  auto* recTypeLabel = new QLabel("&Type opname:", this);
  recTypeLabel->setBuddy(cmbRecType);
  auto* imageTypeLabel = new QLabel("&Mode en blokgrootte:", this);
  imageTypeLabel->setBuddy(cmbImageType);
  auto* grid = new QGridLayout(this);
  grid->addWidget(recTypeLabel, 0, 0);
  grid->addWidget(cmbRecType, 0, 1);
  grid->addWidget(imageTypeLabel, 1, 0);
  grid->addWidget(cmbImageType, 1, 1);
  grid->addWidget(chkCheckAddPostGap, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  grid->addLayout(buttons, 3, 0, 1, 2);
  // The layout holds the dialog at its size hint, so a change of font or text resizes it instead
  // of clipping the controls.
  grid->setSizeConstraint(QLayout::SetFixedSize);

  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  ApplyUiFont(this);
  if (Jobs().IsOpen(slot_)) {
    const ImageOptionsChoice choice = ImageOptionsOfRecord(Jobs().Record(slot_));
    cmbRecType->setCurrentIndex(choice.recordType);
    cmbImageType->setCurrentIndex(choice.imageType);
    chkCheckAddPostGap->setChecked(choice.postGapCheck);
  }
}

void frmOtherImageOptions::cmdOK_Click() {
  // The job can be closed while the dialog is open; the dialog then closes as accepted without
  // touching a record.
  if (Jobs().IsOpen(slot_)) {
    ImageOptionsChoice choice;
    choice.recordType = cmbRecType->currentIndex();
    choice.imageType = cmbImageType->currentIndex();
    choice.postGapCheck = chkCheckAddPostGap->isChecked();
    StoreImageOptions(choice, Jobs().Record(slot_));
    // Storing into the record does not show by itself; this call gives the caption its " *" and
    // makes closing the window ask about saving.
    MarkJobModified(slot_);
  }
  accept();
}

}  // namespace velto
