// libRobo.so over two fake modules: which module serves, and that every
// routine reaches it with its arguments and comes back with its answer.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TempFolder.h"
#include "common/RoboExports.h"

namespace velto::robot {
namespace {

// The library loaded afresh for one test (its choice is process-wide), the
// fake modules told which family serves and where to log.
class RoboLibraryTest : public ::testing::Test {
protected:
  // Sets the environment before any routine is called, since the fake modules read it at each
  // call. A null serving unsets the variable, so that both families decline. ASSERT_NE leaves only
  // this function.
  void Load(const char* serving) {
    ::setenv("FAKE_ROBO_LOG", folder_.File("calls.log").c_str(), 1);
    if (serving)
      ::setenv("FAKE_ROBO_SERVES", serving, 1);
    else
      ::unsetenv("FAKE_ROBO_SERVES");
    // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load and not
    // a later call. RTLD_LOCAL keeps its names out of the lookups of libraries loaded afterwards.
    library_ = ::dlopen(ROBO_UNDER_TEST, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    // TearDown also runs after a failed Load, when there is no library to close.
    if (library_) ::dlclose(library_);
    ::unsetenv("FAKE_ROBO_SERVES");
    ::unsetenv("FAKE_ROBO_LOG");
  }
  template <typename Fn>
  Fn Get(const char* name) {
    // "Init" looks up "Robo_Init". The cast checks nothing, so Fn must match the routine's real
    // signature, and an unknown name gives a null pointer that must not be called.
    return reinterpret_cast<Fn>(::dlsym(library_, (std::string("Robo_") + name).c_str()));
  }
  // Keeps every argument but the title fixed, so that a test can compare whole log lines. The
  // output buffers are dropped on return; only the answer counts.
  int Init(const char* title) {
    char map[ROBO_MAP_TEXT_SIZE] = {}, sets[ROBO_SET_LIST_SIZE] = {"x"}, model[ROBO_MODEL_NAME_SIZE] = {};
    return Get<RoboInitFn>("Init")(7, 4242, title, "", "1004,3,7,0,G,VENDOR DVR\r\n", map, sets, model);
  }
  // Gives all lines logged since the test began, or an empty text when no module was called.
  std::string Calls() { return folder_.Read("calls.log"); }

  velto::testing::TempFolder folder_;
  void* library_ = nullptr;
};

// A title without a leading control character asks for code 500. The exact log shows that the ROBO
// module is not even asked once MCPLUS accepts.
TEST_F(RoboLibraryTest, TheTwoRecorderModuleIsAskedFirst) {
  Load("MCPLUS");
  EXPECT_EQ(Init("VeltoDVD"), 1);
  EXPECT_EQ(Calls(),
            "MCPLUS Services 0 500\n"
            "MCPLUS Init 7 4242 [VeltoDVD] [] [1004,3,7,0,G,VENDOR DVR\r\n]\n");
}

TEST_F(RoboLibraryTest, TheOneRecorderModuleServesWhenTheOtherDeclines) {
  Load("ROBO");
  // The leading byte 1 turns the question into code 500 + 1, and the title still reaches the
  // module with that byte in place. The escape ends at J because J is no hex digit; a title
  // starting with A to F would be swallowed by it.
  EXPECT_EQ(Init("\x01Job Processor"), 1);
  EXPECT_EQ(Calls(),
            "MCPLUS Services 0 501\n"
            "ROBO Services 0 501\n"
            "ROBO Init 7 4242 [\x01Job Processor] [] [1004,3,7,0,G,VENDOR DVR\r\n]\n");
  // The choice holds: a second Init asks no module again.
  EXPECT_EQ(Init("VeltoDVD"), 1);
  // A new choice would have asked with 500, since this second title has no leading byte.
  EXPECT_EQ(Calls().find("Services 0 500"), std::string::npos);
}

TEST_F(RoboLibraryTest, WithoutAServingModuleEveryRoutineAnswersZero) {
  Load(nullptr);
  EXPECT_EQ(Init("VeltoDVD"), 0);
  // A serving module would have answered 301, so 0 comes from the library itself.
  EXPECT_EQ(Get<RoboServicesFn>("Services")(1, 300), 0);
  EXPECT_EQ(Get<RoboCheckMoveDiscFn>("CheckMoveDisc")(1004), 0);
  char state[ROBO_STATE_TEXT_SIZE] = {};
  EXPECT_EQ(Get<RoboEndFn>("End")(state), 0);
  // Only the two questions of Init are logged: the later calls reached no module.
  EXPECT_EQ(Calls(), "MCPLUS Services 0 500\nROBO Services 0 500\n");
}

TEST_F(RoboLibraryTest, AModeAboveTwoIsServedByNone) {
  Load("MCPLUS");
  // The leading byte 3 would make code 503, outside 500 to 502. The empty log shows that the
  // modules are not asked at all.
  EXPECT_EQ(Init("\x03VeltoDVD"), 0);
  EXPECT_EQ(Calls(), "");
}

TEST_F(RoboLibraryTest, EveryRoutineReachesTheServingModule) {
  Load("MCPLUS");
  ASSERT_EQ(Init("VeltoDVD"), 1);
  const std::int32_t units[] = {1004, 99};
  EXPECT_EQ(Get<RoboJobBeginsOrEndsFn>("JobBeginsOrEnds")(units, 20, 1), 3);
  EXPECT_EQ(Get<RoboPostMoveDiscFn>("PostMoveDisc")(1004, 100, 0, 2), 1);
  char file[ROBO_PATH_SIZE] = "/labels/face";
  EXPECT_EQ(Get<RoboPostMoveAndPrintFn>("PostMoveAndPrint")(1004, 2000, 1, file, "", 3), 1);
  // The suffix added by the module appears here, so the text it wrote came back into the caller's
  // buffer.
  EXPECT_STREQ(file, "/labels/face.prn");
  EXPECT_EQ(Get<RoboCheckMoveDiscFn>("CheckMoveDisc")(1004), 2);
  EXPECT_EQ(Get<RoboCheckPrintingFn>("CheckPrinting")(1004), 1);
  EXPECT_EQ(Get<RoboCheckAccumulatorFn>("CheckAccumulator")(1004), 0);
  // file now ends in .prn, which is why the log line expected below differs from the one of
  // PostMoveAndPrint.
  EXPECT_EQ(Get<RoboCheckValidPrintFn>("CheckValidPrint")(1004, 2000, 1, file, "", 5), 1);
  EXPECT_EQ(Get<RoboServicesFn>("Services")(1, 300), 301);
  EXPECT_EQ(Get<RoboOptionsFn>("Options")(), 1);
  EXPECT_EQ(Get<RoboMovementsFn>("Movements")(0), 1);
  unsigned char status[ROBO_STATUS_SIZE] = {};
  int length = 0, kind = 0;
  EXPECT_EQ(Get<RoboGetRoboStatusFn>("GetRoboStatus")(status, sizeof status, &length, &kind), 1);
  EXPECT_EQ(length, 73);
  EXPECT_EQ(kind, 5);
  char state[ROBO_STATE_TEXT_SIZE] = {};
  EXPECT_EQ(Get<RoboEndFn>("End")(state), 1);
  EXPECT_STREQ(state, "QzRobo Registry string");
  const std::string calls = Calls();
  for (const char* expected :
       {"MCPLUS JobBeginsOrEnds 1004 20 1\n", "MCPLUS PostMoveDisc 1004 100 0 2\n",
        "MCPLUS PostMoveAndPrint 1004 2000 1 [/labels/face] [] 3\n", "MCPLUS CheckMoveDisc 1004\n",
        "MCPLUS CheckValidPrint 1004 2000 1 [/labels/face.prn] [] 5\n", "MCPLUS Services 1 300\n",
        "MCPLUS Options\n", "MCPLUS Movements 0\n", "MCPLUS GetRoboStatus 73\n", "MCPLUS End\n"})
    EXPECT_NE(calls.find(expected), std::string::npos) << expected;
  // Each log line starts with its family and a blank, so this finds any call that strayed to the
  // other module.
  EXPECT_EQ(calls.find("ROBO "), std::string::npos);
}

}  // namespace
}  // namespace velto::robot
