/*
 * Checks the drive list at two levels: the plain rows computed from a DriveTable, and the tree
 * widget of a real main window. The window tests share one table of three drives, act through the
 * window's view commands or free functions such as SetDriveStatus and UpdateDriveIcons, and read
 * cells and picture roles back from the widget. Tests that look at rows fill the list first,
 * because the row helpers find a drive's row by the ListPosition kept in the table. Jobs opened by
 * a test supply the recorder and reader roles that the pictures show.
 */
#include "app/engine/DriveList.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "DriveTestSupport.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/engine/DriveSelection.h"
#include "app/shell/AppSettings.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MainWindow.h"

namespace velto {
namespace {

// The call runs while globals are initialised, before any test starts. Nothing reads the pointer
// afterwards, hence maybe_unused.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using testing::TestDrive;

// Two recorders on host 1 (the second inside a robot) and a reader on host 2.
DriveTable ThreeDrives() {
  // The order of the Add calls fixes the table indexes used by the tests: 0 is the recorder with
  // letter E, 1 the robot drive, 2 the reader.
  DriveTable table;
  TestDrive first;
  first.letter = 'E';
  DriveInfo recorder = first.Info();
  recorder.LinkTech = 8192;
  recorder.CdTextLevel = 2;
  table.Add(recorder, KindDvdRw);
  TestDrive robot;
  robot.target = 1;
  robot.robotIndex = 1;
  table.Add(robot.Info(), KindDvdRw);
  TestDrive reader;
  reader.host = 2;
  reader.model = 8000;
  reader.name = "Lumira DVD-ROM LD-1648";
  reader.icon = kIconReader;
  DriveInfo readerInfo = reader.Info();
  readerInfo.TypeText = "CD-ROM";
  readerInfo.Firmware = "1.20";
  table.Add(readerInfo, KindReader);
  return table;
}

std::vector<int> BaseIcons(const std::vector<DriveListRow>& rows) {
  std::vector<int> icons;
  for (const DriveListRow& row : rows) icons.push_back(row.baseIcon);
  return icons;
}

std::vector<int> DrivesOf(const std::vector<DriveListRow>& rows) {
  std::vector<int> drives;
  for (const DriveListRow& row : rows) drives.push_back(row.drive);
  return drives;
}

// The variant is the base picture plus 1, and it depends on the row order, not on the drive. In
// table order the hosts are 1, 1, 2, so drive 1 gets the variant; reversed they are 2, 1, 1, so
// drive 0 gets it.
TEST(DriveListRows, ADriveOnTheHostOfTheRowAboveShowsTheVariantPicture) {
  const DriveTable table = ThreeDrives();
  const auto inOrder = DriveListRows(table, false, false);
  EXPECT_EQ(DrivesOf(inOrder), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(BaseIcons(inOrder), (std::vector<int>{kIconDvdRw, kIconDvdRw + 1, kIconReader}));

  const auto reversed = DriveListRows(table, false, true);
  EXPECT_EQ(DrivesOf(reversed), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(BaseIcons(reversed), (std::vector<int>{kIconReader, kIconDvdRw, kIconDvdRw + 1}));
}

// Details puts the address in column 0 and the name in a column of its own, while large icons join
// both in column 0. A robot drive shows its robot's name there in either view.
TEST(DriveListRows, ColumnsInDetailsAndLargeIcons) {
  const DriveTable table = ThreeDrives();
  const auto details = DriveListRows(table, false, false);
  using Columns = std::array<std::string, kDriveColumnCount>;
  // The last text follows from link technology 8192 and CD text level 2 set in ThreeDrives.
  EXPECT_EQ(details[0].columns,
            (Columns{"Host:1 ID:0 (E:)", "", "Optivex DVR-2216A", "DVD-RW - 2216", "2.05",
                     "BURN-Proof, CD-tekst lezen/schrijven"}));
  EXPECT_EQ(details[1].columns[0], "Media Courier");
  EXPECT_EQ(details[2].columns[3], "CD-ROM - SS");

  const auto large = DriveListRows(table, true, false);
  EXPECT_EQ(large[0].columns[0], "Optivex DVR-2216A Host:1 ID:0 (E:)");
  EXPECT_EQ(large[1].columns[0], "Media Courier");
  EXPECT_EQ(large[2].columns[0], "Lumira DVD-ROM LD-1648 Host:2 ID:0");
}

// A key is the drive index padded to at least two digits, then a D. Reading accepts more digits,
// so "104D" gives 104; a missing number, another final letter, a sign or a non-digit gives -1.
TEST(DriveListKeys, TwoDigitsAndD) {
  EXPECT_EQ(DriveListKey(3), "03D");
  EXPECT_EQ(DriveListKey(27), "27D");
  EXPECT_EQ(DriveOfListKey("03D"), 3);
  EXPECT_EQ(DriveOfListKey("104D"), 104);
  for (const char* bad : {"", "D", "03J", "0xD", "-1D", "03"}) EXPECT_EQ(DriveOfListKey(bad), -1);
}

// ---- the list of a real main window -----------------------------------------

class MainDriveList : public testing::DriveJobsTest {
protected:
  // The settings, the table and the window's hooks are all in place before Load runs, so loading
  // sees the three drives and this FillDriveList. The commands are attached last, to a window that
  // is already loaded.
  void SetUp() override {
    DriveJobsTest::SetUp();
    ApplySettingsDefaults(Settings(), Edition(), temp.Path());
    Settings().TempFolder = temp.Path();
    Settings().ReverseDriveSort = 0;
    Drives() = ThreeDrives();
    main = std::make_unique<frmMain>();
    main->Hooks().systemTempFolder = [] { return std::string(); };
    main->Hooks().fillDriveList = FillDriveList;
    main->Load(true);
    AttachMainCommands(main.get());
  }
  void TearDown() override {
    // Detached while the window still exists, so the commands are not left with a pointer to a
    // destroyed window.
    AttachMainCommands(nullptr);
    windows_.clear();  // before the document area that shows their widgets
    main.reset();
    DriveJobsTest::TearDown();
  }

  QTreeWidget& List() { return *main->lvwDrives; }
  // ListPosition counts from 1 and topLevelItem from 0. The list must hold the drive's row, since
  // topLevelItem returns null for an index outside the list and the result is dereferenced.
  QTreeWidgetItem& Row(int drive) { return *List().topLevelItem(Drives()[drive].ListPosition - 1); }
  std::string Cell(int drive, int column) { return Row(drive).text(column).toStdString(); }
  int SmallPicture(int drive) { return Row(drive).data(0, kSmallPictureRole).toInt(); }
  int BigPicture(int drive) { return Row(drive).data(0, kBigPictureRole).toInt(); }
  // Makes the job's window the document area's active window.
  void Activate(int slot) {
    QWidget* widget = &DriveWindowOf(slot).widget;
    // Once a widget is in the document area, its parent is the sub-window. A second call for the
    // same slot therefore reuses that frame instead of wrapping the widget again.
    auto* frame = qobject_cast<QMdiSubWindow*>(widget->parentWidget());
    if (!frame) {
      frame = main->MdiArea()->addSubWindow(widget);
      frame->show();
    }
    main->MdiArea()->setActiveSubWindow(frame);
  }
  // Clearing first makes the selection exactly the given drives, whatever was selected before.
  void Select(std::initializer_list<int> drives) {
    List().clearSelection();
    for (int drive : drives) Row(drive).setSelected(true);
  }

  testing::ScopedDataFolder data;
  testing::TempFolder temp;
  std::unique_ptr<frmMain> main;
};

TEST_F(MainDriveList, TheViewCommandsFillTheListFromTheTable) {
  main->ShowDetails();
  ASSERT_EQ(List().topLevelItemCount(), 3);
  for (int drive = 0; drive < 3; ++drive) {
    EXPECT_EQ(Drives()[drive].ListPosition, drive + 1);
    EXPECT_EQ(DriveOfRow(&Row(drive)), drive);
  }
  EXPECT_EQ(Cell(0, 0), "Host:1 ID:0 (E:)");
  EXPECT_EQ(Cell(2, 4), "1.20");
  // Small pictures number 6 + base + role. Drive 1 sits below a drive of its own host, so its base
  // is kIconDvdRw + 1, and without a job its role adds nothing.
  EXPECT_EQ(SmallPicture(1), 6 + kIconDvdRw + 1);
  // Large pictures number 6 + (base + role + 1) / 2 in integer division, so two neighbouring small
  // numbers can share one: bases 1 and 2 both give 7.
  EXPECT_EQ(BigPicture(1), 6 + (kIconDvdRw + 2) / 2);

  main->ToggleReverseOrder();
  EXPECT_EQ(Drives()[2].ListPosition, 1);
  EXPECT_EQ(DriveOfRow(List().topLevelItem(0)), 2);
  EXPECT_EQ(SmallPicture(0), 6 + kIconDvdRw + 1);  // now below a drive of its host
  EXPECT_EQ(SmallPicture(1), 6 + kIconDvdRw);
}

TEST_F(MainDriveList, EveryRoleOfEveryDriveKindHasItsPicture) {
  // The lists hold the job marks, the drive kinds and every kind over every
  // mark; the highest role of the last kind is the last picture of each.
  EXPECT_EQ(SmallDrivePicture(kIconReader, kRoleNone), 7);
  EXPECT_EQ(BigDrivePicture(kIconReader, kRoleNone), 7);
  // The highest number equals Count(), so pictures are numbered from 1. A kind or role added
  // without its pictures breaks this equality.
  EXPECT_EQ(SmallDrivePicture(kIconDvdRw + 1, kRoleOtherReaderAndRecorder),
            main->imlSmallDrives.Count());
  EXPECT_EQ(BigDrivePicture(kIconDvdRw + 1, kRoleOtherReaderAndRecorder),
            main->imlBigDrives.Count());
}

TEST_F(MainDriveList, StatusTextsAreShownInTheFormOfTheView) {
  Drives()[0].StatusText = "Bezig met opnemen";
  Drives()[1].StatusText = "Gereed";
  main->ShowDetails();
  EXPECT_EQ(Cell(0, 1), "Bezig met opnemen");
  EXPECT_EQ(Cell(0, 0), "Host:1 ID:0 (E:)");

  main->ShowLargeIcons();
  // With a status, the large icon caption drops the address and appends the status in parentheses.
  // The table keeps the bare text, so switching views can rebuild either form.
  EXPECT_EQ(Cell(0, 0), "Optivex DVR-2216A (Bezig met opnemen)");
  EXPECT_EQ(Cell(1, 0), "Media Courier (Gereed)");
  EXPECT_EQ(Cell(2, 0), "Lumira DVD-ROM LD-1648 Host:2 ID:0");
  EXPECT_EQ(Drives()[0].StatusText, "Bezig met opnemen");

  SetDriveStatus(0, "");
  SetDriveStatus(1, "");
  EXPECT_EQ(Cell(0, 0), "Optivex DVR-2216A Host:1 ID:0 (E:)");
  EXPECT_EQ(Cell(1, 0), "Media Courier");
}

TEST_F(MainDriveList, TheSameStatusTwiceWritesTheRowOnce) {
  main->ShowDetails();
  SetDriveStatus(2, "Niet gereed");
  EXPECT_EQ(Cell(2, 1), "Niet gereed");
  // The foreign text is a probe: it survives a repeated status only if the row is not written
  // again, and a different status replaces it.
  Row(2).setText(1, QStringLiteral("overschreven"));
  SetDriveStatus(2, "Niet gereed");
  EXPECT_EQ(Cell(2, 1), "overschreven");
  SetDriveStatus(2, "Gereed");
  EXPECT_EQ(Cell(2, 1), "Gereed");
}

TEST_F(MainDriveList, TheStatusColumnWidensToShowEachStatusWhole) {
  main->ShowDetails();
  const std::string status = "Bezig met wachten totdat station gereed is...";
  const int needed = List().fontMetrics().horizontalAdvance(QString::fromStdString(status));
  // Without this check the test could pass although nothing had widened the column.
  ASSERT_LT(List().columnWidth(1), needed) << "the column starts narrower than the text";
  SetDriveStatus(0, status);
  EXPECT_GE(List().columnWidth(1), needed);
  // A column the user widened stays as wide.
  List().setColumnWidth(1, needed + 200);
  SetDriveStatus(0, "OK");
  EXPECT_EQ(List().columnWidth(1), needed + 200);
}

TEST_F(MainDriveList, AStatusForARowThatIsGoneIsKeptForTheNextFilling) {
  main->ShowDetails();
  List().clear();  // as a rescan does before the new table is shown
  // No row exists now, so the status can only go into the table, from where the next ShowDetails
  // writes it to the new row. Index 7 is outside the table of three and must be tolerated too.
  SetDriveStatus(1, "Bezig");
  SetDriveStatus(7, "geen station");
  EXPECT_EQ(Drives()[1].StatusText, "Bezig");
  main->ShowDetails();
  EXPECT_EQ(Cell(1, 1), "Bezig");
}

TEST_F(MainDriveList, PicturesMarkTheDrivesOfTheActiveAndTheOtherJobs) {
  const int data = OpenDriveJob(JobKindData);
  SetRecorders(data, {0});
  const int copy = OpenDriveJob(JobKindCopy);
  SetRecorders(copy, {1});
  Jobs().Record(copy).Reader = 2;
  Activate(copy);
  // Activated last, so the data job counts as active when the list is filled and the copy job's
  // drives get the "other" roles.
  Activate(data);

  main->ShowDetails();
  EXPECT_EQ(SmallPicture(0), 6 + kIconDvdRw + kRoleActiveRecorder);
  EXPECT_EQ(SmallPicture(1), 6 + kIconDvdRw + 1 + kRoleOtherRecorder);
  EXPECT_EQ(SmallPicture(2), 6 + kIconReader + kRoleOtherReader);
  EXPECT_EQ(BigPicture(2), 6 + (kIconReader + kRoleOtherReader + 1) / 2);

  // The argument names the job to treat as active, whatever window is in front; -1 means none, so
  // the drives of all jobs then get "other" roles.
  UpdateDriveIcons(copy);
  EXPECT_EQ(SmallPicture(0), 6 + kIconDvdRw + kRoleOtherRecorder);
  EXPECT_EQ(SmallPicture(2), 6 + kIconReader + kRoleActiveReader);

  UpdateDriveIcons(-1);
  EXPECT_EQ(SmallPicture(2), 6 + kIconReader + kRoleOtherReader);
  CloseJob(copy);
  CloseJob(data);
  UpdateDriveIcons(-1);
  EXPECT_EQ(SmallPicture(0), 6 + kIconDvdRw);
}

TEST_F(MainDriveList, SelectedRowsBecomeTheActiveJobsRecordersAndReader) {
  main->ShowDetails();
  Settings().DriveMixing = kMixSameModel;
  const int slot = OpenDriveJob(JobKindCopy);
  Activate(slot);

  // Selected in the order 2, 0 but returned in table order. Drive 0 is thus tried first and
  // becomes the recorder that drive 2 is refused against.
  Select({2, 0});
  EXPECT_EQ(SelectedDrives(), (std::vector<int>{0, 2}));
  testing::ScriptedAnswers answers;
  answers.ExpectMessage(
      "De CD-recorders die tegelijkertijd werken aan dezelfde taak moeten van hetzelfde type "
      "zijn.",
      0);
  ToggleJobRecorder();  // the reader on host 2 is of another model
  EXPECT_EQ(RecordersOf(slot), (std::vector<int>{0}));
  EXPECT_EQ(DriveWindowOf(slot).driveString.text().toStdString(), "1 recorder(s)");
  EXPECT_EQ(SmallPicture(0), 6 + kIconDvdRw + kRoleActiveRecorder);

  Select({2});
  ToggleJobReader();
  EXPECT_EQ(Jobs().Record(slot).Reader, 2);
  EXPECT_EQ(SmallPicture(2), 6 + kIconReader + kRoleActiveReader);
  EXPECT_EQ(DriveWindowOf(slot).reader.text().toStdString(),
            "Host:2 ID:0 - Lumira DVD-ROM LD-1648");

  List().clearSelection();
  ToggleJobReader();  // nothing selected: nothing changes
  EXPECT_EQ(Jobs().Record(slot).Reader, 2);
}

TEST_F(MainDriveList, WithoutAnOpenJobTheCommandsDoNothing) {
  main->ShowDetails();
  Select({0});
  ToggleJobRecorder();
  ToggleJobReader();
  // Slot 1, the first slot, still has the values of an unused record: no recorders and reader -1.
  EXPECT_EQ(Jobs().Record(1).RecorderCount, 0);
  EXPECT_EQ(Jobs().Record(1).Reader, -1);
}

}  // namespace
}  // namespace velto
