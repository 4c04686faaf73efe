#pragma once
// The editor's preview of a disc face: drawn by the one disc-face renderer
// at a zoom that follows the box (its shorter side shows 6990 twips), with
// the disc mask and the axes, and the image and text dragged with the mouse.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

#include "DiscFaceRender.h"

namespace velto {

class DiscFaceDocument;

constexpr double kPreviewShorterSideTwips = 6990;

class DiscFacePreview : public QWidget {
public:
  DiscFacePreview(DiscFaceDocument& document, QWidget* parent);

  void SetDiameters(int inner, int outer);
  void SetMask(bool on, const QColor& color);
  void SetAxes(bool on);
  // The copy whose merged text the preview shows; 0 shows the text as typed.
  void SetMergeCopy(int copy);
  void Redraw();

  // The preview's zoom in percent of the real size on the screen.
  double Zoom() const;
  DeviceScale Scale() const;
  PrintPosition Position() const;  // the disc centre in the middle of the box
  // A point of the box in twips from the disc centre.
  QPointF TwipsAt(const QPoint& pixel) const;
  // The element under a point as the drag finds it (text before image): its
  // slot, or -1.
  int ElementAt(const QPoint& pixel) const;

  std::function<void(int slot, const QPoint& globalPosition)> elementMenu;
  std::function<void()> doubleClicked;
  std::function<void()> imageMoved;  // while dragging the image

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  QRectF HitRect(int slot) const;  // twips from the centre
  QRect PixelRect(const QRectF& twips) const;

  DiscFaceDocument& document_;
  QImage drawing_;
  int inner_ = 2400;
  int outer_ = 6710;
  bool mask_ = true;
  QColor maskColor_ = Qt::gray;
  bool axes_ = true;
  int mergeCopy_ = 0;
  // The drag: the slot, where it began, the element's place then, the rectangle now.
  int dragSlot_ = -1;
  QPointF dragStart_;
  QPointF elementStart_;
  QRectF startRect_;
  QRectF dragRect_;
};

}  // namespace velto
