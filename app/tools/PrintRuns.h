#pragma once
// Printing disc faces outside the editor: frmPrintOnly prints copies of one
// disc face or print image, each on a fresh disc the robot loads into its
// printer; frmPrintJob prints a running job's recorded discs after a round;
// ChooseDiscFaceOrPrintImage is the file dialog for either.

#include <QDialog>
#include <QTimer>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStatusBar;

namespace velto {

// Mode 1 disc faces, 2 disc faces and print images, 3 outside label
// programs' print images. False when cancelled.
bool ChooseDiscFaceOrPrintImage(QWidget* owner, int mode, std::string& path);

// How a print-only run ended.
enum class PrintRunEnd { NotStarted, Completed, Aborted };

class frmPrintOnly : public QDialog {
public:
  explicit frmPrintOnly(QWidget* owner);

  // "&Afdrukken": the run, start to end.
  PrintRunEnd Run();
  bool Running() const { return running_; }
  int Copies() const;
  std::string StatusText() const;

  void reject() override;  // "Annuleren", or "Stoppen" during a run

private:
  bool WaitForMove(int unit);  // false: ended as aborted
  bool WaitForPrinter(int unit);
  void SetStatus(const std::string& text);
  void EnableInputs(bool on);

  QComboBox* cmbDiscFaceName_;
  QLineEdit* txtCopies_;
  QScrollBar* scbCopies_;
  QPushButton* btnPrint_;
  QPushButton* btnCancel_;
  QPushButton* btnBrowse_;
  QPushButton* cmdPrinterSetup_;
  QStatusBar* sbrStatusBar_;
  bool running_ = false;
  bool stopRequested_ = false;
};

// The print window of one job's batch; closes itself when the batch is
// printed or the job is aborted.
class frmPrintJob : public QDialog {
public:
  frmPrintJob(QWidget* owner, int slot);
  ~frmPrintJob() override;
  std::string StatusText() const;

private:
  void Tick();
  void Next(int step, int intervalMs);
  bool MoveAndWait(int action);

  int slot_;
  int unit_ = 0;
  int port_ = 1;
  int batchCount_ = 0;
  int step_ = 0;
  QTimer timer_;
  QLabel* lblStatus_;
};

// Opens the print window for the job (the job engine's print hook).
void ShowPrintJob(QWidget* owner, int slot);

}  // namespace velto
