/*
 * Tests how the program's start arguments become one command. JoinArguments makes a single line of
 * them, ParseCommandLine turns such a line into a kind with a workspace number or a path, and
 * AsksForUsage looks at the raw arguments for a help request. The tests call these functions
 * directly and start no application.
 */
#include "app/startup/CommandLine.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using Kind = StartCommand::Kind;

TEST(CommandLine, RecognisesEveryForm) {
  // Workspaces run from 1 to 8, and a number outside that range is ignored rather than taken as a
  // file. "/W +4" still reads as 4, but "/W 1 2" is not one number and so becomes a path. Unknown
  // switches such as "/X" are ignored, while "/job.qzj" is a file in the root folder.
  const struct {
    const char* line;
    // Decides what a .qzf file becomes: a disc face when true, an ordinary job file when false.
    // The ending is matched in either letter case.
    bool discFaceEditor;
    Kind kind;
    int workspace;
    const char* path;
  } cases[] = {
      {"", true, Kind::None, 0, ""},
      {"  ", true, Kind::None, 0, ""},
      {".", true, Kind::BringToFront, 0, ""},
      {"/W1", true, Kind::OpenWorkspace, 1, ""},
      {"/w 8", true, Kind::OpenWorkspace, 8, ""},
      {"/W9", true, Kind::Ignored, 0, ""},
      {"/W0", true, Kind::Ignored, 0, ""},
      {"/W 9", true, Kind::Ignored, 0, ""},
      {"/W 0", true, Kind::Ignored, 0, ""},
      {"/W 12", true, Kind::Ignored, 0, ""},
      {"/w  -3", true, Kind::Ignored, 0, ""},
      {"/W +4", true, Kind::OpenWorkspace, 4, ""},
      {"\"/W 12\"", true, Kind::Ignored, 0, ""},
      {"/W 1 2", true, Kind::OpenJobFile, 0, "/W 1 2"},
      {"/Work/job.qzj", true, Kind::OpenJobFile, 0, "/Work/job.qzj"},
      {"/V", true, Kind::NewVideoCdJob, 0, ""},
      {"/v", true, Kind::NewVideoCdJob, 0, ""},
      {"/X", true, Kind::Ignored, 0, ""},
      {"/WIZARD", true, Kind::OpenWizard, 0, ""},
      {"/wizard", true, Kind::OpenWizard, 0, ""},
      {"/Wizards", true, Kind::Ignored, 0, ""},
      {"/home/u/Face.QZF", true, Kind::OpenDiscFace, 0, "/home/u/Face.QZF"},
      {"/home/u/Face.qzf", false, Kind::OpenJobFile, 0, "/home/u/Face.qzf"},
      {"/home/u/job.qzj", true, Kind::OpenJobFile, 0, "/home/u/job.qzj"},
      {"\"/home/u/my job.qzj\"", true, Kind::OpenJobFile, 0, "/home/u/my job.qzj"},
      {"/job.qzj", true, Kind::OpenJobFile, 0, "/job.qzj"},
      {"relative/job.qzj", true, Kind::OpenJobFile, 0, "relative/job.qzj"},
  };
  for (const auto& c : cases) {
    const StartCommand command = ParseCommandLine(c.line, c.discFaceEditor);
    EXPECT_EQ(command.kind, c.kind) << c.line;
    EXPECT_EQ(command.workspace, c.workspace) << c.line;
    EXPECT_EQ(command.path, c.path) << c.line;
  }
}

TEST(CommandLine, JoinsTheArgumentsIntoOneLine) {
  char program[] = "VeltoDVD";
  char first[] = "/home/u/my";
  char second[] = "job.qzj";
  char* argv[] = {program, first, second};
  // The program name is left out and a blank put between the rest, so an unquoted path that was
  // split at its blank is whole again.
  EXPECT_EQ(JoinArguments(3, argv), "/home/u/my job.qzj");
  EXPECT_EQ(JoinArguments(1, argv), "");
}

TEST(CommandLine, TheUsageTextNamesEveryFormAndIsAskedForAlone) {
  for (const char* form : {"JOBFILE", "/W N", "/V", "/WIZARD", "--help"})
    EXPECT_NE(std::string(UsageText()).find(form), std::string::npos) << form;
  char program[] = "VeltoDVD";
  char help[] = "--help";
  char question[] = "/?";
  char job[] = "job.qzj";
  char* asking[] = {program, help};
  char* asked[] = {program, question};
  char* notAsking[] = {program, job};
  // Help followed by another argument is not a request for the usage text.
  char* twice[] = {program, help, job};
  EXPECT_TRUE(AsksForUsage(2, asking));
  EXPECT_TRUE(AsksForUsage(2, asked));
  EXPECT_FALSE(AsksForUsage(2, notAsking));
  EXPECT_FALSE(AsksForUsage(3, twice));
  // With a count of 1 the "--help" behind it in the array must not be looked at.
  EXPECT_FALSE(AsksForUsage(1, asking));
}

}  // namespace
}  // namespace velto
