#pragma once
// Refilling a combo box from one of the settings' recent lists.

#include "AppSettings.h"

class QComboBox;

namespace velto {

// Keeps the combo's current text, replaces its items by the non-empty
// entries of the list in order, and puts the kept text back, without
// running the combo's change handlers.
void FillComboFromList(const RecentList& list, QComboBox* combo);

}  // namespace velto
