#pragma once
// The rules of the job window frame that need no window: what the action and
// verify lists hold for a job kind and edition, which entry a stored value
// selects, how the copies text is read, and the caption and job-list texts.
// The windows only show what these give.

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

class EditionConfig;

// The actions of cmbAction, in order; the index is the record's Action.
inline constexpr char kActionTestOnly[] = "Uitsluitend test";
inline constexpr char kActionTestAndRecord[] = "Testen en, indien OK, opnemen";
inline constexpr char kActionRecord[] = "Opnemen";
inline constexpr char kActionTestRecordVerify[] = "Testen, opnemen en verifiëren";
inline constexpr char kActionRecordVerify[] = "Opnemen en verifiëren";
inline constexpr char kActionVerifyOnly[] = "Alleen verifiëren";

// The action an out-of-range stored action falls back to.
constexpr int kFallbackActionIndex = 1;
// Actions from this index on verify, so they need the verify frequency.
constexpr int kFirstVerifyingAction = 3;

// Test, test and record, record; with verifying editions two verifying
// actions for every kind but audio, and verify alone for every kind but
// audio and data.
std::vector<std::string> ActionListTexts(std::int32_t kind, const EditionConfig& edition);
// Every 1, 2, 3, 5 or 10 rounds.
const std::vector<std::string>& VerifyListTexts();

// The action index a stored value selects: itself when the list has it,
// else the fallback.
int ActionIndexAtLoad(std::int32_t stored, int count);
// An index into a list of count entries, or the first entry when out of range.
int ListIndexAtLoad(std::int32_t stored, int count);
// cmbVerify is offered only for the actions that verify.
bool ActionVerifies(int actionIndex);

// The copies counter: the leading number of the text, and 1 for anything
// that is not a positive number. At most four digits can be typed.
constexpr int kCopiesMaxLength = 4;
constexpr std::int32_t kCopiesMaximum = 9999;
std::int32_t CopiesFromText(const std::string& text);

// "Taak 3 - /jobs/backup.qzj", with " *" while modified.
std::string JobCaption(int slot, const std::string& jobPath, bool modified);
// The job list's text: "Taak 3 - backup.qzj".
std::string JobListText(int slot, const std::string& jobPath);

// A combo width held within its limits (twips).
int HeldWithin(int width, int lowest, int highest);

// The top of the run and edit toolbars (twips): flat toolbars sit lower.
int ToolbarTopTwips(bool flatToolbars);

}  // namespace velto
