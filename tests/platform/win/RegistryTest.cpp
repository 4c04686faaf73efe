/*
 * Checks registry calls that keep each root's keys and values in a text file of its own, the hive.
 * Tests create or open keys to get handles, change values through them, and read back through the
 * same or another handle or straight from the file. Handles stay valid while the file is replaced,
 * because calls read the hive anew. Further tests run threads and processes against one hive and
 * feed the reader damaged files. Shared by all is a temporary data folder in which the hives lie.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "common/AtomicFile.h"
#include "platform/win/HiveFile.h"

namespace velto::win {
namespace {

class RegistryTest : public ::testing::Test {
protected:
  // A failure is reported with the path but does not stop the test, and the handle is then 0. A
  // null created means that the caller does not ask whether the key is new.
  HKEY Create(HKEY parent, const std::string& path, bool* created = nullptr) {
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyEx(parent, path, &key, created), ERROR_SUCCESS) << path;
    return key;
  }
  // Passes the length without a NUL, so these strings depend on the registry to add the
  // terminator.
  static long SetString(HKEY key, const std::string& name, const std::string& text) {
    return RegSetValueEx(key, name, REG_SZ, text.data(), static_cast<std::uint32_t>(text.size()));
  }
  // Stores the number's bytes in the machine's own order; the literals in these tests expect the
  // lowest byte first.
  static long SetDword(HKEY key, const std::string& name, std::uint32_t number) {
    return RegSetValueEx(key, name, REG_DWORD, &number, sizeof number);
  }
  // The value's bytes as RegQueryValueEx gives them (REG_SZ with its NUL).
  static std::string Query(HKEY key, const std::string& name, std::uint32_t* type = nullptr) {
    std::uint32_t size = 0;
    if (RegQueryValueEx(key, name, type, nullptr, &size) != ERROR_SUCCESS) return "<missing>";
    std::string data(size, '\0');
    EXPECT_EQ(RegQueryValueEx(key, name, type, data.data(), &size), ERROR_SUCCESS);
    data.resize(size);
    return data;
  }
  // Counts up until the first answer that is not success. An error ends the list just as its end
  // does, so a bad handle gives an empty list.
  static std::vector<std::string> SubKeys(HKEY key) {
    std::vector<std::string> names;
    std::string name;
    for (std::uint32_t i = 0; RegEnumKeyEx(key, i, name) == ERROR_SUCCESS; ++i)
      names.push_back(name);
    return names;
  }
  static std::vector<std::string> ValueNames(HKEY key) {
    std::vector<std::string> names;
    std::string name;
    for (std::uint32_t i = 0; RegEnumValue(key, i, name) == ERROR_SUCCESS; ++i)
      names.push_back(name);
    return names;
  }
  // Reads the file's bytes past the registry calls, for checks of what is really stored.
  static std::string HiveText(HKEY root) {
    std::string bytes;
    ReadWholeFile(RegistryHivePath(root), bytes);
    return bytes;
  }

  // The hive paths lead into this folder, which keeps the tests away from the user's own hives.
  testing::ScopedDataFolder data;
};

TEST_F(RegistryTest, CreateMakesMissingParentsAndOpenFindsOnlyExistingKeys) {
  HKEY key = 0;
  // Opening does not create: neither this key nor its parent exists yet.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Calvora", &key), ERROR_FILE_NOT_FOUND);
  bool created = false;
  const HKEY product = Create(HKEY_LOCAL_MACHINE, "Software\\Calvora\\VeltoDVD", &created);
  EXPECT_TRUE(created);
  // The second call opens the existing key and must turn created back to false.
  Create(HKEY_LOCAL_MACHINE, "Software\\Calvora\\VeltoDVD", &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Calvora", &key), ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(key), std::vector<std::string>{"VeltoDVD"});
  EXPECT_EQ(RegOpenKeyEx(product, "Missing", &key), ERROR_FILE_NOT_FOUND);
  // A key below an opened key is found from either.
  const HKEY sub = Create(product, "Robots\\One");
  EXPECT_EQ(SetDword(sub, "Bins", 2), ERROR_SUCCESS);
  // The same key is reached by its full path from the root, in lower case, after it was made below
  // another handle.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\calvora\\veltodvd\\robots\\one", &key),
            ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "Bins"), std::string("\x02\0\0\0", 4));
  // The key exists, so only the null result pointer can be the cause of this answer.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, SubKeyPathForms) {
  Create(HKEY_CURRENT_USER, "Software\\Calvora");
  // One backslash at either end is accepted and dropped. An empty part between two backslashes is
  // refused, as is a line break, which would not fit the line-based hive.
  const struct {
    const char* path;
    long result;
  } cases[] = {
      {"Software\\Calvora", ERROR_SUCCESS},
      {"\\Software\\Calvora", ERROR_SUCCESS},
      {"Software\\Calvora\\", ERROR_SUCCESS},
      {"\\Software\\Calvora\\", ERROR_SUCCESS},
      {"Software\\\\Calvora", ERROR_INVALID_PARAMETER},
      {"\\\\Software", ERROR_INVALID_PARAMETER},
      {"Software\\Calvora\\\\", ERROR_INVALID_PARAMETER},
      {"Soft\nware", ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, c.path, &key), c.result) << c.path;
    // Creating must judge each path as opening does. The accepted ones name an existing key, so no
    // new key arises.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, c.path, &key), c.result) << c.path;
  }
  // None of the refused paths left a part of itself behind.
  EXPECT_EQ(SubKeys(HKEY_CURRENT_USER), std::vector<std::string>{"Software"});
}

TEST_F(RegistryTest, AnEmptySubKeyOpensTheKeyItself) {
  HKEY key = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "", &key), ERROR_SUCCESS);
  // A root gives back its own handle, while any other key gives a second handle. That one can be
  // closed without closing the first, as the last lines show.
  EXPECT_EQ(key, HKEY_CLASSES_ROOT);
  const HKEY audio = Create(HKEY_CLASSES_ROOT, "AudioCD");
  ASSERT_EQ(RegOpenKeyEx(audio, "", &key), ERROR_SUCCESS);
  EXPECT_NE(key, audio);
  EXPECT_EQ(SetString(key, "", "play"), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(Query(audio, ""), std::string("play\0", 5));
}

TEST_F(RegistryTest, EveryTypeRoundTripsExactlyThroughTheFile) {
  // All 256 byte values, so that no byte can be lost to the text form of the file.
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  // The stored and the queried bytes differ for REG_SZ only, which comes back with a NUL. A dword
  // of two bytes and the unnamed type 7 keep their bytes as given. The value called "@" and the
  // default value with its empty name must stay two separate values.
  const struct {
    const char* name;
    std::uint32_t type;
    std::string stored;
    std::string queried;
  } cases[] = {
      {"Text", REG_SZ, "C:/Program Files/VeltoDVD", std::string("C:/Program Files/VeltoDVD\0", 26)},
      {"Quotes", REG_SZ, "\"a\\b\" = [c]\n;d\r\t", std::string("\"a\\b\" = [c]\n;d\r\t\0", 17)},
      {"Utf8", REG_SZ,
       "Br\xC3\xBC"
       "cke \xE2\x82\xAC",
       std::string("Br\xC3\xBC"
                   "cke \xE2\x82\xAC\0",
                   12)},
      {"AnyBytes", REG_SZ, std::string("\xFF\x01\0x\x7F", 5), std::string("\xFF\x01\0x\x7F\0", 6)},
      {"Empty", REG_SZ, "", std::string("\0", 1)},
      {"Dword", REG_DWORD, std::string("\x78\x56\x34\x12", 4), std::string("\x78\x56\x34\x12", 4)},
      {"Binary", REG_BINARY, everyByte, everyByte},
      {"NoBytes", REG_BINARY, "", ""},
      {"ShortDword", REG_DWORD, "\x01\x02", "\x01\x02"},
      {"MultiString", 7, std::string("a\0b\0\0", 5), std::string("a\0b\0\0", 5)},
      {"@", REG_SZ, "not the default", std::string("not the default\0", 16)},
      {"", REG_SZ, "the default", std::string("the default\0", 12)},
  };
  // The brackets and the equals sign have a meaning in the hive's own syntax, so the key's name
  // must survive them too.
  const HKEY key = Create(HKEY_CURRENT_USER, "Types [1]\\Sub=Key");
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueEx(key, c.name, c.type, c.stored.data(),
                            static_cast<std::uint32_t>(c.stored.size())),
              ERROR_SUCCESS)
        << c.name;
  HKEY reopened = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Types [1]\\Sub=Key", &reopened), ERROR_SUCCESS);
  for (const auto& c : cases) {
    // Starts at a type no case uses, so the right one must come from the query.
    std::uint32_t type = 99;
    EXPECT_EQ(Query(reopened, c.name, &type), c.queried) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  // Equal counts show that no two names fell together and nothing was added.
  EXPECT_EQ(ValueNames(reopened).size(), std::size(cases));
  // The file holds nothing the parser left out: writing again keeps no damaged copy.
  EXPECT_EQ(SetDword(reopened, "Again", 1), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(RegistryHivePath(HKEY_CURRENT_USER) + ".damaged"));
}

TEST_F(RegistryTest, AStringsTerminatorIsStoredOnce) {
  const HKEY key = Create(HKEY_CURRENT_USER, "Software");
  // Size 4 counts the NUL of the literal, while SetString passes 3 bytes. Both must read back as
  // the same 4 bytes, and the file holds the text without a NUL.
  ASSERT_EQ(RegSetValueEx(key, "WithNul", REG_SZ, "abc", 4), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, "WithoutNul", "abc"), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "WithNul"), std::string("abc\0", 4));
  EXPECT_EQ(Query(key, "WithoutNul"), std::string("abc\0", 4));
  EXPECT_NE(HiveText(HKEY_CURRENT_USER).find("\"WithNul\"=\"abc\"\n"), std::string::npos);
}

TEST_F(RegistryTest, QueryReportsTheSizeNeededAndLeavesASmallBufferUntouched) {
  const HKEY key = Create(HKEY_CURRENT_USER, "Software");
  ASSERT_EQ(SetString(key, "Path", "/data/"), ERROR_SUCCESS);  // 7 bytes with the NUL
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // A null buffer is a question for the size: it succeeds and gives 7.
  EXPECT_EQ(RegQueryValueEx(key, "Path", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(type, REG_SZ);
  // Each size is below the 7 bytes needed. The call then reports the full size, so that the caller
  // can try again, and writes no part of the value.
  for (std::uint32_t small : {0u, 1u, 6u}) {
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    size = small;
    EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, buffer, &size), ERROR_MORE_DATA) << small;
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(16, '#')) << small;
  }
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  size = 7;
  EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, buffer, &size), ERROR_SUCCESS);
  // The eighth byte is still '#', so exactly 7 bytes were written.
  EXPECT_EQ(std::string(buffer, 8), std::string("/data/\0#", 8));
  EXPECT_EQ(size, 7u);
  // A buffer without a size could not be bounded, so it is refused.
  EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueEx(key, "None", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // Null data is refused here because the size claims 4 bytes.
  EXPECT_EQ(RegSetValueEx(key, "Bad", REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, EnumerationKeepsCreationOrderAndSpelling) {
  const HKEY key = Create(HKEY_LOCAL_MACHINE, "Software");
  for (const char* name : {"Zeta", "alpha", "Mid", "BETA"}) Create(key, name);
  for (const char* name : {"z", "A", "m"}) ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
  // The order is that of creation; sorting would have put alpha first.
  EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"Zeta", "alpha", "Mid", "BETA"}));
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"z", "A", "m"}));
  std::string name;
  // Four sub-keys have the indexes 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(RegEnumKeyEx(key, 4, name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumValue(key, 3, name), ERROR_NO_MORE_ITEMS);
  std::uint32_t type = 0;
  EXPECT_EQ(RegEnumValue(key, 1, name, &type), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);

  ASSERT_EQ(RegDeleteKey(key, "alpha"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValue(key, "Z"), ERROR_SUCCESS);
  // A key made again is a new one: it goes to the end and takes the new spelling, not the old
  // place of alpha.
  Create(key, "Alpha");
  EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"Zeta", "Mid", "BETA", "Alpha"}));
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"A", "m"}));
}

TEST_F(RegistryTest, NamesMatchWithoutRegardToCase) {
  bool created = true;
  const HKEY first = Create(HKEY_CURRENT_USER, "Software\\Bücher\\ÉTÉ", &created);
  // The path differs from the first in case only, non-ASCII letters included, so it must lead to
  // the existing key.
  const HKEY second = Create(HKEY_CURRENT_USER, "SOFTWARE\\BÜCHER\\été", &created);
  EXPECT_FALSE(created);
  ASSERT_EQ(SetString(first, "DataPath", "/one/"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(second, "DATAPATH", "/two/"), ERROR_SUCCESS);
  // The second write replaced the data but kept the name as it was first written.
  EXPECT_EQ(ValueNames(first), std::vector<std::string>{"DataPath"});
  EXPECT_EQ(Query(first, "datapath"), std::string("/two/\0", 6));
  EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "software\\bücher\\Été", "dataPATH"), "/two/");
  EXPECT_EQ(SubKeys(HKEY_CURRENT_USER), std::vector<std::string>{"Software"});
}

TEST_F(RegistryTest, DeleteRules) {
  const HKEY parent = Create(HKEY_LOCAL_MACHINE, "Software\\Calvora");
  const HKEY child = Create(parent, "Child");
  ASSERT_EQ(SetDword(child, "Value", 5), ERROR_SUCCESS);
  // A key that still has sub-keys cannot be deleted; they have to go first.
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(parent, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(parent, "Missing\\Deeper"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(child, "Missing"), ERROR_FILE_NOT_FOUND);
  // The empty path names the root itself, which is refused as well.
  EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);

  ASSERT_EQ(RegDeleteKey(parent, "CHILD"), ERROR_SUCCESS);
  EXPECT_TRUE(SubKeys(parent).empty());
  // The open handle outlives its key; re-creating the key does not bring the value back.
  std::uint32_t size = 0;
  // A deleted key has its own error, so that a caller can tell it from a value that is merely
  // missing.
  EXPECT_EQ(RegQueryValueEx(child, "Value", nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(child, "Value", 6), ERROR_KEY_DELETED);
  Create(parent, "Child");
  // The handle finds the new key by its path, but the value of the old key must not return with
  // it.
  EXPECT_EQ(Query(child, "Value"), "<missing>");

  // An empty sub-key deletes the handle's own key.
  ASSERT_EQ(RegDeleteKey(child, ""), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Calvora"), ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(HKEY_LOCAL_MACHINE), std::vector<std::string>{"Software"});
}

TEST_F(RegistryTest, ClosedOrUnknownHandlesAreRefused) {
  const HKEY key = Create(HKEY_CURRENT_USER, "Software");
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  std::string name;
  std::uint32_t size = 0;
  HKEY out = 0;
  // A closed handle, zero, a number that was not handed out, and one that Windows uses for a
  // predefined key but that is no root here.
  for (const HKEY bad : {key, HKEY{0}, HKEY{12345}, HKEY{0x80000004}}) {
    EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(bad, "", &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyEx(bad, "X", &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetDword(bad, "X", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(bad, "X", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValue(bad, "X"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKey(bad, "X"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegEnumKeyEx(bad, 0, name), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegEnumValue(bad, 0, name), ERROR_INVALID_HANDLE);
  }
  // The roots are always open.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // Closing a root succeeds but has no effect, so it can still be listed.
  EXPECT_EQ(RegEnumKeyEx(HKEY_CURRENT_USER, 0, name), ERROR_SUCCESS);
}

TEST_F(RegistryTest, EveryCallReadsTheHiveAsAnotherProcessLeftIt) {
  // Two separate handles to one key, so that a value kept per handle would show up as stale.
  const HKEY reader = Create(HKEY_LOCAL_MACHINE, "Software\\Calvora\\VeltoDVD");
  const HKEY writer = Create(HKEY_LOCAL_MACHINE, "Software\\Calvora\\VeltoDVD");
  ASSERT_EQ(SetString(writer, "AppPath", "/opt/velto/"), ERROR_SUCCESS);
  EXPECT_EQ(Query(reader, "AppPath"), std::string("/opt/velto/\0", 12));

  // Another process replaces the file with one of its own making.
  const std::string path = RegistryHivePath(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(path, data.Folder().File("registry/HKEY_LOCAL_MACHINE.reg"));
  // Replaces the file without any registry call, as another process would, so the open handles get
  // no notice of it.
  ASSERT_TRUE(WriteFileAtomically(path,
                                  "VeltoDVD registry hive 1\n"
                                  "[Software\\Calvora\\VeltoDVD]\n"
                                  "\"AppPath\"=\"/usr/lib/velto/\"\n"
                                  "\"Count\"=dword:0000002a\n"));
  // The handle was opened before the replacement, yet it gives the new text.
  EXPECT_EQ(Query(reader, "AppPath"), std::string("/usr/lib/velto/\0", 16));
  // The file holds the number as eight hex digits, 0000002a for 42, and the query gives it lowest
  // byte first.
  EXPECT_EQ(Query(reader, "Count"), std::string("\x2a\0\0\0", 4));
  // The other hives are files of their own.
  EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Software\\Calvora\\VeltoDVD", "AppPath", "none"),
            "none");
}

TEST_F(RegistryTest, ReadStringGivesTheFallbackForAnythingButAString) {
  const HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Calvora\\CTBurn");
  ASSERT_EQ(SetString(key, "DataPath", "/srv/ctburn/"), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "Number", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Calvora\\CTBurn", "DataPath"),
            "/srv/ctburn/");
  EXPECT_EQ(RegReadString(key, "", "DataPath"), "/srv/ctburn/");
  // The value exists but is a number, so the fallback is given, not a converted text.
  EXPECT_EQ(RegReadString(key, "", "Number", "fb"), "fb");
  EXPECT_EQ(RegReadString(key, "", "Missing", "fb"), "fb");
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, "Software\\None", "DataPath", "fb"), "fb");
  // An unknown handle also ends in the fallback; this call has no way to report an error.
  EXPECT_EQ(RegReadString(HKEY{77}, "", "DataPath", "fb"), "fb");
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kValues = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // Each thread opens a handle of its own. A failed ASSERT here leaves only this thread's
      // function, and the count below then comes out short.
      HKEY key = 0;
      ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Threads", &key), ERROR_SUCCESS);
      for (int i = 0; i < kValues; ++i)
        ASSERT_EQ(SetDword(key, "t" + std::to_string(t) + "_" + std::to_string(i), i),
                  ERROR_SUCCESS);
      RegCloseKey(key);
    });
  for (auto& thread : threads) thread.join();
  // 4 threads with 40 different names each make 160 values. A change saved over another thread's
  // would leave fewer.
  EXPECT_EQ(ValueNames(Create(HKEY_CURRENT_USER, "Threads")).size(),
            std::size_t{kThreads * kValues});
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kChildren = 2;
  constexpr int kValues = 200;
  // Made before the fork, so that both children can open it and neither has to create it.
  Create(HKEY_LOCAL_MACHINE, "Software\\Shared");
  std::vector<pid_t> children;
  for (int child = 0; child < kChildren; ++child) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      HKEY key = 0;
      // Code 2 tells a failed open from failed writes, which give 1.
      if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Shared", &key) != ERROR_SUCCESS) ::_exit(2);
      int failures = 0;
      for (int i = 0; i < kValues; ++i) {
        const std::string name = "P" + std::to_string(child) + "_" + std::to_string(i);
        failures += SetDword(key, name, static_cast<std::uint32_t>(child * 1000 + i)) != 0;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Both children must have ended before the file is judged.
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The hive as the last writer left it holds every value of both.
  bool damaged = true;
  // Parses the file directly, because the registry calls would also read a damaged hive as far as
  // they can. damaged starts as true, so the parser has to clear it.
  const RegistryKey root = ParseHive(HiveText(HKEY_LOCAL_MACHINE), &damaged);
  EXPECT_FALSE(damaged);
  const RegistryKey* shared = FindKey(root, {"Software", "Shared"});
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->values.size(), std::size_t{kChildren * kValues});
  for (int child = 0; child < kChildren; ++child)
    for (int i = 0; i < kValues; ++i) {
      // Child 1 with i = 7 wrote 1007, so a value stored under the wrong name would be noticed.
      const std::uint32_t number = child * 1000 + i;
      const RegistryValue* value =
          shared->Value("P" + std::to_string(child) + "_" + std::to_string(i));
      ASSERT_NE(value, nullptr) << child << " " << i;
      EXPECT_EQ(value->data, std::string(reinterpret_cast<const char*>(&number), 4));
    }
}

class DamagedHiveTest : public RegistryTest {
protected:
  // Puts any bytes in place of the current user's hive and returns its path. It makes the folder
  // first, since a test may call it before any registry call has written there.
  std::string WriteHive(const std::string& bytes) {
    const std::string path = RegistryHivePath(HKEY_CURRENT_USER);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(WriteFileAtomically(path, bytes));
    return path;
  }
};

TEST_F(DamagedHiveTest, WhatCanBeReadIsReadAndTheRestIsKeptAsideOnTheNextWrite) {
  // A bad line costs only itself: the dword has too few digits, and the string lacks its closing
  // quote. A bad key line costs its values too, since they would otherwise land in the key before
  // it. In the file, that key has two backslashes in a row and so an empty part.
  const std::string damaged =
      "VeltoDVD registry hive 1\n"
      "[Software]\n"
      "\"Good\"=dword:00000001\n"
      "\"Broken\"=dword:12\n"
      "garbage \x01\x02\xFF\n"
      "[Software\\\\Bad]\n"
      "\"LostWithItsKey\"=\"x\"\n"
      "[Software\\Next]\n"
      "\"Unterminated\"=\"abc\n"
      "\"Text\"=\"fine\"\n"
      "\"Cut\"=hex:01,02,0";  // the last line has no end: a write cut short
  const std::string path = WriteHive(damaged);
  HKEY key = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", &key), ERROR_SUCCESS);
  // Neither Broken nor LostWithItsKey may appear here.
  EXPECT_EQ(ValueNames(key), std::vector<std::string>{"Good"});
  EXPECT_EQ(SubKeys(key), std::vector<std::string>{"Next"});
  EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Software\\Next", "Text"), "fine");
  EXPECT_EQ(Query(key, "Cut"), "<missing>");
  // Reading changed nothing.
  EXPECT_EQ(HiveText(HKEY_CURRENT_USER), damaged);
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));

  ASSERT_EQ(SetDword(key, "New", 2), ERROR_SUCCESS);
  std::string kept;
  ASSERT_TRUE(ReadWholeFile(path + ".damaged", kept));
  // The copy has all the old bytes, including the lines that the rewritten hive no longer holds.
  EXPECT_EQ(kept, damaged);
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Good", "New"}));
  // The rewritten hive is whole again, so the next write keeps nothing aside.
  ASSERT_EQ(SetDword(key, "Newer", 3), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged.2"));

  // A second damage does not overwrite the first copy.
  WriteHive("not a hive at all\n");
  // Nothing of this file can be read, so the write starts from an empty hive and Root is its only
  // value.
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "Root", 4), ERROR_SUCCESS);
  ASSERT_TRUE(ReadWholeFile(path + ".damaged.2", kept));
  EXPECT_EQ(kept, "not a hive at all\n");
  EXPECT_EQ(ValueNames(HKEY_CURRENT_USER), std::vector<std::string>{"Root"});
}

TEST_F(DamagedHiveTest, RandomBytesNeverCrashTheReader) {
  std::string noise;
  // A fixed seed with a simple generator gives the same noise on every run, so a failure can be
  // repeated. The unsigned arithmetic wraps without harm.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245 + 12345;
    // Mostly characters of the hive's own syntax, so that more of the noise gets past the first
    // check of a line. The NUL inside belongs to the choice; the - 1 leaves out only the one that
    // ends the literal.
    const char alphabet[] = "[]\\\"=@:,hexdword0123456789abcdef\n\r\x00\xff";
    noise += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
  }
  // The valid first line lets the noise behind it reach the parser as hive content.
  WriteHive("VeltoDVD registry hive 1\n" + noise);
  std::vector<std::string> names = SubKeys(HKEY_CURRENT_USER);
  for (const auto& name : names) {
    HKEY key = 0;
    // The result is ignored, since only surviving the call matters here.
    RegOpenKeyEx(HKEY_CURRENT_USER, name, &key);
  }
  // After all this the hive must still take a value and give it back.
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "After", 1), ERROR_SUCCESS);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "After"), std::string("\x01\0\0\0", 4));
}

TEST_F(DamagedHiveTest, AHiveThatCannotBeReadIsNeverReplaced) {
  // File modes do not stop the super-user from reading, so the failure cannot be produced for that
  // user.
  if (::geteuid() == 0) GTEST_SKIP() << "the super-user reads every file";
  const std::string hive = "VeltoDVD registry hive 1\n[Software]\n";
  const std::string path = WriteHive(hive);
  ::chmod(path.c_str(), 0);
  // The write has to fail. Taking the unreadable file for an empty one would replace its content
  // with this single value.
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "X", 1), ERROR_CANTWRITE);
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(HiveText(HKEY_CURRENT_USER), hive);
}

}  // namespace
}  // namespace velto::win
