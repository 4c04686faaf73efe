// The data job window offscreen on real files: loading the entries, the
// list routines Start calls, every Edit command the window answers, drops,
// the volume label and the multisession choice. Questions and dialogs are
// answered by script.

#include "app/editors/DataJobWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUrl>

#include <filesystem>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/editors/CapacityBar.h"
#include "app/editors/JobFrame.h"
#include "app/editors/ModifyFolderDialog.h"
#include "app/engine/DataEstimate.h"
#include "app/shell/EditionConfig.h"

namespace velto {
namespace {

// The call in the initialiser does the registering, during static initialisation. The pointer is
// kept only because a namespace-scope call needs something to initialise, and nothing reads it,
// hence the attribute.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

using testing::ScriptedAnswers;

// Each test opens a job on real files under files_, drives the window through its commands or
// widgets, and then compares three views of the same data: the entry lines in the job record, the
// totals in the run state and the rows of the list. A change that updates one view and forgets
// another shows up here.
class DataJobWindow : public testing::JobWindowTest {
protected:
  void SetUp() override {
    JobWindowTest::SetUp();
    JobExecutionHooks().goEvents = [](int) {};
    // The expected lines such as "/1.txt|...|" hold only in this mode. Tests of the other modes
    // change the setting themselves.
    Settings().DropMode = kDropPartialPath;
    root_ = files_.Path();
    // music: 2 files (2 KB, 6 KB) and one subfolder with a 2 KB file.
    files_.Write("music/a.mp3", std::string(100, 'a'));
    // Sizes count in whole 2 KB sectors: 5000 bytes need three sectors, so 6 KB, while 100 and 10
    // bytes take 2 KB each. That makes 10 KB for the music folder. The 3000-byte documents need
    // two sectors, so 4 KB.
    files_.Write("music/b.mp3", std::string(5000, 'b'));
    files_.Write("music/live/c.mp3", std::string(10, 'c'));
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
      files_.Write(std::string("docs/") + name, std::string(3000, 'd'));  // 4 KB each
  }

  // The count is derived from the list with the window's own line splitter, so the two agree at
  // load. A test that wants them to disagree has to fill the record through OpenJob itself.
  frmJobData& OpenData(const std::string& entryList = {}) {
    return OpenJob<frmJobData>(JobKindData, [&](JobRecord& record) {
      record.EntryList = entryList;
      record.EntryCount = static_cast<std::int32_t>(SplitEntryLines(entryList).size());
      record.VolumeLabel = "<DATE_TIME>";
    });
  }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  // One entry line as the partial path mode writes it: disc path, source, a bar after each, then
  // CR LF. DocLine(2) gives "/2.txt|<root>/docs/2.txt|" and the line end.
  std::string DocLine(int n) const {
    const std::string name = std::to_string(n) + ".txt";
    return "/" + name + "|" + Path("docs/" + name) + "|\r\n";
  }
  std::string FiveDocs() const {
    std::string list;
    for (int n = 1; n <= 5; ++n) list += DocLine(n);
    return list;
  }
  // Reads the keys in the order the rows stand on screen. A key is the 1-based number of the
  // entry's line in EntryList, so after sorting the result is no longer ascending, but each key
  // must still point to its own line.
  static std::vector<int> Keys(const frmJobData& window) {
    std::vector<int> keys;
    for (int row = 0; row < window.lvwDList()->topLevelItemCount(); ++row)
      keys.push_back(window.lvwDList()->topLevelItem(row)->data(0, kEntryKeyRole).toInt());
    return keys;
  }
  // The row must exist: topLevelItem gives null for a row out of range, and that would be
  // dereferenced here.
  static std::string Cell(const frmJobData& window, int row, int column) {
    return window.lvwDList()->topLevelItem(row)->text(column).toStdString();
  }
  static int Icon(const frmJobData& window, int row) {
    return window.lvwDList()->topLevelItem(row)->data(0, kEntryIconRole).toInt();
  }
  // Takes zero-based screen rows, not keys. The old selection is cleared first, so that a command
  // acts on exactly the rows named.
  static void Select(frmJobData& window, std::initializer_list<int> rows) {
    window.lvwDList()->clearSelection();
    for (const int row : rows) window.lvwDList()->topLevelItem(row)->setSelected(true);
  }
  // Returns a reference to the live state, so calling it again after a command shows the new
  // totals.
  static const JobRunState& State(const frmJobData& window) {
    return Jobs().RunState(window.Slot());
  }
  static const JobRecord& Job(const frmJobData& window) { return Jobs().Record(window.Slot()); }

