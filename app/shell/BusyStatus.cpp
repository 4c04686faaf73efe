/*
 * Switches one shared status bar between its busy and idle looks, doing nothing until a bar has
 * been registered. Calls are not counted, so the first empty text ends the busy state even when
 * several texts were shown before it.
 */
#include "BusyStatus.h"

#include <QLabel>
#include <QStatusBar>

namespace velto {
namespace {

BusyStatusBar& Target() {
  static BusyStatusBar target;
  return target;
}

void SetBold(QStatusBar* bar, bool bold) {
  QFont font = bar->font();
  font.setBold(bold);
  bar->setFont(font);  // the panels inherit it
}

void SetMiddlePanelsVisible(bool visible) {
  for (int index = 1; index <= 5; ++index)
    if (QLabel* panel = Target().panels[index]) panel->setVisible(visible);
}

void ShowLed(const std::string& key) {
  QLabel* panel = Target().panels[0];
  if (panel && Target().showLed) Target().showLed(panel, key);
}

}  // namespace

void SetBusyStatusBar(BusyStatusBar bar) { Target() = std::move(bar); }

void ShowBusyStatus(const std::string& text) {
  QStatusBar* bar = Target().bar;
  if (!bar) return;
  QWidget* window = bar->window();
  QLabel* textPanel = Target().panels[6];
  if (!text.empty()) {
    window->setCursor(Qt::WaitCursor);
    ShowLed(kBusyLedKey);
    SetMiddlePanelsVisible(false);
    SetBold(bar, true);
    if (textPanel) textPanel->setText(QString::fromStdString(text));
  } else {
    if (textPanel) textPanel->clear();
    SetBold(bar, false);
    SetMiddlePanelsVisible(true);
    QLabel* ledPanel = Target().panels[0];
    // The key is read only now, so a tag changed during the busy state decides which LED comes
    // back.
    if (ledPanel) ShowLed(ledPanel->property(kLedTagProperty).toString().toStdString());
    window->unsetCursor();
  }
  // Paints at once, since a scheduled update would wait for the event loop, which a long operation
  // on this thread holds up.
  bar->repaint();
}

}  // namespace velto
