/*
 * Drives frmStarter with made-up mouse events and records what it asks for. Started jobs go to
 * started_ and opened pages to opened_, while a replaced popup function looks at the context menu
 * and may trigger one of its actions. A click only remembers the choice and closes the window; the
 * job starts when RunChosen is called afterwards. The popup function is shared by all starters, so
 * the fixture saves it and puts it back.
 */
#include "app/shell/StarterWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

#include "ShellTestApp.h"
#include "app/shell/AppSettings.h"
#include "app/shell/VisitWindow.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

class StarterWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    services_.copyJobCaption = "Schijf naar schijf kopiëren";
    services_.newJob = [this](int index) { started_.push_back(index); };
    // Recorded under its picture's code, so that opening a job can be checked in the same list as
    // starting one.
    services_.openJob = [this] { started_.push_back(kStarterOpen); };
    previousPopup_ = frmStarter::MenuPopup();
    // Returns at once, so no menu is left waiting for a user.
    frmStarter::MenuPopup() = [this](QMenu& menu, const QPoint&) {
      ++popups_;
      // Read while the menu is up, since the visibility is set for the picture that was clicked.
      imageItemShown_ = menu.actions().at(1)->isVisible();
      if (menuChoice_) menuChoice_(menu);
    };
  }
  void TearDown() override { frmStarter::MenuPopup() = previousPopup_; }

  // The pointer moves over a picture to a point of its own.
  static void MoveOver(QLabel* picture, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, picture->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Sent straight to the label, so a point outside its bounds, such as (-1, 3), still reaches it
    // as a move.
    QApplication::sendEvent(picture, &move);
  }

  static bool Grown(const QLabel* caption) {
    return caption->font().bold() && caption->font().pointSize() == 13;
  }
  static bool Resting(const QLabel* caption) {
    return !caption->font().bold() && caption->font().pointSize() == 10;
  }

  StarterServices services_;
  std::vector<int> started_;
  int popups_ = 0;
  bool imageItemShown_ = false;
  std::function<void(QMenu&)> menuChoice_;
  std::function<void(QMenu&, const QPoint&)> previousPopup_;
  std::vector<std::string> opened_;
  // Declared last and so destroyed first, while the list that its function fills still exists.
  ScopedWebLinkOpenerForTesting opener_{[this](const QUrl& url) {
    opened_.push_back(url.toLocalFile().toStdString());
    return true;
  }};
};

TEST_F(StarterWindowTest, ThePictureUnderThePointerGrowsAndTheOneLeftShrinksFirst) {
  frmStarter starter(services_);
  starter.show();
  QLabel* data = starter.Picture(kStarterData);
  QLabel* audio = starter.Picture(kStarterAudio);
  for (const int code : {0, 1, 2, 3, 4, 10, 11}) {
    EXPECT_TRUE(Resting(starter.Caption(code))) << code;
    // Not every picture has a tip, so a null one is skipped.
    if (starter.Tip(code)) EXPECT_FALSE(starter.Tip(code)->isVisible()) << code;
  }
  MoveOver(data, data->rect().center());
  EXPECT_TRUE(Grown(starter.Caption(kStarterData)));
  EXPECT_TRUE(starter.Tip(kStarterData)->isVisible());
  // Straight onto the audio picture: the data label is back before audio grows.
  MoveOver(audio, audio->rect().center());
  EXPECT_TRUE(Resting(starter.Caption(kStarterData)));
  EXPECT_FALSE(starter.Tip(kStarterData)->isVisible());
  EXPECT_TRUE(Grown(starter.Caption(kStarterAudio)));
  EXPECT_EQ(starter.Tip(kStarterAudio)->text().toStdString(),
            "Brand audio bestanden\u00A0 (.wma, .wav, .mp3) voor het maken van een audio CD.");
  // Out of its bounds the picture lets go.
  MoveOver(audio, QPoint(-1, 3));
  EXPECT_TRUE(Resting(starter.Caption(kStarterAudio)));
  EXPECT_EQ(starter.Caption(kStarterCopy)->text(), "Schijf naar schijf kopiëren");
}