  void TearDown() override {
    // A test may install a service that captures its own local variables by reference. Those are
    // gone once the test body ends, so the services go back to their defaults before the base
    // class tears down the rest.
    DataJobServices() = DataJobHost{};
    JobWindowTest::TearDown();
  }

  // An unexpected question fails the test rather than waiting for a click.
  ScriptedAnswers answers;
  testing::TempFolder files_;
  std::string root_;
};

// Covers the three kinds of entry in one list: a folder, a single file and a source that does not
// exist.
TEST_F(DataJobWindow, LoadingBuildsTheListAndTheTotals) {
  auto& window = OpenData("/music/*.*|" + Path("music/*.*") + "|\r\n" + DocLine(1) + "/gone.txt|" +
                          Path("gone.txt") + "|\r\n");
  const int slot = window.Slot();
  QTreeWidget* list = window.lvwDList();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(Keys(window), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Cell(window, 0, kColumnDiscPath), " /music/*.*")
      << "a folder's text starts with a blank";
  EXPECT_EQ(Cell(window, 0, kColumnSource), Path("music/*.*"));
  // The leading blanks are part of the cell's text, so the comparison has to include them.
  EXPECT_EQ(Cell(window, 0, kColumnFolders), "      1");
  EXPECT_EQ(Cell(window, 0, kColumnFiles), "      3");
  EXPECT_EQ(Cell(window, 0, kColumnSize), "      10KB");
  EXPECT_EQ(Icon(window, 0), kEntryIconFolder);
  EXPECT_EQ(Cell(window, 1, kColumnDiscPath), "/1.txt");
  EXPECT_EQ(Icon(window, 1), kEntryIconFile);
  // A missing source: blanks and the exclamation mark.
  EXPECT_EQ(Icon(window, 2), kEntryIconMissing);
  EXPECT_EQ(Cell(window, 2, kColumnFiles), " ");
  EXPECT_EQ(Cell(window, 2, kColumnSize), " ");

  // The folder brings 1 subfolder, 3 files and 10 KB, and 1.txt adds 1 file and 4 KB. The missing
  // source adds nothing, which leaves 1, 4 and 14.
  EXPECT_EQ(State(window).FolderCount, 1);
  EXPECT_EQ(State(window).FileCount, 4);
  EXPECT_EQ(State(window).DataKB, 14);
  // The missing entry still counts among the 3 entries in the text, although it adds no file or
  // sector.
  EXPECT_EQ(window.pctUsed()->Plan().text, EntriesStatusText(3, 1, 4, EstimateDataSectors(slot)));
  EXPECT_EQ(window.pctUsed()->Plan().used, EstimateDataSectors(slot));
  EXPECT_TRUE(window.pctDragHere()->isHidden());
  EXPECT_EQ(window.txtVolume()->text().toStdString(), "<DATE_TIME>");
  // Filling the list and the label field at load must not count as an edit by the user.
  EXPECT_FALSE(Modified(slot));
}

TEST_F(DataJobWindow, AnEmptyJobShowsTheDragHintAndNoBar) {
  auto& window = OpenData();
  // isHidden looks only at the widget's own hidden flag. isVisible would also depend on whether
  // the parent window is shown.
  EXPECT_FALSE(window.pctDragHere()->isHidden());
  EXPECT_EQ(window.pctDragHere()->text().toStdString(),
            "(Sleep de bestanden en mappen naar deze lijst)");
  EXPECT_EQ(window.pctUsed()->Plan().text, "");
  EXPECT_EQ(window.pctUsed()->Plan().used, 0);
}

TEST_F(DataJobWindow, StartsListRoutinesRebuildAndReportMissingSources) {
  auto& window = OpenData(DocLine(1) + DocLine(2));
  const int slot = window.Slot();
  JobRunState& state = Jobs().RunState(slot);
  // With the totals at zero, the 2 files and 8 KB expected below can only come from this call and
  // not from the load.
  state.FolderCount = state.FileCount = state.DataKB = 0;
  EXPECT_TRUE(window.UpdateEntriesList(Job(window).EntryList, 0, false));
  EXPECT_EQ(window.lvwDList()->topLevelItemCount(), 2) << "rows are updated, not added";
  EXPECT_EQ(state.FileCount, 2);
  EXPECT_EQ(state.DataKB, 8);

  std::filesystem::remove(Path("docs/2.txt"));
  state.FolderCount = state.FileCount = state.DataKB = 0;
  // The result is false as soon as a source is missing, but the rest of the list is still handled:
  // 1.txt is counted and the row of 2.txt gets its new icon.
  EXPECT_FALSE(window.UpdateEntriesList(Job(window).EntryList, 0, false));
  EXPECT_EQ(Icon(window, 1), kEntryIconMissing);
  EXPECT_EQ(state.FileCount, 1);
  // The bar is brought up to date by this separate call. It shows 2 entries but only 1 file.
  window.UpdateEntriesTotal();
  EXPECT_EQ(window.pctUsed()->Plan().text, EntriesStatusText(2, 0, 1, EstimateDataSectors(slot)));
}

TEST_F(DataJobWindow, AddingFilesThroughTheFileDialog) {
  auto& window = OpenData();
  const int slot = window.Slot();
  Answer chosen;
  chosen.paths = {Path("docs/1.txt"), Path("docs/2.txt")};
  // The answer has to be scripted before the command runs, because the command asks its question
  // while it is being carried out.
  answers.Expect(QuestionKind::OpenFile, "", chosen);
  ASSERT_TRUE(RunJobCommand(window, JobCommand::Add));
  EXPECT_EQ(answers.LastQuestion().title, "Aan gegevensschijf toe te voegen bestanden");
  EXPECT_EQ(answers.LastQuestion().filter, "Alle bestanden (*.*)|*.*|");
  EXPECT_TRUE(answers.LastQuestion().multiSelect);
  EXPECT_EQ(Job(window).EntryList, DocLine(1) + DocLine(2));
  EXPECT_EQ(Job(window).EntryCount, 2);
  EXPECT_EQ(Keys(window), (std::vector<int>{1, 2}));
  EXPECT_EQ(State(window).DataKB, 8);
  EXPECT_TRUE(Modified(slot));
  EXPECT_TRUE(window.pctDragHere()->isHidden());

  // The same file again in a second action gives no second entry.
  chosen.paths = {Path("docs/2.txt"), Path("docs/3.txt")};
  // 2.txt is already in the list, so only 3.txt is added. The file total becomes 3; counting the
  // repeated file again would give 4.
  answers.Expect(QuestionKind::OpenFile, "", chosen);
  window.EditButtonByKey("btbAdd")->trigger();
  EXPECT_EQ(Job(window).EntryList, DocLine(1) + DocLine(2) + DocLine(3));
  EXPECT_EQ(Keys(window), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(State(window).FileCount, 3) << "the batch's counts are added to the totals";

  // A cancelled file dialog leaves the list as it was.
  answers.ExpectCancel(QuestionKind::OpenFile);
  window.Command_Add();
  EXPECT_EQ(Job(window).EntryCount, 3);
}

TEST_F(DataJobWindow, AddingAFolderThroughTheBrowserAndTheFullPath) {
  auto& window = OpenData();
  answers.ExpectPath(QuestionKind::Folder, Path("music"));
  window.EditButtonByKey("btbAddFolder")->trigger();
  EXPECT_EQ(answers.LastQuestion().title, "Aan gegevensschijf toe te voegen map");
  EXPECT_EQ(Job(window).EntryList, "/music/*.*|" + Path("music/*.*") + "|\r\n");

  // The same folder under its full path is a second entry.
  Settings().DropMode = kDropFullPath;
  answers.ExpectPath(QuestionKind::Folder, Path("music"));
  window.Command_AddFolder();
  // The source is the same but the disc path differs, so this is no duplicate. What counts as the
  // same entry therefore depends on more than the source.
  EXPECT_EQ(Job(window).EntryCount, 2);
  EXPECT_EQ(SplitEntryLines(Job(window).EntryList)[1],
            Path("music/*.*") + "|" + Path("music/*.*") + "|");
  // Both entries count the subfolder live, so it is in the total twice.
  EXPECT_EQ(State(window).FolderCount, 2);
}

// Cancelling ends the whole batch: the two entries already confirmed stay, the third is dropped,
// and the fourth and fifth are never asked about.
TEST_F(DataJobWindow, AskingAtEveryPathAndCancellingAtTheThird) {
  Settings().DropMode = kDropAsk;
  auto& window = OpenData();
  int asked = 0;
  // Takes the place of running the dialog modally: the script fills in the fields, clicks a button
  // and hands back the result. The cast to a reference throws if another kind of dialog turns up.
  JobWindowServices().runDialog = [&](QDialog& dialog) {
    auto& modify = dynamic_cast<frmModifyFolder&>(dialog);
    EXPECT_TRUE(modify.optKeepAsking->isChecked());
    if (++asked == 3) {
      modify.cmdCancel->click();
    } else {
      modify.txtFolder->setText(QString("/Brieven/%1.txt").arg(asked));
      modify.cmdOK->click();
    }
    return dialog.result();
  };
  std::vector<std::string> paths;
  for (int n = 1; n <= 5; ++n) paths.push_back(Path("docs/" + std::to_string(n) + ".txt"));
  window.AddPaths(paths);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(Job(window).EntryList, "/Brieven/1.txt|" + Path("docs/1.txt") + "|\r\n" +
                                       "/Brieven/2.txt|" + Path("docs/2.txt") + "|\r\n");
}

// The choice made in the first dialog is stored in the setting at once and governs the rest of the
// same batch. The first file keeps the path typed for it, and the other two get their full path
// without a question.
TEST_F(DataJobWindow, NotAskingAgainAtTheFirstOfThreeDroppedFilesHoldsForTheOtherTwo) {
  Settings().DropMode = kDropAsk;
  auto& window = OpenData();
  int asked = 0;
  JobWindowServices().runDialog = [&](QDialog& dialog) {
    ++asked;
    auto& modify = dynamic_cast<frmModifyFolder&>(dialog);
    modify.optNoAskPutFullPath->setChecked(true);
    modify.txtFolder->setText("/Brieven/1.txt");
    modify.cmdOK->click();
    return dialog.result();
  };
  window.AddPaths({Path("docs/1.txt"), Path("docs/2.txt"), Path("docs/3.txt")});
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Settings().DropMode, kDropFullPath);
  EXPECT_EQ(Job(window).EntryList, "/Brieven/1.txt|" + Path("docs/1.txt") + "|\r\n" +
                                       Path("docs/2.txt") + "|" + Path("docs/2.txt") + "|\r\n" +
                                       Path("docs/3.txt") + "|" + Path("docs/3.txt") + "|\r\n");
}

// The bar separates the fields of an entry and a line break ends it, so a name holding either
// would corrupt the stored list.
TEST_F(DataJobWindow, NamesTheListCannotHoldAreRefusedWithAMessage) {
  auto& window = OpenData();
  const std::string bar = files_.Write("odd/a|b.txt", "x");
  const std::string broken = files_.Write("odd/c\nd.txt", "x");
  answers.ExpectMessage("verticale streep", 0);
  // This form takes the sources as CR LF lines with their number. Refusing the second one does not
  // undo the first, which is a valid entry.
  window.AddEntries(Path("docs/1.txt") + "\r\n" + bar + "\r\n", 2);
  EXPECT_EQ(Job(window).EntryList, DocLine(1));
  answers.ExpectMessage("regeleinde", 0);
  // AddPaths takes each name as a string of its own, so the line break inside this one reaches the
  // check intact.
  window.AddPaths({broken});
  EXPECT_EQ(Job(window).EntryCount, 1);
}

TEST_F(DataJobWindow, PastingTheClipboardsFileList) {
  auto& window = OpenData();
  QApplication::clipboard()->clear();
  {
    // With no files on the clipboard, the command explains what to do first and adds nothing.
    answers.ExpectMessage("Voordat u kunt plakken", 0);
    ASSERT_TRUE(RunJobCommand(window, JobCommand::Paste));
  }
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("docs/4.txt"))),
                 QUrl::fromLocalFile(QString::fromStdString(Path("music")))});
  // The clipboard takes ownership of the data object, so the test must not delete it.
  QApplication::clipboard()->setMimeData(data);
  ASSERT_EQ(GetClipboardFiles().size(), 2u);
  window.Command_Paste();
  EXPECT_EQ(Job(window).EntryList, DocLine(4) + "/music/*.*|" + Path("music/*.*") + "|\r\n");
  // Leaves no file list behind for a later test, as the clipboard is shared by the whole
  // application.
  QApplication::clipboard()->clear();
}

