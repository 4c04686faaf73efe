#include "app/shell/WindowMoveAnimation.h"

#include <gtest/gtest.h>

#include <QWidget>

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

TEST(WindowMoveAnimation, RunsBetweenTwoWindows) {
  SetTimeScaleForTesting(0);
  QWidget first;
  QWidget second;
  first.setGeometry(0, 0, 300, 200);
  second.setGeometry(400, 300, 200, 100);
  AnimateWindowMove(&first, &second);
  AnimateWindowMove(&first, nullptr);
  SetTimeScaleForTesting(1);
}

}  // namespace
}  // namespace velto
