#include "common/BackgroundRemoval.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "TempFolder.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(BackgroundRemoval, FreesTheNameAtOnceAndDeletesTheFileSoon) {
  testing::TempFolder folder;
  const std::string image = folder.Write("~QzJ1St.dcp", "master");
  folder.Write("other.dcp", "kept");
  ASSERT_TRUE(RemoveInBackground(image));
  // The name can be written anew before the old file is gone.
  EXPECT_FALSE(fs::exists(image));
  folder.Write("~QzJ1St.dcp", "next master");
  FinishBackgroundRemovals();
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"~QzJ1St.dcp", "other.dcp"}));
  EXPECT_EQ(folder.Read("~QzJ1St.dcp"), "next master");
}

TEST(BackgroundRemoval, AFileAsideKeepsTheStartOfItsNameAndItsExtension) {
  testing::TempFolder folder;
  const std::string image = folder.Write("~QzJ7St.dcp", "master");
  // A removal not yet done shows under its aside name, which a clean-up by
  // the image's pattern still finds after a crash.
  FinishBackgroundRemovals();
  ASSERT_TRUE(RemoveInBackground(image));
  for (const std::string& name : Names(folder.Path())) {
    EXPECT_EQ(name.rfind("~QzJ7St", 0), 0u) << name;
    EXPECT_EQ(fs::path(name).extension(), ".dcp") << name;
  }
  FinishBackgroundRemovals();
  EXPECT_TRUE(Names(folder.Path()).empty());
}

TEST(BackgroundRemoval, NothingToRemoveAndFoldersAreLeftAlone) {
  testing::TempFolder folder;
  EXPECT_FALSE(RemoveInBackground(folder.File("missing.dcp")));
  fs::create_directory(folder.File("sub.dcp"));
  EXPECT_FALSE(RemoveInBackground(folder.File("sub.dcp")));
  FinishBackgroundRemovals();
  EXPECT_TRUE(fs::is_directory(folder.File("sub.dcp")));
}

}  // namespace
}  // namespace velto
