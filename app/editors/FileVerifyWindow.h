#pragma once
// frmFileVerify: compares a recorded data disc with the job's sources, file
// by file and byte by byte, and lists every file that differs. A run walks
// the job's entries with the scanner's verify pass, which hands each file
// to VerifyFile; the disc's files are read under the drive's root folder.

#include <QDialog>

#include <functional>
#include <string>

#include "DataScanner.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace velto {

class ProgressBox;

inline constexpr char kFileVerifyTitle[] = "Verificatieprogramma voor bestandssysteem";
// A run ends by itself at this many differences while chkStopat100 is ticked.
constexpr int kVerifyDifferenceLimit = 100;

// The "Fout" column's text of a MatchFiles result (non-zero).
std::string VerifyResultText(int result);

class frmFileVerify : public QDialog, public FileVerifier {
  Q_OBJECT

public:
  explicit frmFileVerify(int slot, QWidget* owner = nullptr);
  ~frmFileVerify() override;

  QLabel* lblDrives = nullptr;
  QComboBox* cmbDrives = nullptr;
  QCheckBox* chkStopat100 = nullptr;
  QPushButton* btnVerify = nullptr;
  QPushButton* btnClose = nullptr;
  QLabel* lblSourceCaption = nullptr;
  QLabel* lblSource = nullptr;
  QLabel* lblDestCaption = nullptr;
  QLabel* lblDest = nullptr;
  QTreeWidget* lvwFiles = nullptr;
  QStatusBar* sbrVerify = nullptr;
  ProgressBox* pgrPlus = nullptr;

  // The folder (with a trailing "/") under which the disc in the drive of
  // a letter can be read.
  std::function<std::string(char letter)> driveRoot;

  // One verification run against the disc in the selected drive.
  void btnVerify_Click();
  // While a run is going: asks it to stop; otherwise closes the window.
  void btnClose_Click();

  // The parts of a run: StartRun prepares the window and the counters for
  // the selected drive, RunVerification waits for the disc, walks the job
  // and tells the outcome, EndRun puts the window back.
  void StartRun();
  void RunVerification();
  void EndRun();

  // Compares the disc's file with the source and lists a difference: 1 to
  // go on, -2 when stop was asked, -3 at the hundredth difference while
  // chkStopat100 is ticked.
  int VerifyFile(const std::string& discPath, const std::string& sourcePath) override;

  bool Running() const { return running_; }
  const std::string& Drive() const { return drive_; }
  int FilesCompared() const { return compared_; }
  int FilesDiffering() const { return differing_; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

public slots:
  void reject() override;

private:
  void CreateControls();
  void FillDrives();
  void Form_Resize();
  bool DiscReady();
  std::string RunOutcomeText() const;

  int slot_;
  std::string drive_;
  std::string rootFolder_;
  int compared_ = 0;
  int differing_ = 0;
  bool running_ = false;
  bool stopRequested_ = false;
  bool closeRequested_ = false;
  QString closeCaption_;
};

// Shows the file verification of the slot's job modally over the owner
// (nullptr: the active window).
void ShowFileVerify(int slot, QWidget* owner);

}  // namespace velto