TEST_F(DataJobWindow, DropsAddWhileTheJobCanBeEdited) {
  auto& window = OpenData();
  QWidget* viewport = window.lvwDList()->viewport();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("docs/5.txt")))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
  // An item view receives its drag and drop events on its viewport, so they are sent there and not
  // to the list itself.
  QCoreApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  // The drag offers both copy and move. The window has to settle on copy, since a move would
  // invite the drag's source to remove the user's files.
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
  EXPECT_TRUE(drop.isAccepted());
  // Lets any work the drop has put in the event queue finish before the list is compared.
  QCoreApplication::processEvents();
  EXPECT_EQ(Job(window).EntryList, DocLine(5));

  // Queued or running: no drop.
  Jobs().RunState(window.Slot()).RunState = JobRunStateCode::Queued;
  QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &refused);
  EXPECT_FALSE(refused.isAccepted());
  // Back to idle, so that the next refusal can only be due to the data being dragged and not to
  // the state of the job.
  Jobs().RunState(window.Slot()).RunState = JobRunStateCode::Idle;

  // Text without files is no drop either.
  QMimeData text;
  text.setText("hello");
  QDragEnterEvent plain(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &plain);
  EXPECT_FALSE(plain.isAccepted());
}

TEST_F(DataJobWindow, DeletingTwoAndFourOfFive) {
  auto& window = OpenData(FiveDocs());
  const int slot = window.Slot();
  ASSERT_EQ(State(window).FileCount, 5);
  Select(window, {1, 3});
  ASSERT_TRUE(RunJobCommand(window, JobCommand::Delete));
  EXPECT_EQ(Keys(window), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Job(window).EntryList, DocLine(1) + DocLine(3) + DocLine(5));
  EXPECT_EQ(Job(window).EntryCount, 3);
  EXPECT_EQ(Cell(window, 1, kColumnDiscPath), "/3.txt");
  EXPECT_EQ(State(window).FileCount, 3);
  EXPECT_EQ(State(window).DataKB, 12);
  // The row now standing at the first deleted place is selected.
  ASSERT_EQ(window.lvwDList()->selectedItems().size(), 1);
  EXPECT_EQ(window.lvwDList()->selectedItems().front()->text(0).toStdString(), "/3.txt");
  EXPECT_TRUE(Modified(slot));
  EXPECT_EQ(window.pctUsed()->Plan().text, EntriesStatusText(3, 0, 3, EstimateDataSectors(slot)));

  // Deleting the last row selects the one before.
  Select(window, {2});
  window.Command_Delete();
  EXPECT_EQ(window.lvwDList()->selectedItems().front()->text(0).toStdString(), "/3.txt");
}

