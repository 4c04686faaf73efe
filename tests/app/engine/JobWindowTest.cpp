/*
 * Checks the table of Edit menu commands, the rule for which job kinds answer a command, and the
 * call that carries a command to a job window. One expected table, kEditMenu, feeds the first
 * three tests. Its member string does double duty: it is compared with the command table, and it
 * is also the text a fake window must log when that command reaches it. The last test goes through
 * job slots instead, where the entry count in the job's record and the window in the slot also
 * decide whether the command arrives.
 */
#include "app/engine/JobWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "EngineTestSupport.h"
#include "ScriptedAnswers.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// The Edit menu as the main window offers it: control, member, target and,
// per window kind (data, audio, Video CD, image, copy), whether it answers.
struct ExpectedRow {
  JobCommand command;
  const char* control;
  const char* member;
  CommandTarget target;
  // When set, the command is refused with a message while the job's record counts no entries.
  bool needsEntries;
  // The position decides, not the letter: character n is read for kind n of kColumnKinds, and only
  // "-" means no. The string therefore needs one character for each of those kinds.
  const char* kinds;  // "DAVIC": a letter for each kind that answers, "-" for one that does not
};

constexpr CommandTarget W = CommandTarget::JobOrWizard;
constexpr CommandTarget A = CommandTarget::ActiveJob;
constexpr CommandTarget F = CommandTarget::ActiveWindow;

// The order of the rows is part of the expectation, since the command table is compared with it
// index by index.
const ExpectedRow kEditMenu[] = {
    {JobCommand::Paste, "mnuEditPaste", "Command_Paste", W, false, "DAV--"},
    {JobCommand::AddFolder, "mnuEditAddFolder", "Command_AddFolder", W, false, "D----"},
    {JobCommand::Add, "mnuEditAdd", "Command_Add", W, false, "DAVI-"},
    {JobCommand::AddFinder, "mnuEditAddFinder", "Command_AddFinder", F, false, "-AVI-"},
    {JobCommand::AddFromCD, "mnuEditAddTrackFromCD", "Command_AddFromCD", F, false, "-A---"},
    {JobCommand::Up, "mnuEditUp", "Command_Up", W, false, "-AV--"},
    {JobCommand::Down, "mnuEditDown", "Command_Down", W, false, "-AV--"},
    {JobCommand::Delete, "mnuEditDelete", "Command_Delete", W, false, "DAV--"},
    {JobCommand::DeleteAll, "mnuEditDeleteAll", "Command_DeleteAll", W, false, "DAV--"},
    {JobCommand::Modify, "mnuEditModify", "Command_Modify", W, false, "D----"},
    {JobCommand::Properties, "mnuEditProperties", "Command_Properties", W, false, "D----"},
    {JobCommand::FileVerify, "mnuEditVerify", "Command_FileVerify", W, true, "D----"},
    {JobCommand::CheckNames, "mnuEditCheckNames", "Command_CheckNames", W, true, "D----"},
    {JobCommand::Pregap, "mnuEditPregap", "Command_Pregap", A, false, "-A---"},
    {JobCommand::Play, "mnuEditPlay", "Command_Play", A, false, "-AV--"},
    {JobCommand::Options, "mnuEditOptions", "Command_Options", W, false, "DA-I-"},
    {JobCommand::CDText, "mnuEditCDText", "Command_CDText", A, false, "-A---"},
    {JobCommand::Refresh, "mnuEditRefresh", "Command_Refresh", W, false, "DAV-C"},
};

// Must stay in the order of the letters in ExpectedRow::kinds.
const std::int32_t kColumnKinds[] = {JobKindData, JobKindAudio, JobKindVideoCd, JobKindImage,
                                     JobKindCopy};

TEST(JobCommandTable, IsTheEditMenuInOrder) {
  const auto& table = JobCommandTable();
  // A fatal check, because the loop below indexes kEditMenu by the row of the other table and
  // would read past its end if that one were longer.
  ASSERT_EQ(table.size(), std::size(kEditMenu));
  for (std::size_t row = 0; row < table.size(); ++row) {
    const ExpectedRow& expected = kEditMenu[row];
    EXPECT_EQ(table[row].command, expected.command) << row;
    EXPECT_STREQ(table[row].control, expected.control) << row;
    EXPECT_STREQ(table[row].member, expected.member) << row;
    EXPECT_EQ(table[row].target, expected.target) << expected.control;
    EXPECT_EQ(table[row].needsEntries, expected.needsEntries) << expected.control;
  }
}

TEST(JobCommandTable, TellsWhichKindsAnswerWhichMember) {
  for (const ExpectedRow& row : kEditMenu) {
    for (std::size_t column = 0; column < std::size(kColumnKinds); ++column) {
      // For Paste, "DAV--" expects true for data, audio and Video CD and false for image and copy.
      EXPECT_EQ(KindAnswers(kColumnKinds[column], row.command), row.kinds[column] != '-')
          << row.member << " kind " << kColumnKinds[column];
    }
    // The stream and server windows answer none; neither does a free slot.
    for (std::int32_t kind :
         std::initializer_list<std::int32_t>{JobKindStream, JobKindServer, JobKindFree, -1, 99}) {
      EXPECT_FALSE(KindAnswers(kind, row.command)) << row.member << " kind " << kind;
    }
  }
}

TEST(RunJobCommand, CallsTheMemberOfTheCommandOnly) {
  for (std::int32_t kind : kColumnKinds) {
    testing::FakeJobWindow window(1, kind);
    for (const ExpectedRow& row : kEditMenu) {
      // One window serves all the rows, so without clearing, the calls of earlier commands would
      // still be in the log.
      window.log.clear();
      const bool answers = KindAnswers(kind, row.command);
      // The return value has to agree with the log: true with exactly one member called, false
      // with none.
      EXPECT_EQ(RunJobCommand(window, row.command), answers) << row.member;
      EXPECT_EQ(window.log,
                answers ? std::vector<std::string>{row.member} : std::vector<std::string>{})
          << row.member << " kind " << kind;
    }
  }
}

using ForwardJobCommandTest = testing::JobTablesTest;

TEST_F(ForwardJobCommandTest, ChecksTheEntriesOfTheGuardedCommands) {
  const int slot = OpenJob(JobKindData);
  auto& window = WindowOf(slot);
  {
    // The scripted answer lasts for this block only; the commands after it are forwarded without
    // one.
    testing::ScriptedAnswers answers;
    answers.ExpectMessage("De lijst met taken is leeg.", 0);
    EXPECT_FALSE(ForwardJobCommand(slot, JobCommand::CheckNames));
  }
  // The refusal comes before the window is called, so nothing was logged.
  EXPECT_TRUE(window.log.empty());
  EXPECT_TRUE(ForwardJobCommand(slot, JobCommand::Delete));  // not guarded

  Jobs().Record(slot).EntryCount = 2;
  EXPECT_TRUE(ForwardJobCommand(slot, JobCommand::FileVerify));
  // Delete is in the log although the list was empty when it was sent, and CheckNames is not.
  EXPECT_EQ(window.log, (std::vector<std::string>{"Command_Delete", "Command_FileVerify"}));

  EXPECT_FALSE(ForwardJobCommand(slot, JobCommand::Pregap));  // an audio member
  EXPECT_FALSE(ForwardJobCommand(3, JobCommand::Delete));     // a free slot
}

}  // namespace
}  // namespace velto
