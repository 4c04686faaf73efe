#pragma once
// What the main window and the job engine use of a job's window. Every job
// window (copy, stream, image, data, audio, Video CD, server) implements this
// interface; the job tables keep one per open slot (JobTables::Window), and
// callers reach its members and controls through it, typed, never by name.
//
// The Edit menu's commands are forwarded to the window as the Command_*
// members. Which window kinds answer which member is one fixed table
// (JobCommandTable); the main window offers a command only for a window that
// Answers it, and RunJobCommand refuses the others.

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class QTreeView;
class QWidget;

namespace velto {

class ProgressBox;

// The members the Edit menu forwards to a job window.
enum class JobCommand {
  Paste,
  AddFolder,
  Add,
  AddFinder,
  AddFromCD,
  Up,
  Down,
  Delete,
  DeleteAll,
  Modify,
  Properties,
  FileVerify,
  CheckNames,
  Pregap,
  Play,
  Options,
  CDText,
  Refresh,
};

// How the main window finds the window a command goes to.
enum class CommandTarget {
  JobOrWizard,   // the active job's window, or the wizard's job while the wizard is up
  ActiveJob,     // the active job's window; the wizard is not consulted
  ActiveWindow,  // the active child window itself
};

struct JobCommandEntry {
  JobCommand command;
  const char* control;  // the Edit menu item
  const char* member;   // the window member it calls
  CommandTarget target;
  // A data job without entries gets "De lijst met taken is leeg." instead.
  bool needsEntries;
  // Bit (1 << kind) set for each job kind whose window answers.
  std::uint32_t kinds;
};

// The Edit menu's forwarded commands, in menu order.
const std::vector<JobCommandEntry>& JobCommandTable();
const JobCommandEntry& JobCommandOf(JobCommand command);
// True when a window of the job kind implements the command's member. The
// stream and server windows answer none.
bool KindAnswers(std::int32_t kind, JobCommand command);

// The run toolbar tbJob and the edit toolbar tbEdit.
enum class RunButton { Go, Pause, Stop };
enum class EditButton {
  Sep1,
  Image,
  SepOptions,
  Options,
  Delete,
  Modify,
  FileVerify,
  CheckNames,
  Up,
  Down,
  Pregap,
  SepPregap,
  CDText,
};

// WindowState values, as the main window reads and sets them.
constexpr int WindowNormal = 0;
constexpr int WindowMinimized = 1;
constexpr int WindowMaximized = 2;

class JobWindow {
public:
  // The slot is the window's tag: its job everywhere in the program.
  explicit JobWindow(int slot) : slot_(slot) {}
  // A window that goes away without unloading through its slot is forgotten
  // by the job tables, so they never hand out a dangling window.
  virtual ~JobWindow();
  JobWindow(const JobWindow&) = delete;
  JobWindow& operator=(const JobWindow&) = delete;

  int Slot() const { return slot_; }
  // The job kind this window edits (JobKind).
  virtual std::int32_t Kind() const = 0;
  bool Answers(JobCommand command) const { return KindAnswers(Kind(), command); }

  // The window itself, for the document area.
  virtual QWidget* Widget() = 0;
  virtual int WindowState() const = 0;  // WindowNormal, WindowMinimized, WindowMaximized
  virtual void SetWindowState(int state) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void GiveFocus() = 0;

  // The window protocol.
  // Enables (true) or disables the editing controls and edit buttons; called
  // around a run by Start, Stop, Pause and the queue, and at the job end.
  virtual void JobEnableDisable(bool enable) = 0;
  // Asked before the window unloads; true cancels the closing. unloadMode 0
  // is the user's closing, anything else closing by code.
  virtual bool QuerySaveJob(int unloadMode) = 0;
  // Caption "Taak %1 - path" (" *" while modified) and the job list text.
  virtual void UpdateJobCaption() = 0;
  virtual void Form_Resize() = 0;
  // Lays out lblGoStatus and lblStatus for the texts and the run state now
  // shown; called whenever SetJobListStatus changed them.
  virtual void PlaceStatusRow() {}

  // Controls read or set by their callers. A control the window's kind
  // lacks is nullptr.
  virtual QTimer* tmrTimer() = 0;
  virtual ProgressBox* pgrPlus() = 0;
  virtual QLabel* lblGoStatus() = 0;
  virtual QLabel* lblStatus() = 0;
  virtual QComboBox* cmbAction() = 0;
  virtual QComboBox* cmbSpeed() = 0;
  virtual QComboBox* cmbVerify() = 0;
  virtual QLineEdit* txtCopies() = 0;
  virtual QComboBox* cmbDiscFace() = 0;
  virtual QLabel* lblDriveString() = 0;
  virtual QLabel* lblReader() { return nullptr; }        // copy
  virtual QLabel* lblReaderStatus() { return nullptr; }  // copy
  virtual QCheckBox* chkViaHD() { return nullptr; }      // copy
  virtual QLineEdit* txtFileName() { return nullptr; }   // image
  // The image window's list of recent image files around txtFileName.
  virtual QComboBox* ImageFileList() { return nullptr; }
  // lvwDList, lvwAList or lvwVList; the track lists end in a marker row.
  virtual QTreeView* EntryListView() { return nullptr; }
  virtual QAction* JobButton(RunButton button) = 0;
  // nullptr for a button the window's edit toolbar does not have.
  virtual QAction* EditToolButton(EditButton button) = 0;

  // The list routines Start calls. Defaults for the windows without lists.
  // Data: rebuilds the entry list from the text and adds its counts to the
  // slot's totals; true when every source is present.
  virtual bool UpdateEntriesList(const std::string& entryList, int index, bool add);
  // Data: the totals in the status line and the capacity bar.
  virtual void UpdateEntriesTotal() {}
  // Audio and Video CD: rebuilds tracks first..last; their size in sectors,
  // -1 when a source is missing.
  virtual std::int32_t UpdateTrackList(int first, int last);

  // The forwarded Edit commands; a window overrides those its kind answers.
  virtual void Command_Paste() {}
  virtual void Command_AddFolder() {}
  virtual void Command_Add() {}
  virtual void Command_AddFinder() {}
  virtual void Command_AddFromCD() {}
  virtual void Command_Up() {}
  virtual void Command_Down() {}
  virtual void Command_Delete() {}
  virtual void Command_DeleteAll() {}
  virtual void Command_Modify() {}
  virtual void Command_Properties() {}
  virtual void Command_FileVerify() {}
  virtual void Command_CheckNames() {}
  virtual void Command_Pregap() {}
  virtual void Command_Play() {}
  virtual void Command_Options() {}
  virtual void Command_CDText() {}
  virtual void Command_Refresh() {}

private:
  int slot_;
};

// Calls the window's member for the command when its kind answers it;
// false (and nothing called) otherwise.
bool RunJobCommand(JobWindow& window, JobCommand command);
// The Edit menu's forwarding to the window of the slot (found by the caller
// by the command's target): a command that needs entries shows "De lijst met
// taken is leeg." for a job without any. False when nothing was called.
bool ForwardJobCommand(int slot, JobCommand command);

}  // namespace velto
