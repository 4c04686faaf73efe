#pragma once
// The disc explorer: one window per drive that shows what the drive is and
// what its disc holds (the description, sessions and tracks with their
// start and length, volume names, the disc picture), polls the drive on a
// timer and analyses each newly ready disc, and runs the operations on it:
// a whole-disc image (".dcp"), tracks extracted to files, an open session
// closed, the trays, the drive tests and the layout print. All engine work
// goes through the explorer's own engine handle; everything runs on the
// user-interface thread and long work lets messages run.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/DiscInfo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace velto {

class ProgressBox;

namespace qz {
class QzEngineClient;
}

// Operation states.
constexpr int kOpIdle = 0;
constexpr int kOpImageBuild = 1;
constexpr int kOpNextTrack = 2;
constexpr int kOpExtracting = 3;
constexpr int kOpClosingSession = 5;
constexpr int kOpStopRequested = 6;
constexpr int kOpTestRunning = 7;
constexpr int kOpTestStopRequested = 8;

// Pane modes.
constexpr int kNoPane = 0;
constexpr int kImagePane = 1;
constexpr int kTrackPane = 2;

// The status of StopRunning.
constexpr int kStopSucceeded = 1;
constexpr int kStopFailed = 3;
constexpr int kStopTestResult = 33;

inline constexpr char kExplorerCaption[] = "Eigenschappen van Schijfverkenner en stations";

class frmDiscDriveExplorer : public QDialog {
  Q_OBJECT

public:
  frmDiscDriveExplorer(int drive, int paneMode, QWidget* owner);
  ~frmDiscDriveExplorer() override;

  int Drive() const { return drive_; }
  int DiscState() const { return discState_; }
  int OperationState() const { return operationState_; }
  int PaneMode() const { return paneMode_; }
  int Format() const { return format_; }
  // Analyses started since the window opened.
  int AnalysisCount() const { return analyses_; }

  // The drive area.
  QLabel* imgIcon = nullptr;
  QLabel* lblDriveType = nullptr;
  QLabel* lblTriple = nullptr;
  QLabel* lblLetterStr = nullptr;
  QLabel* lblLetter = nullptr;
  QLabel* lblDriveDescrStr = nullptr;
  QLabel* lblDriveDescr = nullptr;
  QLabel* lblDriveFwVersion = nullptr;
  QLabel* lblCapabilities = nullptr;
  // The disc.
  QLabel* lblDiscStatus = nullptr;
  QLabel* lblSerialNumberStr = nullptr;
  QLabel* lblSerialNumber = nullptr;
  QLabel* pctDisc = nullptr;
  QTreeWidget* lvwDisc = nullptr;
  // The right-hand column.
  QWidget* pctContainer = nullptr;
  QPushButton* btnClose = nullptr;
  QCheckBox* chkAutoRefresh = nullptr;
  QToolBar* tbEject = nullptr;
  QPushButton* btnCDText = nullptr;
  QPushButton* btnDCXpane = nullptr;
  QPushButton* btnTrackpane = nullptr;
  QPushButton* btnPrint = nullptr;
  QPushButton* btnCloseSession = nullptr;
  // The bottom pane.
  QWidget* pctDCXPane = nullptr;
  QLabel* lblFileNameStr = nullptr;
  QComboBox* cmbFileName = nullptr;
  QPushButton* btnBrowse = nullptr;
  QLabel* lblFree = nullptr;
  QLabel* lblSpeed = nullptr;
  QComboBox* cmbSpeed = nullptr;
  QComboBox* cmbExtractType = nullptr;
  QPushButton* btnGo = nullptr;
  QPushButton* btnExtract = nullptr;
  QPushButton* btnStop = nullptr;
  // The bottom line.
  QStatusBar* sbrStatusBar = nullptr;
  QLabel* sbrPanel1 = nullptr;
  ProgressBox* pgrPlus = nullptr;
  ProgressBox* pgrSpeed = nullptr;
  QTimer* tmrTimer = nullptr;
  QTimer* tmrTimerStart = nullptr;

