#pragma once

#include <functional>
// The frame every job window shares: it binds the window to its job slot,
// opens the window's own engine handle, keeps the job's row in the job list,
// shows the caption and the modified mark, and carries the controls common
// to the job kinds (copies, recording speed, action, verify frequency, robot
// set, disc face, the run and edit toolbars, the progress picture and the
// status captions). Loading, enabling around a run, laying out and closing
// follow one order for every kind; a window kind adds its own controls and
// steps through the virtual members below.
//
// Positions are kept in twips as the designs give them (15 twips a pixel).
// The controls' handlers write the job record at once and mark the job
// modified; loading runs them too, so a value the window had to correct is
// what the record holds afterwards, and the last step of loading clears the
// modified flag again.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/engine/JobWindow.h"

class QAbstractItemView;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class QScrollBar;
class QTimer;
class QToolBar;

namespace velto {

class ProgressBox;
struct JobRecord;
struct JobRunState;

// What differs between the kinds in the frame itself.
struct JobWindowTraits {
  std::int32_t kind = 0;
  const char* windowName = "";  // frmJobCopy ...
  bool hasCopies = true;
  bool hasDiscFace = true;
  // The job icon shows the kind's picture, tells that it opens the starter,
  // and does so when pressed; else it stays empty and does nothing.
  bool iconOpensStarter = true;
  // The edit toolbar's buttons, left to right ("-" a separator).
  std::vector<const char*> editButtons;
};

class JobWindowBase : public QWidget, public JobWindow {
  Q_OBJECT

public:
  // The top of the kind's controls below the robot row (twips).
  static constexpr int kKindAreaTop = 2700;
  // How far the controls below move up when the robot row stays empty.
  static constexpr int kRobotRowTwips = 420;
  // The width the job icon's double click gives a window (twips).
  static constexpr int kStandardWidth = 6900;

  JobWindowBase(int slot, JobWindowTraits traits, QWidget* parent = nullptr);
  ~JobWindowBase() override;

  // Loads the window from its slot: the frame's steps in their order, with
  // the kind's own steps between them. Called once, right after creation.
  void Load();
  // Unloads the window after its closing was allowed: closes its engine
  // handle, frees the slot, removes the job's row and deletes the window.
  void Unload();
  bool IsUnloaded() const { return unloaded_; }

  // JobWindow.
  std::int32_t Kind() const override { return traits_.kind; }
  QWidget* Widget() override { return this; }
  int WindowState() const override;
  void SetWindowState(int state) override;
  bool IsVisible() const override;
  void SetVisible(bool visible) override;
  void GiveFocus() override;
  void JobEnableDisable(bool enable) override;
  bool QuerySaveJob(int unloadMode) override;
  void UpdateJobCaption() override;
  void Form_Resize() override;
  void PlaceStatusRow() override;
  QTimer* tmrTimer() override { return tmrTimer_; }
  ProgressBox* pgrPlus() override { return pgrPlus_; }
  QLabel* lblGoStatus() override { return lblGoStatus_; }
  QLabel* lblStatus() override { return lblStatus_; }
  QComboBox* cmbAction() override { return cmbAction_; }
  QComboBox* cmbSpeed() override { return cmbSpeed_; }
  QComboBox* cmbVerify() override { return cmbVerify_; }
  QLineEdit* txtCopies() override;
  QComboBox* cmbDiscFace() override;
  QLabel* lblDriveString() override { return lblDriveString_; }
  QAction* JobButton(RunButton button) override;
  QAction* EditToolButton(EditButton button) override;

  // The least size that holds every control the window shows (controls that
  // follow the window's size count at their least size), and the size the
  // window opens at when its kind gives none.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

