/*
 * Runs the single wizard window: a start page with four functions, then a copy, data, audio or
 * Mixdeck page above one shared recorder panel. Choosing a function opens a job window in a job
 * slot while the main window is hidden; the pages send their edits to that job window and show its
 * lists again. One timer polls the recorder's disc or, while Mixdeck records, moves that work on,
 * and a second one polls the source drive of the copy page. The job slot, page_, activity_ and
 * recorderState_ are shared by nearly every step and decide what is allowed. Leaving goes through
 * QueryUnload first and Unload second, and ends either in closing the program or in handing the
 * job to the main window.
 */
#include "WizardWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <map>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "AudioJobWindow.h"
#include "DataEntries.h"
#include "DataJobWindow.h"
#include "JobWindowBase.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/DiscPicture.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobList.h"
#include "app/engine/JobSlots.h"
#include "app/engine/NewJob.h"
#include "app/engine/SpeedCombo.h"
#include "app/engine/Trays.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/EngineResult.h"
#include "app/shell/EngineStart.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/Progress.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/EditionPictures.h"
#include "app/shell/VisitWindow.h"
#include "app/shell/ThemeIcons.h"
#include "app/shell/WindowHooks.h"
#include "app/shell/WindowMoveAnimation.h"
#include "JobSave.h"
#include "common/Clock.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// A QPointer turns null by itself when the window is destroyed, so ShowWizard can tell from it
// whether to build a new window or raise the open one.
QPointer<frmWizard> gWizard;
// Slot of the job behind the current page, 0 when there is none, as on the start page. It outlives
// single calls, so code that uses it asks Jobs().IsOpen first: the job may have been closed in the
// meantime.
int gWizardJob = 0;

// The window's first size, in pixels (8850 x 6750 twips), and its least.
constexpr int kFirstWidth = 590;
constexpr int kFirstHeight = 450;
// The web-link button's distance from the window's right edge (60 twips),
// and the height its picture is shown at (the column right of the pages).
constexpr int kWebLinkMargin = 4;
constexpr int kWebLinkHeight = 180;
// The disc pictures: wide enough for the longest disc caption.
constexpr QSize kDiscPictureSize(184, 104);
// Shown when QueryUnload refuses to close the window because a job or Mixdeck's own work is still
// running.
constexpr char kStopFirst[] = "U moet de taak stoppen voordat u deze actie kunt uitvoeren.";
// Pace of the recorder watch while Mixdeck is idle; tmrTimer_Timer uses 1000 instead while its
// work is active. Both pass through ScaledTimerMs.
constexpr int kWatchMs = 3000;
constexpr int kSourceWatchMs = 500;
// The recorders: any of the CD-R, CD-RW, DVD-R and DVD rewriter bits.
constexpr std::int32_t kRecorderBits = 0xA06;
// What a function starts: the job kind, its job window's kind name.
constexpr std::int32_t kFunctionKinds[] = {0, JobKindCopy, JobKindData, JobKindAudio, JobKindCopy};
// Indexed by function number, like kFunctionKinds, with a filler at 0 because the functions count
// from 1. Function 4 (Mixdeck) runs as a copy job and so carries the same name as function 1. A
// new function needs an entry in both arrays at the same place.
constexpr const char* kKindNames[] = {"", "Directe kopieertaak", "Gegevenstaak", "Audiotaak",
                                      "Directe kopieertaak"};

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The theme's picture for each button; the button's text is its tool tip.
const char* IconNameOf(const char* name) {
  // Keyed by std::string so that the lookup compares the characters; with const char* keys the map
  // would compare addresses. It is built once, at the first call.
  static const std::map<std::string, const char*> names = {
      {"btbDiscInfo", "documentinfo"},     {"btbEject", "media-eject"},
      {"btbCloseTray", "go-down"},         {"btbErase", "edit-clear"},
      {"btbGo", "media-record"},           {"btbGoFile", "audio-x-generic"},
      {"btbGoTrack", "media-optical-audio"}, {"btbGoLive", "audio-input-microphone"},
      {"btbFinalize", "media-optical"},    {"btbStop", "media-playback-stop"},
      {"tbAddFolder", "folder-new"},       {"tbAddFile", "document-new"},
      {"btbDelete", "edit-delete"},        {"btbRefresh", "view-refresh"},
      {"tbAddTrack", "list-add"},          {"tbTrackFinder", "edit-find"},
      {"btbAddTrackFromCD", "media-optical-audio"}, {"btbUp", "go-up"},
      {"btbDown", "go-down"}};
  const auto found = names.find(name);
  // An unlisted name gives an empty string, not null, so the result can be passed on as a string
  // without a test.
  return found == names.end() ? "" : found->second;
}

QAction* AddButton(QToolBar* bar, const char* name, const char* tip) {
  const QString text = QString::fromUtf8(tip);
  const QIcon icon = ThemeIcon(IconNameOf(name), [text](QPainter& painter) {
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text.left(1));
  });
  QAction* action = bar->addAction(icon, text);
  // These names repeat between toolbars: btbEject exists for the source and for the recorder,
  // btbDelete on the data and the audio page. A search by object name must therefore start from
  // the right toolbar and not from the window.
  action->setObjectName(name);
  action->setToolTip(text);
  return action;
}

QToolBar* NewToolBar(const char* name) {
  auto* bar = new QToolBar;
  bar->setObjectName(name);
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bar->setIconSize(QSize(24, 24));
  return bar;
}

QTreeWidget* NewList(const char* name, const QStringList& columns) {
  auto* list = new QTreeWidget;
  list->setObjectName(name);
  list->setHeaderLabels(columns);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setAcceptDrops(true);
  // Drag and drop events of an item view arrive at its viewport, not at the list itself. That is
  // why the viewport must accept drops too, and why the page builders install the event filter
  // there.
  list->viewport()->setAcceptDrops(true);
  return list;
}

// Drive names are long: the combo shrinks to leave its toolbar room.
QComboBox* NewDriveCombo(const char* name) {
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(16);
  return combo;
}

QLabel* NewArrow(const char* name, const char* arrow) {
  auto* label = new QLabel(QString::fromUtf8(arrow));
  label->setObjectName(name);
  QFont font = label->font();
  font.setPointSize(font.pointSize() * 2);
  label->setFont(font);
  return label;
}

std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  // Names are taken until more than 100 have been taken.
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    files.push_back(url.toLocalFile().toStdString());
    // The test comes after the push, so a drop of 150 local files yields 101 names. Entries
    // skipped above because they are not local do not count.
    if (files.size() > 100) break;
  }
  return files;
}

// Joins paths into the text form that AddEntries and AddTracks receive: every path is ended by CR
// LF, the last one too. Two paths /a and /b become "/a\r\n/b\r\n", and the callers pass the number
// of paths beside it.
std::string Lines(const std::vector<std::string>& paths) {
  std::string lines;
  for (const std::string& path : paths) lines += path + "\r\n";
  return lines;
}

// Decides two things for the recorder's disc in WatchRecorder: whether the engine is asked for a
// rewritable speed, and whether the erase button is enabled.
bool RewritableType(std::int32_t type) { return type == 6 || type == 89 || type == 9 || type == 79; }

}  // namespace

// The callbacks through which the wizard reaches the rest of the program. Each may be unset, so
// the code here tests a callback before calling it; a new use must do the same.
WizardHost& WizardServices() {
  static WizardHost host;
  return host;
}

frmWizard* WizardWindow() { return gWizard; }
// Reads the slot only while a window exists, so a number left behind by a closed wizard is
// reported as 0.
int WizardJob() { return gWizard ? gWizardJob : 0; }

frmWizard* ShowWizard() {
  if (!gWizard) gWizard = new frmWizard;
  gWizard->show();
  gWizard->raise();
  gWizard->activateWindow();
  return gWizard;
}

// Works from the job kind alone. A Mixdeck job has the copy kind and so gets the copy function's
// caption; other kinds give an empty string.
std::string frmWizard::JobCaption(std::int32_t kind) {
  switch (kind) {
    case JobKindCopy:
      return FunctionName(kPageCopy);
    case JobKindData:
      return FunctionName(kPageData);
    case JobKindAudio:
      return FunctionName(kPageAudio);
    default:
      return std::string();
  }
}

frmWizard::frmWizard(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("frmWizard");
  // close() deletes the window after closeEvent has accepted it, so nobody else may delete it on
  // that path. GoToFull does not use close() and schedules the deletion itself.
  setAttribute(Qt::WA_DeleteOnClose);
  // Registered before the controls are built and loaded, so WizardWindow() already finds this
  // window when something called from Load asks for it.
  gWizard = this;
  BuildControls();
  Load();
}

frmWizard::~frmWizard() {
  // Covers a window destroyed without a closeEvent. After a normal close this is the second call,
  // which the unloaded_ flag turns into nothing.
  Unload();
  // Cleared only when it still names this window: GoToFull lets go of the pointer early and
  // deletes later, and a new wizard may have registered itself in between.
  if (gWizard == this) gWizard = nullptr;
}

// ---- controls ---------------------------------------------------------------

void frmWizard::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  // The margin is the window's own background (a double click there).
  layout->setContentsMargins(8, 8, 8, 0);
  layout->setSpacing(6);
  pctWiz = new QStackedWidget;
  pctWiz->setObjectName("pctWiz");
  // The order of these five calls must match WizardPageIndex, since ShowPage uses the page number
  // directly as the index in this stack.
  pctWiz->addWidget(BuildStartPage());
  pctWiz->addWidget(BuildCopyPage());
  pctWiz->addWidget(BuildDataPage());
  pctWiz->addWidget(BuildAudioPage());
  pctWiz->addWidget(BuildMixdeckPage());
  layout->addWidget(pctWiz, 1);
  layout->addWidget(BuildRecorderPanel());
  sbrStatusBar = new QStatusBar;
  sbrStatusBar->setObjectName("sbrStatusBar");
  layout->addWidget(sbrStatusBar);
  // The timers are only created here. Load starts tmrTimer once the engine handle is open, and
  // UpdateCopyDiscWatch starts and stops tmrTimerSource.
  tmrTimer = new QTimer(this);
  tmrTimer->setObjectName("tmrTimer");
  connect(tmrTimer, &QTimer::timeout, this, [this] { tmrTimer_Timer(); });
  tmrTimerSource = new QTimer(this);
  tmrTimerSource->setObjectName("tmrTimerSource");
  connect(tmrTimerSource, &QTimer::timeout, this, [this] { tmrTimerSource_Timer(); });
  BuildWebLink();
}

