/*
 * Paints a progress bar into an image that the widget keeps, so paintEvent has only to copy it to
 * the screen. DrawProgress sends the value -1 to StartDrawing; for other values PlanProgress works
 * out positions and text without touching the widget, and DrawBar paints the result. The bar
 * colour lives in the box between calls: StartDrawing may change it and DrawBar reads it.
 */
#include "Progress.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

#include "NumberFormat.h"
#include "Twips.h"

namespace velto {
namespace {

// The caption and percentage distances are in twips and pass through TwipsToPixels where they are
// used.
constexpr int kStartCaptionLeft = 75;
constexpr int kCaptionLeft = 60;
constexpr int kPercentRightGap = 60;
// Room the caption leaves for the percentage beside it.
constexpr int kPercentRoom = 600;

int CentredTop(const QFontMetrics& metrics, int boxHeight) {
  return (boxHeight - metrics.height()) / 2;
}

void PrintText(QPainter& painter, int left, int boxHeight, const QString& text) {
  const QFontMetrics metrics(painter.font());
  // drawText places the baseline, not the top, hence the added ascent: box height 20, font height
  // 14 and ascent 11 give top 3 and baseline 14.
  painter.drawText(left, CentredTop(metrics, boxHeight) + metrics.ascent(), text);
}

void StartDrawing(ProgressBox& box, std::int32_t total, const QString& caption) {
  QColor barColour = box.ForeColor();
  QImage& picture = box.PictureForDrawing();
  QPainter painter(&picture);
  painter.setFont(box.font());
  painter.fillRect(picture.rect(), box.palette().color(QPalette::Button));
  painter.setPen(box.palette().color(QPalette::ButtonText));
  PrintText(painter, TwipsToPixels(kStartCaptionLeft), picture.height(), caption);
  // Here total is a colour code, not an amount; 0 keeps the colour the box already has.
  if (total != 0) barColour = ColourFromCode(total);
  box.SetForeColor(barColour);
}

void DrawBar(ProgressBox& box, const ProgressPlan& plan, const QString& caption) {
  QImage& picture = box.PictureForDrawing();
  QPainter painter(&picture);
  painter.setFont(box.font());
  const int height = picture.height();
  painter.fillRect(QRect(0, 0, plan.barEnd, height), box.ForeColor());
  // Repainting the rest in the button colour wipes the previous text and a bar that reached
  // further.
  painter.fillRect(QRect(plan.barEnd, 0, picture.width() - plan.barEnd, height),
                   box.palette().color(QPalette::Button));
  painter.setPen(box.palette().color(QPalette::ButtonText));
  const QFontMetrics metrics(painter.font());
  if (plan.showCaption) PrintText(painter, TwipsToPixels(kCaptionLeft), height, caption);
  if (!plan.showPercent) return;
  const int percentWidth = metrics.horizontalAdvance(plan.percentText);
  const int left = plan.percentCentred ? (picture.width() - percentWidth) / 2
                                       : picture.width() - TwipsToPixels(kPercentRightGap) - percentWidth;
  PrintText(painter, left, height, plan.percentText);
}

}  // namespace

ProgressBox::ProgressBox(QWidget* parent)
    : QWidget(parent), foreColor_(palette().color(QPalette::Highlight)) {
  setObjectName(QStringLiteral("pgrPlus"));
}

// A size change replaces the picture with a blank one, so callers that need the old pixels must
// copy them first. The size is at least 1 by 1 because a QImage without area is null and cannot be
// painted on.
QImage& ProgressBox::PictureForDrawing() {
  if (picture_.size() != size() || picture_.isNull()) {
    QImage fresh(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    fresh.fill(palette().color(QPalette::Button));
    picture_ = fresh;
  }
  return picture_;
}

void ProgressBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture_.isNull())
    painter.fillRect(rect(), palette().color(QPalette::Button));
  else
    painter.drawImage(0, 0, picture_);
}

void ProgressBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (picture_.isNull()) return;
  // Keep what was drawn; the next call draws the new width.
  QImage kept = picture_;
  PictureForDrawing();
  QPainter(&picture_).drawImage(0, 0, kept);
}

QString ProgressPercentText(double percent) {
  // Below 1 a whole number would often read 0%. From 1 on it is rounded, so 99.6 already shows as
  // 100%.
  if (percent < 1) return QString::fromStdString(FormatNumber(percent, "0.0")) + QLatin1Char('%');
  return QString::number(std::lround(percent)) + QLatin1Char('%');
}

QColor ColourFromCode(std::int32_t code) {
  // Red is the lowest byte: 0x0000FF is pure red. The top byte is ignored.
  return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
}

ProgressPlan PlanProgress(int widthPixels, int value, std::int32_t total, int captionPixels,
                          bool captionEmpty) {
  ProgressPlan plan;
  if (total == 0) return plan;
  plan.draws = true;
  plan.percent = value > total ? 100.0 : static_cast<double>(value) / total * 100.0;
  // The product is rounded, then the integer division drops the remainder: 1 of 3 at 200 pixels
  // gives 6667 / 100 = 66.
  plan.barEnd = static_cast<int>(std::lround(widthPixels * plan.percent) / 100);
  plan.percentText = ProgressPercentText(plan.percent);
  const bool captionFits = captionPixels < widthPixels - TwipsToPixels(kPercentRoom);
  plan.showCaption = captionFits && !captionEmpty;
  // A value above total fills the bar but shows no percentage, and neither does an empty caption.
  plan.showPercent = !captionEmpty && total >= value && plan.percent > 0;
  plan.percentCentred = !captionFits;
  return plan;
}

void DrawProgress(ProgressBox& box, int value, std::int32_t total, const std::string& caption) {
  const QString text = QString::fromStdString(caption);
  if (value == -1) {
    StartDrawing(box, total, text);
  } else {
    const int captionPixels = QFontMetrics(box.font()).horizontalAdvance(text);
    const ProgressPlan plan =
        PlanProgress(box.width(), value, total, captionPixels, text.isEmpty());
    // With total 0 the earlier picture stays and no repaint is requested.
    if (!plan.draws) return;
    DrawBar(box, plan, text);
  }
  box.update();
}

}  // namespace velto
