/*
 * Holds the two option dialogs of an audio job and the checks of the texts typed into them. Each
 * constructor builds the controls and fills them from the job record of its slot; each btnOK_Click
 * checks the input, writes the record and accepts. A failed check shows a message, puts the focus
 * on the field and returns before anything is written, so the record keeps its old values. The
 * dialogs do not mark the job as modified or refresh its list, which is left to the caller once
 * the dialog is accepted.
 */
#include "AudioOptionsDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "app/engine/AudioTracks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/JobRecord.h"
#include "app/shell/MessageBox.h"

namespace velto {
namespace {

// In sectors, 75 to the second, so the upper limit is 60 seconds.
constexpr int kMaxPregap = 4500;
// Two seconds: the pregap that track 1 must have, and track 2 as well when it follows an ISO
// track.
constexpr std::int32_t kFixedPregap = 150;

std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

// The cast matters because isdigit is undefined for negative values, which a plain char can have
// for non-ASCII text.
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

void MakeFixedDialog(QDialog& dialog, const char* caption) {
  dialog.setWindowTitle(QString::fromUtf8(caption));
  dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ApplyUiFont(&dialog);
}

// Connects Cancel but not OK: the accept role closes nothing by itself here, so each dialog
// connects OK to its own checks and calls accept() when they pass.
std::pair<QPushButton*, QPushButton*> AddButtons(QDialog& dialog, QVBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton("Annuleren", QDialogButtonBox::RejectRole);
  cancel->setObjectName("btnCancel");
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  return {ok, cancel};
}

}  // namespace

// Counts the leading digits and asks for 13 of them in a text of exactly 13 characters.
// "123456789012X" stops the walk at 12 and fails, as does a text of 14 digits. The last digit is
// not checked against the others.
bool IsValidUpc(const std::string& upc) {
  if (upc.empty()) return true;
  std::size_t walk = 0;
  while (walk < upc.size() && Digit(upc[walk])) ++walk;
  return walk >= 13 && upc.size() == 13;
}

// Digits may stand anywhere, capital letters just at indexes 0 to 4. "NLA509900123" walks through
// all 12 characters and passes; "NLA50X900123" stops at index 5 and fails. A lower-case letter
// stops the walk too, so callers turn the text into upper case first.
bool IsValidIsrc(const std::string& isrc) {
  if (isrc.empty()) return true;
  std::size_t walk = 0;
  while (walk < isrc.size() &&
         (Digit(isrc[walk]) || (walk < 5 && isrc[walk] >= 'A' && isrc[walk] <= 'Z')))
    ++walk;
  return walk >= 12 && isrc.size() == 12;
}

// strtod reads the number at the start and ignores what follows, so "150 x" gives 150 and "abc"
// gives 0. The range is tested before rounding: "4500.4" is refused, while "2.5" gives 2 and "3.5"
// gives 4.
int PregapOfText(const std::string& text) {
  if (text.empty()) return -1;
  const double value = std::strtod(text.c_str(), nullptr);
  if (value > kMaxPregap || value < 0) return -1;
  return static_cast<int>(std::nearbyint(value));  // the default rounding: a half to the even one
}

frmAudioOptions::frmAudioOptions(int slot, QWidget* parent) : QDialog(parent), slot_(slot) {
  setObjectName("frmAudioOptions");
  MakeFixedDialog(*this, "Opties voor audiotaken");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  cmbRecType = new QComboBox(this);
  cmbRecType->setObjectName("cmbRecType");
  // The order of the entries is the stored value: the record holds the index plus 1, so 1 and 2
  // are TAO and 3 and 4 are DAO. UpdateTrackList relies on this when it tests for a type below 3.
  cmbRecType->addItems({"TAO (Track ineens), Afgesloten", "TAO (Track ineens), Niet afgesloten",
                        "DAO (Schijf ineens), Afgesloten",
                        "DAO (Schijf ineens), Niet afgesloten (Sessie ineens)"});
  auto* lblRecType = new QLabel("&Type opname:", this);
  lblRecType->setObjectName("lblRecType");
  lblRecType->setBuddy(cmbRecType);
  form->addRow(lblRecType, cmbRecType);
  txtUPC = new QLineEdit(this);
  txtUPC->setObjectName("txtUPC");
  txtUPC->setMaxLength(13);
  auto* lblUPC = new QLabel("&UPC:", this);
  lblUPC->setObjectName("lblUPC");
  lblUPC->setBuddy(txtUPC);
  form->addRow(lblUPC, txtUPC);
  layout->addLayout(form);
  chkPreEnphasis = new QCheckBox("&Pre-Emphasis", this);
  chkPreEnphasis->setObjectName("chkPreEnphasis");
  layout->addWidget(chkPreEnphasis);
  chkCheckAddPostGap = new QCheckBox(
      "&Op afsluitinterval controleren en zonodig 150 blokken met waarde nul toevoegen "
      "(uitsluitend mixed-mode)",
      this);
  chkCheckAddPostGap->setObjectName("chkCheckAddPostGap");
  layout->addWidget(chkCheckAddPostGap);
  std::tie(btnOK, btnCancel) = AddButtons(*this, layout);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });

  const JobRecord& record = Jobs().Record(slot_);
  // Brings a stored type outside 1..4 to the nearest entry: 0 selects the first and 9 the last.
  cmbRecType->setCurrentIndex(std::clamp<int>(record.CdRecordType - 1, 0, 3));
  txtUPC->setText(QString::fromStdString(record.Upc));
  chkPreEnphasis->setChecked(record.PreEmphasis != 0);
  chkCheckAddPostGap->setChecked(record.PostGapCheck != 0);
  // Comes last, because the size hint depends on the font and on all the controls above.
  setFixedSize(sizeHint());
}

