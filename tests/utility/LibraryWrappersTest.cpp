/*
 * Tests UtilityLibrary, the typed C++ face of the utility library, which is loaded by path for
 * each test. The wrappers turn std::string and widget pointers into the buffers and handles the
 * routines take, and turn the results back. Scripted answers stand for the user in the dialogs,
 * and real Qt widgets are read and changed through their handles. The checks centre on what could
 * get lost in the crossing: embedded NULs, several paths in one text, and outputs after a failure
 * or a cancel.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <string>

#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "TestApplication.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

using velto::testing::ScriptedAnswers;

// The program's typed calls, through the library loaded by name: texts and
// widgets in, texts and widgets out.
class LibraryWrappersTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { velto::testing::EnsureApplication(); }
  UtilityLibrary library{QZSUB_LIBRARY_PATH};
};

TEST_F(LibraryWrappersTest, SystemAndRegistry) {
  velto::testing::ScopedDataFolder data;
  EXPECT_EQ(library.OSType(), QZSUB_OS_NT_LATER);
  EXPECT_NE(library.OSTypeText().find(" Ver. "), std::string::npos);
  EXPECT_EQ(library.GoEvents(0), 1);
  std::string text = "kept";
  // The routine fails with -1, and the wrapper must then leave the caller's text alone.
  EXPECT_EQ(library.EnableZPW(2, 'E', &text), -1);
  EXPECT_EQ(text, "kept");
  // The length is passed because the block holds a NUL; a string built from the literal alone
  // would end after "a".
  EXPECT_TRUE(library.WriteRegBlock("Software\\Dravik", "Block", std::string("a\0b", 3)));
  std::string block;
  EXPECT_EQ(library.ReadRegBlock("Software\\Dravik", "Block", block, 3), 1);
  EXPECT_EQ(block, std::string("a\0b", 3));
  // The size must match what is stored: asking for 4 bytes of a 3-byte block gives 0.
  EXPECT_EQ(library.ReadRegBlock("Software\\Dravik", "Block", block, 4), 0);
  DriveSettings9x settings;
  EXPECT_EQ(library.DriveSetting9598("E", false, settings), -1);
  std::int32_t autorun = 0;
  EXPECT_EQ(library.DriveSettingNT(false, autorun), 0);
  // The output is filled in even though the call returned 0.
  EXPECT_EQ(autorun, 1);
}

TEST_F(LibraryWrappersTest, DialogsTakeAndGiveTexts) {
  ScriptedAnswers answers;
  Answer files;
  files.paths = {"/d/a.wav", "/d/b.wav"};
  Answer font;
  font.text = "Arial,14";
  font.color = 0x0000FF00;
  // The answers are used in this order, so it must match the order of the calls below: files,
  // folder, font, then the cancelled font.
  answers.Expect(QuestionKind::OpenFile, "start", files)
      .ExpectPath(QuestionKind::Folder, "/d")
      .Expect(QuestionKind::Font, "", font)
      .ExpectCancel(QuestionKind::Font);
  std::string file = "start";
  EXPECT_EQ(library.GetFilenameForOpenOrSave(nullptr, 2, "", "Alle (*.*)|*.*|", file), 2);
  // Every path is closed by a line end, the last one included, and the result 2 is the number of
  // files.
  EXPECT_EQ(file, "/d/a.wav\r\n/d/b.wav\r\n");
  std::string folder;
  EXPECT_EQ(library.ShellGetFolder(nullptr, "Map", folder), 1);
  EXPECT_EQ(folder, "/d");
  FontChoice choice;
  choice.faceName = "Courier";
  choice.size = 200;
  ASSERT_TRUE(library.GetAFont(nullptr, choice));
  EXPECT_EQ(choice.faceName, "Arial");
  // 14 points times 20.
  EXPECT_EQ(choice.size, 280);
  EXPECT_EQ(choice.color, 0x0000FF00);
  // The cancelled dialog must keep the choice from the call before.
  EXPECT_FALSE(library.GetAFont(nullptr, choice));
  EXPECT_EQ(choice.faceName, "Arial");
}

TEST_F(LibraryWrappersTest, WidgetsCrossAsHandles) {
  QTreeWidget list;
  list.setColumnCount(2);
  // The list owns the item given to it here and deletes it with itself.
  new QTreeWidgetItem(&list, {"E:", "Gereed"});
  EXPECT_EQ(library.GetLVItemText(&list, 0, 1), "Gereed");
  EXPECT_EQ(library.SetLVItemText(&list, 0, 1, "Bezig"), 1);
  EXPECT_EQ(list.topLevelItem(0)->text(1), "Bezig");
  EXPECT_EQ(library.RemoveLVFocus(&list), 1);
  QWidget main;
  main.setWindowTitle("VeltoDVD");
  // The search looks for a window marked with this class property as well as for its title, and
  // "Velto" matches the start of "VeltoDVD".
  main.setProperty(QZSUB_WINDOW_CLASS_PROPERTY, QZSUB_MAIN_WINDOW_CLASS);
  EXPECT_EQ(library.FindThisMDIWindow("Velto"), &main);
  EXPECT_EQ(library.FindThisMDIWindow("Other"), nullptr);
  EXPECT_EQ(library.AllineaConExplorer(&main, 1), 0);
}

TEST_F(LibraryWrappersTest, TheSupportedDriveListComesAsLines) {
  velto::testing::TempFolder folder;
  // The records begin after 100 zero bytes. Each is 32 bytes long, with the vendor at its start
  // and the model 9 bytes in.
  std::string file(100, '\0');
  for (const char* vendor : {"DRAVIK", "DRAVIK", "TEAC"}) {
    const std::size_t at = file.size();
    file.resize(at + 32, '\0');
    file.replace(at, std::string(vendor).size(), vendor);
    file.replace(at + 9, 3, "M-1");
  }
  // Neither DRAVIK record is listed, so three records give one line.
  EXPECT_EQ(library.GetQzDrives(folder.Write("d.dat", file)),
            std::vector<std::string>{"TEAC,M-1,0"});
}

}  // namespace
}  // namespace velto
