#pragma once
// frmOptions ("Opties"): the options of AppSettings on nine pages. OK checks
// the typed fields (the first refusal selects its page, tells why and puts
// the focus on the field), stores every control into the settings and has
// the program apply the view options at once; Annuleren stores nothing.
// The restriction page is guarded by the password, asked once per run.

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "OptionsRules.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velto {

// What lives for the whole run: the tab to open on (its position, 1-based;
// 0 or beyond the tabs is the first) and whether the password was given.
struct OptionsRunState {
  int page = 0;
  bool unlocked = false;
};
OptionsRunState& OptionsState();

// Whether this edition shows the page (1-9), and the position (1-based) of
// its tab; 0 when the page is not shown.
bool PageShown(int page);
int TabPositionOfPage(int page);

// What the dialog needs of the program around it.
struct OptionsServices {
  // The speed list of every recorder, with the stored speed selected, and
  // the speed of the entry chosen.
  std::function<void(QComboBox* combo, std::int32_t stored)> fillSpeeds;
  std::function<std::int32_t(const QComboBox* combo)> chosenSpeed;
  // The link technology words of the drives found.
  std::function<std::vector<std::int32_t>()> linkTechs;
  // The system's temporary folder.
  std::function<std::string()> systemTempFolder;
  // Puts the stored options into force at once (after OK).
  std::function<void()> applyAtOnce;
};
OptionsServices& OptionsDialogServices();

class frmOptions : public QDialog {
  Q_OBJECT

public:
  explicit frmOptions(QWidget* owner = nullptr);

  // The page number (1-9) of the tab shown.
  int CurrentPage() const;
  // Selects the tab of the page when it is there.
  void SelectPage(int page);
  int TabCount() const;

  QTabWidget* tbsOptions = nullptr;
  // Page 1.
  QCheckBox* chkNewJobRemember = nullptr;
  QLabel* lblSpeed = nullptr;
  QComboBox* cmbNewJobSpeed = nullptr;
  QComboBox* cmbNewJobAction = nullptr;
  QComboBox* cmbNewJobVerify = nullptr;
  std::array<QRadioButton*, 3> optNewJobSelectRecorder{};
  QGroupBox* fraBurnProof = nullptr;
  std::array<QRadioButton*, 3> optBurnProof{};
  QCheckBox* chkCheckSpeed = nullptr;
  QCheckBox* chkPlaySounds = nullptr;
  QCheckBox* chkDisableAutorun = nullptr;
  QCheckBox* chkShowWizard = nullptr;
  // Page 2.
  QCheckBox* chkNewJobMaxmized = nullptr;
  QCheckBox* chkShowConfirmation = nullptr;
  QCheckBox* chkShowResult = nullptr;
  QCheckBox* chkFlatToolbars = nullptr;
  QCheckBox* chkLogGrid = nullptr;
  QCheckBox* chkShowSplashBitmap = nullptr;
  QCheckBox* chkShowSectors = nullptr;
  std::array<QRadioButton*, 4> optLog{};  // 100, 500, 1000, 10000
  // Page 3.
  QCheckBox* chkLoadTrackMode = nullptr;
  std::array<QRadioButton*, 3> optDropOption{};
  QCheckBox* chkReadable = nullptr;
  QCheckBox* chkStopUnreadable = nullptr;
  QCheckBox* chkHandleVideoTs = nullptr;
  // Page 4.
  QCheckBox* chkPreGapsShow = nullptr;
  QCheckBox* chkPreGapsCopy = nullptr;
  QCheckBox* chkUPCISRCShow = nullptr;
  QCheckBox* chkUPCISRCCopy = nullptr;
  // Page 5.
  QLineEdit* txtTemp = nullptr;
  QPushButton* btnBrowseTemp = nullptr;
  QPushButton* btnDefaultTemp = nullptr;
  QLabel* lblFree = nullptr;
  // Page 6.
  std::array<QRadioButton*, 3> optBlankSize{};
  QLineEdit* txtOverburnSize = nullptr;
  QLabel* lblOverburnCaption = nullptr;
  QLabel* lblOverburnSize = nullptr;
  QLineEdit* txtBlankSize = nullptr;
  QLabel* lblBlankCaption = nullptr;
  QLabel* lblBlankSize = nullptr;
  QLabel* lblOverburnNote = nullptr;
  // Page 7.
  QCheckBox* chkCountOnlyGoods = nullptr;
  QRadioButton* optRoundStartManual = nullptr;
  QRadioButton* optRoundStartAutomatic = nullptr;
  QLineEdit* txtCloseSeconds = nullptr;
  QCheckBox* chkRoundFinishPause = nullptr;
  std::array<QRadioButton*, 3> optRoundFinish{};
  QLabel* lblJobRoundNote = nullptr;
  // Page 8.
  QComboBox* cmbCache = nullptr;
  QRadioButton* optShowCompleteError = nullptr;
  QRadioButton* optShowShortError = nullptr;
  std::array<QRadioButton*, 3> optMix{};
  QRadioButton* optErrReadReturnError = nullptr;
  QRadioButton* optErrReadGoAhead = nullptr;
  // Page 9.
  QWidget* fraRestriction = nullptr;
  QLabel* lblPsw = nullptr;
  QPushButton* btnSetEditPsw = nullptr;
  QPushButton* btnRemovePsw = nullptr;
  QCheckBox* chkRestrictCopy = nullptr;
  QCheckBox* chkRestrictExtract = nullptr;
  QCheckBox* chkRestrictCompilation = nullptr;
  QPlainTextEdit* txtRestrictOSJ = nullptr;

  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  void cmdOK_Click();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* BuildGeneralPage();
  QWidget* BuildViewPage();
  QWidget* BuildDataDiscPage();
  QWidget* BuildAudioDiscPage();
  QWidget* BuildTemporaryPage();
  QWidget* BuildBlankSizePage();
  QWidget* BuildJobRoundPage();
  QWidget* BuildAdvancedPage();
  QWidget* BuildRestrictionPage();
  void AddPages();
  void LoadFromSettings();
  void ShowLinkTechnologies();
  void StoreIntoSettings();
  void ConnectControls();

  void TabChanged();
  void PasswordGate();
  void ShowPasswordState();
  void RemovePassword();
  void SetPassword();
  void BrowseTemp();
  void EnableNewJobDefaults();
  void EnableBlankSizeBoxes();
  void EnableRoundControls();
  void ShowSectorsBeside(const QLineEdit* box, QLabel* label);
  void StepTab(int step);
  QWidget* FocusTargetOf(OptionsField field) const;
};

// Opens the dialog modally over the owner; true when it closed with OK.
bool ShowOptions(QWidget* owner);
// Opens it on the tab of the page with this caption ("Tijdelijk").
bool ShowOptionsOnPage(const std::string& caption, QWidget* owner);

}  // namespace velto