TEST_F(DataJobWindow, DeletingKeepsKeysEqualToLinesAfterSorting) {
  auto& window = OpenData(FiveDocs());
  // The first click on a column sorts it ascending and the second reverses it.
  window.lvwDList_ColumnClick(kColumnDiscPath);
  window.lvwDList_ColumnClick(kColumnDiscPath);  // descending: 5, 4, 3, 2, 1
  EXPECT_EQ(Keys(window), (std::vector<int>{5, 4, 3, 2, 1}));
  Select(window, {0, 3});  // lines 5 and 2
  window.Command_Delete();
  EXPECT_EQ(Job(window).EntryList, DocLine(1) + DocLine(3) + DocLine(4));
  EXPECT_EQ(Keys(window), (std::vector<int>{3, 2, 1}));
}

TEST_F(DataJobWindow, DeleteAllAsksWhenThereIsMoreThanOne) {
  auto& window = OpenData(FiveDocs());
  const int slot = window.Slot();
  answers.ExpectMessage("Weet u zeker dat u deze taak wilt verwijderen?", 1);  // Nee
  // The command counts as answered even when the user says No; only the entries show that nothing
  // was deleted.
  ASSERT_TRUE(RunJobCommand(window, JobCommand::DeleteAll));
  EXPECT_EQ(Job(window).EntryCount, 5);
  EXPECT_EQ(answers.LastQuestion().defaultButton, 1) << "No is the default";
  answers.ExpectMessage("Weet u zeker", 0);  // Ja
  window.Command_DeleteAll();
  EXPECT_EQ(Job(window).EntryCount, 0);
  EXPECT_EQ(Job(window).EntryList, "");
  EXPECT_EQ(window.lvwDList()->topLevelItemCount(), 0);
  EXPECT_EQ(State(window).FileCount, 0);
  EXPECT_TRUE(Modified(slot));
  EXPECT_FALSE(window.pctDragHere()->isHidden());

  // A single entry goes without a question.
  auto& one = OpenData(DocLine(1));
  // No answer is scripted here, so a question would fail the test.
  one.Command_DeleteAll();
  EXPECT_EQ(Job(one).EntryCount, 0);
}