void frmAudioOptions::btnOK_Click() {
  // The trimmed text goes back into the field, so what the user sees is what is checked and
  // stored.
  txtUPC->setText(QString::fromStdString(Trimmed(txtUPC->text())));
  const std::string upc = txtUPC->text().toStdString();
  if (!IsValidUpc(upc)) {
    ShowMessage(
        "Geef een geldige UPC op of laat het veld leeg zodat de track geen UPC bevat. Een UPC "
        "moet exact 13 numerieke tekens lang zijn.",
        MbIconInformation);
    txtUPC->setFocus();
    return;
  }
  JobRecord& record = Jobs().Record(slot_);
  record.CdRecordType = cmbRecType->currentIndex() + 1;
  record.Upc = upc;
  // The record keeps a set flag as -1 and a cleared one as 0; the constructor reads any value but
  // 0 as set.
  record.PreEmphasis = chkPreEnphasis->isChecked() ? -1 : 0;
  record.PostGapCheck = chkCheckAddPostGap->isChecked() ? -1 : 0;
  accept();
}

frmAudioOptionTrack::frmAudioOptionTrack(int slot, std::vector<int> tracks, QWidget* parent)
    : QDialog(parent), slot_(slot), tracks_(std::move(tracks)) {
  setObjectName("frmAudioOptionTrack");
  MakeFixedDialog(*this, "Begininterval audiotrack");
  auto* layout = new QVBoxLayout(this);
  auto* fraNote = new QGroupBox("Opmerking", this);
  fraNote->setObjectName("fraNote");
  auto* noteLayout = new QVBoxLayout(fraNote);
  // Explains why a pregap entered here may have no effect: it counts in DAO mode, while TAO fixes
  // it at 150 sectors.
  lblNote = new QLabel(
      "U moet opnemen in de DAO-mode (Schijf ineens) om de beginintervallen aan te passen. In "
      "de TAO-mode (Track ineens) zijn deze altijd ingesteld op 150 sectoren (2 seconden).",
      fraNote);
  lblNote->setObjectName("lblNote");
  lblNote->setWordWrap(true);
  noteLayout->addWidget(lblNote);
  layout->addWidget(fraNote);
  auto* form = new QFormLayout;
  txtPregap = new QLineEdit(this);
  txtPregap->setObjectName("txtPregap");
  auto* lblPregap = new QLabel("&Begininterval in sectoren (75 sectoren per seconde):", this);
  lblPregap->setObjectName("lblPregap");
  lblPregap->setBuddy(txtPregap);
  form->addRow(lblPregap, txtPregap);
  txtISRC = new QLineEdit(this);
  txtISRC->setObjectName("txtISRC");
  txtISRC->setMaxLength(12);
  auto* lblISRC = new QLabel("&ISRC:", this);
  lblISRC->setObjectName("lblISRC");
  lblISRC->setBuddy(txtISRC);
  form->addRow(lblISRC, txtISRC);
  layout->addLayout(form);
  std::tie(btnOK, btnCancel) = AddButtons(*this, layout);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });

  // Several tracks may be selected, but the fields show the values of the first one in the list.
  // OK then writes them to all the selected tracks, replacing their own.
  if (!tracks_.empty()) {
    const int first = tracks_.front();
    const TrackEntry& track = Jobs().Record(slot_).Tracks[static_cast<std::size_t>(first - 1)];
    // Track 1 shows its fixed 150 whatever the record holds; AddTracks, for one, stores 0 for an
    // audio track.
    txtPregap->setText(first == 1 ? QString("150") : QString::number(track.Pregap));
    txtISRC->setText(QString::fromStdString(track.Isrc));
  }
  // Just the width is fixed, at 520 or more, since the wrapped note takes its height from the
  // width.
  setFixedWidth(std::max(sizeHint().width(), 520));
}

