#pragma once
// The frame of the job windows whose job is a list: data entries, audio
// tracks or Video CD tracks. The list sits below the robot row and fills the
// rest of the window. The entries themselves, the list's columns and the
// commands on them belong to each kind's own window.

#include "JobWindowBase.h"

class QTreeWidget;

namespace velto {

class ListJobWindow : public JobWindowBase {
  Q_OBJECT

public:
  ListJobWindow(int slot, JobWindowTraits traits, const char* listName, QWidget* parent = nullptr);

  QTreeView* EntryListView() override;
  QTreeWidget* List() const { return list_; }

protected:
  void MoveKindControls(int deltaTwips) override;
  void LayoutKindControls() override;

private:
  QTreeWidget* list_ = nullptr;
};

}  // namespace velto