// With several entries selected, only the folder part of the typed path is used. "/Docs/x.txt"
// puts each file under /Docs with its own name, and x.txt itself is dropped.
TEST_F(DataJobWindow, ChangingThePlaceOfSeveralFiles) {
  auto& window = OpenData(FiveDocs());
  const int slot = window.Slot();
  JobWindowServices().runDialog = [&](QDialog& dialog) {
    auto& modify = dynamic_cast<frmModifyFolder&>(dialog);
    EXPECT_EQ(modify.txtFolder->text().toStdString(), "/2.txt") << "the first one's disc path";
    // The choice about asking again belongs to adding entries and has no meaning when existing
    // ones are changed.
    EXPECT_TRUE(modify.optKeepAsking->isHidden());
    modify.txtFolder->setText("/Docs/x.txt");
    modify.cmdOK->click();
    return dialog.result();
  };
  Select(window, {1, 2, 4});
  ASSERT_TRUE(RunJobCommand(window, JobCommand::Modify));
  const std::vector<std::string> lines = SplitEntryLines(Job(window).EntryList);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], SplitEntryLines(DocLine(1))[0]);
  EXPECT_EQ(lines[1], "/Docs/2.txt|" + Path("docs/2.txt") + "|");
  EXPECT_EQ(lines[2], "/Docs/3.txt|" + Path("docs/3.txt") + "|");
  EXPECT_EQ(lines[4], "/Docs/5.txt|" + Path("docs/5.txt") + "|");
  EXPECT_EQ(Cell(window, 1, kColumnDiscPath), "/Docs/2.txt");
  // Adding the three changed entries to the old totals would give 8.
  EXPECT_EQ(State(window).FileCount, 5) << "the totals are counted afresh";
  EXPECT_TRUE(Modified(slot));
}

