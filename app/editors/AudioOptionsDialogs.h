#pragma once
// The two option dialogs of an audio job: frmAudioOptions (record type, the
// disc's UPC, pre-emphasis, the post-gap check) and frmAudioOptionTrack (the
// pregap and ISRC of the selected tracks). Each changes the job record only
// when OK passes its checks, and is then accepted.

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

// The checks of the codes: empty, or 13 digits; empty, or 5 letters or
// digits and 7 digits (upper case).
bool IsValidUpc(const std::string& upc);
bool IsValidIsrc(const std::string& isrc);
// The pregap a text gives: the number it begins with (0 when none), to the
// nearest whole sector (a half to the even one); -1 for an empty text or a
// value outside 0..4500.
int PregapOfText(const std::string& text);

class frmAudioOptions : public QDialog {
  Q_OBJECT

public:
  explicit frmAudioOptions(int slot, QWidget* parent = nullptr);

  QComboBox* cmbRecType = nullptr;
  QLineEdit* txtUPC = nullptr;
  QCheckBox* chkPreEnphasis = nullptr;
  QCheckBox* chkCheckAddPostGap = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  void btnOK_Click();
  int slot_;
};

class frmAudioOptionTrack : public QDialog {
  Q_OBJECT

public:
  // The tracks (from 1) the values are for.
  frmAudioOptionTrack(int slot, std::vector<int> tracks, QWidget* parent = nullptr);

  QLabel* lblNote = nullptr;
  QLineEdit* txtPregap = nullptr;
  QLineEdit* txtISRC = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  void btnOK_Click();
  int slot_;
  std::vector<int> tracks_;
};

}  // namespace velto
