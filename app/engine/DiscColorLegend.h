#pragma once
// frmHelpDiscColors ("Kleurlegenda voor schijven"): one disc picture of
// each disc type in its colour, in four frames (CD, DDCD, DVD, DVD-RAM),
// drawn by the shared disc picture with a typical filling.

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;

namespace velto {

// The ten pictures: the frame, the disc-type code and the sectors used.
struct LegendDisc {
  const char* frame;
  int typeCode;
  std::int64_t usedSectors;
};
const std::array<LegendDisc, 10>& LegendDiscs();

class frmHelpDiscColors : public QDialog {
  Q_OBJECT

public:
  explicit frmHelpDiscColors(QWidget* owner = nullptr);

  std::array<QLabel*, 10> picDisc{};
  QPushButton* cmdClose = nullptr;
};

// Shows the legend modally over the owner.
void ShowDiscColorLegend(QWidget* owner);

}  // namespace velto