TEST_F(DataJobWindow, ChangingOneEntryMayCorrectItsSource) {
  auto& window = OpenData("/music/*.*|" + Path("music/*.*") + "|\r\n");
  const int slot = window.Slot();
  // Unchanged: nothing happens.
  JobWindowServices().runDialog = [](QDialog& dialog) {
    dynamic_cast<frmModifyFolder&>(dialog).cmdOK->click();
    return dialog.result();
  };
  Select(window, {0});
  // Pressing OK without changing anything must not mark the job as modified.
  window.Command_Modify();
  EXPECT_FALSE(Modified(slot));

  JobWindowServices().runDialog = [&](QDialog& dialog) {
    auto& modify = dynamic_cast<frmModifyFolder&>(dialog);
    modify.txtEntries->setPlainText(QString::fromStdString(Path("music/live")));
    modify.txtFolder->setText("Live");
    modify.cmdOK->click();
    return dialog.result();
  };
  window.Command_Modify();
  EXPECT_EQ(Job(window).EntryList, "/Live/*.*|" + Path("music/live/*.*") + "|\r\n");
  // Only c.mp3 lies under music/live, so the total drops from 3 files to 1.
  EXPECT_EQ(State(window).FileCount, 1);
  EXPECT_TRUE(Modified(slot));

  // A cancelled dialog changes nothing.
  ClearJobModified(slot);
  JobWindowServices().runDialog = [](QDialog& dialog) {
    dynamic_cast<frmModifyFolder&>(dialog).cmdCancel->click();
    return dialog.result();
  };
  window.Command_Modify();
  EXPECT_FALSE(Modified(slot));
}

