#pragma once
// frmJobVideo: the window of a Video CD job. For now it carries the job frame and
// an empty track list lvwVList; the tracks and the commands on them come with the
// window's own part of the program.

#include "ListJobWindow.h"

namespace velto {

class frmJobVideo : public ListJobWindow {
  Q_OBJECT

public:
  explicit frmJobVideo(int slot, QWidget* parent = nullptr);
};

}  // namespace velto
