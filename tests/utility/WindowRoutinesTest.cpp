/*
 * Tests the routines that find windows by title and class, and the one that tiles a window with an
 * Explorer window. Ordinary widgets play the parts: a dynamic property gives a widget its window
 * class, and WindowHandle gives the number the routines work with. The widgets live only within
 * their test, so no window is left over for the next one.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "TestApplication.h"
#include "utility/QzSub.h"
#include "utility/WindowHandles.h"

namespace {

using velto::qzsub::WindowHandle;

class WindowRoutinesTest : public ::testing::Test {
protected:
  // A QWidget cannot be made before the application object exists.
  static void SetUpTestSuite() { velto::testing::EnsureApplication(); }
};

TEST_F(WindowRoutinesTest, FindsTheProgramsWindowsByTitle) {
  EXPECT_EQ(FindMeridask(), 0);
  QWidget main;
  main.setWindowTitle("VeltoDVD for Media Courier PLUS");
  QWidget other;
  other.setWindowTitle("VeltoDVD for Media Courier PLUS - Log");
  EXPECT_EQ(FindThisMDIWindow("VeltoDVD"), 0);  // no window of the main window's class
  main.setProperty(QZSUB_WINDOW_CLASS_PROPERTY, QZSUB_MAIN_WINDOW_CLASS);
  EXPECT_EQ(FindThisMDIWindow("VeltoDVD for"), WindowHandle(&main));
  // An empty title fits any window, so the class alone decides; the log window has none set.
  EXPECT_EQ(FindThisMDIWindow(""), WindowHandle(&main));
  EXPECT_EQ(FindThisMDIWindow("veltodvd"), 0);  // letter case counts
  QWidget meridask;
  meridask.setWindowTitle("Meridask Printer Monitor");
  EXPECT_EQ(FindMeridask(), 1);
}

TEST_F(WindowRoutinesTest, WithoutAnExplorerWindowThereIsNothingToTile) {
  QWidget main;
  EXPECT_EQ(AllineaConExplorer(WindowHandle(&main), 1), 0);
  EXPECT_EQ(AllineaConExplorer(WindowHandle(&main), 0), 0);
  // A mode other than 0 and 1 gives 1 even with no Explorer window.
  EXPECT_EQ(AllineaConExplorer(WindowHandle(&main), 5), 1);
}

TEST_F(WindowRoutinesTest, TilesWithAnExplorerWindowAndPutsBothBack) {
  QWidget main;
  main.setGeometry(50, 60, 300, 200);
  main.show();
  QWidget explorer;
  explorer.setProperty(QZSUB_WINDOW_CLASS_PROPERTY, "ExploreWClass");
  explorer.setGeometry(70, 80, 320, 240);
  explorer.show();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(AllineaConExplorer(WindowHandle(&main), 1), 1);
  EXPECT_EQ(main.geometry(), QRect(area.x(), area.y(), area.width(), area.height() / 2));
  EXPECT_EQ(explorer.geometry().top(), area.y() + area.height() / 2);
  // The lower window takes the odd pixel: a height of 1079 splits into 539 above and 540 below.
  EXPECT_EQ(explorer.geometry().height(), area.height() - area.height() / 2);
  ASSERT_EQ(AllineaConExplorer(WindowHandle(&main), 0), 1);
  EXPECT_EQ(main.geometry(), QRect(50, 60, 300, 200));
  EXPECT_EQ(explorer.geometry(), QRect(70, 80, 320, 240));
  EXPECT_EQ(AllineaConExplorer(WindowHandle(&main), 0), 0);  // nothing remembered any more
}

}  // namespace
