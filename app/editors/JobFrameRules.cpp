/*
 * Works out, without touching a window, what the job frame's lists contain, which index a stored
 * value selects, and how captions and the copies text read. The functions keep no state of their
 * own apart from the fixed verify list, so the same input gives the same result.
 */
#include "JobFrameRules.h"

#include <algorithm>
#include <cmath>

#include "app/shell/EditionConfig.h"
#include "app/shell/JobRecord.h"
#include "app/shell/PathText.h"
#include "app/shell/TextFields.h"
#include "app/shell/TextTemplates.h"

namespace velto {

std::vector<std::string> ActionListTexts(std::int32_t kind, const EditionConfig& edition) {
  std::vector<std::string> actions = {kActionTestOnly, kActionTestAndRecord, kActionRecord};
  // The plain actions stay at indexes 0 to 2 and the verifying ones are appended from 3 on, which
  // is what ActionVerifies relies on.
  if (!edition.OffersVerify() || kind == JobKindAudio) return actions;
  actions.push_back(kActionTestRecordVerify);
  actions.push_back(kActionRecordVerify);
  // A data job always writes a new disc, so there is nothing to verify alone.
  if (kind != JobKindData) actions.push_back(kActionVerifyOnly);
  return actions;
}

const std::vector<std::string>& VerifyListTexts() {
  static const std::vector<std::string> texts = {
      "Elke ronde verifiëren",     "Om de 2 ronden verifiëren",  "Om de 3 ronden verifiëren",
      "Om de 5 ronden verifiëren", "Om de 10 ronden verifiëren",
  };
  return texts;
}

int ActionIndexAtLoad(std::int32_t stored, int count) {
  if (stored >= 0 && stored < count) return stored;
  // With three entries a stored 5 becomes 1; the smaller of the two keeps a one-entry list at 0,
  // and an empty list gives -1, no selection.
  return std::min(kFallbackActionIndex, count - 1);
}

int ListIndexAtLoad(std::int32_t stored, int count) {
  return stored >= 0 && stored < count ? stored : 0;
}

bool ActionVerifies(int actionIndex) { return actionIndex >= kFirstVerifyingAction; }

std::int32_t CopiesFromText(const std::string& text) {
  const double value = std::round(LeadingNumber(text));
  // Written as a negated comparison so that a value that is not a number also gives 1. A leading
  // number of 2.6 has been rounded to 3, and 0.4 to 0, which ends here.
  if (!(value >= 1)) return 1;
  // The limit is applied before the conversion, because a double too large for the integer type
  // has no defined result.
  return static_cast<std::int32_t>(std::min<double>(value, kCopiesMaximum));
}

std::string JobCaption(int slot, const std::string& jobPath, bool modified) {
  std::string caption = FormatText("Taak %1", slot) + " - " + jobPath;
  if (modified) caption += " *";
  return caption;
}

std::string JobListText(int slot, const std::string& jobPath) {
  return FormatText("Taak %1", slot) + " - " + FileNameOfPath(jobPath);
}

int HeldWithin(int width, int lowest, int highest) { return std::clamp(width, lowest, highest); }

int ToolbarTopTwips(bool flatToolbars) { return flatToolbars ? 75 : 45; }

}  // namespace velto