  // Controls that only the window and its tests reach.
  QScrollBar* scbCopies() const { return scbCopies_; }
  QComboBox* cmbRoboSet() const { return cmbRoboSet_; }
  QCheckBox* chkDiscFace() const { return chkDiscFace_; }
  QPushButton* btnDiscFace() const { return btnDiscFace_; }
  QPushButton* btnLaunchLabeler() const { return btnLaunchLabeler_; }
  QLabel* pctJobIcon() const { return pctJobIcon_; }
  QLabel* lblSpeed() const { return lblSpeedString_; }
  QToolBar* tbJob() const { return tbJob_; }
  QToolBar* tbEdit() const { return tbEdit_; }
  // An edit-toolbar button by its key ("btbAdd"); nullptr when absent.
  QAction* EditButtonByKey(const std::string& key) const;

  // The frame's handlers, also run by the main window and the tests.
  void Form_Activate();
  // The job icon's double click: the kind's standard size.
  virtual void pctJobIcon_DblClick() {}
  void tbEdit_ButtonClick(const std::string& key);
  void tbJob_ButtonClick(RunButton button);
  // Runs the disc-face check on cmbDiscFace's text.
  void CheckDiscFace();

protected:
  // The kind's steps of loading: controls after the robot and disc-face
  // row, and the steps between the sizing and the last step.
  virtual void LoadKindControls() {}
  virtual void FinishKindLoading() {}
  // The kind's controls below the robot row, moved up when that row stays
  // empty (twips, negative is up).
  virtual void MoveKindControls(int deltaTwips) {}
  // Whether the robot row is laid out for this kind and these robotics.
  virtual bool ShowsRobotRow() const;
  // The speed the window selects at load.
  virtual std::int32_t SpeedAtLoad() const;
  // The action index the window selects at load.
  virtual int ActionAtLoad() const;
  // JobEnableDisable's part for the kind's own controls, and the frame's
  // controls a kind treats differently.
  virtual void EnableKindControls(bool enable) {}
  virtual void LayoutKindControls() {}
  // One tick of tmrTimer: the job engine step.
  virtual void TimerTick();
  // The question before the window closes: true keeps it open.
  virtual bool AskBeforeClosing(int unloadMode);

  JobRecord& Record();
  JobRunState& RunState();
  bool JobIsEditable() const;
  // A list window's edit list. Its viewport is served here alike for every
  // kind: local files dragged on are answered, and dropped ones handed to
  // filesDropped, while takesFiles() holds; while the job is editable the
  // mouse follows FollowEditListMouse, a right release opening the main
  // window's edit menu with the double-click command as its default, and a
  // double click running that command when the main window has it enabled.
  struct EditList {
    QAbstractItemView* view = nullptr;
    const char* doubleClickCommand = "";  // "mnuEditModify", "mnuEditPlay"
    std::function<void()> doubleClick;
    std::function<bool()> takesFiles;
    std::function<void(std::vector<std::string> files)> filesDropped;
  };
  void SetEditList(EditList list);
  // How an edit list follows the mouse: a release, or a move after a release
  // the list never saw, refreshes the edit commands; a right release opens
  // the list's menu. Answers true on a double click, which each list gives
  // its own meaning.
  bool FollowEditListMouse(QEvent* event, const std::function<void()>& showListMenu);
  // The main window's command is enabled, or there is no such command.
  bool MainActionEnabled(const char* name) const;
  // A button is held down on the edit list.
  bool EditListMouseDown() const { return editListMouseDown_; }
  const JobWindowTraits& Traits() const { return traits_; }
  bool FlatToolbars() const;
  // The window's inner size in twips.
  int InnerWidthTwips() const;
  int InnerHeightTwips() const;
  // Sets the outer width and the inner height (twips) of the window, or
  // of its document frame when it has one.
  void SetSizeTwips(int outerWidth, int innerHeight);
  // Only when the window is neither minimised nor maximised.
  bool IsNormalState() const;
  // Places a control (twips).
  static void Place(QWidget* control, int left, int top, int width, int height);
  static int LeftTwips(const QWidget* control);
  static int TopTwips(const QWidget* control);
  static int WidthTwips(const QWidget* control);
  static int HeightTwips(const QWidget* control);
  static int BottomTwips(const QWidget* control) {
    return TopTwips(control) + HeightTwips(control);
  }
  static void MoveByTwips(QWidget* control, int deltaTwips);
  // The window's layout makes the control this size or larger (twips; an
  // axis of -1 keeps the control's own).
  void FollowsWindowSize(QWidget* control, int leastWidth, int leastHeight);
  // The control is placed from the window's right or bottom edge (a status
  // bar, a hint over a list): it stays out of the least size, which keeps
  // room below the rest for reservedBelow twips.
  void PlacedFromTheEdges(QWidget* control);
  virtual int ReservedBelowTwips() const { return 0; }
  // Controls that lie outside the window's standard size by design.
  void OutsideTheStandardSize(QWidget* control);
  // Texts widened to what the font needs, and the least size kept.
  void FitToContents();

  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool editListMouseDown_ = false;
  EditList editList_;
  // The edit list viewport's events; true when one was taken.
  bool FilterEditListViewport(QEvent* event);
  void ShowEditListMenu();
  void BuildControls();
  void BuildToolbars();
  void BuildCommonRows();
  void InitJobToolbar();
  void SetEditToolTips();
  void OpenEngineHandle();
  void AddJobListRow();
  void LoadCopies();
  void LoadSpeed();
  void LoadActionAndVerify();
  void LoadRobotControls();
  void LoadDiscFaceControls();
  void CloseEngineHandle();
  QMdiSubWindow* Frame() const;

