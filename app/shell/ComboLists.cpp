#include "ComboLists.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace velto {

void FillComboFromList(const RecentList& list, QComboBox* combo) {
  // Refilling is not a choice of the user: no change handler runs.
  const QSignalBlocker block(combo);
  const QString kept = combo->currentText();
  combo->clear();
  for (const std::string& entry : list)
    if (!entry.empty()) combo->addItem(QString::fromStdString(entry));
  if (combo->isEditable())
    combo->setEditText(kept);
  else
    combo->setCurrentIndex(combo->findText(kept));
}

}  // namespace velto
