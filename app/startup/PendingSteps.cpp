#include "PendingSteps.h"

#include "MainWindowCommands.h"
#include "app/engine/JobHooks.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

template <typename Hook, typename Notice>
void FillIfEmpty(Hook& hook, Notice notice) {
  if (!hook) hook = std::move(notice);
}

}  // namespace

void TellNotAvailable(const std::string& part) {
  const std::string text = FormatText(kNotAvailableText, part);
  LogJobEvent(0, kLogNotAvailable, text);
  ShowMessage(text, MbIconInformation);
}

void InstallPendingStepNotices() {
  JobHooks& job = JobExecutionHooks();
  FillIfEmpty(job.prepareVideoCd, [](int) {
    TellNotAvailable("Het maken van Video CD-tracks");
    return false;
  });
}

}  // namespace velto
