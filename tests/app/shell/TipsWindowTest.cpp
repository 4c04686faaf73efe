/*
 * Checks the tip texts, the counter that walks through them and the window that shows them. The
 * first tip follows from a millisecond count modulo 26, so a test picks its tip by passing a fixed
 * number. The window tests also change the settings and the time scale, which outlive a window and
 * are therefore reset after each test.
 */
#include "app/shell/TipsWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <set>
#include <string>

#include "EventWait.h"
#include "ShellTestApp.h"
#include "app/shell/AppSettings.h"
#include "common/Clock.h"

namespace velto {
namespace {

// The call runs during static initialisation, before the tests start. The variable is there just
// to make that call happen.
[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

TEST(Tips, AreTwentySixDifferentTexts) {
  // A set drops duplicates, so a size of 26 proves that no two tips are the same.
  std::set<std::string> texts(kTips.begin(), kTips.end());
  EXPECT_EQ(texts.size(), 26u);
  EXPECT_EQ(texts.count(""), 0u);
  EXPECT_EQ(std::string(kTips[0]).rfind("Probeer audiotracks te extraheren", 0), 0u);
  EXPECT_EQ(std::string(kTips[25]).rfind("Het venster CD-verkenner", 0), 0u);
}

// The expected number counts from one: 26007 ms leaves 7 after division by 26, so tip 8 comes
// first.
struct StartCase {
  std::uint32_t ms;
  int firstShown;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.ms << " ms"; }

class FirstTips : public ::testing::TestWithParam<StartCase> {};

TEST_P(FirstTips, TheFirstTipFollowsTheTimeSinceSystemStart) {
  TipOfTheDay tip(GetParam().ms);
  tip.Next();
  EXPECT_EQ(tip.Index(), GetParam().firstShown);
}

// The cases cover both sides of the wrap at 26 and the largest 32-bit count, which leaves 21 and
// so gives tip 22.
INSTANTIATE_TEST_SUITE_P(Starts, FirstTips,
                         ::testing::Values(StartCase{0, 1}, StartCase{25, 26}, StartCase{26, 1},
                                           StartCase{26 * 1000 + 7, 8},
                                           StartCase{0xFFFFFFFFu, 0xFFFFFFFFu % 26 + 1}));

TEST(Tips, AfterTheLastTipComesTheFirst) {
  // Starting at 25 hands out the last tip at once, so the second call has to wrap round.
  TipOfTheDay tip(25);
  EXPECT_STREQ(tip.Next(), kTips[25]);
  EXPECT_STREQ(tip.Next(), kTips[0]);
  EXPECT_EQ(tip.Index(), 1);
}

class TipsWindowTest : public ::testing::Test {
protected:
  void TearDown() override {
    Settings().ShowTips = 0;
    SetTimeScaleForTesting(-1);
  }
};

TEST_F(TipsWindowTest, ShowsTheFirstTipAndMovesOnWithNext) {
  // The count is 102, which leaves 24: the last tip but one. Two clicks then reach the last tip
  // and wrap to the first.
  frmTip window(nullptr, 26 * 3 + 24);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tip van de dag"));
  EXPECT_EQ(window.lblHeading->text(), QStringLiteral("Wist u dat..."));
  EXPECT_EQ(window.lblTipText->text(), QString::fromUtf8(kTips[24]));
  window.cmdNextTip->click();
  EXPECT_EQ(window.lblTipText->text(), QString::fromUtf8(kTips[25]));
  window.cmdNextTip->click();
  EXPECT_EQ(window.lblTipText->text(), QString::fromUtf8(kTips[0]));
  EXPECT_EQ(window.cmdNextTip->text(), QStringLiteral("&Volgende"));
}

TEST_F(TipsWindowTest, TheCheckBoxWritesTheStartUpOptionAtOnce) {
  // The option is stored as -1 for on and 0 for off, so a plain 1 would not pass here.
  Settings().ShowTips = -1;
  frmTip window(nullptr, 0);
  EXPECT_TRUE(window.chkLoadTipsAtStartup->isChecked());
  EXPECT_EQ(window.chkLoadTipsAtStartup->text(), QStringLiteral("Tips &weergeven bij opstarten"));
  window.chkLoadTipsAtStartup->click();
  EXPECT_EQ(Settings().ShowTips, 0);
  window.chkLoadTipsAtStartup->click();
  EXPECT_EQ(Settings().ShowTips, -1);
}

TEST_F(TipsWindowTest, TheBulbBlinksAndOkCloses) {
  SetTimeScaleForTesting(0.01);  // 10 ms
  frmTip window(nullptr, 0);
  window.show();
  // The starting state is read, not assumed; the test needs a change, whichever way it goes.
  const bool first = window.BulbLit();
  testing::RunEventsUntil([&] { return window.BulbLit() != first; });
  EXPECT_NE(window.BulbLit(), first);
  EXPECT_NE(window.pctBulb->pixmap().toImage(), QPixmap().toImage());
  window.cmdOK->click();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace velto
