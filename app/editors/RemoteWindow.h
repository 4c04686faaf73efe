#pragma once
// frmRemote ("Externe server"): where a data job is sent to a recording
// server: the copies, an optional disc face to print, and the server
// folder. OK checks the folder and the disc face and picks the
// submission's image name in the folder ("JJRJ001.dcp", the first number
// free); the caller builds the image there and writes the ticket.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace velto {

class frmRemote : public QDialog {
  Q_OBJECT

public:
  // chooseDiscFace: the disc-face chooser starting from the given file;
  // gives the file chosen, "" when none was.
  using DiscFaceChooser = std::function<std::string(const std::string& from)>;
  explicit frmRemote(DiscFaceChooser chooseDiscFace, QWidget* owner = nullptr);

  QLineEdit* txtCopies = nullptr;
  QScrollBar* scbCopies = nullptr;
  QComboBox* cmbDiscFace = nullptr;
  QPushButton* btnDiscFace = nullptr;
  QLineEdit* txtServerFolder = nullptr;
  QPushButton* btnBrowse = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOK_Click();
  void btnDiscFace_Click();
  void btnBrowse_Click();

  // After OK: the image path in the server folder, the disc face ("" none)
  // and the copies; cancelled otherwise.
  bool Cancelled() const { return cancelled_; }
  const std::string& ImagePath() const { return imagePath_; }
  const std::string& DiscFace() const { return discFace_; }
  std::int32_t Copies() const { return copies_; }

private:
  void txtCopies_Change();
  void scbCopies_Change();

  DiscFaceChooser chooseDiscFace_;
  bool cancelled_ = true;
  std::string imagePath_;
  std::string discFace_;
  std::int32_t copies_ = 1;
};

}  // namespace velto
