/*
 * Passes mouse events on the strip to the handlers its owner sets, with the position converted
 * from pixels to twips.
 */
#include "SplitterImage.h"

#include <QMouseEvent>

#include "MainLayout.h"

namespace velto {
namespace {

void Report(const SplitterImage::MouseHandler& handler, const QMouseEvent* event) {
  // Calling an empty std::function throws, so an unset handler is skipped.
  if (!handler) return;
  const QPoint at = event->position().toPoint();
  handler(PixelsToTwips(at.x()), PixelsToTwips(at.y()));
}

}  // namespace

SplitterImage::SplitterImage(const QString& name, Qt::CursorShape cursor, QWidget* parent)
    : QWidget(parent) {
  setObjectName(name);
  setCursor(cursor);
}

void SplitterImage::mousePressEvent(QMouseEvent* event) { Report(mouseDown, event); }

// Mouse tracking stays off, so Qt sends moves only while a button is held.
void SplitterImage::mouseMoveEvent(QMouseEvent* event) { Report(mouseMove, event); }

void SplitterImage::mouseReleaseEvent(QMouseEvent* event) { Report(mouseUp, event); }

}  // namespace velto
