#pragma once
// Commands and job steps whose windows or routines are not part of this
// version yet. Rather than end without a word, each of them tells the user
// that it is not available, in a message box and in the activity log, and
// ends the action it belongs to.

#include <functional>
#include <string>

namespace velto {

// The event code of such a notice in the activity log (a warning).
constexpr int kLogNotAvailable = 290;
inline constexpr char kNotAvailableText[] = "%1 is in deze versie nog niet beschikbaar.";

// Tells the user that the named part (its Dutch name, capitalised, as it
// opens the sentence) is not available.
void TellNotAvailable(const std::string& part);

// Fills every hook of a part still missing with its notice; a hook filled
// already (by the part itself, or by a test) is left as it is.
void InstallPendingStepNotices();

}  // namespace velto
