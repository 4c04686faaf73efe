/*
 * Rebuilds a combo box's list from an array with signals blocked, then restores the text; a combo
 * that is not editable loses its selection when the text is no longer listed.
 */
#include "ComboLists.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace velto {

void FillComboFromEntries(QComboBox* combo, const std::string* first, std::size_t count) {
  const QSignalBlocker block(combo);
  const QString text = combo->currentText();
  combo->clear();
  for (std::size_t index = 0; index < count; ++index) {
    if (!first[index].empty()) combo->addItem(QString::fromStdString(first[index]));
  }
  if (combo->isEditable())
    combo->setEditText(text);
  else
    combo->setCurrentIndex(combo->findText(text));
}

}  // namespace velto
