#include "app/shell/WindowMoveAnimation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRubberBand>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "FlightRecorder.h"
#include "ShellTestApp.h"
#include "common/Clock.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

TEST(WindowMoveAnimation, TheFlightGoesFromOneFrameToTheOther) {
  const QRect from(0, 0, 800, 600);
  const QRect to(100, 50, 400, 300);
  const auto frames = WindowMoveFrames(from, to, 4);
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames.front(), from);
  EXPECT_EQ(frames.back(), to);
  EXPECT_EQ(frames[2], QRect(QPoint(50, 25), QPoint(649, 474)));
}

using testing::FlightRecorder;

TEST(WindowMoveAnimation, FliesFromTheFirstWindowsFrameToTheSeconds) {
  SetTimeScaleForTesting(0);
  QWidget first;
  QWidget second;
  first.setGeometry(0, 0, 300, 200);
  second.setGeometry(400, 300, 200, 100);
  FlightRecorder flight;
  AnimateWindowMove(&first, &second);
  EXPECT_EQ(flight.shown, 1);
  // The band may first appear at a size of its own; the flight then starts
  // on the first window and ends on the second.
  const auto start = std::find(flight.frames.begin(), flight.frames.end(), first.frameGeometry());
  ASSERT_NE(start, flight.frames.end());
  EXPECT_GE(flight.frames.end() - start, 3) << "frames between the two";
  EXPECT_EQ(flight.frames.back(), second.frameGeometry());
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QRubberBand*>(widget) && widget->isVisible()) << "gone at the end";

  // Without a second window there is nowhere to fly.
  flight.frames.clear();
  AnimateWindowMove(&first, nullptr);
  EXPECT_EQ(flight.shown, 1);
  EXPECT_TRUE(flight.frames.empty());
  SetTimeScaleForTesting(-1);
}

}  // namespace
}  // namespace velto
