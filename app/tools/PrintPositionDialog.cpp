/*
 * Builds the print position window in code and keeps each trim diameter's three views, box, bar
 * and preview circle, in step. Every change of a diameter, from a box, a bar or a preset button,
 * goes through SetDiameters, which clamps and then writes all three. The centre takes a simpler
 * path: its bars write into its boxes, and the boxes are what counts. Values reads the boxes back,
 * both for the test print and for accept, which stores the result in the settings.
 */
#include "PrintPositionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "DiscFacePrint.h"
#include "DiscLayoutPrint.h"
#include "PrintPositionPreview.h"
#include "app/shell/AppSettings.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/TextFields.h"
#include "app/shell/UpDownBar.h"

namespace velto {

// Red sits in the low byte and blue in the high one: 0x0000FF is the entry for "Rood", 0xFF0000
// the one for "Blauw". The order must match the items of cmbColor_, since PrintTest uses the list
// position as the index here.
const std::int32_t kTestRingColors[7] = {0x000000, 0x0000FF, 0x00FFFF, 0x008000,
                                         0xFFFF00, 0xFF0000, 0xFF00FF};

namespace {

// Rounds to the nearest whole twip, a half going to the even neighbour in the default rounding
// mode, so 2400.5 gives 2400. No range is applied here; callers clamp where a limit holds.
int BoxValue(const QLineEdit* box) {
  return static_cast<int>(std::nearbyint(LeadingNumber(box->text().toStdString())));
}

UpDownBar* Bar(const char* name, int low, int high) {
  auto* bar = new UpDownBar;
  bar->setObjectName(name);
  bar->setRange(low, high);
  bar->setSingleStep(5);
  bar->setPageStep(5);
  return bar;
}

QLineEdit* Box(const char* name) {
  auto* box = new QLineEdit;
  box->setObjectName(name);
  // Five characters are enough for the largest value a bar can give, 10000.
  box->setMaxLength(5);
  box->setMaximumWidth(70);
  return box;
}

}  // namespace

frmPrintPosCrop::frmPrintPosCrop(QWidget* owner) : QDialog(owner) {
  setObjectName("frmPrintPosCrop");
  setWindowTitle("Schijfpositionering en bijsnijden afdrukken");
  auto* frames = new QGroupBox("Afdrukken frames van schijflayout");
  frames->setObjectName("fra2");
  auto* framesLayout = new QHBoxLayout(frames);
  auto* options = new QVBoxLayout;
  optFrame_ = new QRadioButton("&Layout van frame");
  optFrame_->setObjectName("optFrame");
  optCropMarks_ = new QRadioButton("&Bijsnijdmarkeringen");
  optCropMarks_->setObjectName("optCropMarks");
  options->addWidget(optFrame_);
  options->addWidget(optCropMarks_);
  options->addStretch();
  imgExample_ = new QLabel;
  imgExample_->setObjectName("imgExample");
  imgExample_->setFrameShape(QFrame::Box);
  framesLayout->addLayout(options);
  framesLayout->addStretch();
  framesLayout->addWidget(imgExample_);

  auto* numbers = new QGroupBox(
      QString::fromUtf8("Bijsnijden en centreren van schijf afdrukken  (Twips - 1/1440\")"));
  numbers->setObjectName("fra1");
  auto* grid = new QGridLayout(numbers);
  txtIn_ = Box("txtIn");
  txtOut_ = Box("txtOut");
  txtX_ = Box("txtPrintDispX");
  txtY_ = Box("txtPrintDispY");
  scbIn_ = Bar("scbIn", kInnerMin, kInnerMax);
  scbOut_ = Bar("scbOut", kOuterMin, kOuterMax);
  scbX_ = Bar("scbPrintDispX", 0, 10000);
  scbY_ = Bar("scbPrintDispY", 0, 10000);
  // One entry per grid row, so that caption, box and bar of a value stay together; the buddy link
  // below makes the caption's & key move the focus to the box.
  const struct {
    const char* caption;
    QLineEdit* box;
    QScrollBar* bar;
  } rows[] = {{"B&innenste bijsnijdmarkering:", txtIn_, scbIn_},
              {"B&uitenste bijsnijdmarkering:", txtOut_, scbOut_},
              {"Centrering &X:", txtX_, scbX_},
              {"Centrering &Y:", txtY_, scbY_}};
  int r = 0;
  for (const auto& row : rows) {
    auto* label = new QLabel(row.caption);
    label->setBuddy(row.box);
    grid->addWidget(label, r, 0);
    grid->addWidget(row.box, r, 1);
    row.bar->setFixedHeight(row.box->sizeHint().height());
    grid->addWidget(row.bar, r, 2);
    ++r;
  }
  auto* buttons = new QHBoxLayout;
  const auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* min = button("btnMinPrintable", "Min");
  QPushButton* max = button("btnMaxPrintable", "Max");
  QPushButton* reset = button("btnResetDisp", "Stan&daardinst.");
  // After the four value rows r is 4, so the buttons take row 4 across all three columns.
  grid->addLayout(buttons, r++, 0, 1, 3);

  auto* test = new QHBoxLayout;
  cmbColor_ = new QComboBox;
  cmbColor_->setObjectName("cmbColor");
  // Same order as kTestRingColors; an item added or moved here needs the same change there.
  cmbColor_->addItems({"Zwart", "Rood", "Geel", "Groen", "Cyaan", "Blauw", "Magenta"});
  chkAxes_ = new QCheckBox("&Assen");
  chkAxes_->setObjectName("chkAxes");
  auto* print = new QPushButton("Test&ringen afdrukken");
  print->setObjectName("btnPrintTest");
  test->addWidget(cmbColor_);
  test->addWidget(chkAxes_);
  test->addWidget(print);
  auto* note = new QLabel(QString::fromUtf8(
      "Als het stuurprogramma van uw schijfprinter reeds de instellingen voor positie en "
      "bijsnijdmarkeringen levert (zoals bijvoorbeeld het stuurprogramma Calvora (c)), moet u deze "
      "instellingen gebruiken als standaardwaarden."));
  note->setObjectName("lblNote2");
  note->setWordWrap(true);
  pctContainer_ = new TrimPreview;

  auto* settings = new QVBoxLayout;
  settings->addWidget(frames);
  settings->addWidget(numbers);
  settings->addLayout(test);
  settings->addWidget(note);
  settings->addStretch();
  auto* sides = new QHBoxLayout;
  sides->addLayout(settings);
  sides->addWidget(pctContainer_, 0, Qt::AlignTop);
  auto* closing = new QHBoxLayout;
  auto* ok = new QPushButton("OK");
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Annuleren");
  cancel->setObjectName("btnCancel");
  closing->addStretch();
  closing->addWidget(ok);
  closing->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(sides);
  layout->addLayout(closing);
  ApplyUiFont(this);

  const PrintPosition p = ParsePrintPosition(Settings().PrintPosCrop);
  // The widgets are filled before any signal is connected, so nothing below writes back while the
  // window is being set up. A stored centre of 12000 therefore stays 12000 in its box although the
  // bar stops at 10000. SetDiameters also needs pctContainer_, which exists by now.
  SetDiameters(p.inner, p.outer);
  txtX_->setText(QString::number(p.cx));
  txtY_->setText(QString::number(p.cy));
  scbX_->setValue(p.cx);  // a centre beyond the bar's range shows at its end
  scbY_->setValue(p.cy);
  (Settings().PrintCalibrationMode == kPrintLayoutFrame ? optFrame_ : optCropMarks_)
      ->setChecked(true);
  ShowFrameExample();

  // A bar supplies its own diameter and takes the other from its box. Changes made by SetDiameters
  // itself arrive here with busy_ set and are passed over.
  connect(scbIn_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!busy_) SetDiameters(v, BoxValue(txtOut_));
  });
  connect(scbOut_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!busy_) SetDiameters(BoxValue(txtIn_), v);
  });
  // Waits for the end of editing, because clamping at each key would spoil the typing: the "2" of
  // 2400 would at once become 880.
  for (QLineEdit* box : {txtIn_, txtOut_})
    connect(box, &QLineEdit::editingFinished, this,
            [this] { SetDiameters(BoxValue(txtIn_), BoxValue(txtOut_)); });
  connect(scbX_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!busy_) txtX_->setText(QString::number(v));
  });
  connect(scbY_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!busy_) txtY_->setText(QString::number(v));
  });
  // The smallest printed area joins the largest inner with the smallest outer diameter; the next
  // button does the reverse, and the third returns to the diameters the preview starts with.
  connect(min, &QPushButton::clicked, this, [this] { SetDiameters(2600, 6000); });
  connect(max, &QPushButton::clicked, this, [this] { SetDiameters(880, 6810); });
  connect(reset, &QPushButton::clicked, this, [this] { SetDiameters(2400, 6710); });
  // One connection serves both choices: the buttons share a parent and exclude each other, so
  // choosing either one toggles optFrame_.
  connect(optFrame_, &QRadioButton::toggled, this, [this] { ShowFrameExample(); });
  connect(print, &QPushButton::clicked, this, [this] { PrintTest(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Brings both diameters into range and shows them everywhere, so 3000 and 5000 become 2600 and
// 6000. As kInnerMax lies below kOuterMin, the inner circle stays smaller than the outer one
// whatever is asked for.
void frmPrintPosCrop::SetDiameters(int inner, int outer) {
  inner = std::clamp(inner, kInnerMin, kInnerMax);
  outer = std::clamp(outer, kOuterMin, kOuterMax);
  // setValue emits valueChanged before it returns; without the flag the bar handlers would call
  // this method again halfway through.
  busy_ = true;
  txtIn_->setText(QString::number(inner));
  txtOut_->setText(QString::number(outer));
  scbIn_->setValue(inner);
  scbOut_->setValue(outer);
  pctContainer_->SetDiameters(inner, outer);
  busy_ = false;
}

int frmPrintPosCrop::FrameMode() const {
  return optFrame_->isChecked() ? kPrintLayoutFrame : kPrintCropMarks;
}

void frmPrintPosCrop::ShowFrameExample() {
  imgExample_->setPixmap(
      QPixmap::fromImage(FrameExample(FrameMode(), TwipsToPixels(kFrameExampleTwips))));
}

// Clamps again because a box may still hold typed text that has not been through SetDiameters. The
// centre is passed on unclamped, so a position beyond the bars' range survives.
PrintPosition frmPrintPosCrop::Values() const {
  return {std::clamp(BoxValue(txtIn_), kInnerMin, kInnerMax),
          std::clamp(BoxValue(txtOut_), kOuterMin, kOuterMax), BoxValue(txtX_), BoxValue(txtY_)};
}

// Prints with the values now in the boxes, not the stored ones, so a position can be tried before
// OK. The clamp keeps the index inside the table even when the list has no selection and reports
// -1.
void frmPrintPosCrop::PrintTest() {
  const int position = std::clamp(cmbColor_->currentIndex(), 0, 6);
  PrintTestRings(this, PrintPositionText(Values()), kTestRingColors[position],
                 chkAxes_->isChecked());
}

// Stores first and closes afterwards, so code that runs once the dialog has ended already sees the
// new settings.
void frmPrintPosCrop::accept() {
  Settings().PrintPosCrop = PrintPositionText(Values());
  Settings().PrintCalibrationMode = FrameMode();
  QDialog::accept();
}

}  // namespace velto
