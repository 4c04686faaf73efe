/*
 * Builds and runs the frame that job windows share: the toolbars, the status and progress rows,
 * and the controls for copies, speed, action, verifying and the robot. Construction only makes and
 * places controls; Load then enters the window in the job tables, opens an engine handle and fills
 * the controls from the slot's record. From then on the change handlers write their control's
 * value to that record and mark the job modified. closeEvent asks about saving and leaves the
 * teardown to Unload, which gives the handle and the slot back. Positions are kept in twips and
 * become pixels in Place.
 */
#include "JobWindowBase.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>
#include <QHeaderView>
#include <QTreeWidget>

#include "app/shell/ComboLists.h"
#include "ControlFit.h"
#include "FileDrops.h"
#include "JobFrame.h"
#include "JobFrameRules.h"
#include "JobPictures.h"
#include "JobWindowHost.h"
#include "app/engine/SpeedCombo.h"
#include "app/engine/DriveSelection.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobList.h"
#include "app/engine/JobSlots.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/EditionPictures.h"
#include "app/shell/EngineResult.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/MainLayout.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PlainCaption.h"
#include "app/shell/UpDownBar.h"
#include "app/shell/Progress.h"
#include "app/shell/TextFields.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// The robotics module checks a disc face for a print after recording.
constexpr int kPrintAfterRecording = 2000;

// Rows of the frame (twips).
constexpr int kIconLeft = 60;
// A twip is a twentieth of a point, so 480 twips are 24 points, a third of an inch.
constexpr int kIconSize = 480;
constexpr int kToolbarLeft = 600;
constexpr int kToolbarHeight = 390;
constexpr int kStatusTop = 540;
constexpr int kStatusLeft = 3060;
constexpr int kStatusGap = 240;
constexpr int kProgressTop = 840;
constexpr int kRecorderCaptionTop = 1170;
constexpr int kCopiesTop = 1470;
constexpr int kActionTop = 1890;
constexpr int kRobotRowTop = 2280;
constexpr int kRowHeight = 315;
constexpr int kLabelHeight = 255;
constexpr int kComboLeft = 60;
// At its greatest width the action list ends at 60 + 2505 = 2565, so the verify list beside it
// starts 75 twips further on.
constexpr int kVerifyLeft = 2640;
constexpr int kComboMinimum = 525;
constexpr int kComboMaximum = 2505;
constexpr int kDiscFaceLeft = 3660;
constexpr int kSquareButton = 315;
// The progress picture never gets narrower than this.
constexpr int kProgressMinimum = 1500;

// Ties a toolbar key to the job command it runs; SetEditToolTips and tbEdit_ButtonClick both look
// it up through EditCommandOf.
struct EditKey {
  const char* key;
  JobCommand command;
};

// The edit toolbar's buttons and the members they call.
constexpr EditKey kEditCommands[] = {
    {"btbAdd", JobCommand::Add},
    {"btbAddFolder", JobCommand::AddFolder},
    {"btbAddFinder", JobCommand::AddFinder},
    {"btbAddTrackFromCD", JobCommand::AddFromCD},
    {"btbUp", JobCommand::Up},
    {"btbDown", JobCommand::Down},
    {"btbDelete", JobCommand::Delete},
    {"btbDeleteAll", JobCommand::DeleteAll},
    {"btbModify", JobCommand::Modify},
    {"btbOptions", JobCommand::Options},
    {"btbCheckNames", JobCommand::CheckNames},
    {"btbFileVerify", JobCommand::FileVerify},
    {"btbPregap", JobCommand::Pregap},
    {"btbCDText", JobCommand::CDText},
    {"btbRefresh", JobCommand::Refresh},
};
// This button is missing from the table above because it triggers a main-menu item instead of a
// job command; the tool tips and the click handler treat it apart.
constexpr char kDiscFaceButton[] = "btbImage";
constexpr char kDiscFaceMenuItem[] = "mnuEditPrintImage";

// Null for a separator, the disc-face button or an unknown key, so callers must test the result.
const EditKey* EditCommandOf(const std::string& key) {
  for (const EditKey& entry : kEditCommands) {
    if (key == entry.key) return &entry;
  }
  return nullptr;
}

