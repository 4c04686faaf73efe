#pragma once
// frmJobImage: the window of an image job. Besides the frame it holds the
// image file (an editable combo with the recent images and a browse
// button) and a status line that says what the file is: a track image by
// its name's ending, or the whole-disc image's contents as the engine
// describes them. The record options of a track image are set in
// frmOtherImageOptions.

#include <string>

#include "JobWindowBase.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace velto {

class frmJobImage : public JobWindowBase {
  Q_OBJECT

public:
  explicit frmJobImage(int slot, QWidget* parent = nullptr);

  QLineEdit* txtFileName() override;
  QComboBox* ImageFileList() override { return FileCombo(); }
  QLabel* lblReaderStatus() override { return lblReaderStatus_; }

  void Command_Add() override;
  void Command_AddFinder() override;
  void Command_Options() override;
  void pctJobIcon_DblClick() override;

  // The file check: the record takes the combo's text as the image file and
  // learns whether it is a track image. Nothing changes while the job is
  // queued or running.
  void CheckImageFile();

  QComboBox* FileCombo() const { return cmbFileName_; }
  QPushButton* btnBrowse() const { return btnBrowse_; }
  QLabel* lblFileNameString() const { return lblFileNameString_; }

protected:
  void LoadKindControls() override;
  void MoveKindControls(int deltaTwips) override;
  void EnableKindControls(bool enable) override;
  void LayoutKindControls() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::string WholeDiscStatus(const std::string& path) const;
  void SetFileName(const std::string& path);

  QLabel* lblFileNameString_ = nullptr;
  // The designs call it txtFileName: an editable combo box.
  QComboBox* cmbFileName_ = nullptr;
  QPushButton* btnBrowse_ = nullptr;
  QLabel* lblReaderStatus_ = nullptr;
};

}  // namespace velto
