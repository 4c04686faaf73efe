#include "ComboLists.h"

#include <QComboBox>

namespace velto {

void FillComboFromList(const RecentList& list, QComboBox* combo) {
  const QString kept = combo->currentText();
  combo->clear();
  for (const std::string& entry : list)
    if (!entry.empty()) combo->addItem(QString::fromStdString(entry));
  combo->setCurrentText(kept);
}

}  // namespace velto
