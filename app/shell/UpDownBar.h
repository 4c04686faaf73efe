#pragma once
// An up-down bar: the small vertical bar beside a number box that works as
// a spin control. Its largest value is at the top, and its upper arrow, the
// Up key, a click above the handle and the wheel turned up count up, the
// wheel a step a notch. Qt's bars count up towards the bottom, so each step
// the bar takes is turned round before it lands; value() and setValue()
// keep their plain meaning.

#include <QScrollBar>

namespace velto {

class UpDownBar : public QScrollBar {
public:
  explicit UpDownBar(QWidget* parent = nullptr);

protected:
  void wheelEvent(QWheelEvent* event) override;

private:
  int wheelTurn_ = 0;  // of a notch (120), not yet a step
};

}  // namespace velto
