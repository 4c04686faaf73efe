/*
 * Turns what an edition offers into lists of command names to hide or disable, without touching
 * the window itself. The edition's list is worked out afresh at a call, while the list that holds
 * for every edition is built once and shared. Names must match those under which MainCommands
 * registers its actions, and a menu entry and its toolbar button are listed separately, because
 * hiding one does not hide the other.
 */
#include "MainWindowEditionHiding.h"

#include "EditionConfig.h"
#include "MainWindowMenus.h"

namespace velto {
namespace {

void Add(std::vector<std::string>& names, std::initializer_list<const char*> more) {
  names.insert(names.end(), more.begin(), more.end());
}

// A kind not offered puts two names on the same list, its menu entry and its button, so both ways
// to the command go together.
void HideNewJobCommands(const EditionConfig& edition, CommandHiding& hiding) {
  const auto& commands = NewJobCommands();
  for (std::size_t index = 0; index < commands.size(); ++index) {
    if (edition.OffersJobKind(commands[index].letter)) continue;
    // An edition without any job kind still shows the copy command, unusable,
    // so that the menu is not empty.
    const bool disableInstead = index == 0 && edition.NoJobKinds();
    // With no kind offered, mnuNewJob(0) and btbCopyJob are disabled, and entries 1 to 6 are
    // hidden.
    auto& list = disableInstead ? hiding.disabled : hiding.hidden;
    list.push_back(IndexedName("mnuNewJob", static_cast<int>(index)));
    list.push_back(commands[index].button);
  }
}

}  // namespace

const std::vector<NewJobCommand>& NewJobCommands() {
  static const std::vector<NewJobCommand> commands = {
      {'C', "btbCopyJob"},  {'S', "btbStreamJob"}, {'I', "btbDCXJob"},   {'D', "btbDataJob"},
      {'A', "btbAudioJob"}, {'V', "btbVideoJob"},  {'E', "btbServerJob"}};
  return commands;
}

CommandHiding MainWindowEditionHiding(const EditionConfig& edition) {
  CommandHiding hiding;
  auto& hidden = hiding.hidden;
  if (!edition.ProfessionalPackage())
    Add(hidden, {"mnuFileLoadWS", "mnuFileSaveWS", "mnuFileSepWS"});
  if (edition.BasicPackage()) {
    Add(hidden, {"mnuFilePause", "mnuFileBarMove", "mnuJobMoveUp", "mnuJobMoveDown",
                 "mnuViewJobList", "mnuViewBarJobList", "mnuToolsCheckAddPostGap"});
    hiding.jobListAllowed = false;
  }
  if (!edition.OffersDiscFaces())
    Add(hidden, {"mnuBarPrint", "mnuFilePrinterSetup", "mnuFilePrint"});
  // An edition with neither disc faces nor their editor lists mnuFilePrinterSetup twice, so
  // applying the list must tolerate repeats.
  if (!edition.OffersDiscFaceEditor())
    Add(hidden, {"mnuToolsDiscFaceEditor", "btbDiscFaceEditor", "mnuFilePrinterSetup"});
  if (!edition.StarterOn()) Add(hidden, {"mnuFileNew", "btbWizard", "btbSepNew"});
  HideNewJobCommands(edition, hiding);
  if (!edition.ManagesDvd()) Add(hidden, {"mnuToolsDLTTape"});
  return hiding;
}

const CommandHiding& FixedCommandHiding() {
  static const CommandHiding fixed = [] {
    CommandHiding hiding;
    Add(hiding.hidden, {"mnuWindowArrangeIcons", "mnuToolsLaunch", "mnuToolsBar2", "mnuToolsBar3",
                        "mnuToolsBrowser", "mnuToolsExplorer", "mnuDriveBar1", "mnuRoboLoad",
                        "mnuRoboUnload", "mnuRoboReject", "mnuRoboServices", "mnuExplorer",
                        "btbExplorer", "btbRoboLoad", "btbRoboUnload", "btbRoboReject"});
    // mnuToolsUntile is on this list only, so it shows but cannot be used; the others here are
    // hidden too.
    Add(hiding.disabled,
        {"mnuToolsExplorer", "mnuToolsUntile", "btbRoboLoad", "btbRoboUnload", "btbRoboReject"});
    return hiding;
  }();
  return fixed;
}

}  // namespace velto
