#pragma once
// frmWizard: the simple-mode front end. One recorder, four functions: a
// disc copy, a data disc and an audio disc, each an ordinary job whose job
// window works hidden behind the wizard and is started and stopped through
// the main window's Start and Stop; and Mixdeck (page 4), which records
// audio track by track on an open CD through the wizard's own engine
// handle, live input included, and closes the disc at last.
//
// The main window is hidden while the wizard is up. "Volledige Applicatie"
// hands the job over to its own window in the main window; closing the
// wizard closes the program.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "WizardRules.h"
#include "app/engine/CommandState.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace velto {

class JobWindow;
class ProgressBox;

// What the wizard asks of parts built beside it; an empty member is skipped.
struct WizardHost {
  // The main window, hidden while the wizard is up.
  std::function<QWidget*()> mainWindow;
  // Its Start and Stop commands.
  std::function<void()> start;
  std::function<void()> stop;
  // The disc explorer on a drive, modal over the wizard.
  std::function<void(int drive, QWidget* owner)> openExplorer;
  // The file finder in its multi-select audio mode: the paths chosen.
  std::function<std::vector<std::string>(QWidget* owner)> findAudioFiles;
  // The main window closes the program (its tmrMain with the tag "1").
  std::function<void()> closeProgram;
  // The main window is shown again with its job windows.
  std::function<void()> showMainWindow;
};
WizardHost& WizardServices();

class frmWizard : public QWidget {
  Q_OBJECT

public:
  explicit frmWizard(QWidget* parent = nullptr);
  ~frmWizard() override;

  // The protocol of a job window, as Start, Stop and the job engine call it.
  void JobEnableDisable(bool enable);
  // btnFunc(n): the function's job and page.
  void CreateWizardJob(int function);
  // btnBack.
  bool ReturnToWizardStart();
  void UpdateWizardCommands();
  // The recorder watch (tmrTimer): the recording step first on Mixdeck.
  void tmrTimer_Timer();
  void tmrTimerSource_Timer();

  // Mixdeck.
  void UpdateMixdeckGuidance();
  void SetWizardBusy(bool enable);
  void RecordMixdeckTracks(const std::vector<std::string>& lines);
  void StartLiveRecording();
  void FinalizeMixdeckDisc();

  int WizardPage() const { return page_; }
  int WizardActivity() const { return activity_; }
  int RecorderDiscState() const { return recorderState_; }
  int Recorder() const;
  int Source() const;
  // The caption of a job kind for the result box.
  static std::string JobCaption(std::int32_t kind);

  // What the main window's command refresh counts and sets for the wizard's
  // job: the selection of the page's list (it has no end-marker row), the
  // page's delete, up and down buttons, and its Start and Stop (pages 1 to
  // 3; Mixdeck's Stop is its own).
  ListSelection EditSelection() const;
  QAction* EditButtonFor(EditButton button) const;
  QAction* RunButtonFor(RunButton button) const;

