// The supported drives window and the drive tuning dialogs on the bench, as
// the operator uses them: the engine's table listed, searched, sorted and
// copied; drive values switched, kept or discarded; the restart offered but
// never done.

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "ScriptedAnswers.h"
#include "ToolsBench.h"
#include "app/tools/DriveSupportWindow.h"
#include "app/tools/DrivesSettingDialogs.h"
#include "platform/win/Registry.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* const environment = testing::RegisterEngineTestApp();

class DriveToolWindows : public testing::ToolsOnTheBench {
protected:
  // The models the engine lists, without the entries it marks as none.
  int SupportedModels() {
    int count = 0;
    for (int index = 0;; ++index) {
      std::int32_t flags = 0;
      if (engine_.QzSupportedUnit(index, &flags, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr) != 1)
        return count;
      if (flags != 255) ++count;
    }
  }

  static std::string Selected(const QTreeWidget* list, int column) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? std::string() : selected.first()->text(column).toStdString();
  }

  // A point on the row's first column (a row is wider than the window).
  static QPoint InFirstColumn(const QTreeWidget* list, int row) {
    return QPoint(8, list->visualItemRect(list->topLevelItem(row)).center().y());
  }

  static void Type(QLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
  }
};

TEST_F(DriveToolWindows, SupportedDrivesAreListedSearchedAndCopied) {
  frmDriveSupport window(engine_, true, nullptr);
  window.show();
  EXPECT_FALSE(window.lblTotal->isVisible());
  ASSERT_TRUE(testing::RunEventsUntil([&] { return window.lblTotal->isVisible(); }));
  const int models = SupportedModels();
  ASSERT_GT(models, 3);
  EXPECT_EQ(window.lvwDrives->topLevelItemCount(), models);
  EXPECT_EQ(window.lblTotal->text().toStdString(),
            "Total number of supported drives: " + std::to_string(models));
  EXPECT_EQ(window.lvwDrives->currentItem(), window.lvwDrives->topLevelItem(0));
  EXPECT_EQ(window.sbrPanel1->text().left(13), "Brand (Hex): ");

  // An empty or blank find text offers no search; Enter does nothing.
  EXPECT_FALSE(window.btbFind->isEnabled());
  Type(window.txtFind, "   ");
  EXPECT_FALSE(window.btbFind->isEnabled());
  QTest::keyClick(window.txtFind, Qt::Key_Return);
  EXPECT_TRUE(window.isVisible());

  // A clicked row that matches is found itself first; the next search moves on.
  QTreeWidget* list = window.lvwDrives;
  int first = -1, second = -1;
  for (int a = 0; a < models && second < 0; ++a)
    for (int b = a + 1; b < models && second < 0; ++b)
      if (list->topLevelItem(a)->text(0) == list->topLevelItem(b)->text(0)) first = a, second = b;
  ASSERT_GE(second, 0) << "no brand with two models";
  const QString brand = list->topLevelItem(first)->text(0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, InFirstColumn(list, first));
  Type(window.txtFind, brand.toLower());
  ASSERT_TRUE(window.btbFind->isEnabled());
  QTest::keyClick(window.txtFind, Qt::Key_Return);
  EXPECT_EQ(list->selectedItems().first(), list->topLevelItem(first));
  EXPECT_TRUE(window.sbrPanel1->text().contains("Model (Hex): "));
  QTest::mouseClick(window.btbFind, Qt::LeftButton);
  EXPECT_EQ(list->selectedItems().first()->text(0), brand);
  EXPECT_NE(list->selectedItems().first(), list->topLevelItem(first));
  // A model only one row has is selected again at every search.
  QTreeWidgetItem* last = list->topLevelItem(models - 1);
  Type(window.txtFind, last->text(1).left(16));
  for (int search = 0; search < 2; ++search) {
    QTest::mouseClick(window.btbFind, Qt::LeftButton);
    EXPECT_EQ(Selected(list, 1), last->text(1).toStdString()) << "search " << search;
  }

  // Sorting turns round at every click on a header.
  QTest::mouseClick(window.lvwDrives->header()->viewport(), Qt::LeftButton, {},
                    QPoint(window.lvwDrives->header()->sectionViewportPosition(1) + 5, 5));
  const std::string firstAscending = window.lvwDrives->topLevelItem(0)->text(1).toStdString();
  QTest::mouseClick(window.lvwDrives->header()->viewport(), Qt::LeftButton, {},
                    QPoint(window.lvwDrives->header()->sectionViewportPosition(1) + 5, 5));
  const std::string lastDescending =
      window.lvwDrives->topLevelItem(models - 1)->text(1).toStdString();
  EXPECT_EQ(firstAscending, lastDescending);

  // The copies follow the list's order.
  QTest::mouseClick(window.cmdCopyShort, Qt::LeftButton);
  const QString shortCopy = QApplication::clipboard()->text();
  EXPECT_EQ(shortCopy.count("\r\n"), models);
  EXPECT_TRUE(shortCopy.startsWith(window.lvwDrives->topLevelItem(0)->text(0) + "," +
                                   window.lvwDrives->topLevelItem(0)->text(1) + ","));
  QTest::mouseClick(window.cmdCopyLong, Qt::LeftButton);
  const QString longCopy = QApplication::clipboard()->text();
  EXPECT_EQ(longCopy.count("\r\n"), models);
  EXPECT_EQ(longCopy.section("\r\n", 0, 0).count(','), 14 + window.lvwDrives->topLevelItem(0)
                                                                 ->text(14)
                                                                 .count(','));
  QTest::mouseClick(window.btnOK, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(DriveToolWindows, NineXValuesChangeOnlyWhereTheyDifferAndCancellingAsks) {
  testing::ScriptedAnswers answers;
  frmDrivesSetting9598 dialog(Drives(), false, nullptr);
  dialog.show();
  QTreeWidget* list = dialog.lvwDrvSet;
  ASSERT_EQ(list->topLevelItemCount(), Drives().DriveCount());
  // Drives the registry does not list show the defaults.
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    EXPECT_EQ(list->topLevelItem(row)->text(1), "ON");
    EXPECT_EQ(list->topLevelItem(row)->text(2), "OFF");
    EXPECT_EQ(list->topLevelItem(row)->text(3), "OFF");
  }
  EXPECT_FALSE(dialog.btnValue[0][0]->isEnabled());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, InFirstColumn(list, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, InFirstColumn(list, 1));
  ASSERT_EQ(list->selectedItems().size(), 2);
  ASSERT_TRUE(dialog.btnValue[0][0]->isEnabled());

  // Disconnect is on already: nothing changes, nothing to save.
  QTest::mouseClick(dialog.btnValue[0][0], Qt::LeftButton);
  EXPECT_FALSE(dialog.Changed());
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  EXPECT_FALSE(dialog.btnReboot->isEnabled());

  QTest::mouseClick(dialog.btnValue[1][0], Qt::LeftButton);
  EXPECT_TRUE(dialog.Changed());
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  EXPECT_TRUE(dialog.btnReboot->isEnabled());
  EXPECT_EQ(list->topLevelItem(0)->text(2), "ON");
  EXPECT_EQ(list->topLevelItem(1)->text(2), "ON");
  if (list->topLevelItemCount() > 2) EXPECT_EQ(list->topLevelItem(2)->text(2), "OFF");

  // Cancelling after a change asks; No keeps the dialog and its values.
  answers.ExpectMessage("ongedaan wilt maken", 1);
  QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(list->topLevelItem(0)->text(2), "ON");
  // A restart answered No saves nothing and stays.
  answers.ExpectMessage("opnieuw wilt opstarten", 1);
  QTest::mouseClick(dialog.btnReboot, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  // Saving closes without a question.
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.Changed());
}

TEST_F(DriveToolWindows, NtAutoInsertSwitchIsWrittenOnlyWhenTheRestartIsConfirmed) {
  testing::ScriptedAnswers answers;
  const char* const service = "SYSTEM\\CurrentControlSet\\Services\\Cdrom";
  {
    // Without the CD-ROM service's key the switch shows on.
    frmDrivesSettingNT dialog(nullptr);
    EXPECT_TRUE(dialog.optOn->isChecked());
  }
  win::HKEY key = 0;
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, service, &key), win::ERROR_SUCCESS);
  const std::uint32_t off = 0;
  ASSERT_EQ(win::RegSetValueEx(key, "Autorun", win::REG_DWORD, &off, sizeof off),
            win::ERROR_SUCCESS);
  const auto autorun = [&] {
    std::uint32_t value = 99, size = sizeof value;
    win::RegQueryValueEx(key, "Autorun", nullptr, &value, &size);
    return value;
  };

  frmDrivesSettingNT dialog(nullptr);
  dialog.show();
  EXPECT_TRUE(dialog.optOff->isChecked());
  EXPECT_FALSE(dialog.btnRestart->isEnabled());
  // Choosing the option already loaded still offers the restart.
  QTest::mouseClick(dialog.optOff, Qt::LeftButton);
  EXPECT_TRUE(dialog.btnRestart->isEnabled());
  QTest::mouseClick(dialog.optOn, Qt::LeftButton);

  answers.ExpectMessage("opnieuw wilt opstarten", 1);
  QTest::mouseClick(dialog.btnRestart, Qt::LeftButton);
  EXPECT_EQ(autorun(), 0u);
  EXPECT_TRUE(dialog.isVisible());

  answers.ExpectMessage("opnieuw wilt opstarten", 0).ExpectMessage("Start de computer opnieuw op",
                                                                    0);
  QTest::mouseClick(dialog.btnRestart, Qt::LeftButton);
  EXPECT_EQ(autorun(), 1u);
  EXPECT_FALSE(dialog.isVisible());
  win::RegCloseKey(key);
}

}  // namespace
}  // namespace velto
