#pragma once
// The disc-face editor "Disc Face-editor": the menus, toolbar and controls
// around one DiscFaceDocument and its preview. Only one is open at a time
// (EditorOpen); the main window brings it to the front.

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
#include <string>

#include "DiscFaceDocument.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSlider;

namespace velto {

class DiscFacePreview;

class frmDiscFaceEditor : public QMainWindow {
public:
  // Opens the file when a path is given, else starts an untitled disc face.
  frmDiscFaceEditor(QWidget* owner, const std::string& path);
  ~frmDiscFaceEditor() override;

  DiscFaceDocument& Document() { return document_; }
  DiscFacePreview* Preview() const { return preview_; }
  QAction* Action(const std::string& name) const;

  // The print position dialog; the program sets it (tests leave it unset).
  static std::function<void(QWidget* owner)>& PrintPositionDialog();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildMenus();
  void BuildControls();
  QAction* AddAction(QMenu* menu, const std::string& name, const char* caption,
                     std::function<void()> run);
  void ShowDocument();
  void ShowPosition();
  void ShowImageInformation();
  void ReadDiameters();
  void RebuildRecentMenu();
  void ChooseImage();
  void ChooseBackgroundColor();
  void ChooseBackgroundBitmap();
  void ChooseTextFont();
  void InsertField(int entry);
  void PositionEdited(QLineEdit* box, bool isX);
  void CentreAndFit();

  DiscFaceDocument document_;
  DiscFacePreview* preview_ = nullptr;
  std::map<std::string, QAction*> actions_;
  QMenu* recentMenu_ = nullptr;
  QMenu* imageMenu_ = nullptr;
  QMenu* textMenu_ = nullptr;
  QMenu* fieldMenu_ = nullptr;
  QLineEdit* txtX_ = nullptr;
  QLineEdit* txtY_ = nullptr;
  QLineEdit* txtZ_ = nullptr;
  QScrollBar* scbX_ = nullptr;
  QScrollBar* scbY_ = nullptr;
  QScrollBar* scbZ_ = nullptr;
  QSlider* sldZ_ = nullptr;
  QLabel* lblImageSize_ = nullptr;
  QLabel* lblImageDimension_ = nullptr;
  QLabel* swatch_ = nullptr;
  QLabel* imgBackground_ = nullptr;
  QPushButton* cmdBackgroundRemove_ = nullptr;
  QPlainTextEdit* txtText_ = nullptr;
  QPushButton* cmdTextFont_ = nullptr;
  QPushButton* cmdTextField_ = nullptr;
  QPushButton* cmdTextFieldCheck_ = nullptr;
  QPushButton* cmdTextRemove_ = nullptr;
  QComboBox* cmbTextAlign_ = nullptr;
  QLabel* panel1_ = nullptr;
  QLabel* panel2_ = nullptr;
  bool loading_ = false;
  int previewCopy_ = 0;
  int inner_ = 2400;
  int outer_ = 6710;
};

// Whether an editor is open (the shell's EditorOpen), and that editor.
frmDiscFaceEditor* OpenDiscFaceEditor();
// After a disc face is opened or saved under a new name, while a robot
// printer is connected: every open job window's disc-face list is filled
// again from the recent list, keeping its text.
void RefreshJobDiscFaceLists();
// The main window's "&Disc Face-editor": brings an open editor to the front,
// else opens a new one (on the file, when given).
frmDiscFaceEditor* ShowDiscFaceEditor(QWidget* owner, const std::string& path = {});

}  // namespace velto