// A key is returned whether or not this window has the button; EditToolButton then gives null for
// one that the traits did not list.
const char* EditButtonKey(EditButton button) {
  switch (button) {
    case EditButton::Sep1:
      return "btbSep1";
    case EditButton::Image:
      return "btbImage";
    case EditButton::SepOptions:
      return "btbSepOptions";
    case EditButton::Options:
      return "btbOptions";
    case EditButton::Delete:
      return "btbDelete";
    case EditButton::Modify:
      return "btbModify";
    case EditButton::FileVerify:
      return "btbFileVerify";
    case EditButton::CheckNames:
      return "btbCheckNames";
    case EditButton::Up:
      return "btbUp";
    case EditButton::Down:
      return "btbDown";
    case EditButton::Pregap:
      return "btbPregap";
    case EditButton::SepPregap:
      return "btbSepPregap";
    case EditButton::CDText:
      return "btbCDText";
  }
  return "";
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test:
// "btbSepPregap" passes and "btbPregap" does not.
bool IsSeparatorKey(const std::string& key) { return key.rfind("btbSep", 0) == 0; }

// One row links a run button to its object name and to the main-menu item that does the work and
// supplies the tool tip.
struct RunKey {
  RunButton button;
  const char* key;
  const char* menuItem;
};
constexpr RunKey kRunButtons[] = {
    {RunButton::Go, "btbGo", "mnuFileGo"},
    {RunButton::Pause, "btbPause", "mnuFilePause"},
    {RunButton::Stop, "btbStop", "mnuFileStop"},
};

// The main window may be absent; the helpers below then give null or an empty text, or do nothing.
frmMain* Main() { return JobWindowServices().main; }

QAction* MainAction(const char* name) { return Main() ? Main()->Action(name) : nullptr; }

std::string PlainMenuCaption(const char* name) {
  QAction* action = MainAction(name);
  return action ? PlainCaption(action->text().toStdString()) : std::string();
}

void RunMainCommand(const char* name) {
  if (QAction* action = MainAction(name)) action->trigger();
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The traits are moved into the member before BuildControls runs, since that reads the kind, the
// button list and the copies option from it.
JobWindowBase::JobWindowBase(int slot, JobWindowTraits traits, QWidget* parent)
    : QWidget(parent), JobWindow(slot), traits_(std::move(traits)) {
  setObjectName(traits_.windowName);
  setProperty("Tag", QString::number(slot));
  BuildControls();
}

JobWindowBase::~JobWindowBase() {
  // A window destroyed with the program (not unloaded) still gives its
  // engine handle back; the job tables end with the program.
  if (!unloaded_) CloseEngineHandle();
}

// --- Building ---

void JobWindowBase::BuildControls() {
  pctFocusShunt_ = new QWidget(this);
  pctFocusShunt_->setObjectName("pctFocusShunt");
  // The shunt takes the focus by the Tab key alone, not by a click; eventFilter then passes the
  // focus on to the main window's drive list.
  pctFocusShunt_->setFocusPolicy(Qt::TabFocus);
  Place(pctFocusShunt_, 0, 0, 15, 15);
  pctFocusShunt_->installEventFilter(this);
  // The shunt is no visible control, so it must not take part in working out the window's least
  // size.
  notCounted_.insert(pctFocusShunt_);

  pctJobIcon_ = new QLabel(this);
  pctJobIcon_->setObjectName("pctJobIcon");
  if (traits_.iconOpensStarter)
    pctJobIcon_->setPixmap(JobKindPicture(traits_.kind, TwipsToPixels(kIconSize)));
  Place(pctJobIcon_, kIconLeft, 75, kIconSize, kIconSize);
  // A QLabel has no click signal, so presses and double clicks on the icon are caught in
  // eventFilter.
  pctJobIcon_->installEventFilter(this);

  BuildToolbars();

  lblGoStatus_ = new QLabel(this);
  lblGoStatus_->setObjectName("lblGoStatus");
  Place(lblGoStatus_, kToolbarLeft, kStatusTop, 2400, kLabelHeight);
  lblStatus_ = new QLabel(this);
  lblStatus_->setObjectName("lblStatus");
  Place(lblStatus_, kStatusLeft, kStatusTop, 3600, kLabelHeight);
  // It reaches the window's right edge (PlaceStatusRow).
  FollowsWindowSize(lblStatus_, 3600, -1);

  pgrPlus_ = new ProgressBox(this);
  pgrPlus_->setObjectName("pgrPlus");
  Place(pgrPlus_, kComboLeft, kProgressTop, 6600, 285);
  // The box is stretched to the window's width by Form_Resize. Counting it at its present width
  // would make that width the new minimum, and the window could not be made narrower again.
  FollowsWindowSize(pgrPlus_, kProgressMinimum, -1);

  lblDriveString_ = new QLabel(this);
  lblDriveString_->setObjectName("lblDriveString");
  Place(lblDriveString_, kComboLeft, kRecorderCaptionTop, 6600, kLabelHeight);

  BuildCommonRows();

  // The timer is made but not started here; each timeout is passed on to the host's engine tick
  // with this window's slot.
  tmrTimer_ = new QTimer(this);
  tmrTimer_->setObjectName("tmrTimer");
  connect(tmrTimer_, &QTimer::timeout, this, [this] { TimerTick(); });
}

void JobWindowBase::BuildToolbars() {
  tbJob_ = new QToolBar(this);
  tbJob_->setObjectName("tbJob");
  tbJob_->setIconSize(QSize(16, 16));
  for (const RunKey& run : kRunButtons) {
    QAction* action = tbJob_->addAction(RunButtonPicture(run.button), QString());
    action->setObjectName(run.key);
    // Qt flips a checkable action on every click, before the handler runs; tbJob_ButtonClick
    // undoes that flip.
    if (run.button == RunButton::Pause) action->setCheckable(true);
    connect(action, &QAction::triggered, this,
            [this, button = run.button] { tbJob_ButtonClick(button); });
    jobButtons_[run.button] = action;
  }
  Place(tbJob_, kToolbarLeft, 75, 1200, kToolbarHeight);

  tbEdit_ = new QToolBar(this);
  tbEdit_->setObjectName("tbEdit");
  tbEdit_->setIconSize(QSize(16, 16));
  for (const char* key : traits_.editButtons) {
    // Separators are kept as actions under their own keys too, so that they can be looked up like
    // buttons, but they get no click handler.
    QAction* action = IsSeparatorKey(key) ? tbEdit_->addSeparator()
                                          : tbEdit_->addAction(EditButtonPicture(key), QString());
    action->setObjectName(key);
    if (!IsSeparatorKey(key)) {
      connect(action, &QAction::triggered, this,
              [this, name = std::string(key)] { tbEdit_ButtonClick(name); });
    }
    editButtons_[key] = action;
  }
  // The run toolbar is 1200 twips wide, so an offset of 1260 leaves a gap of 60. FitToContents
  // moves this toolbar further right when the first one needs more room.
  Place(tbEdit_, kToolbarLeft + 1260, 75, 5000, kToolbarHeight);
}

void JobWindowBase::BuildCommonRows() {
  lblCopiesString_ = new QLabel("&Kopieën:", this);
  lblCopiesString_->setObjectName("lblCopiesString");
  Place(lblCopiesString_, kComboLeft, kCopiesTop + 30, 1080, kLabelHeight);
  txtCopies_ = new QLineEdit(this);
  txtCopies_->setObjectName("txtCopies");
  txtCopies_->setMaxLength(kCopiesMaxLength);
  lblCopiesString_->setBuddy(txtCopies_);
  Place(txtCopies_, 1200, kCopiesTop, 600, kRowHeight);
  scbCopies_ = new UpDownBar(this);
  scbCopies_->setObjectName("scbCopies");
  // The range is set before valueChanged is connected: raising the minimum to 1 moves the bar off
  // its initial 0, and a connected handler would pass that on to the record before Load has run.
  scbCopies_->setRange(1, kCopiesMaximum);
  scbCopies_->setPageStep(10);
  // The bar starts where the text box ends, at 1200 + 600 = 1800, so the two look like one
  // control.
  Place(scbCopies_, 1800, kCopiesTop, 255, kRowHeight);
  connect(txtCopies_, &QLineEdit::textChanged, this, [this] { txtCopies_Change(); });
  connect(scbCopies_, &QScrollBar::valueChanged, this, [this] { scbCopies_Change(); });
  // The controls exist for every kind and are merely hidden, so code inside this class may use
  // them without a null test; txtCopies() gives outside callers null instead.
  if (!traits_.hasCopies) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblCopiesString_, txtCopies_, scbCopies_})
      control->hide();
  }

  lblSpeedString_ = new QLabel("&Snelheid:", this);
  lblSpeedString_->setObjectName("lblSpeedString");
  Place(lblSpeedString_, 2220, kCopiesTop + 30, 900, kLabelHeight);
  cmbSpeed_ = new QComboBox(this);
  cmbSpeed_->setObjectName("cmbSpeed");
  lblSpeedString_->setBuddy(cmbSpeed_);
  Place(cmbSpeed_, 3120, kCopiesTop, 1500, kRowHeight);
  // currentIndexChanged also fires when code fills a list or selects an entry, not just on a
  // user's choice. That is why the loading code blocks the signals of these lists.
  connect(cmbSpeed_, &QComboBox::currentIndexChanged, this, [this] { cmbSpeed_Click(); });

  cmbAction_ = new QComboBox(this);
  cmbAction_->setObjectName("cmbAction");
  Place(cmbAction_, kComboLeft, kActionTop, kComboMaximum, kRowHeight);
  connect(cmbAction_, &QComboBox::currentIndexChanged, this, [this] { cmbAction_Click(); });
  cmbVerify_ = new QComboBox(this);
  cmbVerify_->setObjectName("cmbVerify");
  Place(cmbVerify_, kVerifyLeft, kActionTop, kComboMaximum, kRowHeight);
  // Both lists keep their full width in the least size, so their texts show.
  FollowsWindowSize(cmbAction_, kComboMaximum, -1);
  FollowsWindowSize(cmbVerify_, kComboMaximum, -1);
  connect(cmbVerify_, &QComboBox::currentIndexChanged, this, [this] { cmbVerify_Click(); });

  cmbRoboSet_ = new QComboBox(this);
  cmbRoboSet_->setObjectName("cmbRoboSet");
  Place(cmbRoboSet_, kComboLeft, kRobotRowTop, kComboMaximum, kRowHeight);
  // The robot row starts hidden; LoadRobotControls shows the parts for which the host has robot
  // sets or a printer.
  cmbRoboSet_->hide();
  connect(cmbRoboSet_, &QComboBox::currentIndexChanged, this, [this] { cmbRoboSet_Click(); });

  chkDiscFace_ = new QCheckBox("&Afdrukken", this);
  chkDiscFace_->setObjectName("chkDiscFace");
  Place(chkDiscFace_, kVerifyLeft, kRobotRowTop, 1000, kRowHeight);
  connect(chkDiscFace_, &QCheckBox::toggled, this, [this] { chkDiscFace_Click(); });
  cmbDiscFace_ = new QComboBox(this);
  cmbDiscFace_->setObjectName("cmbDiscFace");
  cmbDiscFace_->setEditable(true);
  Place(cmbDiscFace_, kDiscFaceLeft, kRobotRowTop, 2000, kRowHeight);
  FollowsWindowSize(cmbDiscFace_, 2000, -1);
  connect(cmbDiscFace_, &QComboBox::editTextChanged, this, [this] { CheckDiscFace(); });
  btnDiscFace_ = new QPushButton("...", this);
  btnDiscFace_->setObjectName("btnDiscFace");
  // The button stands 20 twips after the 2000 wide list, and the labeler button 40 after this one:
  // 2020 + 315 + 40 = 2375. Form_Resize keeps the same gaps.
  Place(btnDiscFace_, kDiscFaceLeft + 2020, kRobotRowTop, kSquareButton, kRowHeight);
  connect(btnDiscFace_, &QPushButton::clicked, this, [this] { btnDiscFace_Click(); });
  btnLaunchLabeler_ = new QPushButton(this);
  btnLaunchLabeler_->setObjectName("btnLaunchLabeler");
  Place(btnLaunchLabeler_, kDiscFaceLeft + 2375, kRobotRowTop, kSquareButton, kRowHeight);
  connect(btnLaunchLabeler_, &QPushButton::clicked, this, [this] { btnLaunchLabeler_Click(); });
  for (QWidget* control :
       std::initializer_list<QWidget*>{chkDiscFace_, cmbDiscFace_, btnDiscFace_, btnLaunchLabeler_})
    control->hide();
}

