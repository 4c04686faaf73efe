#pragma once
// An up-down bar: the small vertical bar beside a number box that works as
// a spin control. Its largest value is at the top, and its upper arrow, the
// Up key and a click above the handle count up. Qt's bars count up towards
// the bottom, so each step the bar takes is turned round before it lands;
// value() and setValue() keep their plain meaning.

#include <QScrollBar>

namespace velto {

class UpDownBar : public QScrollBar {
public:
  explicit UpDownBar(QWidget* parent = nullptr);
};

}  // namespace velto