TEST_F(DataJobWindow, RefreshCountsAfresh) {
  auto& window = OpenData("/music/*.*|" + Path("music/*.*") + "|\r\n");
  files_.Write("music/new.mp3", std::string(4096, 'n'));
  ASSERT_TRUE(RunJobCommand(window, JobCommand::Refresh));
  EXPECT_EQ(State(window).FileCount, 4);
  // 4096 bytes fill exactly two sectors and are not rounded up further, so the new file adds 4 KB
  // to the 10 KB there was.
  EXPECT_EQ(State(window).DataKB, 14);
  EXPECT_EQ(Cell(window, 0, kColumnFiles), "      4");
}

TEST_F(DataJobWindow, TheNameCheckRunsTheScannersFirstPass) {
  auto& window = OpenData(DocLine(1));
  std::vector<int> passes;
  std::string badNames;
  bool walked = true;
  // Stands in for the scanner. It captures badNames and walked by reference, so the test can
  // change the outcome between runs without installing it again.
  JobExecutionHooks().scanJobFiles = [&](int slot, int pass) {
    passes.push_back(pass);
    EXPECT_FALSE(window.isEnabled()) << "the window waits for the walk";
    // The names found travel back through the run state, while the return value only says whether
    // the walk was completed.
    Jobs().RunState(slot).BadNames = badNames;
    return walked;
  };
  {
    answers.ExpectMessage("Alle mappen en de bestandsnamen van deze taak lijken leesbaar", 0);
    ASSERT_TRUE(RunJobCommand(window, JobCommand::CheckNames));
  }
  EXPECT_EQ(passes, (std::vector<int>{0}));
  EXPECT_TRUE(window.isEnabled());
  // Offending names are shown by the check itself; a walk that did not
  // finish says nothing.
  badNames = "/a?.txt|-4|\r\n";
  // Neither this run nor the next has a scripted answer, so the message that all names look
  // readable must not appear in either.
  window.Command_CheckNames();
  badNames.clear();
  walked = false;
  window.Command_CheckNames();
  EXPECT_EQ(passes.size(), 3u);
}

TEST_F(DataJobWindow, TheFileVerifierOpensOnlyWithEverySourcePresent) {
  auto& window = OpenData(DocLine(1) + DocLine(2));
  std::vector<int> opened;
  DataJobServices().showFileVerify = [&](int slot) { opened.push_back(slot); };
  // Both sources exist, so the verifier is opened with this job's slot and no message.
  ASSERT_TRUE(RunJobCommand(window, JobCommand::FileVerify));
  EXPECT_EQ(opened, (std::vector<int>{window.Slot()}));
  std::filesystem::remove(Path("docs/2.txt"));
  {
    answers.ExpectMessage("Sommige bestandsgegevens ontbreken of zijn verplaatst.", 0);
    window.Command_FileVerify();
  }
  EXPECT_EQ(opened.size(), 1u);
  // The command looks at the sources again before it decides, so the row that was fine at load now
  // carries the missing mark.
  EXPECT_EQ(Icon(window, 1), kEntryIconMissing);
}

// Each editing command has to check the run state for itself: they are called directly here, as a
// shortcut or drop could reach them even while the controls are disabled.
TEST_F(DataJobWindow, NothingChangesWhileTheJobRuns) {
  auto& window = OpenData(FiveDocs());
  Jobs().RunState(window.Slot()).RunState = JobRunStateCode::Recording;
  Select(window, {0});
  window.Command_Delete();
  window.Command_DeleteAll();
  window.Command_Refresh();
  window.AddPaths({Path("music")});
  EXPECT_EQ(Job(window).EntryCount, 5);
  EXPECT_EQ(window.lvwDList()->topLevelItemCount(), 5);
  // The state was set by hand, so the window is also told by hand to switch its controls off, and
  // later on again.
  window.JobEnableDisable(false);
  EXPECT_FALSE(window.txtVolume()->isEnabled());
  EXPECT_FALSE(window.cmbMultiSession()->isEnabled());
  EXPECT_FALSE(window.btnNow()->isEnabled());
  Jobs().RunState(window.Slot()).RunState = JobRunStateCode::Idle;
  window.JobEnableDisable(true);
  EXPECT_TRUE(window.txtVolume()->isEnabled());
}

