#include "app/shell/InterfaceFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace velto {
namespace {

TEST(UiFont, ChoosesTheLocaleByTheLanguagesFirstLetter) {
  EXPECT_EQ(UiLocaleFor("Japanese", 0), kLocaleJapanese);
  EXPECT_EQ(UiLocaleFor("Traditional Chinese", 0), kLocaleChineseTraditional);
  EXPECT_EQ(UiLocaleFor("Chinese", 0), kLocaleChineseSimplified);
  EXPECT_EQ(UiLocaleFor("Korean", 0), kLocaleKorean);
  EXPECT_EQ(UiLocaleFor("Dutch", 0), 0);
  EXPECT_EQ(UiLocaleFor("Dutch", kLocaleKorean), kLocaleKorean);  // the user's own locale
  EXPECT_EQ(UiLocaleFor("", kLocaleJapanese), kLocaleJapanese);
}

TEST(UiFont, GivesEachLocaleItsFont) {
  const struct {
    int locale;
    int characterSet;
    const char* face;
    int size;
  } cases[] = {
      {kLocaleJapanese, 128,
       "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", 9},
      {kLocaleChineseTraditional, 136, "\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94", 9},
      {kLocaleChineseSimplified, 134, "\xE5\xAE\x8B\xE4\xBD\x93", 9},
      {kLocaleKorean, 129, "\xEA\xB5\xB4\xEB\xA6\xBC", 9},
      {1043, 0, "MS Sans Serif", 8},
      {0, 0, "MS Sans Serif", 8},
  };
  for (const auto& c : cases) {
    UiFont font = UiFontForLocale(c.locale);
    EXPECT_EQ(font.characterSet, c.characterSet) << c.locale;
    EXPECT_EQ(font.face, c.face) << c.locale;
    EXPECT_EQ(font.pointSize, c.size) << c.locale;
  }
}

class ApplyUiFontTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "InterfaceFontTest";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void TearDown() override { InitUiFontFor("Dutch", 0); }

  // A window with controls named as the windows name them.
  void Build() {
    button = new QPushButton(&window);
    button->setObjectName("btnOK");
    label = new QLabel(&window);
    label->setObjectName("lblStatus");
    check = new QCheckBox(&window);
    check->setObjectName("chkShow");
    other = new QLabel(&window);
    other->setObjectName("imgLogo");
    unnamed = new QLabel(&window);
  }

  QWidget window;
  QPushButton* button = nullptr;
  QLabel* label = nullptr;
  QCheckBox* check = nullptr;
  QLabel* other = nullptr;
  QLabel* unnamed = nullptr;
};

TEST_F(ApplyUiFontTest, SetsTheFontOnControlsWithAKnownPrefix) {
  Build();
  QFont before = other->font();
  InitUiFontFor("Japanese", 0);
  ApplyUiFont(&window);
  QString face = QString::fromStdString(CurrentUiFont().face);
  for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(label),
                           static_cast<QWidget*>(check)}) {
    EXPECT_EQ(control->font().family(), face) << control->objectName().toStdString();
    EXPECT_EQ(control->font().pointSize(), 9);
  }
  EXPECT_EQ(other->font(), before);
  EXPECT_EQ(unnamed->font(), before);
}

TEST_F(ApplyUiFontTest, LeavesWesternWindowsAlone) {
  Build();
  QFont before = button->font();
  InitUiFontFor("Dutch", 0);
  EXPECT_EQ(CurrentUiFont().characterSet, 0);
  ApplyUiFont(&window);
  EXPECT_EQ(button->font(), before);
  ApplyUiFont(nullptr);
}

}  // namespace
}  // namespace velto
