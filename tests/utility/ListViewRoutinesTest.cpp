/*
 * Tests the list routines, which reach a Qt list through an integer handle, and the handles
 * themselves. WindowHandle turns a widget into a number, and the routines turn it back and act on
 * the cells or the focus. Results are checked both through the routines and on the widgets
 * directly, so that matching mistakes in reading and writing cannot hide each other. Unknown
 * handles and cells must give empty texts or 0.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTreeWidget>
#include <cstring>
#include <string>

#include "TestApplication.h"
#include "utility/QzSub.h"
#include "utility/WindowHandles.h"

namespace {

using velto::qzsub::WindowHandle;

class ListViewTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { velto::testing::EnsureApplication(); }
  void SetUp() override {
    tracks.setColumnCount(3);
    // The tree takes ownership of each item through its constructor argument.
    for (const char* name : {"01 - intro.wav", "02 - song.wav"})
      new QTreeWidgetItem(&tracks, {name, "Audio", "00:02"});
  }
  std::string Cell(int item, int subItem) {
    char text[QZSUB_LV_TEXT_SIZE + 4];
    // Fills the buffer and four bytes past it, so that a missing NUL or a write beyond
    // QZSUB_LV_TEXT_SIZE shows up in every test that reads a cell.
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(GetLVItemText(WindowHandle(&tracks), item, subItem, text), 0);
    EXPECT_EQ(std::string(text + QZSUB_LV_TEXT_SIZE, 4), "####");
    return text;
  }
  QTreeWidget tracks;
};

TEST_F(ListViewTest, CellsAreReadAndWrittenByRowAndColumn) {
  EXPECT_EQ(Cell(1, 0), "02 - song.wav");
  EXPECT_EQ(Cell(0, 2), "00:02");
  EXPECT_EQ(SetLVItemText(WindowHandle(&tracks), 1, 2, "03:15"), 1);
  EXPECT_EQ(tracks.topLevelItem(1)->text(2), "03:15");
  EXPECT_EQ(Cell(1, 2), "03:15");
  // No such cell, no such list.
  EXPECT_EQ(Cell(5, 0), "");
  EXPECT_EQ(SetLVItemText(WindowHandle(&tracks), 5, 0, "x"), 0);
  EXPECT_EQ(SetLVItemText(987654, 0, 0, "x"), 0);
  // Starts with old text to show that a failed read clears the buffer as well.
  char text[QZSUB_LV_TEXT_SIZE] = "old";
  EXPECT_EQ(GetLVItemText(987654, 0, 0, text), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(ListViewTest, TextsStopAt1023Characters) {
  const std::string longText(1500, 'e');
  EXPECT_EQ(SetLVItemText(WindowHandle(&tracks), 0, 1, longText.c_str()), 1);
  // The cut counts characters when writing, while the read below is bound by bytes.
  EXPECT_EQ(tracks.topLevelItem(0)->text(1).size(), 1023);
  tracks.topLevelItem(0)->setText(1, QString(1500, QChar(0x00E9)));  // two bytes each in UTF-8
  const std::string read = Cell(0, 1);
  // 1023 bytes remain beside the NUL, which hold 511 characters of two bytes, or 1022 bytes. A
  // half character must not fill the last byte.
  EXPECT_EQ(read.size(), 1022u);  // whole characters within the 1024-byte buffer
}

TEST_F(ListViewTest, RemovingTheFocusKeepsTheSelection) {
  QListWidget list;
  list.addItems({"a", "b", "c"});
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  list.setCurrentRow(1);
  ASSERT_TRUE(list.item(1)->isSelected());
  EXPECT_EQ(RemoveLVFocus(WindowHandle(&list)), 1);
  // The current item and the selection are separate in Qt, so clearing one must not go through a
  // call that resets both.
  EXPECT_FALSE(list.currentIndex().isValid());
  EXPECT_TRUE(list.item(1)->isSelected());
  EXPECT_EQ(RemoveLVFocus(0), 0);
}

TEST(WindowHandleTest, AHandleNamesItsWidgetForItsLifeOnly) {
  velto::testing::EnsureApplication();
  // Made on the heap so that it can be destroyed while its handle is still in use.
  auto* first = new QWidget;
  QWidget second;
  const std::int32_t handle = WindowHandle(first);
  EXPECT_GT(handle, 0);
  EXPECT_EQ(WindowHandle(first), handle);
  EXPECT_NE(WindowHandle(&second), handle);
  EXPECT_EQ(velto::qzsub::WindowFromHandle(handle), first);
  delete first;
  // A deleted widget's handle gives null and no dangling pointer. Zero likewise stands for no
  // widget in both directions.
  EXPECT_EQ(velto::qzsub::WindowFromHandle(handle), nullptr);
  EXPECT_EQ(WindowHandle(nullptr), 0);
  EXPECT_EQ(velto::qzsub::WindowFromHandle(0), nullptr);
}

}  // namespace
