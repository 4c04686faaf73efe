/*
 * Checks reading and writing of INI files through functions shaped like the Windows profile calls.
 * Most tests write robot.ini into a temporary folder, make calls on it and compare the answer, the
 * caller's buffer or the whole file byte for byte. Reads take names without regard to case and
 * fall back to a default; writes change just the lines concerned and keep the rest. The later
 * tests cover what a write must not do: save without a change, alter the file's structure, leave a
 * half-written file, or lose the entry of another process.
 */
#include "platform/win/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "TempFolder.h"
#include "common/AtomicFile.h"

namespace velto::win {
namespace {

class ProfileTest : public ::testing::Test {
protected:
  std::string Ini(const std::string& content) { return folder.Write("robot.ini", content); }
  std::string Path() const { return folder.File("robot.ini"); }
  std::string Content() const { return folder.Read("robot.ini"); }
  // Reads through a buffer of 256 bytes and also checks that the returned count is the text's
  // length without its NUL. Values in these tests must stay shorter than the buffer.
  std::string Get(const char* section, const char* key, const char* fallback = "") {
    char buffer[256];
    const std::uint32_t count =
        GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, Path());
    EXPECT_EQ(count, std::strlen(buffer));
    return buffer;
  }
  // A list answer (names each with a NUL, and a final NUL) as its bytes.
  std::string List(const char* section, std::uint32_t size, std::uint32_t* count) {
    // Four bytes more than the size passed on, all '#', so that a write past the given size shows
    // up. A null key asks for the key names, and a null section for the section names.
    std::string buffer(size + 4, '#');
    *count = GetPrivateProfileString(section, nullptr, "default", buffer.data(), size, Path());
    return buffer;
  }

