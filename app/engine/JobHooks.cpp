#include "JobHooks.h"

namespace velto {

JobHooks& JobExecutionHooks() {
  static JobHooks hooks;
  return hooks;
}

void GoEventsHook(int milliseconds) {
  if (JobExecutionHooks().goEvents) JobExecutionHooks().goEvents(milliseconds);
}

void RefreshJobCommandsHook(int slot, int mode) {
  if (JobExecutionHooks().refreshJobCommands) JobExecutionHooks().refreshJobCommands(slot, mode);
}

bool WizardIsActive() {
  return JobExecutionHooks().wizardActive && JobExecutionHooks().wizardActive();
}

}  // namespace velto