TEST_F(StarterWindowTest, ALeftClickClosesTheStarterBeforeItsJobStarts) {
  for (const int code :
       {kStarterCopy, kStarterStream, kStarterImage, kStarterData, kStarterAudio, kStarterOpen}) {
    // The list outlives the round, so it is emptied to hold only this picture's job. Each round
    // also needs a new starter, because the click closes it.
    started_.clear();
    frmStarter starter(services_);
    starter.show();
    QTest::mouseClick(starter.Picture(code), Qt::LeftButton);
    EXPECT_FALSE(starter.isVisible()) << code;
    EXPECT_TRUE(started_.empty()) << "nothing runs while the starter is up";
    starter.RunChosen();
    EXPECT_EQ(started_, std::vector<int>{code});
  }
}

TEST_F(StarterWindowTest, TheRightClickMenuActsOnItsPicture) {
  frmStarter starter(services_);
  starter.show();
  // The open picture has no menu.
  QTest::mouseClick(starter.Picture(kStarterOpen), Qt::RightButton);
  EXPECT_EQ(popups_, 0);
  // Help on the stream picture opens its page.
  menuChoice_ = [&](QMenu&) { starter.mnuStarterGetHelp->trigger(); };
  QTest::mouseClick(starter.Picture(kStarterStream), Qt::RightButton);
  EXPECT_EQ(popups_, 1);
  EXPECT_FALSE(imageItemShown_);
  ASSERT_EQ(opened_.size(), 1u);
  // Only the last 20 characters are compared, which is the length of this ending; the folder
  // before it depends on where the program runs.
  EXPECT_EQ(opened_[0].substr(opened_[0].size() - 20), "/Html/StreamJob.html");
  // The whole-disc image item shows only in the image picture's menu.
  menuChoice_ = nullptr;
  QTest::mouseClick(starter.Picture(kStarterImage), Qt::RightButton);
  EXPECT_TRUE(imageItemShown_);
  EXPECT_FALSE(starter.mnuStarterBuildDCP->isVisible());
  // Start Job... starts the remembered picture's job.
  menuChoice_ = [&](QMenu&) { starter.mnuStarterStartJob->trigger(); };
  QTest::mouseClick(starter.Picture(kStarterAudio), Qt::RightButton);
  starter.RunChosen();
  EXPECT_EQ(started_, std::vector<int>{kStarterAudio});
}

TEST_F(StarterWindowTest, NotShowingAgainIsKeptInTheSettings) {
  // The setting holds -1 for on and 0 for off, and the check box shows its opposite: ticked means
  // that the starter stays away.
  Settings().ShowStarter = -1;
  frmStarter starter(services_);
  starter.show();
  EXPECT_FALSE(starter.chkStarterNoShow->isChecked());
  // Aimed near the left edge, where the box itself is. A check box reacts only on its box and
  // text, so the centre of a wide one could miss.
  QTest::mouseClick(starter.chkStarterNoShow, Qt::LeftButton, {},
                    QPoint(8, starter.chkStarterNoShow->height() / 2));
  EXPECT_EQ(Settings().ShowStarter, 0);
  QTest::mouseClick(starter.chkStarterNoShow, Qt::LeftButton, {},
                    QPoint(8, starter.chkStarterNoShow->height() / 2));
  EXPECT_EQ(Settings().ShowStarter, -1);
  EXPECT_TRUE(StarterOpen());
}

TEST(StarterHelpPages, NameEachJobPicturesPage) {
  EXPECT_EQ(StarterHelpPage(kStarterCopy), "DisctoDiscJob.html");
  EXPECT_EQ(StarterHelpPage(kStarterImage), "DiscImageJob.html");
  EXPECT_EQ(StarterHelpPage(kStarterAudio), "AudioJob.html");
  EXPECT_EQ(StarterHelpPage(kStarterOpen), "");
}

}  // namespace
}  // namespace velto
