/*
 * Draws the edition's pictures and checks their sizes, that something is painted and that the logo
 * follows the title. The drawing tests share one QApplication, made before the first of them.
 */
#include "app/shell/EditionPictures.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "app/shell/EditionConfig.h"

namespace velto {
namespace {

class EditionPicturesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Static because QApplication keeps a reference to argc and uses argv for as long as it lives.
    static int argc = 1;
    static char name[] = "EditionPicturesTest";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
};

// An image that is fully transparent has the right size but counts as unpainted.
bool HasPaint(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

TEST_F(EditionPicturesTest, DrawsEveryPictureAtItsSize) {
  EditionConfig edition;
  for (auto picture :
       {EditionPicture::ApplicationIcon, EditionPicture::imgCONF_LOGO,
        EditionPicture::imgCONF_WIZARD, EditionPicture::imgSureThing, EditionPicture::imgDiscus}) {
    QImage image = EditionPictureImage(picture, edition);
    EXPECT_EQ(image.size(), EditionPictureSize(picture));
    EXPECT_TRUE(HasPaint(image));
  }
  EXPECT_EQ(EditionPictureSize(EditionPicture::imgCONF_LOGO), QSize(296, 196));
  EXPECT_FALSE(ApplicationIcon().isNull());
  EXPECT_NE(EditionPictureImage(EditionPicture::imgSureThing, edition),
            EditionPictureImage(EditionPicture::imgDiscus, edition));
}

TEST_F(EditionPicturesTest, TheLogoCarriesTheEditionsTitle) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_TITLE"] = "Andere Editie 9";
  // Only the title differs between the two editions, so equal images would mean it was not drawn.
  EXPECT_NE(EditionPictureImage(EditionPicture::imgCONF_LOGO, EditionConfig()),
            EditionPictureImage(EditionPicture::imgCONF_LOGO, EditionConfig(table)));
}

}  // namespace
}  // namespace velto
