// The program's link to the robotics interface library, over a library
// whose two-recorder module only logs what it is asked.

#include "app/startup/RoboticsLink.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "TempFolder.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"

namespace velto {
namespace {

// The fields return in the text the library logs as unit, type, host, target, letter, then name
// and firmware: unit 1004 becomes "1004,5,7,0,G,OPTIVEX DVR-2216A 1.05".
DriveInfo Recorder(std::int32_t unit, char letter, std::int32_t host, std::int32_t target) {
  DriveInfo drive;
  drive.UnitId = unit;
  drive.Letter = letter;
  drive.Host = host;
  drive.Target = target;
  drive.UnitType = 5;
  drive.Capabilities = kCapsAnyWrite;
  drive.Name = "OPTIVEX DVR-2216A";
  drive.Firmware = "1.05";
  return drive;
}

// The link is a member, so it is constructed before SetUp sets the two variables; they are in
// place only by the time a test calls Start.
class RoboticsLinkTest : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("FAKE_ROBO_LOG", data_.Folder().File("calls.log").c_str(), 1);
    ::setenv("FAKE_ROBO_SERVES", "MCPLUS", 1);
    // The reader takes row 0, which puts the recorders in rows 1 and 2. It gets no write
    // capabilities, and the list expected at Init holds the two recorders only.
    DriveInfo reader;
    reader.UnitId = 1001;
    reader.Letter = 'D';
    table_.Add(reader, DriveKind{});
    table_.Add(Recorder(1004, 'G', 7, 0), DriveKind{});
    table_.Add(Recorder(1005, 'H', 7, 1), DriveKind{});
  }
  void TearDown() override {
    ::unsetenv("FAKE_ROBO_LOG");
    ::unsetenv("FAKE_ROBO_SERVES");
    // TearDown runs before the members are destroyed, so the pointer is cleared while link_ still
    // exists.
    SetRobotics(nullptr);
  }
  std::string Calls() { return data_.Folder().Read("calls.log"); }

  // Members are destroyed in reverse order. Declared first, the folder that holds calls.log
  // outlives the link.
  velto::testing::ScopedDataFolder data_;
  DriveTable table_;
  RoboticsLink link_{ROBO_UNDER_TEST, 12, 34};
};

TEST_F(RoboticsLinkTest, StartHandsOverTheRecordersAndReadsTheMapIntoTheDrives) {
  ASSERT_EQ(link_.Start(table_, "VeltoDVD 2.1", 0, "saved"), 1);
  // 12 and 34 are the numbers link_ was constructed with. Each recorder line ends in \r\n, the
  // last one too, just before the closing bracket.
  EXPECT_NE(Calls().find("MCPLUS Init 12 34 [VeltoDVD 2.1] [saved] "
                         "[1004,5,7,0,G,OPTIVEX DVR-2216A 1.05\r\n"
                         "1005,5,7,1,H,OPTIVEX DVR-2216A 1.05\r\n]"),
            std::string::npos)
      << Calls();
  EXPECT_TRUE(link_.Connected());
  EXPECT_EQ(link_.RobotName(), "MCPLUS");
  EXPECT_TRUE(link_.PrinterPresent());
  // The robot's numbering runs against the table's: row 1 has robot index 1 and row 2 has index 0.
  // Numbering the recorders in table order would fail here.
  EXPECT_EQ(table_[1].RobotIndex, 1);
  EXPECT_EQ(table_[1].RobotName, "Publisher Drive Top (G:)");
  EXPECT_EQ(table_[1].PrinterBits, 17);
  EXPECT_EQ(table_[2].RobotIndex, 0);
}

TEST_F(RoboticsLinkTest, AFurtherInstanceNamesItselfByTheTitlesFirstCharacter) {
  ASSERT_EQ(link_.Start(table_, "VeltoDVD 2.1", 1, ""), 1);
  // Instance 1 puts a character of value 1 before the title, where instance 0 passes the title
  // unchanged. The escape ends at V, which is no hex digit.
  EXPECT_NE(Calls().find("[\x01VeltoDVD 2.1]"), std::string::npos);
  // A rescan's restart passes the title as it is, and the engine handle the
  // rescan opened: the one the robot started with is closed by then.
  link_.End();
  table_.ProgramHandle = 56;
  ASSERT_TRUE(link_.Restart(table_));
  EXPECT_NE(Calls().find("MCPLUS Init 56 34 [VeltoDVD 2.1]"), std::string::npos);
}

TEST_F(RoboticsLinkTest, EndKeepsTheStateTheRobotHandsBack) {
  // A state already present shows that End replaces the old text and does not merely fill an empty
  // setting.
  Settings().RobotState = "an older state";
  ASSERT_EQ(link_.Start(table_, "VeltoDVD 2.1", 0, Settings().RobotState), 1);
  link_.End();
  EXPECT_EQ(Settings().RobotState, "QzRobo Registry string");
  EXPECT_FALSE(link_.Connected());
}

TEST_F(RoboticsLinkTest, CallsPassTheirArgumentsAndTakeBackRewrittenPaths) {
  ASSERT_EQ(link_.Start(table_, "VeltoDVD 2.1", 0, ""), 1);
  EXPECT_EQ(link_.Robo_JobBeginsOrEnds({1004, 1005}, 20, kRobotJobBegins), 3);
  std::string face = "/faces/label";
  // The path goes in and comes back through the same string, so it must be a variable. The log
  // shows the path as passed, without .prn, and the next call then sends the rewritten one.
  EXPECT_EQ(link_.Robo_PostMoveAndPrint(1004, kRobotPrintRecorded, 2, face, "", 7), 1);
  EXPECT_EQ(face, "/faces/label.prn");
  EXPECT_EQ(link_.Robo_CheckValidPrint(1004, kRobotPrintRecorded, 2, face, "", 3), 1);
  EXPECT_EQ(link_.Robo_Services(1, 300), 301);
  const std::string calls = Calls();
  EXPECT_NE(calls.find("MCPLUS JobBeginsOrEnds 1004 20 1"), std::string::npos);
  EXPECT_NE(calls.find("MCPLUS PostMoveAndPrint 1004 2000 2 [/faces/label] [] 7"), std::string::npos);
  EXPECT_NE(calls.find("MCPLUS CheckValidPrint 1004 2000 2 [/faces/label.prn] [] 3"),
            std::string::npos);
}

// With no library at the path, Start returns 0 and later calls still answer: 0 for services, a
// failed move for a disc check.
TEST(RoboticsLinkWithoutLibrary, AnswersAsARobotThatIsNotThere) {
  RoboticsLink link("/nowhere/libRobo.so", 1, 2);
  DriveTable table;
  EXPECT_EQ(link.Start(table, "VeltoDVD", 0, ""), 0);
  EXPECT_FALSE(link.Connected());
  EXPECT_EQ(link.Robo_Services(1, 300), 0);
  EXPECT_EQ(link.Robo_CheckMoveDisc(1004), kRobotMoveFailed);
}

}  // namespace
}  // namespace velto