// --- Loading ---

void JobWindowBase::Load() {
  // Every handler from here on finds the window through the job tables.
  Jobs().SetWindow(Slot(), this);
  ApplyUiFont(this);
  // This fills the action and verify lists, so it has to come before LoadActionAndVerify selects
  // entries in them.
  InitJobToolbar();
  SetEditToolTips();
  if (traits_.iconOpensStarter)
    pctJobIcon_->setToolTip("Klik op dit icoon om met VeltoDVD Starter te beginnen");
  OpenEngineHandle();
  AddJobListRow();
  if (traits_.hasCopies) LoadCopies();
  LoadSpeed();
  LoadActionAndVerify();
  if (ShowsRobotRow()) {
    LoadRobotControls();
  } else {
    btnLaunchLabeler_->hide();
    // Without the robot row the kind's own controls move up by its height. This is done before
    // LoadKindControls and the measuring in FitToContents.
    MoveKindControls(-kRobotRowTwips);
  }
  LoadKindControls();
  // From here on resizeEvent lays the window out; resizes that arrive earlier are ignored, because
  // the controls are not ready yet.
  loaded_ = true;
  FitToContents();
  // The icon's double-click handler is run once by code. A frame that was given a size by then has
  // WA_Resized set, and the size hint below is not used.
  pctJobIcon_DblClick();
  ShowRecorderCount(Slot(), lblDriveString_);
  FinishKindLoading();
  // A kind that gives no standard size opens at the size that shows its
  // controls with room for its list.
  if (QMdiSubWindow* frame = Frame(); frame && !frame->testAttribute(Qt::WA_Resized))
    frame->resize(frame->sizeHint());
  // Called directly because no resize event has to follow when the size did not change.
  Form_Resize();
  FinishJobWindowSetup(Slot());
}

