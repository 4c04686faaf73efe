/*
 * Checks the one window class that serves both as the about box and as the start-up splash, with
 * the mode given to its constructor deciding which. The texts come from two global sources, the
 * application version and the edition's configuration, so the fixture sets both before a window is
 * built. As an about box the window closes on OK, Enter or Esc and calls the callback that stops
 * the sounds. As a splash it ignores keys and close requests and leaves only through Unload,
 * without that callback. SplashScreen owns such a window from Show until Close.
 */
#include "app/shell/AboutWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "ShellTestApp.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/SplashWindow.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

// sendEvent delivers straight to the widget and returns after the handler has run, so no focus or
// event loop is needed and the effect can be checked at once.
void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

struct VersionCase {
  ProgramVersion version;
  const char* text;
};

// gtest finds this overload by its argument type and prints the text in a failure instead of the
// raw bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.text; }

class BuildTexts : public ::testing::TestWithParam<VersionCase> {};

TEST_P(BuildTexts, TheRevisionHasThreeDigits) {
  EXPECT_EQ(BuildText(GetParam().version), GetParam().text);
}

// Three digits are a minimum: 5 becomes 005, while 1234 keeps all four.
INSTANTIATE_TEST_SUITE_P(Versions, BuildTexts,
                         ::testing::Values(VersionCase{{2, 1, 5}, "Build 2.1.005"},
                                           VersionCase{{2, 10, 0}, "Build 2.10.000"},
                                           VersionCase{{1, 0, 1234}, "Build 1.0.1234"}));

class AboutWindowTest : public ::testing::Test {
protected:
  // The version is global to the application, so TearDown clears it again for tests outside this
  // fixture.
  void SetUp() override { QCoreApplication::setApplicationVersion(QStringLiteral("2.1.7")); }
  void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }

  ScopedEditionForTesting edition{{{"CONF_TITLE", "Paragon Studio 3"},
                                   {"CONF_COMPANY", "Mirel"},
                                   {"CONF_SHORTTITLE", "CD Paragon"}}};
};

TEST_F(AboutWindowTest, ShowsTheEditionAndTheBuild) {
  frmAbout about(kAboutModeAbout);
  EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Paragon Studio 3"));
  EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Build 2.1.007 (Dutch)"));
  EXPECT_EQ(about.lblCompany->text(), QStringLiteral("Mirel"));
  EXPECT_FALSE(about.imgLogo->pixmap().isNull());
  EXPECT_FALSE(about.pctIcon->pixmap().isNull());
}

TEST_F(AboutWindowTest, TheAboutWindowShowsTheLicenceNoticesAndClosesWithOkEnterOrEsc) {
  // Key 0 stands for a click on the button; each way of closing gets a new window and must stop
  // the sounds exactly once.
  for (int key : {0, int(Qt::Key_Return), int(Qt::Key_Escape)}) {
    int soundsStopped = 0;
    frmAbout about(kAboutModeAbout, nullptr, [&] { ++soundsStopped; });
    about.show();
    EXPECT_TRUE(about.btnOK->isVisible());
    EXPECT_TRUE(about.lblDisclaimer->text().isEmpty());
    EXPECT_EQ(about.lblCredit1->text(), QString::fromUtf8(kMediaFormatCredit));
    EXPECT_EQ(about.lblCredit2->text(), QString::fromUtf8(kMp3Credit));
    if (key == 0)
      about.btnOK->click();
    else
      PressKey(&about, key);
    EXPECT_FALSE(about.isVisible()) << key;
    EXPECT_EQ(soundsStopped, 1) << key;
  }
}

TEST_F(AboutWindowTest, TheSplashHasNoButtonEndsBelowItsRunningLineAndStaysUp) {
  int soundsStopped = 0;
  // This window is never shown; it only supplies the full height for comparison.
  frmAbout about(kAboutModeAbout);
  frmAbout splash(kAboutModeSplash, nullptr, [&] { ++soundsStopped; });
  splash.show();
  EXPECT_FALSE(splash.btnOK->isVisible());
  EXPECT_FALSE(splash.lblDisclaimer->isVisible());
  EXPECT_LT(splash.height(), about.height());
  EXPECT_EQ(splash.height(), splash.lblDisclaimer->y() + 6);  // 90 twips
  EXPECT_GT(splash.height(), splash.lblRunning->geometry().bottom());

  PressKey(&splash, Qt::Key_Escape);
  PressKey(&splash, Qt::Key_Return);
  // close() only asks, and the splash refuses it, so a user cannot remove it while the program is
  // still starting.
  splash.close();
  EXPECT_TRUE(splash.isVisible());

  splash.Unload();
  EXPECT_FALSE(splash.isVisible());
  EXPECT_EQ(soundsStopped, 0);
}

TEST_F(AboutWindowTest, TheSplashScreenShowsTheStartUpsProgress) {
  SplashScreen splash;
  splash.Show("Bezig met initialiseren...");
  // ASSERT ends the test here, because Window() is null when nothing is shown and the next lines
  // go through it.
  ASSERT_TRUE(splash.IsShown());
  EXPECT_EQ(splash.Window()->Mode(), kAboutModeSplash);
  EXPECT_EQ(splash.Window()->lblRunning->text(), QStringLiteral("Bezig met initialiseren..."));
  splash.ShowProgress("Bijna gereed...");
  EXPECT_EQ(splash.Window()->lblRunning->text(), QStringLiteral("Bijna gereed..."));
  splash.Close();
  EXPECT_FALSE(splash.IsShown());
  EXPECT_EQ(splash.Window(), nullptr);
  splash.ShowProgress("na het sluiten");  // no window: nothing happens
}

}  // namespace
}  // namespace velto
