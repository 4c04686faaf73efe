/*
 * Decides which edit commands a job window accepts and carries them to it. One static table ties
 * each command to its menu item, its target and a bit mask of job kinds, and a window's Answers
 * reads that mask through KindAnswers. ForwardJobCommand goes from a slot to its window, refuses
 * an empty job where entries are needed, and hands over to RunJobCommand, which calls the matching
 * member. A new command needs both a table row and a case in that switch.
 */
#include "JobWindow.h"

#include <stdexcept>

#include "JobSlots.h"
#include "app/shell/JobRecord.h"
#include "app/shell/MessageBox.h"

namespace velto {
namespace {

// Each mask is one bit at the position of the JobKind value, the same shift KindAnswers uses for
// its test.
constexpr std::uint32_t Copy = 1u << JobKindCopy;
constexpr std::uint32_t Image = 1u << JobKindImage;
constexpr std::uint32_t Data = 1u << JobKindData;
constexpr std::uint32_t Audio = 1u << JobKindAudio;
constexpr std::uint32_t VideoCd = 1u << JobKindVideoCd;

constexpr CommandTarget W = CommandTarget::JobOrWizard;
constexpr CommandTarget A = CommandTarget::ActiveJob;
constexpr CommandTarget F = CommandTarget::ActiveWindow;

}  // namespace

// Built on the first call and kept for the whole run, so the references JobCommandOf hands out
// stay valid.
const std::vector<JobCommandEntry>& JobCommandTable() {
  static const std::vector<JobCommandEntry> table = {
      {JobCommand::Paste, "mnuEditPaste", "Command_Paste", W, false, Data | Audio | VideoCd},
      {JobCommand::AddFolder, "mnuEditAddFolder", "Command_AddFolder", W, false, Data},
      {JobCommand::Add, "mnuEditAdd", "Command_Add", W, false, Data | Audio | VideoCd | Image},
      {JobCommand::AddFinder, "mnuEditAddFinder", "Command_AddFinder", F, false,
       Audio | VideoCd | Image},
      {JobCommand::AddFromCD, "mnuEditAddTrackFromCD", "Command_AddFromCD", F, false, Audio},
      {JobCommand::Up, "mnuEditUp", "Command_Up", W, false, Audio | VideoCd},
      {JobCommand::Down, "mnuEditDown", "Command_Down", W, false, Audio | VideoCd},
      {JobCommand::Delete, "mnuEditDelete", "Command_Delete", W, false, Data | Audio | VideoCd},
      {JobCommand::DeleteAll, "mnuEditDeleteAll", "Command_DeleteAll", W, false,
       Data | Audio | VideoCd},
      {JobCommand::Modify, "mnuEditModify", "Command_Modify", W, false, Data},
      {JobCommand::Properties, "mnuEditProperties", "Command_Properties", W, false, Data},
      {JobCommand::FileVerify, "mnuEditVerify", "Command_FileVerify", W, true, Data},
      {JobCommand::CheckNames, "mnuEditCheckNames", "Command_CheckNames", W, true, Data},
      {JobCommand::Pregap, "mnuEditPregap", "Command_Pregap", A, false, Audio},
      {JobCommand::Play, "mnuEditPlay", "Command_Play", A, false, Audio | VideoCd},
      {JobCommand::Options, "mnuEditOptions", "Command_Options", W, false, Data | Audio | Image},
      {JobCommand::CDText, "mnuEditCDText", "Command_CDText", A, false, Audio},
      {JobCommand::Refresh, "mnuEditRefresh", "Command_Refresh", W, false,
       Data | Audio | VideoCd | Copy},
  };
  return table;
}

// Searches the rows in order. A command without a row throws, and the exception passes through
// KindAnswers and JobWindow::Answers to their callers.
const JobCommandEntry& JobCommandOf(JobCommand command) {
  for (const JobCommandEntry& entry : JobCommandTable()) {
    if (entry.command == command) return entry;
  }
  throw std::invalid_argument("unknown job command");
}

bool KindAnswers(std::int32_t kind, JobCommand command) {
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such kinds
  // answer nothing. Kind 3, for example, tests the bit 1 << 3 = 8.
  if (kind < 0 || kind >= 32) return false;
  return (JobCommandOf(command).kinds & (1u << kind)) != 0;
}

// The derived window is already destroyed here, so its pure virtual members can't be called any
// more; the pointer serves only to identify the entry.
JobWindow::~JobWindow() { Jobs().ForgetWindow(this); }

// True means no source is missing, the neutral answer for a window without an entry list.
bool JobWindow::UpdateEntriesList(const std::string&, int, bool) { return true; }

// Zero sectors, not -1, since -1 would report a missing source.
std::int32_t JobWindow::UpdateTrackList(int, int) { return 0; }

bool RunJobCommand(JobWindow& window, JobCommand command) {
  // Without this test a window that lacks the command would run the empty default member and still
  // report true.
  if (!window.Answers(command)) return false;
  switch (command) {
    case JobCommand::Paste:
      window.Command_Paste();
      break;
    case JobCommand::AddFolder:
      window.Command_AddFolder();
      break;
    case JobCommand::Add:
      window.Command_Add();
      break;
    case JobCommand::AddFinder:
      window.Command_AddFinder();
      break;
    case JobCommand::AddFromCD:
      window.Command_AddFromCD();
      break;
    case JobCommand::Up:
      window.Command_Up();
      break;
    case JobCommand::Down:
      window.Command_Down();
      break;
    case JobCommand::Delete:
      window.Command_Delete();
      break;
    case JobCommand::DeleteAll:
      window.Command_DeleteAll();
      break;
    case JobCommand::Modify:
      window.Command_Modify();
      break;
    case JobCommand::Properties:
      window.Command_Properties();
      break;
    case JobCommand::FileVerify:
      window.Command_FileVerify();
      break;
    case JobCommand::CheckNames:
      window.Command_CheckNames();
      break;
    case JobCommand::Pregap:
      window.Command_Pregap();
      break;
    case JobCommand::Play:
      window.Command_Play();
      break;
    case JobCommand::Options:
      window.Command_Options();
      break;
    case JobCommand::CDText:
      window.Command_CDText();
      break;
    case JobCommand::Refresh:
      window.Command_Refresh();
      break;
  }
  // True says that the member was called, not that it achieved anything; the members return no
  // result.
  return true;
}

bool ForwardJobCommand(int slot, JobCommand command) {
  if (!Jobs().IsOpen(slot)) return false;
  JobWindow* window = Jobs().Window(slot);
  // Tested before the entry count, so a window that doesn't answer the command is refused without
  // a message.
  if (!window || !window->Answers(command)) return false;
  if (JobCommandOf(command).needsEntries && Jobs().Record(slot).EntryCount == 0) {
    ShowMessage("De lijst met taken is leeg.", MbIconInformation);
    return false;
  }
  return RunJobCommand(*window, command);
}

}  // namespace velto
