#pragma once
// Records where the flying rectangle of AnimateWindowMove is drawn while an
// animation runs: every place and size it takes, and how often it shows.
// A QApplication must exist for the recorder's lifetime.

#include <QApplication>
#include <QEvent>
#include <QRubberBand>

#include <vector>

namespace velto::testing {

class FlightRecorder : public QObject {
public:
  FlightRecorder() { qApp->installEventFilter(this); }
  ~FlightRecorder() override { qApp->removeEventFilter(this); }
  std::vector<QRect> frames;
  int shown = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* band = qobject_cast<QRubberBand*>(watched);
    if (!band) return false;
    if (event->type() == QEvent::Show) ++shown;
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        (frames.empty() || frames.back() != band->geometry()))
      frames.push_back(band->geometry());
    return false;
  }
};

}  // namespace velto::testing
