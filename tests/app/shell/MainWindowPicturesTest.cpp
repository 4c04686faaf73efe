/*
 * Checks the pictures of the toolbars, the status light and the drive lists. A lookup goes from a
 * key to a number and from the number to a picture, with 0 as the number of an unknown key. For
 * the drives, each combined picture is painted a second time here, a mark first and the drive over
 * it, and compared pixel by pixel with the one in the list.
 */
#include "app/shell/MainWindowPictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ShellTestApp.h"
#include "app/shell/MainWindowMenus.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

QImage Overlay(const ImageList& list, int under, int over) {
  QImage image(list.Size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and those not covered by a picture would spoil the
  // comparison.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.drawPixmap(0, 0, list.Picture(under));
  painter.drawPixmap(0, 0, list.Picture(over));
  painter.end();
  return image;
}

// Uses the format of Overlay, because QImage does not treat images of different formats as equal.
QImage Image(const QPixmap& picture) {
  return picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(MainWindowPictures, EveryToolbarButtonHasItsOwnPicture) {
  const ImageList pictures = MainToolbarPictures();
  for (const auto* buttons : {&MainToolbarButtons(), &RobotToolbarButtons()})
    for (const ToolbarButton& button : *buttons)
      if (button.kind != ToolbarButton::Separator && button.kind != ToolbarButton::DropDownItem)
        EXPECT_GT(pictures.IndexOf(button.key), 0) << button.key;
  EXPECT_EQ(pictures.IndexOf("btbNoSuchButton"), 0);
  EXPECT_TRUE(pictures.Picture(0).isNull());
  EXPECT_TRUE(pictures.Picture(pictures.Count() + 1).isNull());
}

TEST(MainWindowPictures, TheLedHasThreeDifferentStates) {
  const ImageList led = LedPictures();
  const QImage running = Image(led.Picture(led.IndexOf(kLedRunning)));
  const QImage idle = Image(led.Picture(led.IndexOf(kLedIdle)));
  const QImage busy = Image(led.Picture(led.IndexOf(kLedBusy)));
  ASSERT_FALSE(running.isNull());
  EXPECT_NE(running, idle);
  EXPECT_NE(running, busy);
  EXPECT_NE(idle, busy);
}

TEST(MainWindowPictures, DrivePicturesCombineEachJobMarkWithEachDriveInOrder) {
  struct Case {
    ImageList list;
    int designed;
    int combined;
  } cases[] = {{SmallDrivePictures(), 16, 60}, {BigDrivePictures(), 11, 30}};
  for (Case& c : cases) {
    ASSERT_EQ(c.list.Count(), c.designed);
    // Copied before the next call, which adds the combined pictures to the list itself.
    const ImageList designed = c.list;
    AddDriveJobPictures(c.list);
    ASSERT_EQ(c.list.Count(), c.designed + c.combined);
    const int drives = c.designed - kJobMarkPictures;
    // Mark i (outer) with drive j: number designed + (i - 1) * drives + (j - 6).
    for (int mark = 1; mark <= kJobMarkPictures; ++mark) {
      for (int drive = kJobMarkPictures + 1; drive <= c.designed; ++drive) {
        // With 16 designed pictures there are 10 drives, so mark 2 with drive 8 has number 16 + 10
        // + 2 = 28.
        const int number = c.designed + (mark - 1) * drives + (drive - kJobMarkPictures);
        EXPECT_EQ(Image(c.list.Picture(number)), Overlay(designed, mark, drive))
            << c.designed << " mark " << mark << " drive " << drive;
      }
    }
    // A drive of the active job's recorders looks unlike the same drive alone.
    EXPECT_NE(Image(c.list.Picture(c.designed + drives + 1)),
              Image(c.list.Picture(kJobMarkPictures + 1)));
  }
}

}  // namespace
}  // namespace velto
