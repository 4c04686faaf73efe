#pragma once
// frmJobData: the window of a data job. For now it carries the job frame and
// an empty entry list lvwDList; the entries and the commands on them come with the
// window's own part of the program.

#include "ListJobWindow.h"

namespace velto {

class frmJobData : public ListJobWindow {
  Q_OBJECT

public:
  explicit frmJobData(int slot, QWidget* parent = nullptr);
};

}  // namespace velto
