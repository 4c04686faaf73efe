/*
 * Checks the search for windows by title pattern, using real Qt widgets. The windows live on the
 * stack, so they are gone when a test ends and cannot add to the counts of the next one.
 */
#include "app/shell/TopWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "app/shell/WildcardMatch.h"

namespace velto {
namespace {

class TopWindowsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv, so they must live as long as it does. A
    // process may have just one such object, hence the check for an existing one.
    static int argc = 1;
    static char name[] = "TopWindowsTest";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
};

TEST_F(TopWindowsTest, FindsAVisibleTitledTopLevelWindow) {
  QWidget main;
  main.setWindowTitle("VeltoDVD 2.1 for Media Courier PLUS");
  QWidget hidden;
  hidden.setWindowTitle("Verborgen venster");
  main.show();
  QWidget* match = nullptr;
  EXPECT_EQ(CountTopWindowsByTitle("VeltoDVD 2.1 for Media Courier PLUS*", kCaseSensitive, &match),
            1);
  EXPECT_EQ(match, &main);
  EXPECT_EQ(CountTopWindowsByTitle("veltodvd*", kIgnoreCase), 1);
  EXPECT_EQ(CountTopWindowsByTitle("veltodvd*", kUpperCasePatternOnly, &match), 0);
  // The pointer still held the window from the first search, so null here shows that a search
  // without a match clears it.
  EXPECT_EQ(match, nullptr);
  EXPECT_EQ(CountTopWindowsByTitle("Verborgen*", kCaseSensitive), 0);  // not visible
}

TEST_F(TopWindowsTest, ReadsAtMost127CharactersOfATitle) {
  QWidget window;
  // The "b" is character 128 and is cut off before matching.
  window.setWindowTitle(QString(127, 'a') + "b");
  window.show();
  EXPECT_EQ(CountTopWindowsByTitle("*b", kCaseSensitive), 0);
  EXPECT_EQ(CountTopWindowsByTitle(std::string(127, 'a'), kCaseSensitive), 1);
}

TEST_F(TopWindowsTest, SkipsChildWindowsAndUntitledOnes) {
  QWidget parent;
  QWidget* child = new QWidget(&parent, Qt::Window);
  child->setWindowTitle("Kindvenster");
  QWidget untitled;
  parent.show();
  child->show();
  untitled.show();
  EXPECT_EQ(CountTopWindowsByTitle("Kindvenster", kCaseSensitive), 0);
  // The pattern "*" would match an empty title too, so a count of 0 shows that untitled windows
  // are left out beforehand.
  EXPECT_EQ(CountTopWindowsByTitle("*", kCaseSensitive), 0);
}

}  // namespace
}  // namespace velto
