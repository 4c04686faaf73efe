#include "app/shell/UpDownBar.h"

#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include "ShellTestApp.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

// Where a user clicks or what he presses, and where the value of 50 goes.
struct Step {
  const char* name;
  std::function<void(UpDownBar&)> act;
  int value;
};

void ClickAt(UpDownBar& bar, int y) {
  QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() / 2, y));
}

// Turns the wheel over the bar by the angle (120 a notch, up positive).
void Wheel(UpDownBar& bar, int angle) {
  const QPointF at(bar.width() / 2, bar.height() / 2);
  QWheelEvent turn(at, bar.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&bar, &turn);
}

class UpDownBarSteps : public ::testing::TestWithParam<Step> {};

TEST_P(UpDownBarSteps, CountUpTowardsTheTop) {
  QWidget window;
  auto* bar = new UpDownBar(&window);
  bar->setRange(1, 100);
  bar->setPageStep(10);
  bar->setFixedHeight(200);
  window.show();
  bar->setValue(50);
  GetParam().act(*bar);
  EXPECT_EQ(bar->value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    UserSteps, UpDownBarSteps,
    ::testing::Values(
        Step{"TopArrow", [](UpDownBar& bar) { ClickAt(bar, 2); }, 51},
        Step{"BottomArrow", [](UpDownBar& bar) { ClickAt(bar, bar.height() - 3); }, 49},
        // The handle of 50 sits in the middle: the groove above it is
        // nearer the top, where the larger values are.
        Step{"AboveTheHandle", [](UpDownBar& bar) { ClickAt(bar, 30); }, 60},
        Step{"BelowTheHandle", [](UpDownBar& bar) { ClickAt(bar, bar.height() - 30); }, 40},
        Step{"UpKey", [](UpDownBar& bar) { QTest::keyClick(&bar, Qt::Key_Up); }, 51},
        Step{"DownKey", [](UpDownBar& bar) { QTest::keyClick(&bar, Qt::Key_Down); }, 49},
        Step{"PageUpKey", [](UpDownBar& bar) { QTest::keyClick(&bar, Qt::Key_PageUp); }, 60},
        Step{"PageDownKey", [](UpDownBar& bar) { QTest::keyClick(&bar, Qt::Key_PageDown); }, 40},
        Step{"WheelUp", [](UpDownBar& bar) { Wheel(bar, 120); }, 51},
        Step{"WheelDownTwoNotches", [](UpDownBar& bar) { Wheel(bar, -240); }, 48},
        // A fine wheel counts a step once its turns make a notch.
        Step{"FineWheelUp",
             [](UpDownBar& bar) {
               Wheel(bar, 60);
               Wheel(bar, 40);
               Wheel(bar, 40);
             },
             51},
        Step{"TopArrowAtTheMaximum",
             [](UpDownBar& bar) {
               bar.setValue(100);
               ClickAt(bar, 2);
             },
             100},
        Step{"BottomArrowAtTheMinimum",
             [](UpDownBar& bar) {
               bar.setValue(1);
               ClickAt(bar, bar.height() - 3);
             },
             1}),
    [](const auto& info) { return std::string(info.param.name); });

// The handle stands at the top for the largest value, at the bottom for
// the smallest.
TEST(UpDownBar, TheLargestValueIsAtTheTop) {
  struct ShownBar : UpDownBar {
    QRect Handle() {
      QStyleOptionSlider option;
      initStyleOption(&option);
      return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                     this);
    }
  } bar;
  bar.setRange(1, 100);
  bar.setPageStep(10);
  bar.setFixedHeight(200);
  bar.show();
  bar.setValue(100);
  const int top = bar.Handle().center().y();
  bar.setValue(1);
  const int bottom = bar.Handle().center().y();
  EXPECT_LT(top, 100);
  EXPECT_GT(bottom, 100);
}

}  // namespace
}  // namespace velto