// The edition's wizard picture as a button that opens the edition's web
// site; without the picture there is no button to show.
void frmWizard::BuildWebLink() {
  // Created and hidden even when the edition has no picture, because ShowPage and PlaceWebLink use
  // the button without testing the pointer.
  btnWebLink = new QPushButton(this);
  btnWebLink->setObjectName("btnWebLink");
  btnWebLink->setFlat(true);
  btnWebLink->setCursor(Qt::PointingHandCursor);
  btnWebLink->setToolTip(Text(Edition().InternetSiteName()));
  btnWebLink->hide();
  connect(btnWebLink, &QPushButton::clicked, this,
          [] { OpenWebLink(Edition().InternetSiteLink()); });
  if (!Edition().HoldsWizardPicture()) return;
  const QImage picture = EditionPictureImage(EditionPicture::imgCONF_WIZARD, Edition())
                            .scaledToHeight(kWebLinkHeight, Qt::SmoothTransformation);
  btnWebLink->setIcon(QIcon(QPixmap::fromImage(picture)));
  // Icon and button take the exact size of the scaled picture. ShowPage later reads the button's
  // width to know how wide a column the page must leave free.
  btnWebLink->setIconSize(picture.size());
  btnWebLink->setFixedSize(picture.size());
}

// At the top right, over the page.
void frmWizard::PlaceWebLink() {
  // In a window 590 pixels wide, a button of 120 goes to x = 590 - 120 - 4 = 466 and y = 4. The
  // pages lie in the same area, so raise() keeps the button on top of them.
  btnWebLink->move(width() - btnWebLink->width() - kWebLinkMargin, kWebLinkMargin);
  btnWebLink->raise();
}

QWidget* frmWizard::BuildStartPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 0, 0, 0);
  // The function number is also the page number, while the grid rows and the three vectors count
  // from 0: function 3 sits in row 2 and at index 2. Load relies on that when it hides what the
  // edition does not offer.
  for (int function = 1; function <= 4; ++function) {
    auto* button = new QPushButton(Text(FunctionName(function)));
    button->setObjectName(QString("btnFunc%1").arg(function));
    auto* name = new QLabel(Text(FunctionName(function)));
    auto* description = new QLabel(Text(FunctionDescription(function)));
    description->setWordWrap(true);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    grid->addWidget(button, function - 1, 0);
    grid->addWidget(name, function - 1, 1);
    grid->addWidget(description, function - 1, 2);
    btnFunc.push_back(button);
    lblFuncName.push_back(name);
    lblFuncDescr.push_back(description);
    connect(button, &QPushButton::clicked, this, [this, function] { CreateWizardJob(function); });
  }
  lblVersion = new QLabel;
  lblVersion->setObjectName("lblVersion");
  // A label has no double-click signal, so eventFilter catches that event and opens the About
  // window.
  lblVersion->installEventFilter(this);
  grid->addWidget(lblVersion, 4, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  return page;
}

QWidget* frmWizard::BuildCopyPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel(Text(FunctionName(kPageCopy))), 0, 0, 1, 2);
  cmbSource = NewDriveCombo("cmbSource");
  lblDiscStatusSource = new QLabel;
  lblDiscStatusSource->setObjectName("lblDiscStatusSource");
  lblDiscStatusSource->setWordWrap(true);
  pctDiscSource = new QLabel;
  pctDiscSource->setObjectName("pctDiscSource");
  pctDiscSource->setFixedSize(kDiscPictureSize);
  tbEjectSource = NewToolBar("tbEjectSource");
  QAction* info = AddButton(tbEjectSource, "btbDiscInfo", "Schijfinformatie");
  QAction* eject = AddButton(tbEjectSource, "btbEject", "Lade openen");
  QAction* close = AddButton(tbEjectSource, "btbCloseTray", "Lade sluiten");
  connect(info, &QAction::triggered, this, [this] {
    if (Source() != Recorder() && WizardServices().openExplorer)
      WizardServices().openExplorer(Source(), this);
  });
  connect(eject, &QAction::triggered, this, [this] { OpenTray(Source()); });
  connect(close, &QAction::triggered, this, [this] { CloseTray(Source()); });
  imgCopyArrow1 = NewArrow("imgCopyArrow1", "↘");
  pctCopyArrow2 = NewArrow("pctCopyArrow2", "↻");
  chkViaHD = new QCheckBox(QString::fromUtf8("Kopiëren via de vaste schijf"));
  chkViaHD->setObjectName("chkViaHD");
  lblCopyDisclaimer = new QLabel(QString::fromUtf8(
      "De schijf die u gaat kopiëren kan materiaal bevatten dat wordt beschermd door "
      "handelsmerken en auteursrechten. Zorg ervoor dat u geautoriseerd bent of het recht hebt "
      "de informatie te repliceren."));
  lblCopyDisclaimer->setObjectName("lblCopyDisclaimer");
  lblCopyDisclaimer->setWordWrap(true);
  // The source's disc at the right, the recorder's below it in the panel;
  // the arrow between them (or the one of a copy within one drive).
  auto* source = new QHBoxLayout;
  source->addWidget(cmbSource, 1);
  source->addWidget(tbEjectSource);
  grid->addLayout(source, 1, 0);
  grid->addWidget(lblDiscStatusSource, 2, 0);
  grid->addWidget(chkViaHD, 3, 0);
  grid->addWidget(pctDiscSource, 0, 2, 4, 1, Qt::AlignRight | Qt::AlignTop);
  grid->addWidget(imgCopyArrow1, 1, 1, 3, 1, Qt::AlignCenter);
  // Both arrows share the same cells. UpdateCopyDiscWatch shows at most one of them: the first for
  // a copy between two drives, the second for a copy within one.
  grid->addWidget(pctCopyArrow2, 1, 1, 3, 1, Qt::AlignCenter);
  grid->addWidget(lblCopyDisclaimer, 4, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(5, 1);
  // activated and clicked come from the user only, not from setCurrentIndex or setChecked. Filling
  // the combos therefore does not run the handlers, and code that changes chkViaHD itself must
  // call chkViaHD_Click afterwards.
  connect(cmbSource, &QComboBox::activated, this, [this] { cmbSource_Click(); });
  connect(chkViaHD, &QCheckBox::clicked, this, [this] { chkViaHD_Click(); });
  return page;
}

QWidget* frmWizard::BuildDataPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(Text(FunctionName(kPageData))));
  lvwDList = NewList("lvwDList", {"Map of bestand als op schijf", "Bron", "Mappen", "Bestanden",
                                  "Grootte op schijf"});
  lvwDList->viewport()->installEventFilter(this);
  layout->addWidget(lvwDList, 1);
  auto* bar = NewToolBar("tbAddFolder");
  tbAddFolder = AddButton(bar, "tbAddFolder", "Map toevoegen");
  tbAddFile = AddButton(bar, "tbAddFile", "Bestanden toevoegen");
  tbEditDelete = AddButton(bar, "btbDelete", "Verwijderen");
  tbEditRefresh = AddButton(bar, "btbRefresh", "Vernieuwen");
  connect(tbAddFolder, &QAction::triggered, this, [this] { AddDataFolder(); });
  connect(tbAddFile, &QAction::triggered, this, [this] { AddDataFiles(); });
  connect(tbEditDelete, &QAction::triggered, this, [this] { DeleteDataEntries(); });
  connect(tbEditRefresh, &QAction::triggered, this, [this] {
    lvwDList->clear();
    if (JobWindow* window = JobWindowOfWizard()) window->Command_Refresh();
  });
  layout->addWidget(bar);
  connect(lvwDList, &QTreeWidget::itemSelectionChanged, this, [this] { RefreshEditCommands(); });
  lblDataStatus = new QLabel;
  lblDataStatus->setObjectName("lblDataStatus");
  layout->addWidget(lblDataStatus);
  return page;
}