void JobWindowBase::FitToContents() {
  FitTextControls(this);
  // The run toolbar shows its three buttons, the lists their column captions.
  tbJob_->resize(std::max(tbJob_->width(), tbJob_->sizeHint().width()), tbJob_->height());
  // The toolbar only moves right, and only when the widened run toolbar plus a gap of 60 twips
  // reaches past its present place.
  tbEdit_->move(std::max(tbEdit_->x(), tbJob_->geometry().right() + 1 + TwipsToPixels(60)),
                tbEdit_->y());
  for (QTreeView* list : findChildren<QTreeView*>()) {
    QHeaderView* header = list->header();
    // Columns are only widened: a width that is already larger than the caption needs is kept.
    for (int column = 0; column < header->count(); ++column)
      header->resizeSection(column,
                            std::max(header->sectionSize(column), header->sectionSizeHint(column)));
  }
  // Form_Resize fits this toolbar to the window's width, so its least width is given as that of
  // all its buttons; otherwise the window could shrink until some were cut off.
  FollowsWindowSize(tbEdit_, PixelsToTwips(tbEdit_->sizeHint().width()), -1);
  // The window's own minimum is set first and the frame's after it, so that the frame's hint can
  // take the content's minimum into account.
  setMinimumSize(minimumSizeHint());
  if (QMdiSubWindow* frame = Frame()) frame->setMinimumSize(frame->minimumSizeHint());
}

// Measures the controls with their registered least sizes and leaves out those in notCounted_.
// QRect::right() and bottom() name the last pixel inside, hence the + 1.
QSize JobWindowBase::minimumSizeHint() const {
  const QRect extent = ControlsExtent(this, leastSizes_, notCounted_);
  const int margin = TwipsToPixels(kComboLeft);
  return QSize(extent.right() + 1 + margin,
               extent.bottom() + 1 + margin + TwipsToPixels(ReservedBelowTwips()));
}

QSize JobWindowBase::sizeHint() const {
  return minimumSizeHint().expandedTo(QSize(TwipsToPixels(kStandardWidth), 0));
}

// Registers the size a stretching control counts with when the window's minimum is measured. A
// negative value is kept as -1 and not converted, so it stays recognisable as no size given.
void JobWindowBase::FollowsWindowSize(QWidget* control, int leastWidth, int leastHeight) {
  leastSizes_[control] = QSize(leastWidth < 0 ? -1 : TwipsToPixels(leastWidth),
                               leastHeight < 0 ? -1 : TwipsToPixels(leastHeight));
}

void JobWindowBase::PlacedFromTheEdges(QWidget* control) { notCounted_.insert(control); }

void JobWindowBase::OutsideTheStandardSize(QWidget* control) { notCounted_.insert(control); }

void JobWindowBase::InitJobToolbar() {
  for (const RunKey& run : kRunButtons)
    jobButtons_[run.button]->setToolTip(Text(PlainMenuCaption(run.menuItem)));
  // Adding the first entry to an empty list selects it. With signals on, cmbAction_Click would
  // write 0 to the record's Action before LoadActionAndVerify has read the stored value.
  const QSignalBlocker blockAction(cmbAction_);
  const QSignalBlocker blockVerify(cmbVerify_);
  cmbAction_->clear();
  for (const std::string& action : ActionListTexts(traits_.kind, Edition()))
    cmbAction_->addItem(Text(action));
  cmbVerify_->clear();
  for (const std::string& verify : VerifyListTexts()) cmbVerify_->addItem(Text(verify));
  cmbVerify_->setVisible(Edition().OffersVerify());
}

void JobWindowBase::SetEditToolTips() {
  for (auto& [key, action] : editButtons_) {
    if (IsSeparatorKey(key)) continue;
    const EditKey* edit = EditCommandOf(key);
    // A key without a job command is taken to be the disc-face button; separators have been
    // skipped above.
    const char* menuItem = edit ? JobCommandOf(edit->command).control : kDiscFaceMenuItem;
    action->setToolTip(Text(PlainMenuCaption(menuItem)));
  }
}

void JobWindowBase::OpenEngineHandle() {
  // The slot holds -1 until a handle is really opened, so without an engine CloseEngineHandle
  // finds nothing to close.
  RunState().EngineHandle = -1;
  qz::QzEngineClient* engine = JobEngine();
  if (!engine) return;
  const std::int32_t handle = engine->QzOpenHandle();
  RunState().EngineHandle = handle;
  // A window without a handle stays open; the engine reports its later calls.
  CheckEngineResult(handle, Slot());
}

void JobWindowBase::CloseEngineHandle() {
  // The handle lives in the slot, not in the window. Once the slot is gone or belongs to another
  // window, closing here would take that window's handle.
  if (!Jobs().IsSlot(Slot()) || Jobs().Window(Slot()) != this) return;
  const std::int32_t handle = RunState().EngineHandle;
  // The slot forgets the handle before the engine closes it, so a repeated call, from Unload and
  // later the destructor for instance, cannot close it twice.
  RunState().EngineHandle = -1;
  qz::QzEngineClient* engine = JobEngine();
  if (engine && handle >= 0) CheckEngineResult(engine->QzCloseHandle(handle), Slot());
}

void JobWindowBase::AddJobListRow() {
  setWindowTitle(Text(JobCaption(Slot(), RunState().JobPath, false)));
  // The row must exist before UpdateJobCaption can change its text; Unload takes it out again.
  JobListOrder().Add(Slot(), JobListText(Slot(), RunState().JobPath), traits_.kind);
}

void JobWindowBase::LoadCopies() {
  const QString copies = QString::number(Record().Copies);
  // setText signals nothing when the text is the same, so the handler is then called directly.
  // Either way it runs once and corrects a stored value such as 0 to 1.
  if (txtCopies_->text() == copies)
    txtCopies_Change();
  else
    txtCopies_->setText(copies);
}

std::int32_t JobWindowBase::SpeedAtLoad() const { return Jobs().Record(Slot()).WriteSpeed; }

void JobWindowBase::LoadSpeed() {
  const std::int32_t speed = SpeedAtLoad();
  const JobRecord& record = Record();
  // -1 stands for a job without a recorder.
  const int firstRecorder = record.RecorderCount > 0 ? record.Recorders[0] : -1;
  {
    // The block ends with the braces, so filling the list cannot overwrite the stored speed. The
    // handler is then called once and records the speed the list really selected.
    const QSignalBlocker block(cmbSpeed_);
    FillSpeedCombo(cmbSpeed_, firstRecorder);
    SelectComboSpeed(cmbSpeed_, speed);
  }
  cmbSpeed_Click();
}

int JobWindowBase::ActionAtLoad() const {
  return ActionIndexAtLoad(Jobs().Record(Slot()).Action, cmbAction_->count());
}

