#pragma once
// frmJobAudio: the window of an audio job. For now it carries the job frame and
// an empty track list lvwAList; the tracks and the commands on them come with the
// window's own part of the program.

#include "ListJobWindow.h"

namespace velto {

class frmJobAudio : public ListJobWindow {
  Q_OBJECT

public:
  explicit frmJobAudio(int slot, QWidget* parent = nullptr);

protected:
  std::int32_t SpeedAtLoad() const override;
};

}  // namespace velto