  // The poll tick: the disc analysis when idle, else the operation's progress.
  void tmrTimer_Timer();
  // A fresh analysis (toolbar button 1, a double click on the status or picture).
  void RefreshNow();
  // The operations.
  void btnGo_Click();
  void btnExtract_Click();
  void btnCloseSession_Click();
  void btnStop_Click();
  void btnBrowse_Click();
  void btnPrint_Click();
  void btnCDText_Click();
  void cmbExtractType_Click();
  void PaneButton_Click(int paneMode);
  // Kind "1" data read speed, "2" audio read speed and accuracy, "3" recorder self test.
  void RunDriveTest(const std::string& kind);

  bool EnterRunningMode();
  void StopRunning(int status, const std::string& message);

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateControls();
  void CreateDriveArea();
  void CreateToolbar();
  void CreatePane();
  void Load(int paneMode);
  void SetUpPane(int paneMode);
  void ShowPane(bool shown);
  void RefreshFreeSpace();
  void cmbFileName_Changed();
  void SetProgress(std::int32_t colour, const std::string& caption, int value, int total);

  // The analysis.
  void PollDisc();
  // Forgets what the list shows; the next poll analyses the disc again.
  void RequestAnalysis();
  void AnalyseDisc();
  bool FillDiscList(const std::string& description);
  std::string TrackExtraText(int index, int start, int mode);
  // The disc's UPC, left-trimmed; empty when it has none.
  std::string DiscUpcText();
  void ClearDisc();
  void ShowDiscPicture(int discType, int rewriteSpeed, std::int64_t usedSectors);
  bool FormatAllowsExtractType() const;
  bool CdTextAvailable() const;

  // The operations.
  bool CommonStartChecks();
  bool TargetHasRoom(const std::string& target, std::int64_t neededKB);
  bool ConfirmOverwrite(const std::vector<std::string>& paths);
  void StartNextTrack();
  void ProgressStep();
  void ShowOperationProgress(int done, int total);
  void FinishOperation(std::int32_t answer);
  void FinishSessionClose(std::int32_t answer);
  std::string UnitFailureText(std::int32_t status);

  // The tests.
  bool DriveTestStartChecks(const std::string& kind, int& track, int& start);
  bool ReadSpeedPhase(const std::string& kind, int track, int start, double& overall);
  bool AccuracyPhases(int track, int start, int& good);
  void RunSelfTest();
  int TestBlockCount(int done) const;

  qz::QzEngineClient& Engine() const;
  std::int32_t Unit() const;

  int drive_;
  std::int32_t handle_ = -1;
  int discState_ = kDiscNotLookedAt;
  int operationState_ = kOpIdle;
  int paneMode_ = kNoPane;
  bool paneGuard_ = false;
  bool analysing_ = false;
  int analyses_ = 0;
  std::string target_;
  std::string writing_;  // the file the running operation writes; only it goes on failure
  std::int32_t format_ = 0, discType_ = 0, trackCount_ = 0, usedSectors_ = 0, freeSectors_ = 0;
  std::int32_t serial_ = 0;
  std::int64_t usedKB_ = 0;
  bool audioDisc_ = false;
  int trackSession_ = 0, trackMode_ = 0, trackPregap_ = 0, trackStart_ = 0, trackLength_ = 0;
  std::int32_t done_ = 0, total_ = 0;
  std::int64_t startTick_ = 0, previousTick_ = 0, previousDone_ = 0;
  std::vector<int> extractList_;
  std::size_t extractIndex_ = 0;
  std::int64_t sectorsBefore_ = 0, totalSectors_ = 0, totalKB_ = 0;
  int extractMode_ = 0;
  bool closeSessionWasEnabled_ = false;
  QString keptCaption_;
  int testTrackLength_ = 0;
  std::string testFile_;
};

// Opens the drive's explorer as the main window's drive menu does: none for
// a drive a job uses (it beeps), the existing one brought to the front.
void OpenDiscExplorer(int drive, int paneMode, QWidget* owner);

}  // namespace velto