  void txtCopies_Change();
  void scbCopies_Change();
  void cmbSpeed_Click();
  void cmbAction_Click();
  void cmbVerify_Click();
  void cmbRoboSet_Click();
  void chkDiscFace_Click();
  void btnDiscFace_Click();
  void btnLaunchLabeler_Click();
  void pctJobIcon_MouseDown();
  void pctFocusShunt_GotFocus();
  void EnableDiscFaceRow(bool enable);

  JobWindowTraits traits_;
  bool loaded_ = false;
  bool unloaded_ = false;
  // The closing was just allowed by QuerySaveJob.
  bool closeAllowed_ = false;

  QLabel* pctJobIcon_ = nullptr;
  QWidget* pctFocusShunt_ = nullptr;
  QToolBar* tbJob_ = nullptr;
  QToolBar* tbEdit_ = nullptr;
  std::map<RunButton, QAction*> jobButtons_;
  std::map<std::string, QAction*> editButtons_;
  QLabel* lblGoStatus_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QLabel* lblDriveString_ = nullptr;
  ProgressBox* pgrPlus_ = nullptr;
  QLabel* lblCopiesString_ = nullptr;
  QLineEdit* txtCopies_ = nullptr;
  QScrollBar* scbCopies_ = nullptr;
  QLabel* lblSpeedString_ = nullptr;
  QComboBox* cmbSpeed_ = nullptr;
  QLabel* lblActionString_ = nullptr;
  QComboBox* cmbAction_ = nullptr;
  QComboBox* cmbVerify_ = nullptr;
  QComboBox* cmbRoboSet_ = nullptr;
  QCheckBox* chkDiscFace_ = nullptr;
  QComboBox* cmbDiscFace_ = nullptr;
  QPushButton* btnDiscFace_ = nullptr;
  QPushButton* btnLaunchLabeler_ = nullptr;
  QTimer* tmrTimer_ = nullptr;
  std::map<const QWidget*, QSize> leastSizes_;
  std::set<const QWidget*> notCounted_;
};

// Makes a job window of the type for the slot, puts it into the main
// window's document area (when there is one) and loads it.
template <class Window>
JobWindow* OpenJobWindow(int slot);

// The part of OpenJobWindow that needs no type: the document area and Load.
JobWindow* PlaceAndLoadJobWindow(JobWindowBase* window);

template <class Window>
JobWindow* OpenJobWindow(int slot) {
  return PlaceAndLoadJobWindow(new Window(slot));
}

}  // namespace velto