QWidget* frmWizard::BuildAudioPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(Text(FunctionName(kPageAudio))));
  lvwAList = NewList("lvwAList", {"Track - Bestand", "Type", "Duur"});
  lvwAList->viewport()->installEventFilter(this);
  // The list needs a filter besides its viewport: drops come to the viewport, but the + and - keys
  // that move a track come to the list as key presses.
  lvwAList->installEventFilter(this);
  layout->addWidget(lvwAList, 1);
  auto* bar = NewToolBar("tbAddTrack");
  tbAddTrack = AddButton(bar, "tbAddTrack", "Audiobestanden toevoegen");
  tbTrackFinder = AddButton(bar, "tbTrackFinder", "Bestanden zoeken");
  btbAddTrackFromCD = AddButton(bar, "btbAddTrackFromCD", "Track van audio-CD");
  btbUp = AddButton(bar, "btbUp", "Omhoog");
  btbDown = AddButton(bar, "btbDown", "Omlaag");
  tbTrackDelete = AddButton(bar, "btbDelete", "Verwijderen");
  tbTrackRefresh = AddButton(bar, "btbRefresh", "Vernieuwen");
  connect(tbAddTrack, &QAction::triggered, this, [this] {
    AddAudioFromDialog("Audiobestand",
                       "Audiobestanden (*.wav;*.wma;*.mp3)|*.wav;*.wma;*.mp3|Alle bestanden "
                       "(*.*)|*.*|");
  });
  connect(tbTrackFinder, &QAction::triggered, this, [this] { AddAudioFromFinder(); });
  connect(btbAddTrackFromCD, &QAction::triggered, this, [this] {
    AddAudioFromDialog("Track van audio-CD", "CD-audiotrack (*.cda)|*.cda|");
  });
  connect(btbUp, &QAction::triggered, this, [this] { MoveAudioTrack(true); });
  connect(btbDown, &QAction::triggered, this, [this] { MoveAudioTrack(false); });
  connect(tbTrackDelete, &QAction::triggered, this, [this] { DeleteAudioTracks(); });
  connect(tbTrackRefresh, &QAction::triggered, this, [this] {
    // The job window is refreshed first, then the wizard's rows are rebuilt from the job record,
    // so the list shows the result of the refresh.
    if (JobWindow* window = JobWindowOfWizard()) window->Command_Refresh();
    MirrorAudioTracks();
  });
  connect(lvwAList, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (JobWindow* window = JobWindowOfWizard()) window->Command_Play();
  });
  layout->addWidget(bar);
  connect(lvwAList, &QTreeWidget::itemSelectionChanged, this, [this] { RefreshEditCommands(); });
  lblAudioStatus = new QLabel;
  lblAudioStatus->setObjectName("lblAudioStatus");
  layout->addWidget(lblAudioStatus);
  return page;
}

QWidget* frmWizard::BuildMixdeckPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(Text(FunctionName(kPageMixdeck))));
  lvwJList = NewList("lvwJList", {"Audiotracks op schijf", "Duur"});
  lvwJList->header()->setStretchLastSection(false);
  lvwJList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvwJList->viewport()->installEventFilter(this);
  layout->addWidget(lvwJList, 1);
  return page;
}

