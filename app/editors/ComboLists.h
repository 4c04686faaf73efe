#pragma once
// Filling a combo box's list from one of the settings' recent lists while
// keeping what its text box shows.

#include <array>
#include <string>

class QComboBox;

namespace velto {

// FillComboFromList: the combo's list becomes the non-empty entries in
// order; its text stays as it was, and no change handler runs.
template <std::size_t Size>
void FillComboFromList(QComboBox* combo, const std::array<std::string, Size>& list);

void FillComboFromEntries(QComboBox* combo, const std::string* first, std::size_t count);

template <std::size_t Size>
void FillComboFromList(QComboBox* combo, const std::array<std::string, Size>& list) {
  FillComboFromEntries(combo, list.data(), Size);
}

}  // namespace velto
