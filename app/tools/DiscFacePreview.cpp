/*
 * Keeps a finished picture of the disc face and copies it to the widget on each paint, while the
 * mouse handlers turn pixels into twips from the disc centre and move the image or text in the
 * document. Redraw rebuilds that picture after a setter call or a resize; paintEvent adds just the
 * drag outline. Scale and Position are worked out from the current box size, so drawing and
 * hit-testing share one geometry. A drag runs from press through move to release, and dragSlot_ is
 * -1 while none is in progress.
 */
#include "DiscFacePreview.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "DiscFaceDocument.h"

namespace velto {

DiscFacePreview::DiscFacePreview(DiscFaceDocument& document, QWidget* parent)
    : QWidget(parent), document_(document) {
  setObjectName("pctDraw");
  setMouseTracking(false);
  setMinimumSize(96, 96);
}

void DiscFacePreview::SetDiameters(int inner, int outer) {
  inner_ = inner;
  outer_ = outer;
  Redraw();
}

void DiscFacePreview::SetMask(bool on, const QColor& color) {
  mask_ = on;
  maskColor_ = color;
  Redraw();
}

void DiscFacePreview::SetAxes(bool on) {
  axes_ = on;
  Redraw();
}

void DiscFacePreview::SetMergeCopy(int copy) {
  mergeCopy_ = copy;
  Redraw();
}

// 100 means a shorter side of 466 pixels, since 466 * 15 = 6990 twips.
double DiscFacePreview::Zoom() const {
  // Screen twips of the shorter side against the 6990 twips it shows.
  return std::min(width(), height()) * 15.0 * 100.0 / kPreviewShorterSideTwips;
}

// The resolution at which the shorter side spans the fixed width in twips: 466 pixels give 466 *
// 1440 / 6990 = 96 dpi, 233 give 48. The floor of one pixel keeps the dpi above zero, because
// Position and TwipsAt divide by it.
DeviceScale DiscFacePreview::Scale() const {
  const double dpi = std::max(1, std::min(width(), height())) * 1440.0 / kPreviewShorterSideTwips;
  return {dpi, dpi};
}

// A box of 932 by 466 pixels has 96 dpi, so its centre lies at 6990, 3495 twips from the corner.
PrintPosition DiscFacePreview::Position() const {
  const DeviceScale s = Scale();
  return {inner_, outer_, static_cast<int>(width() / 2.0 * 1440 / s.dpiX),
          static_cast<int>(height() / 2.0 * 1440 / s.dpiY)};
}

QPointF DiscFacePreview::TwipsAt(const QPoint& pixel) const {
  const DeviceScale s = Scale();
  const PrintPosition p = Position();
  return {pixel.x() * 1440.0 / s.dpiX - p.cx, pixel.y() * 1440.0 / s.dpiY - p.cy};
}

QRect DiscFacePreview::PixelRect(const QRectF& twips) const {
  const DeviceScale s = Scale();
  const PrintPosition p = Position();
  return QRect(QPoint(s.X(p.cx + twips.left()), s.Y(p.cy + twips.top())),
               QPoint(s.X(p.cx + twips.right()), s.Y(p.cy + twips.bottom())));
}

void DiscFacePreview::Redraw() {
  if (width() <= 0 || height() <= 0) return;
  drawing_ = QImage(size(), QImage::Format_RGB32);
  const DiscFaceData& face = document_.Face();
  drawing_.fill(mask_ ? maskColor_ : ColorOfRgb(face.BackgroundColor));
  QPainter painter(&drawing_);
  // The mask decides between two looks: on, the face is clipped to the disc and the hole filled
  // with the mask colour; off, the face fills the box and both circles are mere outlines.
  DiscFaceRenderOptions options;
  options.followState = true;
  options.copy = mergeCopy_;
  options.round = 1;
  options.clip = mask_;
  options.holeColor = maskColor_;
  options.holeOutlineOnly = !mask_;
  options.outerOutline = !mask_;
  options.axes = axes_;
  const PrintPosition p = Position();
  // The tiles span the whole box, as the area round the disc shows when the mask is off.
  options.tileArea = QRectF(-p.cx, -p.cy, 2.0 * p.cx, 2.0 * p.cy);
  DrawDiscFace(painter, face, p, Scale(), options);
  update();
}

void DiscFacePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, drawing_);
  if (dragSlot_ >= 0) {
    painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
    painter.drawRect(PixelRect(dragRect_));
  }
}

void DiscFacePreview::resizeEvent(QResizeEvent*) { Redraw(); }

