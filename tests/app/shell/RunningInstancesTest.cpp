/*
 * Tests InstanceMark, which marks a running process by a locked file named after its process
 * number, with the file's modification time as the start. OtherProcessMark plants locked files
 * with chosen times under other numbers, and plain unlocked files play processes that have ended.
 * Each test then creates an InstanceMark on the same temporary folder and looks at its answers and
 * at the files left behind.
 */
#include "app/shell/RunningInstances.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "TempFolder.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Another process's mark: a lock held through its own open file, as that
// process would hold it.
class OtherProcessMark {
public:
  OtherProcessMark(const std::string& path, fs::file_time_type started) {
    // An flock lock belongs to the open file, not to the process, so this one also conflicts with
    // a second open of the same path inside this test program.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ::flock(fd_, LOCK_EX | LOCK_NB);
    // Set after the open, because creating the file stamps it with the present time.
    fs::last_write_time(path, started);
  }
  // Closing the only descriptor releases the lock but leaves the file in place.
  ~OtherProcessMark() { ::close(fd_); }

private:
  int fd_ = -1;
};

class RunningInstancesTest : public ::testing::Test {
protected:
  std::string MarkPath(int processId) const {
    return folder.File(std::to_string(processId) + ".run");
  }
  std::string OwnMark() const { return MarkPath(::getpid()); }

  testing::TempFolder folder;
  const fs::file_time_type now = fs::file_time_type::clock::now();
};

TEST_F(RunningInstancesTest, AloneThereIsNoOtherStartAndTheMarkGoesAtTheEnd) {
  {
    InstanceMark mark(folder.Path());
    ASSERT_TRUE(mark.Held());
    EXPECT_TRUE(fs::exists(OwnMark()));
    EXPECT_FALSE(mark.EarliestOtherStart().has_value());
  }
  EXPECT_FALSE(fs::exists(OwnMark()));
}

TEST_F(RunningInstancesTest, TheEarliestRunningOtherProcessIsFound) {
  OtherProcessMark first(MarkPath(900001), now - 1h);
  OtherProcessMark second(MarkPath(900002), now - 2h);
  InstanceMark mark(folder.Path());
  const auto earliest = mark.EarliestOtherStart();
  ASSERT_TRUE(earliest.has_value());
  // Compared with the time read back from the file, since a file system may store it more coarsely
  // than the clock gives it.
  EXPECT_EQ(*earliest, fs::last_write_time(MarkPath(900002)));
  // Our own mark is no other process, though it is locked.
  EXPECT_LT(*earliest, fs::last_write_time(OwnMark()));
}

TEST_F(RunningInstancesTest, TheMarkOfAnEndedProcessIsRemoved) {
  folder.Write("900003.run", "");  // nobody holds it
  folder.Write("notes.txt", "");
  InstanceMark mark(folder.Path());
  EXPECT_FALSE(mark.EarliestOtherStart().has_value());
  EXPECT_FALSE(fs::exists(MarkPath(900003)));
  EXPECT_TRUE(fs::exists(folder.File("notes.txt")));
}

TEST_F(RunningInstancesTest, ALeftoverMarkOfOurOwnNumberIsTakenOverWithANewStart) {
  const std::string path = folder.Write(std::to_string(::getpid()) + ".run", "");
  fs::last_write_time(path, now - 24h);
  InstanceMark mark(folder.Path());
  ASSERT_TRUE(mark.Held());
  EXPECT_GT(fs::last_write_time(path), now - 1min);
}

TEST_F(RunningInstancesTest, AMarkHeldByAnotherProcessUnderOurNumberIsNotTaken) {
  OtherProcessMark other(OwnMark(), now);
  InstanceMark mark(folder.Path());
  EXPECT_FALSE(mark.Held());
}

}  // namespace
}  // namespace velto
