#include "PrintPositionPreview.h"

#include <QPainter>

#include "DiscLayoutPrint.h"

namespace velto {
namespace {

TwipsRect CentredCircle(int diameter) {
  const int offset = (kTrimPreviewTwips - diameter) / 2;
  return {offset, offset, diameter, diameter};
}

// The example block is half the printed block's size while the crop marks
// keep their length (250 twips beyond the block), so at the example's small
// size the marks still show; a little paper around shows them whole.
constexpr int kExampleBlock = kLayoutBlockTwips / 2;
constexpr int kExampleMargin = 400;
constexpr int kExampleExtent = kExampleBlock + 2 * kExampleMargin;

// Grey bars where the geometry print puts its title, format code, lines and
// rows, in the printed block's twips, so the example reads as a block of it.
void DrawBlockContents(QPainter& painter) {
  const int w = kLayoutBlockTwips;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(160, 160, 160));
  painter.drawRect(w / 2 - 1200, 120, 2400, 200);  // title
  painter.drawRect(w - 780, 120, 600, 560);        // format code
  painter.drawRect(w / 2 - 1000, 800, 2000, 120);  // drive line
  painter.drawRect(360, 1200, 3000, 120);          // description
  for (int y = 1950; y < w - 400; y += 420) {      // rows
    painter.drawRect(180, y, 2600, 120);
    painter.drawRect(w - 3000, y, 800, 120);
    painter.drawRect(w - 1380, y, 1200, 120);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 40));
  for (const int y : {1100, 1875}) painter.drawLine(180, y, w - 180, y);
}

}  // namespace

TrimCircles TrimCirclesOf(int inner, int outer) {
  return {CentredCircle(outer), CentredCircle(inner)};
}

TrimPreview::TrimPreview(QWidget* parent) : QWidget(parent), circles_(TrimCirclesOf(2400, 6710)) {
  setObjectName("pctContainer");
  const int side = TwipsToPixels(kTrimPreviewTwips);
  setFixedSize(side, side);
}

void TrimPreview::SetDiameters(int inner, int outer) {
  circles_ = TrimCirclesOf(inner, outer);
  update();
}

void TrimPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(QPen(Qt::black, 1));
  for (const TwipsRect& circle : {circles_.outer, circles_.inner})
    painter.drawEllipse(QRectF(PixelRect(circle)).adjusted(0.5, 0.5, -0.5, -0.5));
}

QImage FrameExample(int frameMode, int side) {
  QImage picture(side, side, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const double scale = static_cast<double>(side) / kExampleExtent;
  painter.scale(scale, scale);
  painter.translate(kExampleMargin, kExampleMargin);
  painter.save();
  painter.scale(static_cast<double>(kExampleBlock) / kLayoutBlockTwips,
                static_cast<double>(kExampleBlock) / kLayoutBlockTwips);
  DrawBlockContents(painter);
  painter.restore();
  // At this scale a line of the print would vanish; a pixel and a half shows.
  painter.setPen(QPen(Qt::black, 1.5 / scale));
  DrawPrintFrame(painter, frameMode, 0, 0, kExampleBlock);
  return picture;
}

}  // namespace velto