QRectF DiscFacePreview::HitRect(int slot) const {
  const DiscFaceElement& element = document_.Face().Obj[slot];
  // The image is pulled in by 15 twips on each side; one narrower than 30 twips gets its left past
  // its right and cannot be hit.
  if (element.State == kElementImage)
    return QRectF(QPointF(element.X + 15, element.Y + 15),
                  QPointF(element.X + element.W - 15, element.Y + element.H - 15));
  // The text: the whole text as the box measures it, in twips.
  const DeviceScale s = Scale();
  const QFontMetrics metrics(DiscFaceQFont(element.Font, s));
  // Copy 0 gives the text as typed, so the box ignores merged values even when the preview shows a
  // merge copy.
  const std::vector<std::string> lines = DiscFaceTextLines(document_.Face(), 0, 0);
  int widest = 0;
  for (const std::string& line : lines)
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
  const double w = widest * 1440.0 / s.dpiX;
  const double h = static_cast<double>(lines.size()) * metrics.height() * 1440.0 / s.dpiY;
  // X is the left end, middle or right end of the text by Align. Centred at X = 0 with w = 600,
  // the box runs from -330 to 330, including the 30 twips added on each side.
  const double anchor = element.Align == 1 ? element.X - w / 2 : element.Align == 2 ? element.X - w
                                                                                   : element.X;
  return QRectF(QPointF(anchor - 30, element.Y), QPointF(anchor - 30 + w + 60, element.Y + h));
}

int DiscFacePreview::ElementAt(const QPoint& pixel) const {
  const QPointF at = TwipsAt(pixel);
  for (int slot = kDiscFaceElements - 1; slot >= 0; --slot) {
    if (document_.Face().Obj[slot].State == 0) continue;
    const QRectF r = HitRect(slot);
    if (at.x() >= r.left() && at.x() <= r.right() && at.y() >= r.top() && at.y() <= r.bottom())
      return slot;
  }
  return -1;
}

void DiscFacePreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int slot = ElementAt(event->position().toPoint());
  if (slot < 0) return;
  const DiscFaceElement& element = document_.Face().Obj[slot];
  dragSlot_ = slot;
  dragStart_ = TwipsAt(event->position().toPoint());
  elementStart_ = QPointF(element.X, element.Y);
  startRect_ = dragRect_ = HitRect(slot);
  setCursor(Qt::SizeAllCursor);
  update();
}

void DiscFacePreview::mouseMoveEvent(QMouseEvent* event) {
  if (dragSlot_ < 0) return;
  // Measured from the press and not from the last move, so rounding does not build up during a
  // drag.
  const QPointF moved = TwipsAt(event->position().toPoint()) - dragStart_;
  dragRect_ = startRect_.translated(moved);
  // The image moves in the document during the drag; text shows its outline alone until the
  // release.
  if (dragSlot_ == kDiscFaceImageSlot) {
    document_.MoveImage(static_cast<float>(elementStart_.x() + moved.x()),
                        static_cast<float>(elementStart_.y() + moved.y()));
    if (imageMoved) imageMoved();
  }
  update();
}

void DiscFacePreview::mouseReleaseEvent(QMouseEvent* event) {
  if (dragSlot_ >= 0) {
    const QPointF moved = TwipsAt(event->position().toPoint()) - dragStart_;
    const float x = static_cast<float>(elementStart_.x() + moved.x());
    const float y = static_cast<float>(elementStart_.y() + moved.y());
    const int slot = dragSlot_;
    // Cleared before the document and the callback are called, so that a repaint they cause no
    // longer draws the outline.
    dragSlot_ = -1;
    unsetCursor();
    if (slot == kDiscFaceImageSlot) {
      document_.MoveImage(x, y);
      if (imageMoved) imageMoved();
    } else {
      document_.MoveText(x, y);
    }
    return;
  }
  if (event->button() != Qt::RightButton || !elementMenu) return;
  // The element menus go by the stored box of each element.
  const QPointF at = TwipsAt(event->position().toPoint());
  for (int slot = kDiscFaceElements - 1; slot >= 0; --slot) {
    const DiscFaceElement& e = document_.Face().Obj[slot];
    if (e.State == 0) continue;
    if (at.x() >= e.X && at.x() <= e.X + e.W && at.y() >= e.Y && at.y() <= e.Y + e.H) {
      // The topmost stored box ends the search even if its state has no menu; elements below it
      // are not tried.
      if (e.State == kElementImage || e.State == kElementText)
        elementMenu(slot, event->globalPosition().toPoint());
      return;
    }
  }
}

void DiscFacePreview::mouseDoubleClickEvent(QMouseEvent*) {
  if (doubleClicked) doubleClicked();
}

}  // namespace velto