  // Holds the files that are named without a folder.
  testing::ScopedDataFolder data;
  testing::TempFolder folder;
};

TEST_F(ProfileTest, ReadCases) {
  // The expected text alone cannot tell a found value from a default, so found says which it was.
  // The case "empty value" is found and gives an empty text, not the fallback.
  const struct {
    const char* what;
    const char* file;  // null: no file
    const char* section;
    const char* key;
    const char* fallback;
    const char* expected;
    bool found = true;  // false: the default was given
  } cases[] = {
      {"missing file", nullptr, "SETTINGS", "Printer", "none", "none", false},
      {"missing section", "[Other]\nPrinter=P1\n", "SETTINGS", "Printer", "none", "none", false},
      {"missing key", "[SETTINGS]\nPort=1\n", "SETTINGS", "Printer", "none", "none", false},
      {"plain", "[SETTINGS]\nPrinter=P1\n", "SETTINGS", "Printer", "none", "P1"},
      {"case", "[Settings]\nPRINTER=P1\n", "sEtTiNgS", "printer", "none", "P1"},
      {"non-ASCII case", "[Stations]\nÉté=1\n", "STATIONS", "éTÉ", "none", "1"},
      {"blanks", "  [ SETTINGS ]  \n \t Printer  =  Robot 1 \t \n", "SETTINGS", "Printer", "",
       "Robot 1"},
      {"blank names asked", "[SETTINGS]\nPrinter=P1\n", " SETTINGS ", " Printer ", "", "P1"},
      {"CR LF", "[SETTINGS]\r\nPort=1\r\nPrinter=P1\r\n", "SETTINGS", "Printer", "", "P1"},
      {"no last line end", "[SETTINGS]\nPrinter=P1", "SETTINGS", "Printer", "", "P1"},
      {"Windows-1252", "[SETTINGS]\nOwner=Caf\xE9 \x80\n", "SETTINGS", "Owner", "",
       "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"byte-order mark", "\xEF\xBB\xBF[SETTINGS]\nPrinter=P1\n", "SETTINGS", "Printer", "", "P1"},
      {"comment", "[SETTINGS]\n;Printer=old\nPrinter=P1\n", "SETTINGS", "Printer", "", "P1"},
      {"commented key only", "[SETTINGS]\n;Printer=old\n", "SETTINGS", "Printer", "none", "none",
       false},
      {"quotes dropped", "[SETTINGS]\nPrinter=\" P 1 \"\n", "SETTINGS", "Printer", "", " P 1 "},
      {"single quotes", "[SETTINGS]\nPrinter='P1'\n", "SETTINGS", "Printer", "", "P1"},
      {"unmatched quote kept", "[SETTINGS]\nPrinter=\"P1\n", "SETTINGS", "Printer", "", "\"P1"},
      {"empty value", "[SETTINGS]\nPrinter=\n", "SETTINGS", "Printer", "none", ""},
      {"equals in value", "[SETTINGS]\nCmd=a=b\n", "SETTINGS", "Cmd", "", "a=b"},
      {"first of two", "[SETTINGS]\nPrinter=P1\nPrinter=P2\n", "SETTINGS", "Printer", "", "P1"},
      {"key of another section", "[A]\nX=1\n[B]\nY=2\n", "A", "Y", "none", "none", false},
      {"key before any section", "Printer=P0\n[SETTINGS]\n", "SETTINGS", "Printer", "none", "none",
       false},
      {"default's trailing blanks", nullptr, "SETTINGS", "Printer", "  dflt  ", "  dflt", false},
      {"null default", nullptr, "SETTINGS", "Printer", nullptr, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a case with no file would read the file of the case before it.
    std::filesystem::remove(Path());
    if (c.file) Ini(c.file);
    EXPECT_EQ(Get(c.section, c.key, c.fallback), c.expected);
    // Asks the second reader with a fallback of its own, "fb", which no case has as its value.
    EXPECT_EQ(ReadProfileString(Path(), c.section, c.key, "fb"), c.found ? c.expected : "fb");
  }
}

TEST_F(ProfileTest, IntegerCases) {
  // A missing or empty value gives the default, but a text without leading digits gives 0. Digits
  // count up to the first other character, so "0x10" is 0 and "42abc" is 42. -5 comes back as 2^32
  // - 5, and a number too large stops at 0x7FFFFFFF.
  const struct {
    const char* value;  // null: no key
    std::uint32_t expected;
  } cases[] = {
      {nullptr, 77u},
      {"", 77u},
      {"42", 42u},
      {"  42  ", 42u},
      {"42abc", 42u},
      {"abc", 0u},
      {"-5", 0xFFFFFFFBu},
      {"+5", 5u},
      {"\"7\"", 7u},
      {"0x10", 0u},
      {"99999999999", 0x7FFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(none)");
    Ini(c.value ? std::string("[S]\nN=") + c.value + "\n" : "[S]\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "N", 77, Path()), c.expected);
  }
  // The default passes through the unsigned result as well: -1 becomes 0xFFFFFFFF.
  EXPECT_EQ(GetPrivateProfileInt("S", "N", -1, folder.File("none.ini")), 0xFFFFFFFFu);
}

TEST_F(ProfileTest, AValueIsCutToTheBufferAndAlwaysTerminated) {
  Ini("[S]\nName=abcdef\n");
  // The count leaves out the NUL: "abcdef" fits whole in 7 bytes, while size 4 gives "abc" and 3.
  // Size 1 has room for the NUL only, and size 0 must leave the buffer untouched. The '#' bytes
  // show where writing stopped.
  const struct {
    std::uint32_t size;
    std::string buffer;
    std::uint32_t count;
  } cases[] = {
      {8, std::string("abcdef\0#", 8), 6}, {7, std::string("abcdef\0#", 8), 6},
      {6, std::string("abcde\0##", 8), 5}, {4, std::string("abc\0####", 8), 3},
      {1, std::string("\0#######", 8), 0}, {0, std::string("########", 8), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string buffer(8, '#');
    EXPECT_EQ(GetPrivateProfileString("S", "Name", "", buffer.data(), c.size, Path()), c.count);
    EXPECT_EQ(buffer, c.buffer);
  }
  // The default is cut the same way.
  std::string buffer(8, '#');
  EXPECT_EQ(GetPrivateProfileString("S", "None", "xyz", buffer.data(), 3, Path()), 2u);
  EXPECT_EQ(buffer, std::string("xy\0#####", 8));
}

TEST_F(ProfileTest, NameListsEndInTwoNulsAndAreCutToSizeMinusTwo) {
  Ini("; header comment\n[One]\nA=1\n; note\nBee=2\nC\n\n[Two]\n[Three]\n");
  // The three names with a NUL each take 4 + 4 + 6 = 14 bytes, and the final NUL makes 15. With
  // size 14 the names are cut to 12 bytes, "One", "Two" and "Thre", and two NULs follow. Size 1
  // leaves room for one NUL. Comment lines are left out, but a line without an equals sign, such
  // as C, is listed.
  const struct {
    const char* section;  // null: the section names
    std::uint32_t size;
    std::string expected;  // the buffer's first size + 1 bytes
    std::uint32_t count;
  } cases[] = {
      {nullptr, 32, std::string("One\0Two\0Three\0\0#", 16), 14},
      {nullptr, 15, std::string("One\0Two\0Three\0\0#", 16), 14},
      {nullptr, 14, std::string("One\0Two\0Thre\0\0#", 15), 12},
      {nullptr, 7, std::string("One\0T\0\0#", 8), 5},
      {nullptr, 2, std::string("\0\0#", 3), 0},
      {nullptr, 1, std::string("\0#", 2), 0},
      {"one", 32, std::string("A\0Bee\0C\0\0#", 10), 8},
      {"one", 6, std::string("A\0Be\0\0#", 7), 4},
      {"Two", 32, std::string("\0\0#", 3), 0},
      {"Missing", 32, std::string("\0\0#", 3), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section ? c.section : "(sections)") + " " + std::to_string(c.size));
    std::uint32_t count = 0;
    const std::string buffer = List(c.section, c.size, &count);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected);
  }
  std::filesystem::remove(Path());
  // Starts at a wrong number, so the 0 below must come from the call on the missing file.
  std::uint32_t count = 9;
  EXPECT_EQ(List(nullptr, 8, &count).substr(0, 3), std::string("\0\0#", 3));
  EXPECT_EQ(count, 0u);
}

TEST_F(ProfileTest, WritingCreatesTheFileSectionAndKey) {
  ASSERT_TRUE(WritePrivateProfileString("SETTINGS", "Printer", "Robot 1", Path()));
  EXPECT_EQ(Content(), "[SETTINGS]\nPrinter=Robot 1\n");
  ASSERT_TRUE(WritePrivateProfileString("SETTINGS", "Port", "2", Path()));
  ASSERT_TRUE(WritePrivateProfileString("Other", "X", "", Path()));
  // A new section is set off by an empty line, and a new key goes to the end of its section. An
  // empty value is written as "X="; only a null value deletes.
  EXPECT_EQ(Content(), "[SETTINGS]\nPrinter=Robot 1\nPort=2\n\n[Other]\nX=\n");
  EXPECT_EQ(Get("settings", "port"), "2");
}

TEST_F(ProfileTest, RewritingKeepsCommentsOrderSpellingAndLineEnds) {
  Ini("; robot settings\r\n[Settings]\r\n  Printer = old  \r\n; keep me\r\nPort=1\r\n\r\n"
      "; about the next section\r\n[Next]\r\nA=1\r\n");
  // The changed line loses the blanks around its name and value but keeps the file's spelling,
  // Printer, although PRINTER was asked. The added key goes behind Port and before the empty line,
  // so that the comment about the next section stays with that section.
  ASSERT_TRUE(WritePrivateProfileString("SETTINGS", "PRINTER", "new", Path()));
  ASSERT_TRUE(WritePrivateProfileString("settings", "Added", "yes", Path()));
  ASSERT_TRUE(WritePrivateProfileString("next", "B", "2", Path()));
  EXPECT_EQ(Content(),
            "; robot settings\r\n[Settings]\r\nPrinter=new\r\n; keep me\r\nPort=1\r\nAdded=yes\r\n"
            "\r\n; about the next section\r\n[Next]\r\nA=1\r\nB=2\r\n");
}

TEST_F(ProfileTest, RewritingKeepsEachLinesOwnLineEnd) {
  // Each case goes through two writes, one that replaces A and one that appends New. In the first
  // case A keeps its CR LF, while New takes LF because the first line ends so.
  const struct {
    const char* before;
    const char* after;  // once S/A is 2 and S/New is 3
  } cases[] = {
      // Mixed ends: each line keeps its own; an added line takes the first line's.
      {"[S]\nA=1\r\nB=1\n", "[S]\nA=2\r\nB=1\nNew=3\n"},
      {"[S]\r\nA=1\nB=1\r\n", "[S]\r\nA=2\nB=1\r\nNew=3\r\n"},
      // A last line without an end gets the file's when a line follows it.
      {"[S]\r\nA=1\r\nB=1", "[S]\r\nA=2\r\nB=1\r\nNew=3\r\n"},
      // A lone CR is part of the line, not its end.
      {"; a\rb\n[S]\nA=1\n", "; a\rb\n[S]\nA=2\nNew=3\n"},
  };
  // Both writes go to the same file, so the second must also cope with what the first left.
  for (const auto& c : cases) {
    Ini(c.before);
    ASSERT_TRUE(WritePrivateProfileString("S", "A", "2", Path()));
    ASSERT_TRUE(WritePrivateProfileString("S", "New", "3", Path()));
    EXPECT_EQ(Content(), c.after) << c.before;
  }
}

TEST_F(ProfileTest, NullValueDeletesAKeyAndNullKeyASection) {
  Ini("[A]\nX=1\n; comment of A\nY=2\n[B]\nZ=3\n[a]\nW=4\n");
  // Only the key's line goes; the comment below it stays.
  ASSERT_TRUE(WritePrivateProfileString("A", "x", nullptr, Path()));
  EXPECT_EQ(Content(), "[A]\n; comment of A\nY=2\n[B]\nZ=3\n[a]\nW=4\n");
  // Every section of the name goes, with all its lines.
  ASSERT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, Path()));
  EXPECT_EQ(Content(), "[B]\nZ=3\n");
  // Deleting what is not there succeeds and writes nothing.
  ASSERT_TRUE(WritePrivateProfileString("B", "Missing", nullptr, Path()));
  ASSERT_TRUE(WritePrivateProfileString("Missing", nullptr, nullptr, Path()));
  EXPECT_EQ(Content(), "[B]\nZ=3\n");
  // Deleting from a file that does not exist must not create it.
  ASSERT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, folder.File("none.ini")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("none.ini")));
}