void frmAudioOptionTrack::btnOK_Click() {
  const int pregap = PregapOfText(txtPregap->text().toStdString());
  // An empty field ends up here as well, because PregapOfText gives -1 for it.
  if (pregap < 0) {
    ShowMessage("Geef een waarde tussen 0 en 4500 op voor de begininterval.", MbIconInformation);
    txtPregap->setFocus();
    return;
  }
  // Must come before IsValidIsrc, which refuses lower-case letters.
  txtISRC->setText(txtISRC->text().trimmed().toUpper());
  const std::string isrc = txtISRC->text().toStdString();
  if (!IsValidIsrc(isrc)) {
    ShowMessage(
        "Geef een geldige ISRC op of laat het veld leeg zodat de track geen ISRC bevat. Een ISRC "
        "moet de indeling AAAAANNNNNNN hebben, oftewel 12 tekens waarvan de eerste 5 alfanumeriek "
        "en de laatste 7 numeriek zijn.",
        MbIconInformation);
    txtISRC->setFocus();
    return;
  }
  JobRecord& record = Jobs().Record(slot_);
  // Both checks have passed by now, so the loop runs to its end and no track is left out.
  for (const int track : tracks_) {
    // Starts afresh from the typed value for each track, so a correction for one does not carry
    // over. With 300 typed for tracks 1, 2 and 3 of an all-audio job, track 1 gets 150 after a
    // message and the others get 300.
    std::int32_t value = pregap;
    if (track == 1 && value != kFixedPregap) {
      ShowMessage(
          "Het begininterval voor de eerste track is vastgesteld op 150 sectoren (2 "
          "seconden).",
          MbIconInformation);
      value = kFixedPregap;
    } else if (track == 2 && record.Tracks[0].TrackKind == kTrackIso && value != kFixedPregap) {
      // Tracks[0] is track 1. When it is the ISO image, the audio track right after it gets 150
      // too, and a typed 0 or 300 is replaced after this message.
      ShowMessage(
          "Het begininterval tussen een ISO-track en de audiotrack van de "
          "mixed-mode-schijf is vastgesteld op 150 sectoren (2 seconden).",
          MbIconInformation);
      value = kFixedPregap;
    }
    TrackEntry& entry = record.Tracks[static_cast<std::size_t>(track - 1)];
    entry.Pregap = value;
    // The same code goes to every selected track; an empty field clears theirs.
    entry.Isrc = isrc;
  }
  accept();
}

}  // namespace velto