void JobWindowBase::LoadActionAndVerify() {
  {
    const QSignalBlocker blockAction(cmbAction_);
    const QSignalBlocker blockVerify(cmbVerify_);
    cmbAction_->setCurrentIndex(ActionAtLoad());
    // VerifyEvery is a list index and not a number of rounds: a stored 3 selects the fourth entry,
    // every 5 rounds.
    cmbVerify_->setCurrentIndex(ListIndexAtLoad(Record().VerifyEvery, cmbVerify_->count()));
  }
  cmbAction_Click();
  cmbVerify_Click();
}

bool JobWindowBase::ShowsRobotRow() const {
  const JobWindowHost& host = JobWindowServices();
  // Robot sets or a printer alone are enough for the row; LoadRobotControls then shows just the
  // parts that apply.
  return host.roboticsLoaded && (!host.robotSetList.empty() || host.robotPrinterAvailable);
}

void JobWindowBase::LoadRobotControls() {
  const JobWindowHost& host = JobWindowServices();
  if (!host.robotSetList.empty()) {
    {
      const QSignalBlocker block(cmbRoboSet_);
      cmbRoboSet_->clear();
      // PopTextField takes the first field off the text it is given, so the loop works on a copy
      // and the host's list stays whole.
      std::string sets = host.robotSetList;
      while (!sets.empty()) cmbRoboSet_->addItem(Text(PopTextField(sets)));
      const std::int32_t set = Record().RobotSet;
      // An unknown set leaves the list without a selection instead of picking the first one; the
      // handler is then not called and the record keeps its value.
      cmbRoboSet_->setCurrentIndex(set >= 0 && set < cmbRoboSet_->count() ? set : -1);
    }
    cmbRoboSet_->show();
    if (cmbRoboSet_->currentIndex() >= 0) cmbRoboSet_Click();
  }
  if (host.robotPrinterAvailable && traits_.hasDiscFace) LoadDiscFaceControls();
}

void JobWindowBase::LoadDiscFaceControls() {
  const JobWindowHost& host = JobWindowServices();
  for (QWidget* control :
       std::initializer_list<QWidget*>{chkDiscFace_, cmbDiscFace_, btnDiscFace_, btnLaunchLabeler_})
    control->show();
  const bool discus = host.discusAppPath && !host.discusAppPath().empty();
  btnLaunchLabeler_->setIcon(QPixmap::fromImage(EditionPictureImage(
      discus ? EditionPicture::imgDiscus : EditionPicture::imgSureThing, Edition())));
  {
    // The stored flag is shown without a signal and the handler is called once afterwards, which
    // also runs it when the box already had the right state.
    const QSignalBlocker block(chkDiscFace_);
    chkDiscFace_->setChecked(Record().PrintEnabled != 0);
  }
  chkDiscFace_Click();
  FillComboFromList(Settings().RecentDiscFaces, cmbDiscFace_);
  const QString path = Text(Record().DiscFacePath);
  // As in LoadCopies, an unchanged text sends no signal, so the check is then started by hand.
  if (cmbDiscFace_->currentText() == path)
    CheckDiscFace();
  else
    cmbDiscFace_->setEditText(path);
}

// --- Unloading ---

bool JobWindowBase::QuerySaveJob(int unloadMode) {
  if (AskBeforeClosing(unloadMode)) return true;
  // A caller that asked (Close All) closes the window right after; the
  // question is not asked a second time then. Once control is back in the
  // event loop, a later close asks again.
  closeAllowed_ = true;
  QTimer::singleShot(0, this, [this] { closeAllowed_ = false; });
  return false;
}

bool JobWindowBase::AskBeforeClosing(int unloadMode) {
  // The qualified name calls the free function; unqualified, the member of the same name would be
  // found instead and would call back into this method.
  return velto::QuerySaveJob(Slot(), unloadMode);
}

void JobWindowBase::closeEvent(QCloseEvent* event) {
  // After Unload the slot may already belong to another job, so a late close event is accepted
  // without asking.
  if (unloaded_) {
    event->accept();
    return;
  }
  // Every close the user can cause is the user's: a modified job is offered
  // for saving whichever way the window is closed (close box, Close All,
  // the program's end).
  if (!closeAllowed_ && QuerySaveJob(kUnloadByUser)) {
    event->ignore();
    return;
  }
  event->accept();
  Unload();
}

void JobWindowBase::Unload() {
  if (unloaded_) return;
  tmrTimer_->stop();
  const int slot = Slot();
  // The handle is read from the slot, so it has to be given back before CloseJobSlot frees that
  // slot.
  CloseEngineHandle();
  // Set before the slot is closed, so that handlers triggered meanwhile return early and a second
  // Unload does nothing.
  unloaded_ = true;
  if (Jobs().IsSlot(slot) && Jobs().Window(slot) == this) CloseJobSlot(slot);
  JobListOrder().Remove(slot);
  hide();
  // Inside the document area the frame is this window's parent, so deleting the frame deletes the
  // window with it.
  QWidget* victim = Frame() ? static_cast<QWidget*>(Frame()) : this;
  victim->hide();
  // Deletion waits for the event loop, because this runs inside the window's own close event and
  // may have been started from one of its handlers.
  victim->deleteLater();
}

// --- The window protocol ---

int JobWindowBase::WindowState() const {
  // In the document area it is the frame that is minimized or maximized, not the widget inside it.
  const QWidget* window = Frame() ? static_cast<const QWidget*>(Frame()) : this;
  // Minimized is tested first, since a window minimized from the maximized state can carry both
  // flags.
  if (window->isMinimized()) return WindowMinimized;
  if (window->isMaximized()) return WindowMaximized;
  return WindowNormal;
}

void JobWindowBase::SetWindowState(int state) {
  QWidget* window = Frame() ? static_cast<QWidget*>(Frame()) : this;
  // Just the two size flags are cleared; the other state flags, such as the active one, are
  // carried over.
  const Qt::WindowStates kept =
      window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == WindowMinimized)
    window->setWindowState(kept | Qt::WindowMinimized);
  else if (state == WindowMaximized)
    window->setWindowState(kept | Qt::WindowMaximized);
  else
    window->setWindowState(kept);
}

bool JobWindowBase::IsVisible() const { return Frame() ? Frame()->isVisible() : isVisible(); }

void JobWindowBase::SetVisible(bool visible) {
  setVisible(visible);
  if (Frame()) Frame()->setVisible(visible);
}

void JobWindowBase::GiveFocus() {
  // Within the document area a window becomes active through the area; activateWindow serves for a
  // window standing on its own.
  if (QMdiSubWindow* frame = Frame(); frame && frame->mdiArea()) {
    frame->mdiArea()->setActiveSubWindow(frame);
  } else {
    activateWindow();
  }
  setFocus();
}

