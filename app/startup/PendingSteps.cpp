#include "PendingSteps.h"

#include "MainWindowCommands.h"
#include "app/engine/JobHooks.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/TextTemplates.h"

namespace velto {

void TellNotAvailable(const std::string& part) {
  const std::string text = FormatText(kNotAvailableText, part);
  LogJobEvent(0, kLogNotAvailable, text);
  ShowMessage(text, MbIconInformation);
}

void InstallPendingStepNotices() {
  // Every job step's hook is filled by its own part in this version.
}

}  // namespace velto
