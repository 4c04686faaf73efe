#include "platform/bench/Trash.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace velto::bench {
namespace {

namespace fs = std::filesystem;

class TrashTest : public ::testing::Test {
protected:
  std::string Trash() const { return folder_.File("trash"); }
  std::size_t InTrash() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Trash())) ++count;
    return count;
  }

  velto::testing::TempFolder folder_;
};

TEST_F(TrashTest, AFileThrownAwayIsGoneAtOnceAndDeletedByTheThread) {
  const std::string file = folder_.Write("big.dat", std::string(1 << 20, 'x'));
  fs::create_directories(folder_.File("old folder/inner"));
  folder_.Write("old folder/inner/a", "a");
  ThrowAway(Trash(), file);
  ThrowAway(Trash(), folder_.File("old folder"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(folder_.File("old folder")));
  WaitUntilThrownAway();
  EXPECT_EQ(InTrash(), 0u);
  // A file that cannot be moved (the trash on another file system would be
  // one) is deleted at once.
  const std::string blocked = folder_.Write("blocked.dat", "x");
  folder_.Write("not a folder", "");
  ThrowAway(folder_.File("not a folder"), blocked);
  EXPECT_FALSE(fs::exists(blocked));
}

// What an ended process left is deleted by the next throw; what a running
// one's thread has yet to delete stays for it.
TEST_F(TrashTest, TheNextThrowDeletesWhatEndedProcessesLeft) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  fs::create_directories(Trash() + "/" + std::to_string(child) + "-1-folder");
  folder_.Write("trash/" + std::to_string(child) + "-2-file", "left");
  const std::string running = std::to_string(::getppid()) + "-1-file";
  folder_.Write("trash/" + running, "still being deleted");
  ThrowAway(Trash(), folder_.Write("now.dat", "now"));
  WaitUntilThrownAway();
  ASSERT_EQ(InTrash(), 1u);
  EXPECT_TRUE(fs::exists(Trash() + "/" + running));
}

}  // namespace
}  // namespace velto::bench
