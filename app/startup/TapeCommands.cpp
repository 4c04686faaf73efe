/*
 * Finds a tape unit and writes a DDP tape on it, from an image file or from the active job.
 * WriteTapeCommand fills the build arguments and hands them to RunBuildImage, with
 * WriteTapeInBuilder as the callback that ties the writing to the builder window.
 * ConnectTapeCommands attaches the menu items and lets RefreshTapeCommands set whether the job's
 * item is enabled.
 */
#include "TapeCommands.h"

#include <QAction>
#include <QMenu>

#include "app/editors/BuildImageWindow.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/DdpTape.h"
#include "app/engine/JobSlots.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PlainCaption.h"
#include "app/shell/Progress.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

constexpr std::int32_t kOpenDialog = 1;
constexpr char kImageFilter[] =
    "UDF-beeldbestand (*.udi)|*.udi|ISO-beeldbestand (*.iso)|*.iso|Alle bestanden (*.*)|*.*|";
constexpr char kEmptyJobMessage[] = "De lijst met taken is leeg.";

// A menu item's caption without its accelerator.
std::string PlainMenuCaption(const char* control, int index = -1) {
  // A negative index asks for a control without an index, 0 and up for one member of a group.
  // Without a main window or such an item the caption is empty.
  frmMain* main = AttachedMainWindow();
  QAction* item = !main ? nullptr : index < 0 ? main->Action(control) : main->Action(control, index);
  return item ? PlainCaption(item->text().toStdString()) : std::string();
}

// The tape writing of the image builder window: its bar and cancel button.
bool WriteTapeInBuilder(QWidget* window, std::int32_t unit, const std::string& file) {
  // The cast gives null for a window of another class; the tape is then written without progress
  // or cancelling. The callbacks hold the bare pointer, so the builder must outlive the
  // WriteDdpTape call.
  auto* builder = qobject_cast<frmBuildImage*>(window);
  DdpTapeHost host;
  if (builder) {
    host.drawProgress = [builder](int value, std::int32_t total, const std::string& caption) {
      DrawProgress(*builder->pgrPlus, value, total, caption);
    };
    // Read again at each question, so a Tag set to "1" during the writing is noticed.
    host.cancelled = [builder] { return builder->Tag() == "1"; };
  }
  return WriteDdpTape(host, unit, file);
}

}  // namespace

void DetectTapeCommand() {
  std::int32_t unit = -1;
  std::string description;
  if (!FindTapeUnit(unit, description)) {
    ShowMessage(kNoTapeUnitMessage, MbIconInformation);
    return;
  }
  ShowMessage(PlainMenuCaption("mnuToolsDLTTape") + ":\r\n\r\n" + description, MbIconInformation);
}

void WriteTapeCommand(int item) {
  std::int32_t unit = -1;
  std::string description;
  // Comes before the file dialog, so nobody has to pick an image when there is no unit to write it
  // to.
  if (!FindTapeUnit(unit, description)) {
    ShowMessage(kNoTapeUnitMessage, MbIconInformation);
    return;
  }
  const std::string caption = PlainMenuCaption("mnuToolsDLTWrite", item);
  BuildImageArguments arguments;
  // Item 1, an image file, gives mode 11; item 2, the active job, gives mode 12.
  arguments.mode = 10 + item;
  arguments.mediaKind = MediaDvd;
  arguments.tapeUnit = unit;
  arguments.caption = caption + " - " + description;
  arguments.writeDdpTape = WriteTapeInBuilder;
  if (item == 1) {
    std::string file;
    if (UtilityLibrary::Instance().GetFilenameForOpenOrSave(AttachedMainWindow(), kOpenDialog,
                                                            caption, kImageFilter, file) == 0)
      return;
    // Only the text before the first NUL is the path. Without a NUL find gives npos and substr
    // keeps the whole text.
    arguments.file = file.substr(0, file.find('\0'));
    if (arguments.file.empty()) return;
  } else {
    arguments.slot = ActiveJob();
    // The item's enabled state may date from the last opening of the menu, so the slot is checked
    // again before its record is read.
    if (arguments.slot == 0 || !Jobs().IsOpen(arguments.slot)) return;
    if (Jobs().Record(arguments.slot).EntryCount == 0) {
      ShowMessage(kEmptyJobMessage, MbIconInformation);
      return;
    }
  }
  RunBuildImage(arguments);
}

void RefreshTapeCommands(frmMain& main) {
  QAction* writeJob = main.Action("mnuToolsDLTWrite", 2);
  if (!writeJob) return;
  const int slot = ActiveJob();
  // The order matters: the record and the run state are read only once the slot is known to be
  // nonzero and open. A run state of 9 still leaves the item enabled, 10 disables it.
  writeJob->setEnabled(CountOpenJobs() > 0 && slot != 0 && Jobs().IsOpen(slot) &&
                       Jobs().Record(slot).Kind == JobKindData &&
                       static_cast<int>(Jobs().RunState(slot).RunState) < 10);
}

void ConnectTapeCommands(frmMain& main) {
  // The data job's command follows the active job each time the menu opens.
  if (QMenu* tools = main.Menu("mnuTools"))
    QObject::connect(tools, &QMenu::aboutToShow, &main, [&main] { RefreshTapeCommands(main); });
  // Sets the state once at connection, so it is right before the menu has first been opened.
  RefreshTapeCommands(main);
  if (QAction* detect = main.Action("mnuToolsDLTDetect"))
    QObject::connect(detect, &QAction::triggered, &main, [] { DetectTapeCommand(); });
  // Each handler captures item by value, because the loop variable is gone by the time the action
  // is triggered.
  for (const int item : {1, 2}) {
    if (QAction* write = main.Action("mnuToolsDLTWrite", item))
      QObject::connect(write, &QAction::triggered, &main, [item] { WriteTapeCommand(item); });
  }
}

}  // namespace velto
