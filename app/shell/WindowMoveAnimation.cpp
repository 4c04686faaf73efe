/*
 * Flies a rubber-band rectangle between two windows: all its places are computed first, then shown
 * one by one while the caller waits.
 */
#include "WindowMoveAnimation.h"

#include <QCoreApplication>
#include <QRubberBand>
#include <QWidget>

#include "common/Clock.h"

namespace velto {
namespace {

constexpr int kSteps = 12;
constexpr double kFlightMs = 250;

// Multiplies before dividing, so the last step lands exactly on the target: from 0 to 100 in 12
// steps, step 1 gives 8 and step 12 gives 100.
int Between(int first, int last, int step, int steps) {
  return first + (last - first) * step / steps;
}

}  // namespace

std::vector<QRect> WindowMoveFrames(const QRect& from, const QRect& to, int steps) {
  std::vector<QRect> frames;
  if (steps < 1) steps = 1;
  // Both ends are included, so 12 steps make 13 frames.
  for (int step = 0; step <= steps; ++step) {
    frames.emplace_back(QPoint(Between(from.left(), to.left(), step, steps),
                               Between(from.top(), to.top(), step, steps)),
                        QPoint(Between(from.right(), to.right(), step, steps),
                               Between(from.bottom(), to.bottom(), step, steps)));
  }
  return frames;
}

void AnimateWindowMove(QWidget* from, QWidget* to) {
  if (!from || !to) return;
  QRubberBand band(QRubberBand::Rectangle);
  band.setWindowFlag(Qt::WindowStaysOnTopHint);
  const auto frames = WindowMoveFrames(from->frameGeometry(), to->frameGeometry(), kSteps);
  const double stepMs = kFlightMs / kSteps;
  band.show();
  for (const QRect& frame : frames) {
    band.setGeometry(frame);
    // Lets the band be drawn at its new place before the wait.
    QCoreApplication::processEvents();
    SleepNominalMs(stepMs);
  }
}

}  // namespace velto
