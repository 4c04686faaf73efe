/*
 * Shows a drive's battery state in a small modal dialog that refreshes itself by timer. Each tick
 * reads the battery, BatteryDisplayFor turns the reading into plain display values without
 * touching a control, and ShowDisplay puts those values on the controls. The constructor builds
 * the controls first and then runs one tick by hand, so the window opens already filled. Closing
 * the dialog stops the timer.
 */
#include "BatteryWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "app/shell/InterfaceFont.h"
#include "app/shell/MainLayout.h"
#include "app/shell/MessageBoxLayout.h"
#include "app/shell/Progress.h"
#include "app/shell/TextTemplates.h"
#include "common/Clock.h"

namespace velto {
namespace {

// The window's design, in twips.
constexpr int kClientWidth = 5655;
constexpr int kClientHeight = 2295;
constexpr int kPictureLeft = 120;
constexpr int kPictureSize = 480;
constexpr int kBatteryTop = 120;
constexpr int kMainsTop = 660;
constexpr int kTextLeft = 720;
constexpr int kTextWidth = 3300;
constexpr int kLineHeight = 255;
constexpr int kRemainingTop = 120;
constexpr int kBarTop = 420;
constexpr int kBarHeight = 285;
constexpr int kSourceTop = 780;
constexpr int kSourceWidth = 1500;
// The button column starts 180 twips after the text column ends (720 + 3300 = 4020) and stops at
// 5535, which leaves the same 120 margin as on the left.
constexpr int kButtonLeft = 4200;
constexpr int kButtonTop = 120;
constexpr int kButtonWidth = 1335;
constexpr int kButtonHeight = 375;
constexpr int kNoteTop = 1200;
constexpr int kNoteHeight = 975;
constexpr int kNoteInset = 120;
constexpr int kNoteTextTop = 240;

// The interval before ScaledMs is applied to it.
constexpr int kTickMs = 3000;
// The number of cells in the drawn battery; ChargePictureFor must not return more than this, or
// the fill would run out of the body.
constexpr int kChargePictures = 5;

// Plain text format keeps Qt from reading markup into a text. The parent owns the label, so nobody
// deletes it.
QLabel* NewLabel(QWidget* parent, const char* name, const char* text = "") {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Picture 1 of the charge pictures below a quarter, 5 from 95 percent.
int ChargePictureFor(std::int32_t chargePercent) {
  // Each limit belongs to the higher picture: 24 gives 1, 25 gives 2, 94 gives 4 and 95 gives 5.
  if (chargePercent < 25) return 1;
  if (chargePercent < 50) return 2;
  if (chargePercent < 75) return 3;
  if (chargePercent < 95) return 4;
  return 5;
}

// Value 1, which BatteryDisplayFor tests for the mains picture, has no case of its own and gets
// its name from the default.
std::string SourceName(std::int32_t powerSource) {
  switch (powerSource) {
    case 2:
      return "NiCD";
    case 4:
      return "DryCell";
    case 8:
      return "Bus";
    default:
      return "AC";
  }
}

// A battery lying down with its terminal at the right, filled by level
// fifths; the last fifth is red.
QPixmap DrawChargePicture(int level, QSize size) {
  QPixmap picture(size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  // The five pixels taken off the width are one at the left, three for the terminal and one at the
  // right. For a 32 by 32 picture the body is 27 wide and 16 high, and the terminal runs from x 28
  // to 31.
  const QRectF body(1, size.height() * 0.25, size.width() - 5, size.height() * 0.5);
  const QRectF terminal(body.right(), body.center().y() - size.height() * 0.1, 3,
                        size.height() * 0.2);
  painter.fillRect(terminal, Qt::black);
  // One pixel inside the outline on each side is left out. A body 27 wide gives cells of (27 - 2)
  // / 5 = 5 pixels, each painted 4 wide so that a gap separates them.
  const double cell = (body.width() - 2) / kChargePictures;
  const QColor fill = level <= 1 ? QColor(255, 64, 64) : QColor(64, 192, 64);
  for (int index = 0; index < level; ++index)
    painter.fillRect(
        QRectF(body.left() + 1 + index * cell, body.top() + 1, cell - 1, body.height() - 2), fill);
  painter.setPen(Qt::black);
  // Drawn after the cells so the outline stays on top; the painter has no brush set, so the
  // rectangle does not cover them.
  painter.drawRect(body);
  return picture;
}

// A mains plug with its cable: the recorder runs on (and charges from) AC.
QPixmap DrawMainsPicture(QSize size) {
  QPixmap picture(size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const double w = size.width();
  const double h = size.height();
  painter.setBrush(QColor(96, 96, 96));
  painter.setPen(Qt::black);
  painter.drawRoundedRect(QRectF(w * 0.3, h * 0.3, w * 0.4, h * 0.35), 2, 2);
  painter.setBrush(QColor(192, 192, 192));
  painter.drawRect(QRectF(w * 0.36, h * 0.1, w * 0.08, h * 0.2));
  painter.drawRect(QRectF(w * 0.56, h * 0.1, w * 0.08, h * 0.2));
  // Starts at the middle of the plug's lower edge, at 0.3 + 0.35 = 0.65 of the height.
  QPainterPath cable(QPointF(w * 0.5, h * 0.65));
  cable.cubicTo(QPointF(w * 0.5, h * 0.9), QPointF(w * 0.2, h * 0.8), QPointF(w * 0.1, h * 0.95));
  // A brush would fill the area under the open curve.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 2));
  painter.drawPath(cable);
  return picture;
}

}  // namespace

BatteryDisplay BatteryDisplayFor(const std::optional<BatteryReading>& reading) {
  BatteryDisplay display;
  // Without a reading the defaults stand: no texts, no pictures, and an empty bar in the
  // no-reading colour.
  if (!reading) return display;
  display.showRemaining = true;
  // Whole minutes, rounded down: 119 seconds show as 1 and 59 as 0.
  display.remaining =
      FormatText("Geschatte aantal resterende minuten: %1", reading->remainingSeconds / 60);
  display.chargePicture = ChargePictureFor(reading->chargePercent);
  display.showMains = reading->powerSource == 1;
  // Strictly more time than the lowest start time is needed. With 600 seconds for both, the bar is
  // already in the too-low colour.
  display.barColour = reading->lowestStartSeconds < reading->remainingSeconds
                          ? kBatteryCanStartColour
                          : kBatteryTooLowColour;
  // An empty battery still shows a sliver, so the bar's colour is seen.
  display.barCharge = reading->chargePercent == 0 ? 1 : reading->chargePercent;
  display.source = SourceName(reading->powerSource);
  display.showCharging = reading->charging != 0;
  return display;
}

frmShowBatteryStatus::frmShowBatteryStatus(int drive, const std::string& caption, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      drive_(drive) {
  setObjectName(QStringLiteral("frmShowBatteryStatus"));
  setFixedSize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));
  CreateControls();
  ApplyUiFont(this);
  setWindowTitle(QString::fromStdString(caption));
  // Needs the controls from CreateControls. Called directly because the timer's first tick comes
  // only after a full interval.
  trmTimer_Timer();
  // A scaled interval below zero is raised to 0, as QTimer takes no negative interval.
  trmTimer->start(static_cast<int>(std::max<std::int64_t>(ScaledMs(kTickMs), 0)));
}

void frmShowBatteryStatus::CreateControls() {
  imgBattery = NewLabel(this, "imgBattery");
  PlaceInTwips(imgBattery, kPictureLeft, kBatteryTop, kPictureSize, kPictureSize);
  imgCharging = NewLabel(this, "imgCharging");
  PlaceInTwips(imgCharging, kPictureLeft, kMainsTop, kPictureSize, kPictureSize);
  // Drawn just once, after placing, because the picture takes its size from the label; later ticks
  // only show or hide it.
  imgCharging->setPixmap(DrawMainsPicture(imgCharging->size()));
  lblEstimRemaining = NewLabel(this, "lblEstimRemaining");
  PlaceInTwips(lblEstimRemaining, kTextLeft, kRemainingTop, kTextWidth, kLineHeight);
  pgrPlus = new ProgressBox(this);
  pgrPlus->setObjectName(QStringLiteral("pgrPlus"));
  PlaceInTwips(pgrPlus, kTextLeft, kBarTop, kTextWidth, kBarHeight);
  lblSource = NewLabel(this, "lblSource");
  PlaceInTwips(lblSource, kTextLeft, kSourceTop, kSourceWidth, kLineHeight);
  lblCharging = NewLabel(this, "lblCharging", "Bezig met opladen");
  PlaceInTwips(lblCharging, kTextLeft + kSourceWidth, kSourceTop, kTextWidth - kSourceWidth,
               kLineHeight);

  fraNote = new QGroupBox(QStringLiteral("Opmerking"), this);
  fraNote->setObjectName(QStringLiteral("fraNote"));
  const int noteWidth = kClientWidth - 2 * kPictureLeft;
  PlaceInTwips(fraNote, kPictureLeft, kNoteTop, noteWidth, kNoteHeight);
  // A child of the group box, so its position counts from the corner of the box and not of the
  // window. The height left for the text is 975 - 240 - 60 = 675 twips.
  lblNote = NewLabel(fraNote, "lblNote",
                     "Als de oplaadbalk rood is, kunt u geen opnamebewerking starten. De batterij "
                     "moet dan opnieuw worden opgeladen.");
  lblNote->setWordWrap(true);
  PlaceInTwips(lblNote, kNoteInset, kNoteTextTop, noteWidth - 2 * kNoteInset,
               kNoteHeight - kNoteTextTop - kNoteInset / 2);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  PlaceInTwips(btnOK, kButtonLeft, kButtonTop, kButtonWidth, kButtonHeight);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

  trmTimer = new QTimer(this);
  trmTimer->setObjectName(QStringLiteral("trmTimer"));
  connect(trmTimer, &QTimer::timeout, this, &frmShowBatteryStatus::trmTimer_Timer);
  // The signal comes with OK and with the title bar's close button alike, so no tick reads the
  // drive after the dialog has ended.
  connect(this, &QDialog::finished, trmTimer, &QTimer::stop);
}

void frmShowBatteryStatus::trmTimer_Timer() {
  ShowDisplay(BatteryDisplayFor(ReadDriveBattery(drive_)));
}

void frmShowBatteryStatus::ShowDisplay(const BatteryDisplay& display) {
  lblEstimRemaining->setText(QString::fromStdString(display.remaining));
  lblEstimRemaining->setVisible(display.showRemaining);
  chargePicture_ = display.chargePicture;
  // Picture 0 must clear the label, or the picture of the last good reading would stay when a
  // later one fails.
  if (chargePicture_ > 0)
    imgBattery->setPixmap(DrawChargePicture(chargePicture_, imgBattery->size()));
  else
    imgBattery->clear();
  imgCharging->setVisible(display.showMains);
  // Here the third argument carries the colour, not a total. This call is made on every tick ahead
  // of the charge, so the bar changes colour together with the reading.
  DrawProgress(*pgrPlus, -1, display.barColour, "");
  // Tests whether a charge is present, not whether it is above zero; with none the bar stays
  // empty.
  if (display.barCharge) DrawProgress(*pgrPlus, *display.barCharge, 100, "Batterij");
  lblSource->setText(QString::fromStdString(display.source));
  lblCharging->setVisible(display.showCharging);
}

void ShowBatteryStatus(int drive, const std::string& caption, QWidget* owner) {
  // Lives on the stack: exec returns only when the dialog is closed, and the timer and controls go
  // with it.
  frmShowBatteryStatus window(drive, caption, owner);
  window.exec();
}

}  // namespace velto
