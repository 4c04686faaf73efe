#include <gtest/gtest.h>

#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

// The built library, loaded by name as the program loads it: every routine
// the program knows is exported, and calls reach the library's own code.
TEST(LibraryBindingTest, EveryRoutineBindsByName) {
  UtilityLibrary library(QZSUB_LIBRARY_PATH);
  EXPECT_NO_THROW(library.BindAll());
  const auto version = library.ReadFileInfo(QZSUB_LIBRARY_PATH);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 1);
  EXPECT_EQ(library.Call<QzSubRoutine::InStrBackS>(4, "C:/A/B"), 5);
}

}  // namespace
}  // namespace velto
