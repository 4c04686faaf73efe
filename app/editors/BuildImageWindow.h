#pragma once
// The image builder's windows. frmBuildImage is the small modal progress
// window that runs an image build (ImageBuild.h) on its timer; it has no
// close box, and Annuleren (or Esc) only asks the engine to stop at the
// next progress tick. frmBuildImageType asks for which medium an image is
// built. BuildDataImage is the Edit menu's "Trackbeeld opbouwen" and
// "Disc-Capsule opbouwen" for a data job: medium, file, then the build.

#include <QDialog>

#include <string>

#include "ImageBuild.h"
#include "app/shell/FreeSpace.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace velto {

class ProgressBox;

class frmBuildImage : public QDialog {
  Q_OBJECT

public:
  // volumeFreeKB measures the free space for the image (unset: the utility
  // library's measure).
  explicit frmBuildImage(BuildImageArguments arguments, QWidget* owner = nullptr,
                         VolumeFreeKBFunction volumeFreeKB = {});
  ~frmBuildImage() override;

  QLabel* pctIcon = nullptr;
  QLabel* lblStrFilename = nullptr;
  QLabel* lblFilename = nullptr;
  ProgressBox* pgrPlus = nullptr;
  QPushButton* btnCancel = nullptr;
  QTimer* tmrTimer = nullptr;

  void btnCancel_Click();
  void tmrTimer_Timer();

  // "1" once Annuleren was pressed.
  const std::string& Tag() const { return tag_; }
  // 0 failed or cancelled; otherwise the mode, or 1 after tape writing.
  int Result() const { return build_.Result(); }
  const std::string& File() const { return build_.File(); }

  // Esc: as Annuleren until the build has ended.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  enum class Phase { Build, Progress, Tape };

  void BuildControls();
  ImageBuildView View(VolumeFreeKBFunction volumeFreeKB);
  void StartPhase(Phase phase);
  void Follow(ImageBuild::Next next);
  void Finish();

  ImageBuild build_;
  Phase phase_ = Phase::Build;
  std::string tag_;
  bool finished_ = false;
};

class frmBuildImageType : public QDialog {
  Q_OBJECT

public:
  explicit frmBuildImageType(const std::string& caption, QWidget* owner = nullptr);

  QRadioButton* optCD = nullptr;
  QRadioButton* optDVD = nullptr;
  QRadioButton* OptBD = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  void btnOK_Click();
  // The medium chosen (ImageMediaKind), 0 when cancelled.
  int Result() const { return result_; }

private:
  int result_ = 0;
};

// Shows frmBuildImage modally over the main window and gives its result.
int RunBuildImage(const BuildImageArguments& arguments);
// Shows frmBuildImageType modally with the caption: the medium, 0 cancelled.
int ChooseImageMediaKind(const std::string& caption);
// The medium last chosen in frmBuildImageType, 0 when none was ever chosen
// (a data job written to tape is then built for DVD).
int LastImageMediaKind();

// The Edit menu's image build for the data job in the slot: menu index 1
// a track image, 2 a Disc-Capsule. Gives the builder's result (0 when it
// failed or the user stopped on the way).
int BuildDataImage(int slot, int menuIndex);

}  // namespace velto