void JobWindowBase::UpdateJobCaption() {
  const JobRunState& state = RunState();
  setWindowTitle(Text(JobCaption(Slot(), state.JobPath, IsFlagSet(state.Modified))));
  JobListOrder().SetText(Slot(), JobListText(Slot(), state.JobPath));
}

void JobWindowBase::JobEnableDisable(bool enable) {
  for (auto& [key, action] : editButtons_) action->setEnabled(enable);
  // All buttons have just been enabled, so the hook gets the chance to refresh them for this job
  // afterwards; when disabling they simply stay off.
  if (enable && JobExecutionHooks().refreshEditCommands)
    JobExecutionHooks().refreshEditCommands(Slot());
  for (QWidget* control :
       std::initializer_list<QWidget*>{txtCopies_, scbCopies_, cmbSpeed_, cmbAction_})
    control->setEnabled(enable);
  // The verify list depends on the action as well, so it is left out of the loop above and set
  // after cmbAction_ has its new state.
  cmbVerify_->setEnabled(ActionVerifies(cmbAction_->currentIndex()) && cmbAction_->isEnabled());
  cmbRoboSet_->setEnabled(!JobWindowServices().robotSetList.empty() && enable);
  EnableDiscFaceRow(JobWindowServices().robotPrinterAvailable && enable);
  EnableKindControls(enable);
  if (JobExecutionHooks().refreshDriveCommands) JobExecutionHooks().refreshDriveCommands();
}

void JobWindowBase::EnableDiscFaceRow(bool enable) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{chkDiscFace_, cmbDiscFace_, btnDiscFace_, btnLaunchLabeler_})
    control->setEnabled(enable);
}

void JobWindowBase::Form_Resize() {
  // A minimized frame's size says nothing about the layout, and applying it would squeeze the
  // controls.
  if (WindowState() == WindowMinimized) return;
  PlaceStatusRow();
  const int top = ToolbarTopTwips(FlatToolbars());
  Place(tbJob_, LeftTwips(tbJob_), top, WidthTwips(tbJob_), kToolbarHeight);
  const int editLeft = LeftTwips(tbEdit_);
  Place(tbEdit_, editLeft, top, std::max(0, InnerWidthTwips() - editLeft), kToolbarHeight);
  const int inner = InnerWidthTwips();
  const int progress = inner - LeftTwips(pgrPlus_) - 60;
  if (progress > 0) Place(pgrPlus_, LeftTwips(pgrPlus_), TopTwips(pgrPlus_), progress, 285);
  for (QComboBox* combo : {cmbAction_, cmbVerify_}) {
    // With 5000 twips inside, the verify list at 2640 gets 5000 - 2640 - 45 = 2315; with 3000 it
    // would get 315 and is held at 525.
    Place(combo, LeftTwips(combo), TopTwips(combo),
          HeldWithin(inner - LeftTwips(combo) - 45, kComboMinimum, kComboMaximum), kRowHeight);
  }
  const int discFace =
      std::max(kComboMinimum, inner - LeftTwips(cmbDiscFace_) - WidthTwips(btnDiscFace_) -
                                  WidthTwips(btnLaunchLabeler_) - 45);
  Place(cmbDiscFace_, LeftTwips(cmbDiscFace_), TopTwips(cmbDiscFace_), discFace, kRowHeight);
  Place(btnDiscFace_, LeftTwips(cmbDiscFace_) + discFace + 20, TopTwips(cmbDiscFace_),
        kSquareButton, kRowHeight);
  Place(btnLaunchLabeler_, LeftTwips(btnDiscFace_) + kSquareButton + 40, TopTwips(cmbDiscFace_),
        kSquareButton, kRowHeight);
  // The kind's controls come last, so that they are laid out when the frame's own controls have
  // their new places.
  LayoutKindControls();
}

void JobWindowBase::PlaceStatusRow() {
  // The round's text or the job's result follows the go status ("Actief",
  // "In wachtrij") right after its text and takes the rest of the row, so
  // that it shows whole; a finished job has no go status, and its result
  // takes the whole row. While "Onderbroken" blinks off the row stays put.
  const QString go = lblGoStatus_->text();
  if (!go.isEmpty()) {
    // While the text is blank no gap is added after the label.
    const bool blank = go.trimmed().isEmpty();
    lblGoStatus_->resize(lblGoStatus_->sizeHint().width(), lblGoStatus_->height());
    const int left =
        lblGoStatus_->x() + lblGoStatus_->width() + (blank ? 0 : TwipsToPixels(kStatusGap));
    lblStatus_->move(left, lblStatus_->y());
  }
  // The label runs to 60 twips before the window's edge and gets width 0 rather than a negative
  // one in a narrow window.
  lblStatus_->resize(std::max(0, width() - lblStatus_->x() - TwipsToPixels(60)),
                     lblStatus_->height());
}

void JobWindowBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (loaded_ && !unloaded_) Form_Resize();
}

// Null for a kind without copies although the hidden control exists, so callers can tell that the
// kind has none.
QLineEdit* JobWindowBase::txtCopies() { return traits_.hasCopies ? txtCopies_ : nullptr; }

QComboBox* JobWindowBase::cmbDiscFace() { return traits_.hasDiscFace ? cmbDiscFace_ : nullptr; }

QAction* JobWindowBase::JobButton(RunButton button) {
  const auto found = jobButtons_.find(button);
  return found != jobButtons_.end() ? found->second : nullptr;
}

QAction* JobWindowBase::EditToolButton(EditButton button) {
  return EditButtonByKey(EditButtonKey(button));
}

QAction* JobWindowBase::EditButtonByKey(const std::string& key) const {
  const auto found = editButtons_.find(key);
  return found != editButtons_.end() ? found->second : nullptr;
}

// --- Handlers ---

void JobWindowBase::Form_Activate() {
  // The window lives on until the event loop deletes it and can still be activated in between,
  // when its slot is already closed.
  if (unloaded_) return;
  const int row = JobListOrder().IndexOf(Slot());
  if (row > 0) JobListOrder().Select(row);
  if (QAction* edit = MainAction("mnuEdit")) edit->setEnabled(true);
  const JobHooks& hooks = JobExecutionHooks();
  RefreshJobCommandsHook(Slot(), JobCommandsActivated);
  if (hooks.refreshEditCommands) hooks.refreshEditCommands(Slot());
  if (hooks.refreshDriveCommands) hooks.refreshDriveCommands();
  if (hooks.updateDriveIcons) hooks.updateDriveIcons(Slot());
}

