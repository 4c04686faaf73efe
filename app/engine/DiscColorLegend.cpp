/*
 * Shows a modal window that explains the disc colours with sample pictures. LegendDiscs holds the
 * samples; the dialog's constructor draws each one on the window's button colour and sorts it into
 * a group box by its frame text. ShowDiscColorLegend builds the dialog and runs it until it is
 * closed.
 */
#include "DiscColorLegend.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>
#include <string>

#include "DiscPicture.h"
#include "app/shell/InterfaceFont.h"

namespace velto {
namespace {

constexpr int kPictureWidth = 120;
constexpr int kPictureHeight = 120;

QPixmap LegendPicture(const LegendDisc& disc, const QColor& ground) {
  QPixmap picture(kPictureWidth, kPictureHeight);
  picture.fill(ground);
  DrawDiscPicture(picture, disc.typeCode, 0, disc.usedSectors);
  return picture;
}

}  // namespace

// The order here is the order on screen. An entry's position is also its index in picDisc, so that
// array needs a place for each entry.
const std::array<LegendDisc, 10>& LegendDiscs() {
  static const std::array<LegendDisc, 10> discs = {{{"CD", 4, 60000},
                                                    {"CD", 5, 180000},
                                                    {"CD", 6, 100000},
                                                    {"DDCD (Double Density)", 90, 120000},
                                                    {"DDCD (Double Density)", 88, 400000},
                                                    {"DDCD (Double Density)", 89, 320000},
                                                    {"DVD", 7, 1200000},
                                                    {"DVD", 8, 1000000},
                                                    {"DVD", 9, 900000},
                                                    {"DVD-RAM", 10, 2100000}}};
  return discs;
}

frmHelpDiscColors::frmHelpDiscColors(QWidget* owner) : QDialog(owner) {
  setObjectName("frmHelpDiscColors");
  setWindowTitle("Kleurlegenda voor schijven");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  ApplyUiFont(this);
  auto* layout = new QVBoxLayout(this);
  auto* explanation =
      new QLabel("Elk type schijf heeft een eigen kleur. De donkere ring aan de binnenkant geeft "
                 "bij benadering het beschreven gebied aan.",
                 this);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  auto* frames = new QHBoxLayout;
  std::map<std::string, QHBoxLayout*> frameRows;
  const QColor ground = palette().color(QPalette::Button);
  for (std::size_t i = 0; i < LegendDiscs().size(); ++i) {
    const LegendDisc& disc = LegendDiscs()[i];
    // The reference is to the map's own entry, which starts as nullptr, so the first disc of a
    // frame makes the group box and later ones join it. The boxes stand in order of first
    // appearance, not in the map's sorted order.
    QHBoxLayout*& row = frameRows[disc.frame];
    if (!row) {
      auto* frame = new QGroupBox(disc.frame, this);
      row = new QHBoxLayout(frame);
      frames->addWidget(frame);
    }
    picDisc[i] = new QLabel(this);
    picDisc[i]->setObjectName(QString("picDisc%1").arg(i + 1));
    picDisc[i]->setPixmap(LegendPicture(disc, ground));
    // Adding the label to the row moves it from the dialog to the group box, which then owns it.
    row->addWidget(picDisc[i]);
  }
  layout->addLayout(frames);
  cmdClose = new QPushButton("Sluiten", this);
  cmdClose->setObjectName("cmdClose");
  cmdClose->setDefault(true);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdClose);
  layout->addLayout(buttons);
  // Keeps the window at the size its contents ask for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowDiscColorLegend(QWidget* owner) {
  frmHelpDiscColors legend(owner);
  legend.exec();
}

}  // namespace velto
