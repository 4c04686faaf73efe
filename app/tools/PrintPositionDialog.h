#pragma once
// "Schijfpositionering en bijsnijden afdrukken": sets the trim diameters and
// the disc centre on the paper (PrintPosCrop), chooses the frame the
// geometry print draws (layout frame or crop marks), and prints test rings.
// The trim circles and the chosen frame are shown as pictures. The settings
// change only on OK.

#include <QDialog>

#include "DiscFaceRender.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace velto {

class TrimPreview;

constexpr int kInnerMin = 880, kInnerMax = 2600;
constexpr int kOuterMin = 6000, kOuterMax = 6810;

// The test ring colours of the list, by position.
extern const std::int32_t kTestRingColors[7];

class frmPrintPosCrop : public QDialog {
public:
  explicit frmPrintPosCrop(QWidget* owner);

  // The four values as the boxes hold them, diameters clamped.
  PrintPosition Values() const;

  void accept() override;

private:
  void SetDiameters(int inner, int outer);
  int FrameMode() const;
  void ShowFrameExample();
  void PrintTest();

  QLineEdit* txtIn_;
  QLineEdit* txtOut_;
  QLineEdit* txtX_;
  QLineEdit* txtY_;
  QScrollBar* scbIn_;
  QScrollBar* scbOut_;
  QScrollBar* scbX_;
  QScrollBar* scbY_;
  QRadioButton* optFrame_;
  QRadioButton* optCropMarks_;
  QComboBox* cmbColor_;
  QCheckBox* chkAxes_;
  TrimPreview* pctContainer_;
  QLabel* imgExample_;
  bool busy_ = false;
};

}  // namespace velto
