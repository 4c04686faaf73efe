#include "UpDownBar.h"

#include <QWheelEvent>

namespace velto {

UpDownBar::UpDownBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setInvertedAppearance(true);
  // The step has moved the handle but not yet the value: the handle is put
  // where the opposite step takes it.
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
    switch (action) {
      case SliderSingleStepAdd:
        return setSliderPosition(value() - singleStep());
      case SliderSingleStepSub:
        return setSliderPosition(value() + singleStep());
      case SliderPageStepAdd:
        return setSliderPosition(value() - pageStep());
      case SliderPageStepSub:
        return setSliderPosition(value() + pageStep());
      default:
        return;
    }
  });
}

void UpDownBar::wheelEvent(QWheelEvent* event) {
  constexpr int kNotch = 120;
  wheelTurn_ += event->angleDelta().y();
  const int notches = wheelTurn_ / kNotch;
  wheelTurn_ -= notches * kNotch;
  if (notches != 0) setValue(value() + notches * singleStep());
  event->accept();
}

}  // namespace velto