TEST_F(ProfileTest, AWriteThatChangesNoByteLeavesTheFileAsItIs) {
  // Names may differ in case or outer blanks from those in the file and still count as no change.
  const struct {
    const char* content;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"[S]\r\nA=1\r\n", "S", "A", "1"},
      {"[Settings]\nPrinter=Robot 1\n", " settings ", "PRINTER", "Robot 1"},
      {"; Caf\xE9\n[S]\nA=1\n", "S", "A", "1"},  // Windows-1252 stays as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    Ini(c.content);
    struct stat saved {};
    // The inode is noted because equal content would not prove that nothing was saved: a file
    // rewritten with the same bytes looks the same.
    ASSERT_EQ(::stat(Path().c_str(), &saved), 0);
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, Path()));
    struct stat now {};
    ASSERT_EQ(::stat(Path().c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, saved.st_ino);  // a save renames a new file in
    EXPECT_EQ(Content(), c.content);
  }
}

TEST_F(ProfileTest, WritesThatWouldChangeTheFilesShapeAreRefused) {
  Ini("[S]\nA=1\n");
  // Each part could be read back as something else: a line break would add lines, an equals sign
  // would end the key early, a leading semicolon would make a comment and a leading bracket a
  // section. Empty and blank names are refused too, as is a null section with a key.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {
      {nullptr, "A", "2"}, {"S", "A", "2\n[T]\nB=3"}, {"S", "A\nB", "2"}, {"S\r", "A", "2"},
      {"", "A", "2"},      {"S", "A=B", "2"},         {"S", ";A", "2"},   {"S", "[A", "2"},
      {"S", "  ", "2"},
  };
  for (const auto& c : refused) {
    // Key and value must not be null in this table, since both are appended to a string here.
    SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + c.key + "/" + c.value);
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, Path()));
  }
  EXPECT_EQ(Content(), "[S]\nA=1\n");
}