void JobWindowBase::tbJob_ButtonClick(RunButton button) {
  // The pause button shows the job's pause state, which Pause itself sets.
  if (button == RunButton::Pause) {
    QAction* pause = jobButtons_[RunButton::Pause];
    // Turns back the flip Qt made on the click. setChecked does not emit triggered, so this does
    // not call the handler again.
    pause->setChecked(!pause->isChecked());
  }
  for (const RunKey& run : kRunButtons) {
    if (run.button == button) RunMainCommand(run.menuItem);
  }
}

void JobWindowBase::tbEdit_ButtonClick(const std::string& key) {
  if (key == kDiscFaceButton) {
    RunMainCommand(kDiscFaceMenuItem);
  } else if (const EditKey* edit = EditCommandOf(key)) {
    RunJobCommand(*this, edit->command);
  }
}

void JobWindowBase::TimerTick() {
  if (JobWindowServices().jobEngineTick) JobWindowServices().jobEngineTick(Slot());
}

// The text and the bar update each other, and each stops when the other already agrees. Typing
// "007" stores 7 and sets the bar to 7; the bar sets the text to "7", which comes back here, finds
// the bar at 7 and ends.
void JobWindowBase::txtCopies_Change() {
  std::int32_t copies = CopiesFromText(txtCopies_->text().toStdString());
  if (LeadingNumber(txtCopies_->text().toStdString()) < 1) {
    // The correction is made silently, since the value 1 is already in hand and a signal would run
    // this handler again. An emptied box therefore shows "1" at once.
    const QSignalBlocker block(txtCopies_);
    txtCopies_->setText("1");
  }
  Record().Copies = copies;
  if (scbCopies_->value() != copies) scbCopies_->setValue(copies);
  MarkJobModified(Slot());
}

void JobWindowBase::scbCopies_Change() {
  const QString value = QString::number(scbCopies_->value());
  if (txtCopies_->text() != value) txtCopies_->setText(value);
}

void JobWindowBase::cmbSpeed_Click() {
  Record().WriteSpeed = GetComboSpeed(cmbSpeed_);
  MarkJobModified(Slot());
}

void JobWindowBase::cmbAction_Click() {
  const int index = cmbAction_->currentIndex();
  // A list without a selection reports -1, which must not get into the record as an action.
  if (index < 0) return;
  Record().Action = index;
  // The Start button's tool tip names the chosen action, so it is rebuilt on every change.
  jobButtons_[RunButton::Go]->setToolTip(
      Text(PlainMenuCaption("mnuFileGo") + " (" + cmbAction_->currentText().toStdString() + ")"));
  cmbVerify_->setEnabled(ActionVerifies(index));
  MarkJobModified(Slot());
}

void JobWindowBase::cmbVerify_Click() {
  if (cmbVerify_->currentIndex() < 0) return;
  Record().VerifyEvery = cmbVerify_->currentIndex();
  MarkJobModified(Slot());
}

void JobWindowBase::cmbRoboSet_Click() {
  if (cmbRoboSet_->currentIndex() < 0) return;
  Record().RobotSet = cmbRoboSet_->currentIndex();
  MarkJobModified(Slot());
}

// Stores the typed path, has the host check it, and ticks the print box when the result is 1.
// Without a check routine the result is 0 and the box is cleared.
void JobWindowBase::CheckDiscFace() {
  if (unloaded_ || !traits_.hasDiscFace) return;
  std::string path = cmbDiscFace_->currentText().toStdString();
  Record().DiscFacePath = path;
  const JobWindowHost& host = JobWindowServices();
  const int unit = Drives().DriveCount() > 0 ? Drives()[0].UnitId : 0;
  const int result = host.checkValidPrint
                         ? host.checkValidPrint(unit, kPrintAfterRecording, Record().RobotSet, path,
                                                "", RunState().PrintCounter)
                         : 0;
  // The check ran the robotics module, which may have let messages run.
  if (unloaded_ || !Jobs().IsOpen(Slot())) return;
  // Stored a second time, so that the record holds the path as it stands in the local variable
  // after the check.
  Record().DiscFacePath = path;
  {
    const QSignalBlocker block(chkDiscFace_);
    chkDiscFace_->setChecked(result == 1);
  }
  // The box was set with its signals blocked, so the handler is called here to bring PrintEnabled
  // into line.
  chkDiscFace_Click();
  MarkJobModified(Slot());
}

void JobWindowBase::chkDiscFace_Click() {
  Record().PrintEnabled = chkDiscFace_->isChecked() ? 1 : 0;
  MarkJobModified(Slot());
}

void JobWindowBase::btnDiscFace_Click() {
  RunMainCommand(kDiscFaceMenuItem);
  // The menu command can let messages run, and the job may be closed when it returns.
  if (unloaded_ || !Jobs().IsOpen(Slot())) return;
  if (Record().PrintEnabled != 0) {
    chkDiscFace_->setChecked(true);
    MarkJobModified(Slot());
  }
}

void JobWindowBase::btnLaunchLabeler_Click() {
  if (JobWindowServices().launchLabeler) JobWindowServices().launchLabeler(Slot());
}

void JobWindowBase::pctJobIcon_MouseDown() {
  if (traits_.iconOpensStarter) RunMainCommand("mnuFileNew");
}

void JobWindowBase::pctFocusShunt_GotFocus() {
  // The icon takes the focus off the shunt first, so it does not remain there when there is no
  // main window to pass it on to.
  pctJobIcon_->setFocus();
  if (Main() && Main()->lvwDrives) Main()->lvwDrives->setFocus();
}

bool JobWindowBase::eventFilter(QObject* watched, QEvent* event) {
  if (editList_.view && watched == editList_.view->viewport()) {
    // True swallows the event, so the list itself does not see a drag or drop handled here.
    if (FilterEditListViewport(event)) return true;
  } else if (watched == pctJobIcon_) {
    // Qt sends a press before the double click, so a left double click on the icon runs both
    // handlers in turn.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      pctJobIcon_MouseDown();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      pctJobIcon_DblClick();
    }
  } else if (watched == pctFocusShunt_ && event->type() == QEvent::FocusIn) {
    // The document area is still moving the focus when the shunt gets it;
    // handing it on at once would start the area's move again, and the two
    // would pass the focus round for ever. It is handed on once the move has
    // ended, and only while the shunt still has it.
    QTimer::singleShot(0, this, [this] {
      if (pctFocusShunt_->hasFocus()) pctFocusShunt_GotFocus();
    });
  }
  return QWidget::eventFilter(watched, event);
}

