#pragma once
// A splitter of the main window's panes: a thin strip that reports the mouse
// pressed on it, moved while pressed and released, with the position within
// the strip in twips. The window decides what the drag does.

#include <QWidget>

#include <functional>

namespace velto {

class SplitterImage : public QWidget {
public:
  using MouseHandler = std::function<void(int xTwips, int yTwips)>;

  // cursor: Qt::SplitHCursor for a strip dragged sideways, SplitVCursor up and down.
  SplitterImage(const QString& name, Qt::CursorShape cursor, QWidget* parent);

  MouseHandler mouseDown;
  MouseHandler mouseMove;
  MouseHandler mouseUp;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace velto