TEST_F(ProfileTest, AWindows1252FileIsRewrittenAsUtf8) {
  Ini("; \xE9t\xE9\n[S]\nOwner=Caf\xE9\n");
  ASSERT_TRUE(WritePrivateProfileString("S", "Port", "1", Path()));
  // Once something really changes, the whole file is converted, including lines the call did not
  // touch: the byte E9 becomes C3 A9 in the comment and in Owner.
  EXPECT_EQ(Content(), "; \xC3\xA9t\xC3\xA9\n[S]\nOwner=Caf\xC3\xA9\nPort=1\n");
  EXPECT_EQ(Get("S", "Owner"), "Caf\xC3\xA9");
}

TEST_F(ProfileTest, ANameWithoutAFolderIsInTheDataFolder) {
  // The same plain name must lead the write and the read to the same place, whatever the current
  // directory is.
  ASSERT_TRUE(WritePrivateProfileString("S", "A", "1", "QzRobo_B.ini"));
  EXPECT_EQ(data.Folder().Read("QzRobo_B.ini"), "[S]\nA=1\n");
  EXPECT_EQ(ReadProfileString("QzRobo_B.ini", "S", "A"), "1");
}

TEST_F(ProfileTest, AFailedSaveLeavesTheFileAsItWas) {
  Ini("[S]\nA=1\n");
  // Makes each write fail as on a full disk. The replacement stays in force until it is reset
  // below, so writes after this test would fail too without that.
  SetWriteFunctionForTesting([](int, const void*, std::size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  EXPECT_FALSE(WritePrivateProfileString("S", "A", "2", Path()));
  SetWriteFunctionForTesting(nullptr);
  EXPECT_EQ(Content(), "[S]\nA=1\n");
  // The folder is missing, so this save fails without the replaced write function.
  EXPECT_FALSE(WritePrivateProfileString("S", "A", "2", folder.File("no/such/folder.ini")));
}

TEST_F(ProfileTest, TwoProcessesWritingAtOnceLoseNothing) {
  // Every write replaces the whole file. If two processes could both read the old content before
  // either saved, the later save would drop the other's key, so the 200 keys prove that the writes
  // exclude each other.
  constexpr int kChildren = 2;
  constexpr int kKeys = 100;
  Ini("; shared\n[Shared]\n");
  std::vector<pid_t> children;
  for (int child = 0; child < kChildren; ++child) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child has its own copy of the test's state, so a failed expectation here would not reach
    // the parent. It reports by exit code, and _exit keeps it from running on into the rest of the
    // test.
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kKeys; ++i) {
        const std::string key = "P" + std::to_string(child) + "_" + std::to_string(i);
        failures += !WritePrivateProfileString("Shared", key.c_str(),
                                               std::to_string(child * 1000 + i).c_str(), Path());
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    // Waiting for both children is needed before the file is read, since they may still be
    // writing.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int child = 0; child < kChildren; ++child)
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = "P" + std::to_string(child) + "_" + std::to_string(i);
      // Each value belongs to one key: child 1 with i = 7 wrote 1007. A lost key would give the
      // default, 0xFFFFFFFF.
      EXPECT_EQ(GetPrivateProfileInt("Shared", key.c_str(), -1, Path()),
                static_cast<std::uint32_t>(child * 1000 + i))
          << key;
    }
  // Both lines are 9 bytes long, so the first 18 bytes are the comment and the section header.
  EXPECT_EQ(Content().substr(0, 18), "; shared\n[Shared]\n");
}

}  // namespace
}  // namespace velto::win