// --- Helpers ---

JobRecord& JobWindowBase::Record() { return Jobs().Record(Slot()); }

JobRunState& JobWindowBase::RunState() { return Jobs().RunState(Slot()); }

// Refreshes the edit commands once the mouse is let go, when the selection has settled, and opens
// the list menu on a right click. True is returned for a double click alone, which the caller then
// carries out.
bool JobWindowBase::FollowEditListMouse(QEvent* event, const std::function<void()>& showListMenu) {
  const auto refreshEditCommands = [this] {
    if (JobExecutionHooks().refreshEditCommands) JobExecutionHooks().refreshEditCommands(Slot());
  };
  const auto* mouse = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      editListMouseDown_ = true;
      return false;
    case QEvent::MouseMove:
      // A move with no button down means the release went elsewhere, so the refresh that it would
      // have caused is made up for here.
      if (editListMouseDown_ && mouse->buttons() == Qt::NoButton) {
        editListMouseDown_ = false;
        refreshEditCommands();
      }
      return false;
    case QEvent::MouseButtonRelease:
      editListMouseDown_ = false;
      refreshEditCommands();
      if (mouse->button() == Qt::RightButton) showListMenu();
      return false;
    case QEvent::MouseButtonDblClick:
      return true;
    default:
      return false;
  }
}

void JobWindowBase::SetEditList(EditList list) {
  editList_ = std::move(list);
  // Item views receive mouse and drop events in their viewport, so both the drop setting and the
  // filter go there and not on the view itself. The view must not be null.
  editList_.view->viewport()->setAcceptDrops(true);
  editList_.view->viewport()->installEventFilter(this);
}

bool JobWindowBase::FilterEditListViewport(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
      return AnswerFileDrag(*static_cast<QDragMoveEvent*>(event), editList_.takesFiles());
    case QEvent::Drop:
      if (std::optional<std::vector<std::string>> files =
              AcceptFileDrop(*static_cast<QDropEvent*>(event), editList_.takesFiles()))
        editList_.filesDropped(std::move(*files));
      // A drop is consumed even when no files were taken from it, so the list does not try to
      // insert it itself.
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // The order counts: a job that is not editable gets neither the refresh nor the menu, and
      // the double click runs only while its menu command is enabled.
      if (JobIsEditable() && FollowEditListMouse(event, [this] { ShowEditListMenu(); }) &&
          MainActionEnabled(editList_.doubleClickCommand))
        editList_.doubleClick();
      return false;
    default:
      return false;
  }
}

void JobWindowBase::ShowEditListMenu() {
  frmMain* main = JobWindowServices().main;
  QMenu* edit = main ? main->Menu("mnuEdit") : nullptr;
  if (!edit) return;
  // The Edit menu is shared with the menu bar, so its default action is saved and put back after
  // the popup closes.
  QAction* previous = edit->defaultAction();
  edit->setDefaultAction(main->Action(editList_.doubleClickCommand));
  edit->exec(QCursor::pos());
  edit->setDefaultAction(previous);
}

bool JobWindowBase::MainActionEnabled(const char* name) const {
  frmMain* main = JobWindowServices().main;
  QAction* action = main ? main->Action(name) : nullptr;
  // A command that does not exist counts as enabled, so double clicks also work without a main
  // window.
  return !action || action->isEnabled();
}

bool JobWindowBase::JobIsEditable() const {
  // The slot is checked first, because the run state may be asked only for a valid one.
  return Jobs().IsSlot(Slot()) && IsEditableState(Jobs().RunState(Slot()).RunState);
}

bool JobWindowBase::FlatToolbars() const {
  return Main() ? Main()->FlatToolbars() : Settings().FlatToolbars != 0;
}

int JobWindowBase::InnerWidthTwips() const { return PixelsToTwips(width()); }

int JobWindowBase::InnerHeightTwips() const { return PixelsToTwips(height()); }

void JobWindowBase::SetSizeTwips(int outerWidth, int innerHeight) {
  if (QMdiSubWindow* frame = Frame()) {
    // The width given is the frame's, but the height is the content's, so the frame's extra height
    // is added: a frame of 430 around a window of 400 pixels adds 30.
    const int border = frame->height() - height();
    frame->resize(TwipsToPixels(outerWidth), TwipsToPixels(innerHeight) + std::max(0, border));
  } else {
    resize(TwipsToPixels(outerWidth), TwipsToPixels(innerHeight));
  }
}

bool JobWindowBase::IsNormalState() const { return WindowState() == WindowNormal; }

// Null when the window stands on its own; callers then use the window itself.
QMdiSubWindow* JobWindowBase::Frame() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void JobWindowBase::Place(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                       TwipsToPixels(height));
}

int JobWindowBase::LeftTwips(const QWidget* control) { return PixelsToTwips(control->x()); }
int JobWindowBase::TopTwips(const QWidget* control) { return PixelsToTwips(control->y()); }
int JobWindowBase::WidthTwips(const QWidget* control) { return PixelsToTwips(control->width()); }
int JobWindowBase::HeightTwips(const QWidget* control) { return PixelsToTwips(control->height()); }

void JobWindowBase::MoveByTwips(QWidget* control, int deltaTwips) {
  control->move(control->x(), control->y() + TwipsToPixels(deltaTwips));
}

JobWindow* PlaceAndLoadJobWindow(JobWindowBase* window) {
  frmMain* main = JobWindowServices().main;
  if (main && main->MdiArea()) {
    // The window goes into its frame before Load, because loading sizes the window through
    // Frame().
    QMdiSubWindow* frame = main->MdiArea()->addSubWindow(window);
    // The window unloads itself through its slot; its frame goes with it.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    // The window as context object ends the connection when it is deleted, so the captured
    // pointers are not used afterwards.
    QObject::connect(main->MdiArea(), &QMdiArea::subWindowActivated, window,
                     [window, frame](QMdiSubWindow* active) {
                       // The area reports every change of the active window, also to none, so only
                       // this window's own frame may run the handler.
                       if (active == frame) window->Form_Activate();
                     });
  }
  window->Load();
  return window;
}

}  // namespace velto