TEST_F(DataJobWindow, TheVolumeLabelAndTheMultisessionChoice) {
  auto& window = OpenData();
  const int slot = window.Slot();
  window.btnNow()->click();
  const QString now = QString::fromStdString(Job(window).VolumeLabel);
  // The button writes the current time as fixed text, six digits, an underscore and four digits,
  // where the default keeps the <DATE_TIME> mark in the record.
  EXPECT_TRUE(QRegularExpression("^\\d{6}_\\d{4}$").match(now).hasMatch()) << now.toStdString();
  EXPECT_TRUE(Modified(slot));
  window.btnDateTimeDefault()->click();
  EXPECT_EQ(Job(window).VolumeLabel, "<DATE_TIME>");
  EXPECT_EQ(window.txtVolume()->text().toStdString(), "<DATE_TIME>");
  window.txtVolume()->setText(QString(40, 'v'));
  EXPECT_EQ(Job(window).VolumeLabel, std::string(32, 'v')) << "at most 32 characters";

  QComboBox* sessions = window.cmbMultiSession();
  // Two fixed choices followed by tracks 1 to 32, which puts track 32 at index 33.
  ASSERT_EQ(sessions->count(), 34);
  EXPECT_EQ(sessions->itemText(0).toStdString(), "Nieuw volume");
  EXPECT_EQ(sessions->itemText(1).toStdString(), "Laatste track laden");
  EXPECT_EQ(sessions->itemText(33).toStdString(), "Track 32 laden");
  sessions->setCurrentIndex(4);
  // The record holds the list index minus one: index 4 is track 3, index 1 (the last track) is 0,
  // and index 0 (a new volume) is -1.
  EXPECT_EQ(Job(window).MultiSession, 3);
  sessions->setCurrentIndex(0);
  EXPECT_EQ(Job(window).MultiSession, -1);

  auto& loaded = OpenJob<frmJobData>(JobKindData, [](JobRecord& record) {
    record.MultiSession = 0;
    record.VolumeLabel = "BACKUP";
  });
  // Loading applies the same rule in reverse, so the stored 0 selects index 1.
  EXPECT_EQ(loaded.cmbMultiSession()->currentText().toStdString(), "Laatste track laden");
  EXPECT_EQ(loaded.txtVolume()->text().toStdString(), "BACKUP");
  EXPECT_FALSE(Modified(loaded.Slot()));
}

// The DVD mark needs both the setting and an edition that supports DVD, and each is switched off
// in turn.
TEST_F(DataJobWindow, ADvdFolderInTheRootIsMarked) {
  files_.Write("dvd/VIDEO_TS/VTS_01_0.IFO", "i");
  Settings().HandleVideoTs = -1;
  auto& window = OpenData("/VIDEO_TS/*.*|" + Path("dvd/VIDEO_TS/*.*") + "|\r\n" + DocLine(1));
  EXPECT_EQ(Icon(window, 0), kEntryIconDvdFolder);
  EXPECT_EQ(window.lvwDList()->topLevelItem(0)->foreground(0).color(), QColor(Qt::red));
  EXPECT_EQ(Icon(window, 1), kEntryIconFile);

  Settings().HandleVideoTs = 0;
  // The mark is worked out when the list is refreshed, so a changed setting shows only after this
  // call.
  window.Command_Refresh();
  EXPECT_EQ(Icon(window, 0), kEntryIconFolder);

  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_DVDR"] = "0";
  // Replaces the edition until the end of the test's scope, so it has to be a named object and not
  // a temporary.
  ScopedEditionForTesting edition(table);
  // The setting is on again, so only the edition can now keep the mark away.
  Settings().HandleVideoTs = -1;
  window.Command_Refresh();
  EXPECT_EQ(Icon(window, 0), kEntryIconFolder) << "an edition without DVD marks nothing";
}

TEST_F(DataJobWindow, ADamagedEntryCountIsCorrectedAtLoad) {
  // OpenData would compute a matching count, so the record is filled directly with a blank line
  // between the entries and a count of 7. Loading drops the blank line and counts the 2 entries
  // that remain.
  auto& window = OpenJob<frmJobData>(JobKindData, [&](JobRecord& record) {
    record.EntryList = DocLine(1) + "\r\n" + DocLine(2);
    record.EntryCount = 7;
  });
  EXPECT_EQ(Job(window).EntryCount, 2);
  EXPECT_EQ(Job(window).EntryList, DocLine(1) + DocLine(2));
  EXPECT_EQ(Keys(window), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace velto
