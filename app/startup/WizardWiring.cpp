/*
 * Fills the hook tables through which the job engine, the main window's commands and the data
 * window reach the wizard, and those through which the wizard reaches the main window. The wizard
 * is looked up anew at each call, so ConnectWizard can run before one exists; without it the hooks
 * answer null, an empty selection or nothing.
 */
#include "WizardWiring.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

#include "app/editors/DataJobWindow.h"
#include "app/editors/WizardWindow.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobHooks.h"
#include "app/shell/MainWindow.h"
#include "app/tools/DiscExplorer.h"
#include "app/tools/FileFinder.h"
#include "app/editors/DataEntries.h"

namespace velto {
namespace {

// Goes through the menu action, so the wizard's Start and Stop run the same handlers as the main
// window's.
void Trigger(const QPointer<frmMain>& main, const char* name) {
  if (!main) return;
  if (QAction* action = main->Action(name)) action->trigger();
}

}  // namespace

void ConnectWizard(frmMain& main) {
  // The lambdas below copy this guarded pointer; it turns null when the main window is destroyed,
  // so a late call does nothing.
  QPointer<frmMain> window(&main);
  JobHooks& job = JobExecutionHooks();
  job.wizardActive = [] { return WizardWindow() != nullptr; };
  job.wizardEnableDisable = [](bool enable) {
    if (frmWizard* wizard = WizardWindow()) wizard->JobEnableDisable(enable);
  };
  job.wizardJobCaption = [](std::int32_t kind) { return frmWizard::JobCaption(kind); };
  // Another job's slot gets null, so its progress never lands in the wizard's bar.
  job.wizardProgressBox = [](int slot) -> ProgressBox* {
    frmWizard* wizard = WizardWindow();
    return wizard && slot == WizardJob() ? wizard->pgrPlus : nullptr;
  };
  MainCommandHooks& commands = MainCommandExecutionHooks();
  commands.wizardJob = [] { return WizardJob(); };
  commands.wizardWindow = []() -> QWidget* { return WizardWindow(); };
  commands.wizardSelection = [] {
    return WizardWindow() ? WizardWindow()->EditSelection() : ListSelection{};
  };
  commands.wizardEditButton = [](EditButton button) -> QAction* {
    return WizardWindow() ? WizardWindow()->EditButtonFor(button) : nullptr;
  };
  commands.wizardRunButton = [](RunButton button) -> QAction* {
    return WizardWindow() ? WizardWindow()->RunButtonFor(button) : nullptr;
  };
  DataJobServices().wizardEntryList = []() -> QTreeWidget* {
    return WizardWindow() ? WizardWindow()->lvwDList : nullptr;
  };
  DataJobServices().wizardDataStatus = []() -> QLabel* {
    return WizardWindow() ? WizardWindow()->lblDataStatus : nullptr;
  };
  WizardHost& host = WizardServices();
  host.mainWindow = [window]() -> QWidget* { return window; };
  host.start = [window] { Trigger(window, "mnuFileGo"); };
  host.stop = [window] { Trigger(window, "mnuFileStop"); };
  host.openExplorer = [](int drive, QWidget* owner) { OpenDiscExplorer(drive, 0, owner); };
  host.findAudioFiles = [window](QWidget*) {
    const FinderChoice choice = ShowFinder(kFinderChooseSeveral, kFindAudio, window);
    return choice.count > 0 ? SplitPathLines(choice.text) : std::vector<std::string>();
  };
  host.closeProgram = [window] {
    if (!window) return;
    // The tag is set before the timer starts, so the tick finds it. The close itself is left to
    // that timer, and this call returns to the wizard first.
    window->tmrMainTag = QStringLiteral("1");
    window->tmrMain->start();
  };
  host.showMainWindow = [window] {
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
  };
}

}  // namespace velto
