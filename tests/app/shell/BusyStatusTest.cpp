/*
 * Checks how ShowBusyStatus turns a seven-panel status bar into a busy display and back. A text
 * hides the five middle panels, appears in bold in the last one and sets the wait pointer and the
 * busy LED; an empty text undoes this. The call names no bar, so it works on the one last given to
 * SetBusyStatusBar, which the fixture sets and must take back before its window is destroyed.
 */
#include "app/shell/BusyStatus.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "ShellTestApp.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

class BusyStatusTest : public ::testing::Test {
protected:
  BusyStatusTest() {
    BusyStatusBar target;
    target.bar = window.statusBar();
    for (auto& panel : target.panels) {
      panel = new QLabel(QStringLiteral("x"));
      // The bar takes ownership of the label, so nothing here deletes it.
      target.bar->addWidget(panel);
    }
    // The tag holds the key that the LED returns to when the busy state ends.
    target.panels[0]->setProperty(kLedTagProperty, QStringLiteral("btbRunning"));
    target.showLed = [this](QLabel*, const std::string& key) { led = key; };
    panels = target.panels;
    SetBusyStatusBar(target);
  }
  ~BusyStatusTest() override { SetBusyStatusBar({}); }

  QMainWindow window;
  std::array<QLabel*, 7> panels{};
  std::string led;
};

TEST_F(BusyStatusTest, TextShowsTheBusyStateAndTheEmptyTextEndsIt) {
  ShowBusyStatus("Bezig met opslaan...");
  EXPECT_EQ(led, kBusyLedKey);
  // isHidden is asked rather than isVisible, because the window is never shown and every panel
  // would count as invisible.
  for (int index = 1; index <= 5; ++index) EXPECT_TRUE(panels[index]->isHidden()) << index;
  EXPECT_FALSE(panels[6]->isHidden());
  EXPECT_EQ(panels[6]->text(), QStringLiteral("Bezig met opslaan..."));
  EXPECT_TRUE(window.statusBar()->font().bold());
  EXPECT_TRUE(panels[6]->font().bold());
  EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);

  ShowBusyStatus("");
  EXPECT_EQ(led, "btbRunning");
  for (int index = 1; index <= 5; ++index) EXPECT_FALSE(panels[index]->isHidden()) << index;
  EXPECT_TRUE(panels[6]->text().isEmpty());
  EXPECT_FALSE(window.statusBar()->font().bold());
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(BusyStatusTest, AfterTheBarIsTakenBackTheWindowIsLeftAlone) {
  // The main window hands its bar back as it closes; a busy text shown
  // later must not reach its panels, pointer or LED.
  std::array<bool, 7> hidden{};
  for (int index = 0; index < 7; ++index) hidden[index] = panels[index]->isHidden();
  SetBusyStatusBar({});
  ShowBusyStatus("Bezig met opslaan...");
  EXPECT_TRUE(led.empty());
  for (int index = 0; index < 7; ++index) EXPECT_EQ(panels[index]->isHidden(), hidden[index]);
  EXPECT_EQ(panels[6]->text(), QStringLiteral("x"));
  EXPECT_FALSE(window.statusBar()->font().bold());
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
  ShowBusyStatus("");
  EXPECT_TRUE(led.empty());
  EXPECT_EQ(panels[6]->text(), QStringLiteral("x"));
}

}  // namespace
}  // namespace velto
