/*
 * Checks that FillComboFromList replaces an editable combo box's items with the list's non-empty
 * entries, in their order, and leaves the text the user typed alone.
 */
#include "app/shell/ComboLists.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include "ShellTestApp.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

TEST(ComboLists, RefillKeepsTheTextAndSkipsEmptyEntries) {
  QComboBox combo;
  combo.setEditable(true);
  combo.addItem("old");
  combo.setCurrentText("/typed/by/user.iso");
  FillComboFromList(RecentList{"/a.iso", "", "/b.iso"}, &combo);
  ASSERT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.itemText(0), "/a.iso");
  EXPECT_EQ(combo.itemText(1), "/b.iso");
  EXPECT_EQ(combo.currentText(), "/typed/by/user.iso");
}

}  // namespace
}  // namespace velto