QWidget* frmWizard::BuildRecorderPanel() {
  auto* panel = new QWidget;
  panel->setObjectName("pctContRec");
  auto* grid = new QGridLayout(panel);
  cmbRec = NewDriveCombo("cmbRec");
  lblDiscStatusRec = new QLabel;
  lblDiscStatusRec->setObjectName("lblDiscStatusRec");
  pctDiscRec = new QLabel;
  pctDiscRec->setObjectName("pctDiscRec");
  pctDiscRec->setFixedSize(kDiscPictureSize);
  auto* eject = NewToolBar("tbEjectRec");
  btbDiscInfo = AddButton(eject, "btbDiscInfo", "Schijfinformatie");
  btbEject = AddButton(eject, "btbEject", "Lade openen");
  btbCloseTray = AddButton(eject, "btbCloseTray", "Lade sluiten");
  btbErase = AddButton(eject, "btbErase", "Wissen");
  // The explorer is opened only when Mixdeck is idle and the drive is marked free, so that it does
  // not get in the way of work already using the drive.
  connect(btbDiscInfo, &QAction::triggered, this, [this] {
    if (activity_ == kActivityNone && Drives().Has(Recorder()) &&
        Drives()[Recorder()].UseState == kDriveFree && WizardServices().openExplorer)
      WizardServices().openExplorer(Recorder(), this);
  });
  connect(btbEject, &QAction::triggered, this, [this] { OpenTray(Recorder()); });
  connect(btbCloseTray, &QAction::triggered, this, [this] { CloseTray(Recorder()); });
  connect(btbErase, &QAction::triggered, this, [this] { btbErase_Click(); });
  auto* record = NewToolBar("tbRecord");
  btbGo = AddButton(record, "btbGo", "Start!");
  btbGoFile = AddButton(record, "btbGoFile", "Audiobestanden (Wave, MP3) opnemen");
  auto* fileMenu = new QMenu(this);
  btbGoFileFile = fileMenu->addAction(QStringLiteral("Bladeren..."));
  btbGoFileFile->setObjectName("btbGoFileFile");
  btbGoFileFinder = fileMenu->addAction(QStringLiteral("Bestanden zoeken..."));
  btbGoFileFinder->setObjectName("btbGoFileFinder");
  // The button itself opens the file dialog, just as the first menu entry does; the menu adds the
  // file finder as a second way to choose files.
  btbGoFile->setMenu(fileMenu);
  btbGoTrack = AddButton(record, "btbGoTrack", "Audiotracks opnemen van andere CD");
  btbGoLive = AddButton(record, "btbGoLive", "Live opnemen");
  btbFinalize = AddButton(record, "btbFinalize", "Schijf voltooien");
  btbStop = AddButton(record, "btbStop", "Stoppen");
  // A string literal lives as long as the program, so the lambdas below can keep this bare pointer
  // after the function has returned.
  const char* audioFilter =
      "Audiobestanden (*.wav;*.wma;*.mp3)|*.wav;*.wma;*.mp3|Alle bestanden (*.*)|*.*|";
  connect(btbGo, &QAction::triggered, this, [this] { btbGo_Click(); });
  connect(btbGoFile, &QAction::triggered, this,
          [this, audioFilter] { RecordFromDialog("Audiobestand", audioFilter); });
  connect(btbGoFileFile, &QAction::triggered, this,
          [this, audioFilter] { RecordFromDialog("Audiobestand", audioFilter); });
  connect(btbGoFileFinder, &QAction::triggered, this, [this] {
    if (!WizardServices().findAudioFiles) return;
    const std::vector<std::string> paths = WizardServices().findAudioFiles(this);
    // An empty result, as after a finder that was left without a choice, starts no recording.
    if (!paths.empty()) RecordMixdeckTracks(paths);
  });
  connect(btbGoTrack, &QAction::triggered, this,
          [this] { RecordFromDialog("Track van audio-CD", "CD-audiotrack (*.cda)|*.cda|"); });
  connect(btbGoLive, &QAction::triggered, this, [this] { StartLiveRecording(); });
  connect(btbFinalize, &QAction::triggered, this, [this] { FinalizeMixdeckDisc(); });
  // There are two ways to stop. While activity_ is set and the job's slot is open, only a flag is
  // raised and the running work has to notice it; otherwise the request goes to the host's stop
  // callback, which serves the ordinary jobs.
  connect(btbStop, &QAction::triggered, this, [this] {
    // Stop reaches Mixdeck's work through the slot's abort flag.
    if (activity_ != kActivityNone && Jobs().IsOpen(WizardJob()))
      Jobs().RunState(WizardJob()).AbortRequested = FlagOn;
    else if (WizardServices().stop)
      WizardServices().stop();
  });
  lblSpeed = new QLabel(QStringLiteral("Snelheid:"));
  lblSpeed->setObjectName("lblSpeed");
  cmbSpeed = new QComboBox;
  cmbSpeed->setObjectName("cmbSpeed");
  cmbAction = new QComboBox;
  cmbAction->setObjectName("cmbAction");
  // Narrow beside Mixdeck's buttons; the list shows the whole texts.
  cmbAction->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbAction->setMinimumContentsLength(6);
  // The index is the stored value: 0 tests, 1 tests and then records, 2 records. It is kept in
  // Settings().NewJobAction, copied to the job window's own combo, and set to 2 for Mixdeck, so
  // the order of the texts must not change.
  cmbAction->addItems({"Uitsluitend test", "Testen en, indien OK, opnemen", "Opnemen"});
  pgrPlus = new ProgressBox;
  pgrPlus->setObjectName("pgrPlus");
  pgrPlus->setMinimumHeight(20);
  // Progress and the small help line start hidden; JobEnableDisable swaps them with the normal
  // help text while a job runs.
  pgrPlus->hide();
  lblHelpMessage = new QLabel;
  lblHelpMessage->setObjectName("lblHelpMessage");
  lblHelpMessage->setWordWrap(true);
  lblHelpMessageSmall = new QLabel;
  lblHelpMessageSmall->setObjectName("lblHelpMessageSmall");
  lblHelpMessageSmall->hide();
  chkShowWizard = new QCheckBox(QStringLiteral("Dit &startprogramma openen bij opstarten"));
  chkShowWizard->setObjectName("chkShowWizard");
  btnBack = new QPushButton(QStringLiteral("< &Terug"));
  btnBack->setObjectName("btnBack");
  btnGoToFull = new QPushButton(QStringLiteral("&Volledige Applicatie"));
  btnGoToFull->setObjectName("btnGoToFull");
  btnGoToFull->setShortcut(QKeySequence(Qt::Key_Escape));
  btnClose = new QPushButton(QStringLiteral("Sluiten"));
  btnClose->setObjectName("btnClose");
  lblDiscStatusRec->setWordWrap(true);
  // Room for a disc's description with its maker: two lines.
  lblDiscStatusRec->setMinimumHeight(2 * lblDiscStatusRec->fontMetrics().lineSpacing() + 2);
  lblDiscStatusRec->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Room for the longest guidance: three lines.
  lblHelpMessage->setMinimumHeight(3 * lblHelpMessage->fontMetrics().lineSpacing() + 4);
  lblHelpMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The recorder, its disc and the recording commands left of the disc's
  // picture; the help and the window's buttons below, across the panel.
  grid->setContentsMargins(0, 0, 0, 0);
  auto* drive = new QHBoxLayout;
  drive->addWidget(cmbRec, 1);
  drive->addWidget(eject);
  grid->addLayout(drive, 0, 0);
  grid->addWidget(lblDiscStatusRec, 1, 0);
  auto* settings = new QHBoxLayout;
  // The buttons the page offers are never folded away; Mixdeck's five
  // share the row with the speed and the action.
  record->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  record->setIconSize(QSize(20, 20));
  settings->addWidget(record);
  settings->addWidget(lblSpeed);
  settings->addWidget(cmbSpeed);
  settings->addWidget(cmbAction, 1);
  grid->addLayout(settings, 2, 0);
  grid->addWidget(pctDiscRec, 0, 1, 3, 1, Qt::AlignRight | Qt::AlignTop);
  grid->addWidget(lblHelpMessage, 4, 0, 1, 2);
  grid->addWidget(lblHelpMessageSmall, 5, 0, 1, 2);
  grid->addWidget(pgrPlus, 6, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkShowWizard);
  buttons->addStretch(1);
  buttons->addWidget(btnBack);
  buttons->addWidget(btnGoToFull);
  buttons->addWidget(btnClose);
  grid->addLayout(buttons, 7, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  connect(cmbRec, &QComboBox::activated, this, [this] { cmbRec_Click(); });
  connect(cmbSpeed, &QComboBox::activated, this, [this] { cmbSpeed_Click(); });
  connect(cmbAction, &QComboBox::activated, this, [this] { cmbAction_Click(); });
  // clicked fires for the user only, so setting the box in Load does not write the setting back.
  connect(chkShowWizard, &QCheckBox::clicked, this,
          [this](bool on) { Settings().ShowStarter = on ? 1 : 0; });
  connect(btnBack, &QPushButton::clicked, this, [this] { ReturnToWizardStart(); });
  connect(btnGoToFull, &QPushButton::clicked, this, [this] { GoToFull(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  return panel;
}

// ---- loading and unloading --------------------------------------------------

void frmWizard::Load() {
  setWindowTitle(Text(Edition().ShortTitle() + " Startprogramma"));
  // Paired with UnhookWindow in Unload.
  HookWindow(this, HookedWindow::Wizard);
  // The window gets its geometry before the animation below, which moves from the main window to
  // this one and needs a place to end.
  PlaceWindow();
  if (WizardServices().mainWindow) {
    if (QWidget* main = WizardServices().mainWindow()) {
      // Noted before the main window is hidden: 2 for maximized, 1 for minimized, 0 for normal.
      mainWindowState_ = main->isMaximized() ? 2 : main->isMinimized() ? 1 : 0;
      // The wizard takes the main window's place.
      if (main->isVisible()) AnimateWindowMove(main, this);
      main->hide();
    }
  }
  page_ = kPageStart;
  // Must come before the speed list, because Recorder() reads the drive from the combo filled
  // here.
  FillDriveCombos();
  chkShowWizard->setChecked(Settings().ShowStarter != 0);
  FillSpeedCombo(cmbSpeed, Recorder());
  SelectComboSpeed(cmbSpeed, Settings().NewJobSpeed);
  // A stored value above 2 is replaced in the settings by 1, test and then record, so 7 becomes 1.
  // A negative value is left in the settings, and the clamp below shows it as 0.
  if (Settings().NewJobAction > 2) Settings().NewJobAction = 1;
  cmbAction->setCurrentIndex(std::clamp(Settings().NewJobAction, 0, 2));
  lblVersion->setText(Text(BuildText(RunningProgramVersion())));
  // One letter for each function, in the order of the buttons. The fourth function needs the
  // edition's consent and also drives capable of live audio.
  const char letters[] = {'C', 'D', 'A', 'J'};
  for (int i = 0; i < 4; ++i) {
    bool offered = Edition().OffersJobKind(letters[i]);
    if (i == 3) offered = offered && Drives().LiveAudioCapable;
    btnFunc[i]->setVisible(offered);
    lblFuncName[i]->setVisible(offered);
    lblFuncDescr[i]->setVisible(offered);
  }
  gWizardJob = 0;
  ShowPage(kPageStart);
  UpdateWizardCommands();
  // The wizard opens an engine handle of its own for the recorder watch and keeps it until Unload
  // closes it. It is opened before the timer starts, so the first tick already has it.
  handle_ = ProgramEngine().QzOpenHandle();
  CheckEngineResult(handle_);
  tmrTimer->start(static_cast<int>(ScaledTimerMs(kWatchMs)));
  // The state "not looked at" makes the first tick that finds a ready drive analyse its disc.
  SetRecorderStatus(kDiscNotLookedAt, "");
  DrawRecorderDisc(kDiscTypeNone, 0, 0);
}

// The saved place (twips, 15 a pixel), or centred in the work area when it
// lies beyond the screen.
void frmWizard::PlaceWindow() {
  const WindowPlace& place = Settings().WizardWindowPlace;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  const QRect whole = screen ? screen->geometry() : work;
  // Only the top left corner is tested, against the whole screen less 24 pixels at the bottom. On
  // a screen 1080 high the limit is 1056: a saved top of 16000 twips is pixel 1066 and centres the
  // window, while 15840 twips is exactly 1056 and is kept.
  const bool beyond = !IsWindowPlaceSet(place) || place[0] / 15 > whole.width() ||
                      place[1] / 15 > whole.height() - 360 / 15;
  if (beyond) {
    // In a work area of 1280 x 800 at the origin this gives left (1280 - 590) / 2 = 345 and top
    // (800 - 450) / 2 = 175.
    setGeometry(work.left() + (work.width() - kFirstWidth) / 2,
                work.top() + (work.height() - kFirstHeight) / 2, kFirstWidth, kFirstHeight);
    return;
  }
  // The saved size is taken only where it exceeds the first size: a saved width of 7500 twips is
  // 500 pixels and becomes 590.
  setGeometry(place[0] / 15, place[1] / 15, std::max(kFirstWidth, place[2] / 15),
              std::max(kFirstHeight, place[3] / 15));
}

// A double click on the window's own background (not on a page, panel or
// control) gives the window its first size again.
void frmWizard::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!childAt(event->position().toPoint())) resize(kFirstWidth, kFirstHeight);
  QWidget::mouseDoubleClickEvent(event);
}

void frmWizard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The web-link button belongs to no layout, so it has to be moved by hand at each resize to stay
  // in the corner.
  PlaceWebLink();
}

void frmWizard::FillDriveCombos() {
  for (int drive = 0; drive < Drives().DriveCount(); ++drive) {
    const DriveInfo& info = Drives()[drive];
    const QString name = Text(DriveDisplayName(info));
    // The drive's index travels as item data because the rows of this combo differ from the drive
    // numbers. With a plain reader as drive 0 and a recorder as drive 1, the recorder is row 0
    // here with data 1.
    if (info.Capabilities & kRecorderBits) cmbRec->addItem(name, drive);
    cmbSource->addItem(name, drive);
  }
  // The saved value is the displayed name that btbGo_Click stored. If that drive is gone, findText
  // gives -1 and the first entry is chosen.
  const int recorder = cmbRec->findText(Text(Settings().LastRecorders));
  cmbRec->setCurrentIndex(recorder >= 0 ? recorder : 0);
  const int source = cmbSource->findText(Text(Settings().LastReader));
  cmbSource->setCurrentIndex(source >= 0 ? source : 0);
}

// Gives -1 when no recorder was found, so the result is not a valid drive index by itself; the
// watch tests it with Drives().Has before using it.
int frmWizard::Recorder() const { return cmbRec->count() > 0 ? cmbRec->currentData().toInt() : -1; }
int frmWizard::Source() const {
  return cmbSource->count() > 0 ? cmbSource->currentData().toInt() : -1;
}

void frmWizard::closeEvent(QCloseEvent* event) {
  // The question comes before any teardown: a refusal leaves the window, its timers and its job as
  // they were.
  if (!QueryUnload()) {
    event->ignore();
    return;
  }
  event->accept();
  Unload();
  // The main window is hidden while the wizard is up, so closing the wizard ends the program. On
  // the way to the full application goToFull_ prevents that.
  if (!goToFull_ && WizardServices().closeProgram) WizardServices().closeProgram();
}

bool frmWizard::QueryUnload() {
  // Two kinds of work block the exit: an ordinary job in its slot, and Mixdeck's own activity,
  // which is tracked separately in activity_.
  if (activity_ != kActivityNone || WizardJobRunning()) {
    ShowMessage(kStopFirst, MbIconInformation);
    return false;
  }
  // On the way to the full application the list is not offered for saving, because the job stays
  // open there and can be saved later.
  return goToFull_ || OfferToSaveWizardList();
}

void frmWizard::Unload() {
  if (unloaded_) return;
  // Set before anything else, so a second call, or one made during this teardown, returns at once.
  // tmrTimer_Timer also reads it and does not start the timer again.
  unloaded_ = true;
  tmrTimer->stop();
  tmrTimerSource->stop();
  // Mixdeck's work is stopped before the engine handle is closed, not after.
  StopMixdeckWork();
  if (handle_ >= 0) ProgramEngine().QzCloseHandle(handle_);
  handle_ = -1;
  UnhookWindow(this);
  // A Mixdeck job is not handed over to the full application. Returning to the start page closes
  // it here and gives the action combo its former choice back.
  if (goToFull_ && page_ == kPageMixdeck) ReturnToWizardStart();
  // A minimized window has no useful place, so the last saved one is kept. Pixels are stored as
  // twips, 15 each: a width of 590 is saved as 8850, which PlaceWindow divides again.
  if (!isMinimized())
    Settings().WizardWindowPlace = {x() * 15, y() * 15, width() * 15, height() * 15};
  if (!goToFull_) UnloadWizardJob();
  // On the way to the full application the job and its slot number are left alone here; GoToFull
  // clears the number itself.
  gWizardJob = goToFull_ ? gWizardJob : 0;
}

void frmWizard::GoToFull() {
  // Set before the question because both QueryUnload and Unload behave differently with it. It
  // must be taken back on a refusal, or a later close would skip the save offer and leave the
  // program running.
  goToFull_ = true;
  if (!QueryUnload()) {
    goToFull_ = false;
    return;
  }
  // Copied before gWizardJob is cleared below. For Mixdeck it is 0, since Unload closes that job
  // and nothing is left to refresh.
  const int slot = page_ == kPageMixdeck ? 0 : gWizardJob;
  Unload();
  // Let go of now, although the object lives on until deleteLater acts. While the main window
  // appears, WizardWindow() thus already reports that there is no wizard.
  gWizard = nullptr;
  gWizardJob = 0;
  if (WizardServices().mainWindow) AnimateWindowMove(this, WizardServices().mainWindow());
  if (WizardServices().showMainWindow) WizardServices().showMainWindow();
  if (JobWindow* window = Jobs().IsOpen(slot) ? Jobs().Window(slot) : nullptr)
    window->Command_Refresh();
  ShowIdleLogo();
  hide();
  // This runs inside the clicked signal of a button that belongs to the window, so deleting at
  // once would destroy the sender during its own signal. Hiding instead of closing also keeps
  // closeEvent, and with it the end of the program, out of this path.
  deleteLater();
}

// ---- the wizard's job ------------------------------------------------------

JobWindow* frmWizard::JobWindowOfWizard() const {
  // Looked up anew at every call and null when the slot is closed, so callers test the result and
  // should not keep it across a dialog.
  const int slot = gWizardJob;
  return Jobs().IsOpen(slot) ? Jobs().Window(slot) : nullptr;
}

bool frmWizard::WizardJobRunning() const {
  // Running means an open slot whose run state is no longer an editable one; a closed slot does
  // not count as running.
  const int slot = gWizardJob;
  return Jobs().IsOpen(slot) && !IsEditableState(Jobs().RunState(slot).RunState);
}

void frmWizard::CreateWizardJob(int function) {
  if (function < 1 || function > 4) return;
  const int slot = AllocateJobSlot();
  // Slot 0 means that none could be had; the start page then simply stays.
  if (slot == 0) return;
  Jobs().SetOpeningSlot(slot);
  gWizardJob = slot;
  // A slot other than 1 is normal (jobs closed in the full application leave gaps).
  if (slot != 1) LogJobEvent(slot, 401, "Wizardtaak in taakvak " + std::to_string(slot));
  const std::int32_t kind = kFunctionKinds[function];
  JobRecord& job = Jobs().Record(slot);
  // The general defaults for the kind go in first and the wizard's own values on top. In the other
  // order the defaults could undo the choices made below.
  ApplyNewJobValues(NewJobIndexOfKind(kind), job, Settings(), Edition(), Drives());
  job.Kind = kind;
  // A wizard job records on exactly one drive: the other places are set to -1 and the count to 1.
  // cmbRec_Click repeats the same three steps when the user picks another recorder.
  job.Recorders.fill(-1);
  job.Recorders[0] = Recorder();
  job.RecorderCount = 1;
  job.Copies = 1;
  if (kind == JobKindCopy) {
    job.Reader = Source();
    // One drive cannot read the source and write the copy at the same time, so a copy within one
    // drive goes through the hard disk. Between two drives it starts as a direct copy.
    job.CopyViaHardDisk = Source() == Recorder() ? FlagOn : FlagOff;
  } else if (kind == JobKindData) {
    job.CdRecordType = 2;
    job.CdMode = 1;
    job.CdFileSystem = 3;
    job.DdcdRecordType = 2;
    job.DdcdFileSystem = 3;
    job.DvdRecordType = 3;
    job.DvdFileSystem = 5;
    job.MultiSession = 0;
    job.VolumeLabel = "<DATE_TIME>";
    lvwDList->clear();
  } else {
    job.CdRecordType = 3;
    lvwAList->clear();
  }
  JobRunState& state = Jobs().RunState(slot);
  state.Untitled = FlagOn;
  state.JobPath = FormatText3("%1 Naamloos%2", kKindNames[function], "1", "");
  JobWindow* window = CreateJobWindow(slot);
  // Without a window the job is of no use: the slot is given back and the number cleared, and the
  // page has not changed yet.
  if (!window) {
    CloseJobSlot(slot);
    gWizardJob = 0;
    return;
  }
  if (CountOpenJobs() == 1 && IsFlagSet(Settings().MaximizeFirstJob))
    window->SetWindowState(WindowMaximized);
  if (kind != JobKindCopy && JobExecutionHooks().updateDriveIcons)
    JobExecutionHooks().updateDriveIcons(slot);
  ShowPage(function);
  // The main window is hidden: the job window works without being seen.
  window->SetVisible(true);
  GoEventsHook(0);
  if (JobExecutionHooks().refreshOpenJobCount) JobExecutionHooks().refreshOpenJobCount();
  // The job window has its own speed, action and hard-disk controls. They take over the wizard's
  // choices here, and the click handlers keep them in step afterwards.
  if (window->cmbSpeed()) SelectComboSpeed(window->cmbSpeed(), GetComboSpeed(cmbSpeed));
  if (window->cmbAction()) window->cmbAction()->setCurrentIndex(cmbAction->currentIndex());
  if (window->chkViaHD()) window->chkViaHD()->setChecked(IsFlagSet(job.CopyViaHardDisk));
  if (function == kPageMixdeck) {
    // Mixdeck only records, so the action is fixed at index 2. The user's choice is kept first,
    // and ReturnToWizardStart puts it back.
    savedAction_ = cmbAction->currentIndex();
    cmbAction->setCurrentIndex(2);
    cmbAction->setEnabled(false);
    UpdateMixdeckGuidance();
  } else {
    lblHelpMessage->setText(Text(FunctionHelp(function)));
  }
  // Cleared after the setup above, so that filling in a new job does not count as a change made by
  // the user.
  Jobs().RunState(slot).Modified = FlagOff;
  if (window) window->UpdateJobCaption();
  UpdateCopyDiscWatch();
  UpdateWizardCommands();
}

void frmWizard::ShowPage(int page) {
  page_ = page;
  // Only the page shown claims room: the panel below takes what it leaves.
  for (int index = 0; index < pctWiz->count(); ++index) {
    // Pages that are not shown get the Ignored policy; otherwise the stack would ask for the size
    // of its largest page.
    const auto policy = index == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    pctWiz->widget(index)->setSizePolicy(policy, policy);
  }
  pctWiz->setCurrentIndex(page);
  // The picture appears on the start and the Mixdeck page only. On the other pages the right
  // margin goes back to 0 and the page has its full width again.
  const bool webLink = Edition().HoldsWizardPicture() && (page == kPageStart || page == kPageMixdeck);
  btnWebLink->setVisible(webLink);
  // The page leaves the picture its column.
  if (QLayout* layout = pctWiz->currentWidget()->layout())
    layout->setContentsMargins(0, 0, webLink ? btnWebLink->width() + kWebLinkMargin : 0, 0);
  if (page == kPageStart) lblHelpMessage->setText(Text(StartPageHelp(Edition().ShortTitle())));
  // The recorder's disc is looked at again for the new page.
  recorderState_ = kDiscNotLookedAt;
}

bool frmWizard::OfferToSaveWizardList() {
  const int slot = gWizardJob;
  if (!Jobs().IsOpen(slot)) return true;
  const JobRecord& job = Jobs().Record(slot);
  // True from this function means the caller may go on. Only a data or audio page with at least
  // one entry is worth a question, so copy, Mixdeck and empty lists pass straight through.
  const bool hasList = (page_ == kPageData && job.EntryCount > 0) ||
                       (page_ == kPageAudio && job.TrackCount > 0);
  if (!hasList) return true;
  // The second button, No, is the default: pressing Enter goes on without saving.
  const int answer = ShowMessage(FormatText("Wilt u de lijst opslaan die u hebt gemaakt?%n%nU kunt "
                                            "deze in de toekomst gebruiken in de volledige "
                                            "toepassing.", ""),
                                 MbYesNoCancel | MbIconQuestion | MbDefaultButton2);
  if (answer == IdCancel) return false;
  if (answer == IdNo) return true;
  SaveJobFileAs(slot);
  // Whether the save worked is read from the slot: it must still be open and no longer marked as
  // modified. Otherwise the caller stays where it is and the list is kept.
  return Jobs().IsOpen(slot) && !IsFlagSet(Jobs().RunState(slot).Modified);
}

void frmWizard::UnloadWizardJob() {
  const int slot = gWizardJob;
  if (!Jobs().IsOpen(slot)) return;
  // The question about saving has been dealt with by now. With the flag cleared, the unloading job
  // window has no changes left to ask about.
  Jobs().RunState(slot).Modified = FlagOff;
  // A window of the usual base class takes itself down; for anything else the slot is closed
  // directly.
  if (auto* window = dynamic_cast<JobWindowBase*>(Jobs().Window(slot)))
    window->Unload();
  else
    CloseJobSlot(slot);
}

bool frmWizard::ReturnToWizardStart() {
  if (WizardJobRunning() || activity_ != kActivityNone) return false;
  // This must run while page_ still names the old page: the save offer and the Mixdeck test below
  // both read it, and ShowPage changes it.
  if (!OfferToSaveWizardList()) return false;
  UnloadWizardJob();
  if (page_ == kPageMixdeck) {
    cmbAction->setCurrentIndex(savedAction_);
    cmbAction->setEnabled(true);
  }
  gWizardJob = 0;
  lvwDList->clear();
  lvwAList->clear();
  ShowPage(kPageStart);
  UpdateWizardCommands();
  UpdateCopyDiscWatch();
  return true;
}

void frmWizard::UpdateWizardCommands() {
  const WizardCommands commands = CommandsForPage(page_);
  btbGo->setVisible(commands.goVisible);
  btbGo->setEnabled(commands.goEnabled);
  btbStop->setVisible(commands.stopVisible);
  // Whether Stop is shown depends on the page, but it can be used only while a job or Mixdeck's
  // work runs.
  btbStop->setEnabled(WizardJobRunning() || activity_ != kActivityNone);
  for (QAction* button : {btbGoFile, btbGoTrack, btbGoLive, btbFinalize})
    button->setVisible(commands.mixdeckButtonsVisible);
  // The list type is spelled out because the controls have different classes and the compiler
  // could not settle on a common one.
  for (QWidget* control : std::initializer_list<QWidget*>{btnBack, lblSpeed, cmbSpeed, chkViaHD})
    control->setEnabled(commands.settingsUsable);
  // On the Mixdeck page the action stays locked on recording, even when the other settings can be
  // used.
  cmbAction->setEnabled(commands.settingsUsable && page_ != kPageMixdeck);
  if (page_ == kPageStart) lblHelpMessage->setText(Text(StartPageHelp(Edition().ShortTitle())));
}

void frmWizard::JobEnableDisable(bool enable) {
  for (QWidget* control : std::initializer_list<QWidget*>{
           lblSpeed, cmbSpeed, chkShowWizard, btnBack, btnGoToFull, btnClose, cmbSource, cmbRec})
    control->setEnabled(enable);
  cmbAction->setEnabled(enable && page_ != kPageMixdeck);
  // The choice between direct and through the hard disk exists only with two different drives, so
  // enabling the controls again must not free this box for a copy within one drive.
  chkViaHD->setEnabled(enable && Source() != Recorder());
  for (QAction* button : {btbDiscInfo, btbEject, btbCloseTray, btbErase, tbAddFolder, tbAddFile,
                          tbEditDelete, tbEditRefresh, tbAddTrack, tbTrackFinder, btbAddTrackFromCD,
                          btbUp, btbDown, tbTrackDelete, tbTrackRefresh})
    button->setEnabled(enable);
  // The list's selection decides delete, up and down again; Start and Stop
  // follow the job's run commands (RefreshJobCommands).
  if (enable) RefreshEditCommands();
  tbEjectSource->setEnabled(enable);
  pgrPlus->setVisible(!enable);
  lblHelpMessage->setVisible(enable);
  lblHelpMessageSmall->setVisible(!enable);
  if (!enable) lblHelpMessageSmall->setText(QStringLiteral("Wacht totdat de opname is voltooid."));
}

// ---- selections -------------------------------------------------------------

void frmWizard::UpdateCopyDiscWatch() {
  const bool differ = cmbSource->currentText() != cmbRec->currentText();
  if (page_ == kPageCopy && differ) {
    tmrTimerSource->start(static_cast<int>(ScaledTimerMs(kSourceWatchMs)));
    // Resetting the state makes the next tick with a ready drive analyse the disc, even if the
    // drive chosen before had already been analysed.
    sourceState_ = kDiscNotLookedAt;
    lblDiscStatusSource->setText(QStringLiteral("Niet gereed"));
    pctDiscSource->clear();
  } else {
    tmrTimerSource->stop();
    lblDiscStatusSource->clear();
    pctDiscSource->clear();
  }
  const bool copyPage = page_ == kPageCopy;
  imgCopyArrow1->setVisible(copyPage && differ);
  tbEjectSource->setVisible(copyPage && differ);
  pctCopyArrow2->setVisible(copyPage && !differ);
  if (copyPage) {
    // With one drive the box is ticked and locked; with two it starts clear and the user may tick
    // it. This happens at every change of drive, so a tick set earlier is dropped.
    chkViaHD->setChecked(!differ);
    chkViaHD->setEnabled(differ);
    // setChecked sends no clicked signal, so the job window is brought into step by calling the
    // handler directly.
    chkViaHD_Click();
  }
}

void frmWizard::cmbRec_Click() {
  const int slot = gWizardJob;
  if (Jobs().IsOpen(slot)) {
    JobRecord& job = Jobs().Record(slot);
    job.Recorders.fill(-1);
    job.Recorders[0] = Recorder();
    job.RecorderCount = 1;
    if (JobExecutionHooks().updateDriveIcons) JobExecutionHooks().updateDriveIcons(slot);
  }
  // Filling the combo replaces its entries and loses the choice, so the speed is read first and
  // looked for in the new list afterwards.
  const std::int32_t speed = GetComboSpeed(cmbSpeed);
  FillSpeedCombo(cmbSpeed, Recorder());
  SelectComboSpeed(cmbSpeed, speed);
  // Only the copy, data and audio pages pass the speed on to their job window; the start page has
  // none, and Mixdeck is left out here.
  if (page_ >= kPageCopy && page_ <= kPageAudio) {
    if (JobWindow* window = JobWindowOfWizard(); window && window->cmbSpeed()) {
      FillSpeedCombo(window->cmbSpeed(), Recorder());
      SelectComboSpeed(window->cmbSpeed(), speed);
    }
  }
  // Everything known about the previous recorder's disc is dropped first. The state set next makes
  // the watch read the disc in the new drive.
  ClearRecorderDisc();
  SetRecorderStatus(kDiscNotLookedAt, "Niet gereed");
  UpdateCopyDiscWatch();
}

void frmWizard::cmbSource_Click() {
  const int slot = gWizardJob;
  if (Jobs().IsOpen(slot)) {
    Jobs().Record(slot).Reader = Source();
    if (JobExecutionHooks().updateDriveIcons) JobExecutionHooks().updateDriveIcons(slot);
    if (JobWindow* window = JobWindowOfWizard()) window->Command_Refresh();
  }
  UpdateCopyDiscWatch();
}

void frmWizard::cmbSpeed_Click() {
  if (page_ < kPageCopy || page_ > kPageAudio) return;
  if (JobWindow* window = JobWindowOfWizard(); window && window->cmbSpeed())
    SelectComboSpeed(window->cmbSpeed(), GetComboSpeed(cmbSpeed));
}

void frmWizard::cmbAction_Click() {
  if (page_ < kPageCopy || page_ > kPageAudio) return;
  if (JobWindow* window = JobWindowOfWizard(); window && window->cmbAction())
    window->cmbAction()->setCurrentIndex(cmbAction->currentIndex());
}

void frmWizard::chkViaHD_Click() {
  JobWindow* window = JobWindowOfWizard();
  if (!window || !window->chkViaHD()) return;
  // click() is used instead of setChecked so that the job window's own handler runs. Because it
  // toggles the box, it may be called only when the two differ.
  if (window->chkViaHD()->isChecked() != chkViaHD->isChecked()) window->chkViaHD()->click();
}

// ---- the recorder and source watch ------------------------------------------

void frmWizard::SetRecorderStatus(int state, const std::string& text) {
  recorderState_ = state;
  lblDiscStatusRec->setText(Text(text));
}

void frmWizard::DrawRecorderDisc(int type, int maxSpeed, int used) {
  QPixmap picture(pctDiscRec->size());
  picture.fill(Qt::transparent);
  DrawDiscPicture(picture, type, maxSpeed, used);
  pctDiscRec->setPixmap(picture);
}

void frmWizard::ClearRecorderDisc() {
  // Set before the speeds are filled: without an analysed disc FillWizardSpeeds falls back to the
  // recorder's full list.
  discAnalysed_ = false;
  discMaxSpeed_ = 0;
  FillWizardSpeeds();
  DrawRecorderDisc(kDiscTypeNone, 0, 0);
  lvwJList->clear();
  // Recording and erasing need a known disc, so these buttons go off here. WatchRecorder enables
  // erasing again after an analysis, and on the Mixdeck page the guidance is brought up to date
  // too.
  for (QAction* button : {btbGoFile, btbGoTrack, btbGoLive, btbFinalize, btbErase})
    button->setEnabled(false);
  if (page_ == kPageMixdeck) UpdateMixdeckGuidance();
}

void frmWizard::FillWizardSpeeds() {
  const std::int32_t chosen = GetComboSpeed(cmbSpeed);
  const int recorder = Recorder();
  // For this drive model the lists by disc are skipped, and the combo gets the recorder's full
  // list.
  const bool classesOnly = Drives().Has(recorder) && Drives()[recorder].Model == kModelSpeedClassesOnly;
  std::vector<std::int32_t> speeds;
  if (discAnalysed_ && !classesOnly && Drives().Has(recorder)) {
    const std::int32_t unit = Drives()[recorder].UnitId;
    WizardSpeedLists lists;
    lists.cd = ReadSpeedList(unit, SpeedListKind::CdR);
    lists.cdrw = ReadSpeedList(unit, SpeedListKind::CdRw);
    lists.dvdr = ReadSpeedList(unit, SpeedListKind::DvdR);
    lists.dvdrw = ReadSpeedList(unit, SpeedListKind::DvdRw);
    speeds = WizardSpeedsForDisc(discType_, discMaxSpeed_, lists);
  }
  cmbSpeed->clear();
  // Empty means there is no analysed disc, a model with speed classes only, or no special list for
  // this type of disc.
  if (speeds.empty()) {
    FillSpeedCombo(cmbSpeed, recorder);
  } else {
    // As an int this value is -2147483648, which cannot collide with a real speed. With the speeds
    // 16, 8 and 4 the combo reads Max, 16x, 8x, 4x.
    cmbSpeed->addItem(QStringLiteral("Max"), static_cast<int>(0x80000000u));
    for (const std::int32_t speed : speeds) cmbSpeed->addItem(QString("%1x").arg(speed), speed);
  }
  SelectComboSpeed(cmbSpeed, chosen);
}

void frmWizard::tmrTimer_Timer() {
  // Stopped for the length of the tick, so that a slow drive or a message box opened meanwhile
  // cannot bring a second tick into the middle of the first.
  tmrTimer->stop();
  // Only codes above 0 are work that is moved on here. While preparing, at -1, neither branch does
  // anything: WatchRecorder is called but returns because activity_ is not 0.
  if (activity_ > kActivityNone) MixdeckTick();
  // Tested again because the step above may have ended the work; the disc is then looked at in the
  // same tick.
  if (activity_ <= kActivityNone && !unloaded_) WatchRecorder();
  // A timer that was started again during the tick keeps the interval it got there. Otherwise it
  // runs with a base of 1000 ms during Mixdeck's work and 3000 ms when idle.
  if (!unloaded_ && !tmrTimer->isActive())
    tmrTimer->start(static_cast<int>(ScaledTimerMs(activity_ > 0 ? 1000 : kWatchMs)));
}

void frmWizard::WatchRecorder() {
  const int recorder = Recorder();
  if (!Drives().Has(recorder) || activity_ != kActivityNone) return;
  // While the job runs the drive belongs to it, so the engine is not asked about the unit. The
  // state test makes the text and picture change once instead of at each tick.
  if (WizardJobRunning()) {
    if (recorderState_ != kDiscBusy) {
      SetRecorderStatus(kDiscBusy, "(Bezet)");
      DrawRecorderDisc(kDiscTypeDriveBusy, 0, 0);
    }
    return;
  }
  if (Drives()[recorder].UseState == kDriveInUseGood) {
    if (recorderState_ != kDiscErasing) SetRecorderStatus(kDiscErasing, "Bezig met wissen...");
    return;
  }
  qz::QzEngineClient& engine = ProgramEngine();
  const std::int32_t unit = Drives()[recorder].UnitId;
  std::int32_t ready = engine.QzUnitReady(handle_, unit);
  // One repeat is allowed. If the engine asks again a second time, the answer falls through to the
  // last branch below and counts as not ready until the next tick.
  if (ready == QZ_ASK_AGAIN) ready = engine.QzUnitReady(handle_, unit);
  if (ready == QZ_READY) {
    // A disc is read once. Only when the drive has reported another state in between, as after a
    // change of disc, or when the state was reset to "not looked at", is it analysed again.
    if (recorderState_ == kDiscAnalysed || recorderState_ == kDiscInvalid) return;
    SetRecorderStatus(kDiscAnalysed, "(Bezig met analyseren)");
    const DiscInfo info = GetDiscInfo(engine, handle_, recorder, std::string(), false);
    if (info.result == 1) {
      discAnalysed_ = true;
      discFormat_ = info.format;
      discType_ = info.discType;
      discTracks_ = info.countedTracks;
      discUsed_ = info.usedSectors;
      discFree_ = info.freeSectors;
      // Only rewritable discs have a speed limit to ask for. A negative answer from the engine is
      // treated as 0, the same as for the other discs.
      discMaxSpeed_ = RewritableType(discType_)
                          ? std::max<std::int32_t>(0, engine.QzRewritableSpeed(handle_, unit))
                          : 0;
      // Comes after the disc's fields are stored, because it reads the type and the speed limit
      // from them.
      FillWizardSpeeds();
      // Only the text changes here; the state stays "analysed" from above, which is what keeps the
      // next ticks from reading the disc again.
      lblDiscStatusRec->setText(Text(info.text));
      DrawRecorderDisc(discType_, discMaxSpeed_, discUsed_);
      btbErase->setEnabled(RewritableType(discType_));
      if (discFormat_ == 161 || discFormat_ == 165) ListDiscTracks();
      if (page_ == kPageMixdeck) UpdateMixdeckGuidance();
      return;
    }
    // The failures differ in what follows. The ones marked invalid are not tried again while the
    // disc stays in the drive, but any other result counts as not ready, so the next tick tries
    // once more.
    if (info.result == -20 || info.result == -13) {
      SetRecorderStatus(kDiscInvalid, "Ongeldige schijf");
    } else if (info.result == -10) {
      SetRecorderStatus(kDiscInvalid, "Fout tijdens lezen van schijf - " +
                                          LastErrorText(handle_, recorder));
    } else {
      SetRecorderStatus(kDiscNotReady, "Niet gereed");
    }
  } else if (ready == QZ_BECOMING_READY) {
    if (recorderState_ != kDiscBecomingReady)
      SetRecorderStatus(kDiscBecomingReady, "Bezig met gereedmaken...");
  } else if (recorderState_ != kDiscNotReady) {
    SetRecorderStatus(kDiscNotReady, "Niet gereed");
  }
  // Reached in each case without a usable disc, since a good analysis has returned above. Speeds,
  // picture, track list and buttons go back to the state without a disc.
  ClearRecorderDisc();
}

void frmWizard::ListDiscTracks() {
  lvwJList->clear();
  qz::QzEngineClient& engine = ProgramEngine();
  for (std::int32_t index = 0; index < discTracks_; ++index) {
    std::int32_t session = 0, mode = 0, pregap = 0, start = 0, length = 0;
    // The call names no drive, only handle_, the handle with which WatchRecorder has just read the
    // disc. A negative result ends the list with the rows found so far.
    if (engine.QzTrackInfo(handle_, index, &session, &mode, &pregap, &start, &length) < 0) break;
    if (discFormat_ != kFormatBlank && session == 0) break;
    // Tracks of this mode get no row but still count: if the first track is skipped, the next row
    // is numbered 02.
    if (mode == 69) continue;
    auto* row = new QTreeWidgetItem(lvwJList);
    char number[8];
    std::snprintf(number, sizeof number, "%02d", index + 1);
    row->setText(0, Text(std::string(" ") + number + " - Audiotrack"));
    row->setData(0, Qt::UserRole, QString("%1T").arg(number));
    row->setText(1, Text(FormatSectorsAsTime(length, false)));
  }
}

void frmWizard::tmrTimerSource_Timer() {
  const int source = Source();
  if (!Drives().Has(source) || page_ != kPageCopy) return;
  qz::QzEngineClient& engine = ProgramEngine();
  // The source is read through the program's handle and the recorder through handle_, so the two
  // watches do not share one.
  const std::int32_t handle = Drives().ProgramHandle;
  const std::int32_t unit = Drives()[source].UnitId;
  std::int32_t ready = engine.QzUnitReady(handle, unit);
  if (ready == QZ_ASK_AGAIN) ready = engine.QzUnitReady(handle, unit);
  if (ready == QZ_READY) {
    if (sourceState_ == kDiscAnalysed || sourceState_ == kDiscInvalid) return;
    const DiscInfo info = GetDiscInfo(engine, handle, source, std::string(), false);
    // Simpler than for the recorder: any failed analysis counts as an invalid disc and is not
    // repeated until the drive reports another state.
    sourceState_ = info.result == 1 ? kDiscAnalysed : kDiscInvalid;
    lblDiscStatusSource->setText(Text(info.result == 1 ? info.text : "Ongeldige schijf"));
    QPixmap picture(pctDiscSource->size());
    picture.fill(Qt::transparent);
    DrawDiscPicture(picture, info.result == 1 ? info.discType : kDiscTypeNone, 0,
                    info.usedSectors);
    pctDiscSource->setPixmap(picture);
  } else if (ready == QZ_BECOMING_READY) {
    sourceState_ = kDiscBecomingReady;
    lblDiscStatusSource->setText(QStringLiteral("Bezig met gereedmaken..."));
  } else if (sourceState_ != kDiscNotReady) {
    sourceState_ = kDiscNotReady;
    lblDiscStatusSource->setText(QStringLiteral("Niet gereed"));
    pctDiscSource->clear();
  }
}

// ---- recording commands -----------------------------------------------------

void frmWizard::btbGo_Click() {
  // The names are saved at the start of a job, not when a drive is picked, and FillDriveCombos
  // looks for them the next time the wizard opens.
  if (page_ == kPageCopy && Drives().Has(Source()))
    Settings().LastReader = DriveDisplayName(Drives()[Source()]);
  if (Drives().Has(Recorder())) Settings().LastRecorders = DriveDisplayName(Drives()[Recorder()]);
  // discAnalysed_ is tested first, because discType_ keeps the value of an earlier disc after the
  // recorder has been cleared. An audio job thus needs a disc that is known at this moment.
  if (page_ == kPageAudio && !(discAnalysed_ && AudioDiscAccepted(discType_))) {
    ShowMessage("Het type taak is niet compatibel met het type schijf.", MbIconInformation);
    return;
  }
  if (WizardServices().start) WizardServices().start();
}

void frmWizard::btbErase_Click() {
  const std::string question = FormatText(
      "Weet u zeker dat u %1 de volledige inhoud wilt wissen van de schijf in het opnamestation?",
      "Versneld");
  // No is the default button, so pressing Enter does not erase the disc.
  if (ShowMessage(question, MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes) return;
  if (!JobExecutionHooks().eraseDiscQuickly) return;
  if (JobExecutionHooks().eraseDiscQuickly(Recorder()) == 1)
    ShowMessage("Bewerking met succes voltooid.", MbIconInformation);
  // Done after a failure too: whatever happened, the disc may have changed and has to be analysed
  // again.
  recorderState_ = kDiscNotLookedAt;
}

// ---- the data page ----------------------------------------------------------

void frmWizard::AddDataFolder() {
  auto* window = dynamic_cast<frmJobData*>(JobWindowOfWizard());
  if (!window || WizardJobRunning()) return;
  std::string folder;
  // The dialog runs its own event loop, during which the job may be closed. The pointer taken
  // before is therefore only compared with the current job window, and used only when both are the
  // same.
  if (UtilityLibrary::Instance().ShellGetFolder(this, "Aan gegevensschijf toe te voegen map",
                                                folder) > 0 &&
      JobWindowOfWizard() == window)
    window->AddEntries(folder + "\r\n", 1);
}

void frmWizard::AddDataFiles() {
  auto* window = dynamic_cast<frmJobData*>(JobWindowOfWizard());
  if (!window || WizardJobRunning()) return;
  std::string files;
  const std::int32_t count = UtilityLibrary::Instance().GetFilenameForOpenOrSave(
      this, QZSUB_OPEN_MANY, "Aan gegevensschijf toe te voegen bestanden",
      "Alle bestanden (*.*)|*.*|", files);
  // Nothing is added when the dialog returned no files, or when the job window has changed while
  // the dialog was open.
  if (count > 0 && JobWindowOfWizard() == window) window->AddEntries(files, count);
}

void frmWizard::DeleteDataEntries() {
  auto* window = dynamic_cast<frmJobData*>(JobWindowOfWizard());
  if (!window || WizardJobRunning()) return;
  // The job window removes the entries; the wizard's list is its mirror.
  window->lvwDList()->clearSelection();
  // Rows are paired by their entry key and not by position, so the two lists need not have the
  // same order. The command below then works on the selection of the job window.
  for (QTreeWidgetItem* row : lvwDList->selectedItems())
    if (QTreeWidgetItem* mirror = window->RowOfKey(row->data(0, kEntryKeyRole).toInt()))
      mirror->setSelected(true);
  window->Command_Delete();
  lvwDList->clear();
  window->Command_Refresh();
}

void frmWizard::RefreshEditCommands() {
  const int slot = gWizardJob;
  // Does nothing while the job runs, so a change of selection cannot enable buttons that
  // JobEnableDisable has switched off.
  if (!Jobs().IsOpen(slot) || WizardJobRunning()) return;
  if (JobExecutionHooks().refreshEditCommands) JobExecutionHooks().refreshEditCommands(slot);
}

ListSelection frmWizard::EditSelection() const {
  const QTreeWidget* list = page_ == kPageData ? lvwDList : page_ == kPageAudio ? lvwAList : nullptr;
  if (!list) return {};
  std::vector<bool> selected;
  // One flag for each row in list order: three rows with the second selected give false, true,
  // false. Pages without an editable list return an empty selection above.
  for (int row = 0; row < list->topLevelItemCount(); ++row)
    selected.push_back(list->topLevelItem(row)->isSelected());
  return CountListSelection(selected, false);
}

QAction* frmWizard::EditButtonFor(EditButton button) const {
  // The data page has a delete button but no up and down; null tells the caller that the page
  // lacks the button.
  if (page_ == kPageData && button == EditButton::Delete) return tbEditDelete;
  if (page_ != kPageAudio) return nullptr;
  switch (button) {
    case EditButton::Delete:
      return tbTrackDelete;
    case EditButton::Up:
      return btbUp;
    case EditButton::Down:
      return btbDown;
    default:
      return nullptr;
  }
}

QAction* frmWizard::RunButtonFor(RunButton button) const {
  // On the start and Mixdeck pages the job's run commands get no buttons. Stop is set there by
  // UpdateWizardCommands, which also takes Mixdeck's own work into account.
  if (page_ < kPageCopy || page_ > kPageAudio) return nullptr;
  if (button == RunButton::Go) return btbGo;
  return button == RunButton::Stop ? btbStop : nullptr;
}

// ---- the audio page ---------------------------------------------------------

void frmWizard::AddAudioFromDialog(const char* title, const char* filter) {
  if (!JobWindowOfWizard() || WizardJobRunning()) return;
  std::string files;
  const std::int32_t count = UtilityLibrary::Instance().GetFilenameForOpenOrSave(
      this, QZSUB_OPEN_MANY, title, filter, files);
  if (count > 0) AddAudioLines(SplitPathLines(files));
}

void frmWizard::AddAudioFromFinder() {
  if (!JobWindowOfWizard() || WizardJobRunning() || !WizardServices().findAudioFiles) return;
  const std::vector<std::string> paths = WizardServices().findAudioFiles(this);
  if (!paths.empty()) AddAudioLines(paths);
}

void frmWizard::AddAudioLines(const std::vector<std::string>& paths) {
  auto* window = dynamic_cast<frmJobAudio*>(JobWindowOfWizard());
  if (!window) return;
  const JobRecord& job = Jobs().Record(window->Slot());
  const int selected = lvwAList->indexOfTopLevelItem(lvwAList->currentItem());
  // AddTracks takes a position counted from 1. With the third row selected, index 2, the position
  // is 3; with no selected current row and five tracks it is 6, behind the last. The selection is
  // tested besides the current item, since a list can have a current row that is not selected.
  const int position =
      lvwAList->currentItem() && lvwAList->currentItem()->isSelected() ? selected + 1
                                                                       : job.TrackCount + 1;
  window->AddTracks(position, Lines(paths), static_cast<int>(paths.size()));
  MirrorAudioTracks();
}

void frmWizard::MirrorAudioTracks() {
  const int slot = gWizardJob;
  // The rows are rebuilt from the job record instead of being patched, so the wizard's list
  // follows the track order of the job. DeleteAudioTracks and MoveAudioTrack depend on that,
  // because they pair rows by position.
  lvwAList->clear();
  if (!Jobs().IsOpen(slot)) return;
  const JobRecord& job = Jobs().Record(slot);
  std::int64_t sectors = 0;
  for (int i = 0; i < job.TrackCount && i < MaxJobTracks; ++i) {
    const TrackEntry& track = job.Tracks[static_cast<std::size_t>(i)];
    char number[8];
    std::snprintf(number, sizeof number, "%02d", i + 1);
    auto* row = new QTreeWidgetItem(lvwAList);
    const std::string& source = track.SourcePath;
    // Shows the number and the file name: /music/a.wav as first track reads "01 - a.wav". In a
    // name without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // shown.
    row->setText(0, Text(std::string(number) + " - " + source.substr(source.find_last_of('/') + 1)));
    row->setText(1, Text(track.Description));
    row->setText(2, Text(FormatSectorsAsTime(track.Length, false)));
    sectors += track.Length;
  }
  lblAudioStatus->setText(Text(std::to_string(job.TrackCount) + " track(s), " +
                               FormatSectorsAsTime(static_cast<std::int32_t>(sectors), false)));
  // Clearing the list has dropped the selection, so delete, up and down are worked out again.
  RefreshEditCommands();
}

void frmWizard::MoveAudioTrack(bool up) {
  auto* window = dynamic_cast<frmJobAudio*>(JobWindowOfWizard());
  if (!window || WizardJobRunning() || !lvwAList->currentItem()) return;
  const int row = lvwAList->indexOfTopLevelItem(lvwAList->currentItem());
  // Only the current row is selected in the job window, so one track moves even when several are
  // selected in the wizard.
  window->lvwAList()->clearSelection();
  if (QTreeWidgetItem* mirror = window->lvwAList()->topLevelItem(row)) {
    window->lvwAList()->setCurrentItem(mirror);
    mirror->setSelected(true);
  }
  up ? window->Command_Up() : window->Command_Down();
  MirrorAudioTracks();
  // SelectedTracks counts from 1 and the rows from 0. When the row with index 2 moves up, the job
  // window reports track 2 and the row to select is 1. With no selection reported, the old row is
  // used.
  const int moved = window->SelectedTracks().empty() ? row : window->SelectedTracks().front() - 1;
  // The rebuilt list has no selection. Selecting the moved track again lets the user press + or -
  // repeatedly and keep moving the same one.
  if (QTreeWidgetItem* item = lvwAList->topLevelItem(moved)) {
    lvwAList->setCurrentItem(item);
    item->setSelected(true);
  }
}

void frmWizard::DeleteAudioTracks() {
  auto* window = dynamic_cast<frmJobAudio*>(JobWindowOfWizard());
  if (!window || WizardJobRunning()) return;
  window->lvwAList()->clearSelection();
  // Paired by row position, which holds as long as both lists stand in track order.
  for (QTreeWidgetItem* row : lvwAList->selectedItems())
    if (QTreeWidgetItem* mirror =
            window->lvwAList()->topLevelItem(lvwAList->indexOfTopLevelItem(row)))
      mirror->setSelected(true);
  window->Command_Delete();
  MirrorAudioTracks();
}

// ---- drops ------------------------------------------------------------------

bool frmWizard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblVersion && event->type() == QEvent::MouseButtonDblClick) {
    ShowAboutWindow(this);
    return true;
  }
  QTreeWidget* list = nullptr;
  // Events come while the window is still being built.
  for (QTreeWidget* candidate : {lvwDList, lvwAList, lvwJList})
    if (candidate && watched == candidate->viewport()) list = candidate;
  if (lvwAList && watched == lvwAList && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The key is used up only when its button is enabled, so a running job or a track that cannot
    // move further lets it pass to the list.
    if (key->text() == "-" && btbUp->isEnabled()) return MoveAudioTrack(true), true;
    if (key->text() == "+" && btbDown->isEnabled()) return MoveAudioTrack(false), true;
  }
  // btbGoFile is created with the recorder panel, after the pages. Until then events go to the
  // base class, because the test below needs the button.
  if (!list || !btbGoFile) return QWidget::eventFilter(watched, event);
  const bool jobFree = !WizardJobRunning();
  // A drop on Mixdeck's list starts recording, so it needs an idle Mixdeck and a disc that allows
  // adding, which the file button's state shows. The other two lists only need a job that is not
  // running.
  const bool accepts = list == lvwJList
                           ? activity_ == kActivityNone && btbGoFile->isEnabled()
                           : jobFree;
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    // The enter and move events both derive from QDropEvent, so one cast serves the two.
    auto* drag = static_cast<QDropEvent*>(event);
    if (accepts && drag->mimeData()->hasUrls()) {
      // Offering a copy tells the source of the drag that its files stay where they are; a move
      // could make it remove them.
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
    } else {
      drag->ignore();
    }
    // Reported as handled even when refused, so the tree widget's own drag handling does not take
    // over and accept it.
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    const std::vector<std::string> files = DroppedFiles(drop->mimeData());
    if (!accepts || files.empty()) return true;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    DropFiles(list, files);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void frmWizard::DropFiles(QTreeWidget* list, const std::vector<std::string>& paths) {
  // The target list decides what a drop means: on Mixdeck's list the files are recorded at once,
  // on the other two they are added to the job and wait for Start.
  if (list == lvwJList) {
    RecordMixdeckTracks(paths);
  } else if (list == lvwAList) {
    AddAudioLines(paths);
  } else if (auto* window = dynamic_cast<frmJobData*>(JobWindowOfWizard())) {
    window->AddEntries(Lines(paths), static_cast<int>(paths.size()));
  }
}

}  // namespace velto