  // Controls, for the main window's refreshes and the tests.
  QStackedWidget* pctWiz = nullptr;
  std::vector<QPushButton*> btnFunc;  // 1..4 at [0..3]
  std::vector<QLabel*> lblFuncName, lblFuncDescr;
  QLabel* lblVersion = nullptr;
  QComboBox* cmbSource = nullptr;
  QLabel* lblDiscStatusSource = nullptr;
  QLabel* pctDiscSource = nullptr;
  QToolBar* tbEjectSource = nullptr;
  QCheckBox* chkViaHD = nullptr;
  QLabel* lblCopyDisclaimer = nullptr;
  QLabel* imgCopyArrow1 = nullptr;
  QLabel* pctCopyArrow2 = nullptr;
  QTreeWidget* lvwDList = nullptr;
  QAction* tbAddFolder = nullptr;
  QAction* tbAddFile = nullptr;
  QAction* tbEditDelete = nullptr;
  QAction* tbEditRefresh = nullptr;
  QLabel* lblDataStatus = nullptr;
  QTreeWidget* lvwAList = nullptr;
  QAction* tbAddTrack = nullptr;
  QAction* tbTrackFinder = nullptr;
  QAction* btbAddTrackFromCD = nullptr;
  QAction* btbUp = nullptr;
  QAction* btbDown = nullptr;
  QAction* tbTrackDelete = nullptr;
  QAction* tbTrackRefresh = nullptr;
  QLabel* lblAudioStatus = nullptr;
  QTreeWidget* lvwJList = nullptr;
  QComboBox* cmbRec = nullptr;
  QLabel* lblDiscStatusRec = nullptr;
  QLabel* pctDiscRec = nullptr;
  QAction* btbDiscInfo = nullptr;
  QAction* btbEject = nullptr;
  QAction* btbCloseTray = nullptr;
  QAction* btbErase = nullptr;
  QAction* btbGo = nullptr;
  QAction* btbGoFile = nullptr;
  QAction* btbGoFileFile = nullptr;
  QAction* btbGoFileFinder = nullptr;
  QAction* btbGoTrack = nullptr;
  QAction* btbGoLive = nullptr;
  QAction* btbFinalize = nullptr;
  QAction* btbStop = nullptr;
  QLabel* lblSpeed = nullptr;
  QComboBox* cmbSpeed = nullptr;
  QComboBox* cmbAction = nullptr;
  ProgressBox* pgrPlus = nullptr;
  QLabel* lblHelpMessage = nullptr;
  QLabel* lblHelpMessageSmall = nullptr;
  QCheckBox* chkShowWizard = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnGoToFull = nullptr;
  QPushButton* btnClose = nullptr;
  QStatusBar* sbrStatusBar = nullptr;
  QPushButton* btnWebLink = nullptr;
  QTimer* tmrTimer = nullptr;
  QTimer* tmrTimerSource = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildControls();
  QWidget* BuildStartPage();
  QWidget* BuildCopyPage();
  QWidget* BuildDataPage();
  QWidget* BuildAudioPage();
  QWidget* BuildMixdeckPage();
  QWidget* BuildRecorderPanel();
  void BuildWebLink();
  void PlaceWebLink();
  void Load();
  void PlaceWindow();
  void FillDriveCombos();
  void ShowPage(int page);
  JobWindow* JobWindowOfWizard() const;
  void UnloadWizardJob();
  bool OfferToSaveWizardList();
  bool WizardJobRunning() const;
  bool QueryUnload();
  void Unload();
  void GoToFull();

  void UpdateCopyDiscWatch();
  void cmbRec_Click();
  void cmbSource_Click();
  void cmbSpeed_Click();
  void cmbAction_Click();
  void chkViaHD_Click();
  void FillWizardSpeeds();
  void SetRecorderStatus(int state, const std::string& text);
  void ClearRecorderDisc();
  void WatchRecorder();
  void ListDiscTracks();
  void DrawRecorderDisc(int type, int maxSpeed, int used);

  void btbGo_Click();
  void btbErase_Click();
  void AddDataFolder();
  void AddDataFiles();
  void DeleteDataEntries();
  void AddAudioFromDialog(const char* title, const char* filter);
  void AddAudioFromFinder();
  void AddAudioLines(const std::vector<std::string>& paths);
  // The audio window's track list as the wizard shows it.
  void MirrorAudioTracks();
  // The main window's edit-command refresh for the wizard's job, while the
  // job may change.
  void RefreshEditCommands();
  void MoveAudioTrack(bool up);
  void DeleteAudioTracks();
  void DropFiles(QTreeWidget* list, const std::vector<std::string>& paths);

  // Mixdeck's engine work.
  void MixdeckTick();
  void EndMixdeckWork(int running, int unit);
  void ReleaseRecorder();
  void AbandonRecording();
  void RecordFromDialog(const char* title, const char* filter);
  void StopMixdeckWork();

  int page_ = kPageStart;
  int activity_ = kActivityNone;
  int recorderState_ = kDiscNotLookedAt;
  int sourceState_ = kDiscNotLookedAt;
  std::int32_t handle_ = -1;
  // The last analysis of the recorder's disc.
  std::int32_t discFormat_ = 0, discType_ = 0, discTracks_ = 0, discUsed_ = 0, discFree_ = 0;
  std::int32_t discMaxSpeed_ = 0;
  bool discAnalysed_ = false;
  std::int32_t savedSpeed_ = 0;
  bool liveSpeedSelected_ = false;
  int savedAction_ = 0;
  std::int64_t liveStartMs_ = 0;
  bool goToFull_ = false;
  bool unloaded_ = false;
  bool busyShown_ = false;
  int mainWindowState_ = 0;
};

// The wizard while it is up; nullptr otherwise.
frmWizard* WizardWindow();
// WizardJob: the slot of the wizard's job, 0 on the start page.
int WizardJob();
// Opens the wizard (the main window is hidden); the one already up comes to the front.
frmWizard* ShowWizard();

}  // namespace velto
