/*
 * Exercises the wrapper that loads libQzSub.so at run time and reaches its routines through typed
 * methods. Constructing the wrapper loads nothing; a missing library or routine shows up as a
 * UtilityLibraryError when a call needs it. The fixture looks up the built library and gives each
 * test a scratch folder. Searches and sector files follow the same path: open, use the returned
 * handle, close it.
 */
#include "app/shell/UtilityLibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "TempFolder.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

// The link names the running executable, so the result does not depend on the working directory.
fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The built library: beside this test program, or in the "bin" folder of the
// build tree that holds it.
std::string BuiltLibrary() {
  // Climbs from the program's folder to the root, trying each folder and its "bin". From
  // /build/tests it looks there, then in /build, then in the root.
  for (fs::path folder = ProgramFolder(); !folder.empty(); folder = folder.parent_path()) {
    for (const fs::path& candidate :
         {folder / UtilityLibrary::kFileName, folder / "bin" / UtilityLibrary::kFileName})
      if (fs::exists(candidate)) return candidate.string();
    // The parent of the root is the root itself, so without this stop the loop would not end.
    if (folder == folder.root_path()) break;
  }
  return {};
}

class UtilityLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    path = BuiltLibrary();
    // A fatal failure here keeps the test body from running with an empty path.
    ASSERT_FALSE(path.empty()) << "libQzSub.so is not built";
  }
  std::string path;
  testing::TempFolder folder;
};

TEST_F(UtilityLibraryTest, FindsTheLibraryBesideTheProgram) {
  if (!fs::exists(ProgramFolder() / UtilityLibrary::kFileName))
    GTEST_SKIP() << "this test program does not lie beside the library";
  UtilityLibrary library;
  EXPECT_NO_THROW(library.BindAll());
}

TEST_F(UtilityLibraryTest, TypedCallsReachTheLibrary) {
  UtilityLibrary library(path);
  folder.Write("disc/a.iso", std::string(4096, 'a'));
  folder.Write("disc/Long name.iso", "b");
  EXPECT_TRUE(library.IsFileExisting(folder.File("disc/*.iso")));
  EXPECT_FALSE(library.IsFileExisting(folder.File("disc/*.bin")));
  EXPECT_TRUE(library.IsFolderWritable(folder.File("disc")));
  EXPECT_EQ(library.MatchFiles(folder.File("disc/a.iso"), folder.File("disc/a.iso")), 0);
  // The result is the position of the last dot, counted from one: the dots in "a.b.c" stand at 2
  // and 4.
  EXPECT_EQ(library.InStrDot("a.b.c"), 4);
  EXPECT_TRUE(library.IsLastBackS("/home/"));
  EXPECT_EQ(library.CheckFileName(0, 0, "readme.text"), -3);
  EXPECT_GT(library.VolumeFreeKB(folder.Path()), 0);
  EXPECT_EQ(library.GetWinTempPath().back(), '/');
  const auto version = library.ReadFileInfo(path);
  // Must be a fatal check, because the next line reads through the optional.
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 1);
  EXPECT_FALSE(library.ReadFileInfo(folder.File("disc/a.iso")));
}

TEST_F(UtilityLibraryTest, ASearchFillsItsEntries) {
  UtilityLibrary library(path);
  folder.Write("disc/a.iso", std::string(4096, 'a'));
  folder.Write("disc/Long name.iso", "b");
  FileSearchEntry entry;
  const std::int32_t search = library.FFirst(folder.File("disc/*.iso"), entry);
  ASSERT_GT(search, 0);
  EXPECT_EQ(entry.longName, "Long name.iso");
  // The short form drops the blank, keeps six letters in upper case and adds a number.
  EXPECT_EQ(entry.shortName, "LONGNA~1.ISO");
  EXPECT_EQ(entry.kind, QZSUB_KIND_FILE);
  // Sizes are rounded up to whole KB: a single byte counts as 1, and 4096 bytes count as 4.
  EXPECT_EQ(entry.sizeKB, 1);
  ASSERT_TRUE(library.FNext(search, entry));
  EXPECT_EQ(entry.longName, "a.iso");
  EXPECT_EQ(entry.sizeKB, 4);
  // Running out of files empties the entry but does not replace the closing call; the handle still
  // goes to FEnd.
  EXPECT_FALSE(library.FNext(search, entry));
  EXPECT_EQ(entry.longName, "");
  library.FEnd(search);
  EXPECT_EQ(library.FFirst(folder.File("disc/*.bin"), entry), -1);
}

TEST_F(UtilityLibraryTest, ReadsAFileInSectors) {
  UtilityLibrary library(path);
  std::int32_t count = 0;
  const std::int32_t file =
      library.OpenFileInSectors(folder.Write("ddp.bin", std::string(4096, 'd')), &count);
  ASSERT_GT(file, 0);
  EXPECT_EQ(count, 2);
  // The buffer must hold as many sectors as the read asks for, here two.
  std::vector<char> buffer(2 * QZSUB_SECTOR_SIZE);
  std::int32_t read = 0;
  EXPECT_EQ(library.ReadFileInSectors(file, buffer.data(), 2, &read), 1);
  EXPECT_EQ(read, 2);
  EXPECT_EQ(library.CloseFileInSectors(file), 1);
}

TEST_F(UtilityLibraryTest, AMissingLibraryIsNamedWhenFirstNeeded) {
  UtilityLibrary library(folder.File(UtilityLibrary::kFileName));  // loads nothing yet
  // The error is caught by hand because its text is checked too; FAIL covers the case where the
  // call returns normally.
  try {
    library.IsFileExisting("/");
    FAIL() << "no error";
  } catch (const UtilityLibraryError& error) {
    EXPECT_NE(std::string(error.what()).find("libQzSub.so"), std::string::npos) << error.what();
  }
  // Asking again after a failed load must fail again, not pass as if the library were bound.
  EXPECT_THROW(library.BindAll(), UtilityLibraryError);
}

TEST_F(UtilityLibraryTest, AMissingRoutineIsNamed) {
  // A library that loads but does not hold the routines.
  UtilityLibrary library("libm.so.6");
  try {
    library.InStrDot("a.b");
    FAIL() << "no error";
  } catch (const UtilityLibraryError& error) {
    // The library itself loads here, so the message has to name the routine as well as the file.
    EXPECT_NE(std::string(error.what()).find("InStrDot"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("libm.so.6"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace velto
