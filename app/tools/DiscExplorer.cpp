/*
 * Shows what is in one drive, as a picture and a list of sessions and tracks, and keeps that up to
 * date by polling. A single timer drives it: when idle it asks whether the unit is ready and
 * starts an analysis for a new disc, and during an extraction it advances the progress. discState_
 * records what is known of the disc and operationState_ what the window is doing. The analysis
 * lets messages run, so analysing_ keeps ticks, refreshes and closing out until it ends. While the
 * window lives, its drive is marked as taken in the drive table.
 */
#include "DiscExplorer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ExplorerTexts.h"
#include "app/editors/CdTextDialogs.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/DiscPicture.h"
#include "app/engine/DriveList.h"
#include "app/engine/DriveNames.h"
#include "app/engine/EngineErrorText.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/Trays.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ComboLists.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/EngineResult.h"
#include "app/shell/FreeSpace.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/Progress.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/ThemeIcons.h"
#include "app/shell/TextFields.h"
#include "app/shell/Twips.h"
#include "app/shell/WindowHooks.h"
#include "common/Clock.h"
#include "common/TextCase.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr int kIdlePollMs = 3000;
// The answers of QzUnitReady that PollDisc tells apart; any other value counts as not ready.
constexpr std::int32_t kReady = 17;
constexpr std::int32_t kBecomingReady = 71;
constexpr std::int32_t kAskAgain = 82;
// Red sits in the lowest byte and blue in the third: 255 + 255 * 65536 = 16711935.
constexpr std::int32_t kMagenta = 255 | 0 << 8 | 255 << 16;
// The cast keeps the bit pattern, which makes this the lowest 32-bit value, -2147483648. It is
// both the data of the "Max" speed entry and the speed for reading volume descriptors.
constexpr std::int32_t kSpeedMax = static_cast<std::int32_t>(0x80000000);
// Data kept in column 0 of each list row: its own key ("DISC", a session key or a track key), for
// a track the key of its session, and the icon number, which the CD-Text window reuses.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kTagRole = Qt::UserRole + 1;
constexpr int kIconRole = Qt::UserRole + 2;

QLabel* NewLabel(QWidget* parent, const char* name, const char* text = "") {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  // Plain text keeps names that come from a drive or a disc from being read as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// Valid numbers are 1 to 8; 0 is a placeholder in the table and, like anything out of range, gives
// an empty icon. The painter uses blue from 6 up, the numbers FillDiscList gives to tracks.
QIcon ListIcon(int icon) {
  static const char* const names[] = {"",           "media-optical", "media-optical-recordable",
                                      "media-optical-recordable", "media-optical-dvd",
                                      "folder",     "audio-x-generic", "text-x-generic",
                                      "text-x-generic"};
  if (icon <= 0 || icon > 8) return QIcon();
  return ThemeIcon(names[icon], [icon](QPainter& painter) {
    painter.setBrush(icon >= 6 ? QColor(80, 120, 200) : QColor(200, 200, 220));
    painter.drawEllipse(2, 2, 12, 12);
  });
}

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

}  // namespace

// ---- Load and unload ----------------------------------------------------------------

frmDiscDriveExplorer::frmDiscDriveExplorer(int drive, int paneMode, QWidget* owner)
    : QDialog(owner), drive_(drive) {
  // The controls must exist before Load, which fills them and starts the timer.
  setObjectName("frmDiscDriveExplorer");
  CreateControls();
  Load(paneMode);
}

// Undoes Load. The timer stops first, so no tick can use the handle once it is closed. The drive
// is freed and its Explorer pointer cleared so that OpenDiscExplorer does not raise a window that
// is gone; the table is checked first because the drive may have left it. The check box can still
// be read here, as child widgets are destroyed after this body.
frmDiscDriveExplorer::~frmDiscDriveExplorer() {
  tmrTimer->stop();
  UnhookWindow(this);
  if (Drives().Has(drive_)) {
    Drives()[drive_].UseState = kDriveFree;
    Drives()[drive_].Explorer = nullptr;
  }
  if (handle_ >= 0) CheckEngineResult(Engine().QzCloseHandle(handle_));
  Settings().ExplorerAutoRefresh = chkAutoRefresh->isChecked() ? 1 : 0;
}

// Dereferences without a check, so the recording engine must exist for as long as an explorer is
// open.
qz::QzEngineClient& frmDiscDriveExplorer::Engine() const { return *RecordingEngine(); }

std::int32_t frmDiscDriveExplorer::Unit() const { return Drives()[drive_].UnitId; }

void frmDiscDriveExplorer::Load(int paneMode) {
  HookWindow(this, HookedWindow::DiscExplorer);
  ApplyUiFont(this);
  btnDCXpane->setVisible(Edition().OffersJobKind('I'));
  btnPrint->setVisible(!Edition().BasicPackage());
  DriveInfo& drive = Drives()[drive_];
  // Takes the drive: EraseCommand leaves it out from now on, and a second OpenDiscExplorer raises
  // this window instead of making another.
  drive.UseState = kDriveExplorerOpen;
  handle_ = Engine().QzOpenHandle();
  // A failed open is stored as -1, so that the destructor does not close a handle that never
  // existed.
  if (!CheckEngineResult(handle_)) handle_ = -1;
  // With pre-gaps shown, the column holds two times per track and needs the extra width.
  if (Settings().ShowPregaps) {
    lvwDisc->headerItem()->setText(1, "Pre-gap - Starten");
    lvwDisc->setColumnWidth(1, TwipsToPixels(3200));
  }
  SetGridLines(lvwDisc, Settings().GridLines != 0);

  QString caption = kExplorerCaption;
  lblDriveDescr->setText(QString::fromStdString(drive.Name));
  lblTriple->setText(
      QString::fromStdString(DriveAddressText(drive) + " " + FormatText("Lun:%1", drive.Lun)));
  if (drive.HasLetter()) {
    const QString letter = QString(QChar(drive.Letter)) + ":";
    lblLetter->setText(letter);
    caption += " - " + letter;
  } else {
    lblLetterStr->hide();
    lblLetter->hide();
  }
  setWindowTitle(caption);
  lblDriveType->setText(QString::fromStdString(drive.TypeText));
  lblDriveFwVersion->setText(QString::fromStdString(drive.Firmware));
  lblCapabilities->setText(QString::fromStdString(DriveCapabilitiesText(drive)));

  // The item data, not the caption, carries the speed value.
  cmbSpeed->addItem("Max", kSpeedMax);
  cmbSpeed->addItem("Medium", 8);
  cmbSpeed->addItem("Min", 1);
  cmbSpeed->setCurrentIndex(0);
  if (Edition().HasMp3Encoder()) {
    for (const char* type : {"Wave", "MP3 (96 Kbps)", "MP3 (128 Kbps)", "MP3 (192 Kbps)"})
      cmbExtractType->addItem(type);
    // Clamped to the four entries above, so a stored 7 selects 3. Without the encoder the list
    // stays empty and the setting is put back to 0.
    cmbExtractType->setCurrentIndex(std::clamp(Settings().ExplorerExtractType, 0, 3));
  } else {
    Settings().ExplorerExtractType = 0;
  }

  if (paneMode != kNoPane) {
    SetUpPane(paneMode);
    ShowPane(true);
    // The guard is up while the button is set, so the pane handler cannot act on this change.
    paneGuard_ = true;
    (paneMode == kImagePane ? btnDCXpane : btnTrackpane)->setChecked(true);
    paneGuard_ = false;
    // The focus is given again by a one-shot timer, because the window is not yet shown while the
    // constructor runs.
    tmrTimerStart->start(static_cast<int>(ScaledTimerMs(500)));
  }
  lblDiscStatus->clear();
  chkAutoRefresh->setChecked(Settings().ExplorerAutoRefresh != 0);
  // This state lets the first poll look at the disc even with automatic refresh off.
  discState_ = kDiscNotLookedAt;
  operationState_ = kOpIdle;
  RefreshFreeSpace();
  ClearDisc();
  tmrTimer->start(static_cast<int>(ScaledTimerMs(kIdlePollMs)));
}

// Closing deletes the window, so it is refused while code of this window is still on the call
// stack: silently during a pane change or an analysis, with a message while an operation runs.
// Accepting the event leads to the destructor, which releases the drive.
void frmDiscDriveExplorer::closeEvent(QCloseEvent* event) {
  if (paneGuard_ || analysing_) {
    event->ignore();
    return;
  }
  if (operationState_ != kOpIdle) {
    ShowMessage("U moet de extractie stoppen voordat u afsluit.", MbIconInformation);
    event->ignore();
    return;
  }
  event->accept();
  if (QWidget* main = parentWidget()) main->activateWindow();
}

// ---- Controls -----------------------------------------------------------------------

void frmDiscDriveExplorer::CreateDriveArea() {
  imgIcon = NewLabel(this, "imgIcon");
  imgIcon->setPixmap(ListIcon(1).pixmap(32, 32));
  lblDriveType = NewLabel(this, "lblDriveType");
  lblTriple = NewLabel(this, "lblTriple");
  lblLetterStr = NewLabel(this, "lblLetterStr", "Stationsaanduiding:");
  lblLetter = NewLabel(this, "lblLetter");
  lblDriveDescrStr = NewLabel(this, "lblDriveDescrStr", "Station:");
  lblDriveDescr = NewLabel(this, "lblDriveDescr");
  lblDriveFwVersion = NewLabel(this, "lblDriveFwVersion");
  lblCapabilities = NewLabel(this, "lblCapabilities");
  lblDiscStatus = NewLabel(this, "lblDiscStatus");
  lblDiscStatus->setStyleSheet("color: blue");
  lblDiscStatus->setWordWrap(true);
  lblSerialNumberStr = NewLabel(this, "lblSerialNumberStr", "Serienummer schijf:");
  lblSerialNumber = NewLabel(this, "lblSerialNumber");
  pctDisc = NewLabel(this, "pctDisc");
  pctDisc->setFixedSize(TwipsToPixels(1500), TwipsToPixels(1500));
  // Labels have no double-click signal, so eventFilter watches for it on these two and on the free
  // space label.
  for (QWidget* clickable : {static_cast<QWidget*>(lblDiscStatus), static_cast<QWidget*>(pctDisc)})
    clickable->installEventFilter(this);
}

void frmDiscDriveExplorer::CreateToolbar() {
  tbEject = new QToolBar(this);
  tbEject->setObjectName("tbEject");
  tbEject->setIconSize(QSize(16, 16));
  struct Button {
    const char* tip;
    const char* icon;
    std::function<void()> run;
  };
  const Button buttons[] = {
      {"Handmatig vernieuwen", "view-refresh", [this] { RefreshNow(); }},
      {"Lade openen/uitwerpen", "media-eject", [this] { OpenTray(drive_); }},
      {"Lade sluiten", "go-down", [this] { CloseTray(drive_); }},
      {"Snelheidstest gegevensextractie", "media-optical", [this] { RunDriveTest("1"); }},
      {"Snelheidstest audio-extractie", "audio-x-generic", [this] { RunDriveTest("2"); }},
      {"Zelftest recorder", "media-record", [this] { RunDriveTest("3"); }},
  };
  for (const Button& button : buttons) {
    QAction* action = tbEject->addAction(ThemeIcon(button.icon, [](QPainter& painter) {
                                           painter.drawRect(3, 3, 10, 10);
                                         }),
                                         QString::fromUtf8(button.tip));
    action->setToolTip(QString::fromUtf8(button.tip));
    connect(action, &QAction::triggered, this, button.run);
  }
  // The tray buttons hold the tray-command scope while the trays move.
  const QList<QAction*> actions = tbEject->actions();
  // The indexes follow the order of the table above: 1 opens the tray and 2 closes it. A button
  // inserted before them would shift both.
  disconnect(actions[1], &QAction::triggered, this, nullptr);
  disconnect(actions[2], &QAction::triggered, this, nullptr);
  connect(actions[1], &QAction::triggered, this, [this] {
    TrayCommandScope scope;
    OpenTray(drive_);
  });
  connect(actions[2], &QAction::triggered, this, [this] {
    TrayCommandScope scope;
    CloseTray(drive_);
  });
}

void frmDiscDriveExplorer::CreatePane() {
  pctDCXPane = new QWidget(this);
  pctDCXPane->setObjectName("pctDCXPane");
  lblFileNameStr = NewLabel(pctDCXPane, "lblFileNameStr");
  cmbFileName = new QComboBox(pctDCXPane);
  cmbFileName->setObjectName("cmbFileName");
  cmbFileName->setEditable(true);
  cmbFileName->setMinimumWidth(TwipsToPixels(3000));
  btnBrowse = NewButton(pctDCXPane, "btnBrowse", "...");
  btnBrowse->setFixedWidth(TwipsToPixels(400));
  lblFree = NewLabel(pctDCXPane, "lblFree");
  lblFree->installEventFilter(this);
  lblSpeed = NewLabel(pctDCXPane, "lblSpeed", "Leessnelheid:");
  cmbSpeed = new QComboBox(pctDCXPane);
  cmbSpeed->setObjectName("cmbSpeed");
  cmbExtractType = new QComboBox(pctDCXPane);
  cmbExtractType->setObjectName("cmbExtractType");
  btnGo = NewButton(pctDCXPane, "btnGo", "Opbouwen");
  btnExtract = NewButton(pctDCXPane, "btnExtract", "Extraheren");
  btnStop = NewButton(pctDCXPane, "btnStop", "Stoppen");
  // Starts disabled, as no operation can be running when the pane is built.
  btnStop->setEnabled(false);
  auto* grid = new QGridLayout(pctDCXPane);
  grid->addWidget(lblFileNameStr, 0, 0);
  grid->addWidget(cmbFileName, 0, 1, 1, 3);
  grid->addWidget(btnBrowse, 0, 4);
  grid->addWidget(lblSpeed, 0, 5);
  grid->addWidget(cmbSpeed, 0, 6);
  grid->addWidget(lblFree, 1, 1, 1, 3);
  grid->addWidget(cmbExtractType, 1, 5, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnGo);
  buttons->addWidget(btnExtract);
  buttons->addWidget(btnStop);
  grid->addLayout(buttons, 2, 0, 1, 7);
  grid->setColumnStretch(1, 1);
  pctDCXPane->hide();
  connect(btnGo, &QPushButton::clicked, this, &frmDiscDriveExplorer::btnGo_Click);
  connect(btnExtract, &QPushButton::clicked, this, &frmDiscDriveExplorer::btnExtract_Click);
  connect(btnStop, &QPushButton::clicked, this, &frmDiscDriveExplorer::btnStop_Click);
  connect(btnBrowse, &QPushButton::clicked, this, &frmDiscDriveExplorer::btnBrowse_Click);
  // activated reports the user's choice alone, so the setCurrentIndex calls in Load and
  // cmbFileName_Changed do not reach this handler.
  connect(cmbExtractType, qOverload<int>(&QComboBox::activated), this,
          &frmDiscDriveExplorer::cmbExtractType_Click);
  connect(cmbFileName, &QComboBox::editTextChanged, this,
          &frmDiscDriveExplorer::cmbFileName_Changed);
  connect(cmbFileName, qOverload<int>(&QComboBox::activated), this, [this] { RefreshFreeSpace(); });
}

// The drive area, toolbar and pane come first because the layouts below place their widgets. The
// window's outer layout is put together after its parts exist.
void frmDiscDriveExplorer::CreateControls() {
  resize(TwipsToPixels(10200), TwipsToPixels(7200));
  CreateDriveArea();
  CreateToolbar();
  CreatePane();
  lvwDisc = new QTreeWidget(this);
  lvwDisc->setObjectName("lvwDisc");
  lvwDisc->setHeaderLabels({"Schijf, sessies en tracks", "Starten", "Duur"});
  lvwDisc->setRootIsDecorated(false);
  lvwDisc->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvwDisc->setColumnWidth(0, TwipsToPixels(5200));
  lvwDisc->header()->setDefaultAlignment(Qt::AlignLeft);

  pctContainer = new QWidget(this);
  pctContainer->setObjectName("pctContainer");
  btnClose = NewButton(pctContainer, "btnClose", "Sluiten");
  chkAutoRefresh = new QCheckBox("&Automatisch vernieuwen", pctContainer);
  chkAutoRefresh->setObjectName("chkAutoRefresh");
  btnCDText = NewButton(pctContainer, "btnCDText", "CD-tekst...");
  btnDCXpane = NewButton(pctContainer, "btnDCXpane", "&Disc-Capsule");
  btnTrackpane = NewButton(pctContainer, "btnTrackpane", "Track e&xtraheren");
  btnDCXpane->setCheckable(true);
  btnTrackpane->setCheckable(true);
  btnPrint = NewButton(pctContainer, "btnPrint", "&Layout afdrukken...");
  btnCloseSession = NewButton(pctContainer, "btnCloseSession", "Sessie sluiten...");
  auto* column = new QVBoxLayout(pctContainer);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(btnClose);
  column->addWidget(chkAutoRefresh);
  // Adding the toolbar to this layout moves it from the window into pctContainer.
  column->addWidget(tbEject);
  column->addSpacing(TwipsToPixels(120));
  for (QPushButton* button : {btnCDText, btnDCXpane, btnTrackpane, btnPrint, btnCloseSession})
    column->addWidget(button);
  column->addStretch();
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  connect(btnCloseSession, &QPushButton::clicked, this,
          &frmDiscDriveExplorer::btnCloseSession_Click);
  connect(btnPrint, &QPushButton::clicked, this, &frmDiscDriveExplorer::btnPrint_Click);
  connect(btnCDText, &QPushButton::clicked, this, &frmDiscDriveExplorer::btnCDText_Click);
  connect(btnDCXpane, &QPushButton::clicked, this, [this] { PaneButton_Click(kImagePane); });
  connect(btnTrackpane, &QPushButton::clicked, this, [this] { PaneButton_Click(kTrackPane); });

  sbrStatusBar = new QStatusBar(this);
  sbrStatusBar->setObjectName("sbrStatusBar");
  sbrStatusBar->setSizeGripEnabled(false);
  sbrPanel1 = NewLabel(sbrStatusBar, "sbrPanel1");
  sbrPanel1->setMinimumWidth(TwipsToPixels(4800));
  pgrSpeed = new ProgressBox(sbrStatusBar);
  pgrSpeed->setObjectName("pgrSpeed");
  // A strip 4 pixels high, directly under the text panel; the layout's zero margins and spacing
  // make the two look like one.
  pgrSpeed->setFixedSize(TwipsToPixels(1500), 4);
  pgrPlus = new ProgressBox(sbrStatusBar);
  pgrPlus->setObjectName("pgrPlus");
  pgrPlus->setMinimumHeight(TwipsToPixels(255));
  auto* first = new QWidget(sbrStatusBar);
  auto* firstColumn = new QVBoxLayout(first);
  firstColumn->setContentsMargins(0, 0, 0, 0);
  firstColumn->setSpacing(0);
  firstColumn->addWidget(sbrPanel1);
  firstColumn->addWidget(pgrSpeed);
  sbrStatusBar->addWidget(first);
  sbrStatusBar->addWidget(pgrPlus, 1);

  auto* driveArea = new QGridLayout;
  driveArea->addWidget(imgIcon, 0, 0, 3, 1, Qt::AlignTop);
  driveArea->addWidget(lblDriveType, 0, 1);
  driveArea->addWidget(lblTriple, 0, 2);
  driveArea->addWidget(lblLetterStr, 0, 3);
  driveArea->addWidget(lblLetter, 0, 4);
  driveArea->addWidget(lblDriveDescrStr, 1, 1);
  auto* description = new QHBoxLayout;
  description->addWidget(lblDriveDescr);
  description->addWidget(lblDriveFwVersion);
  description->addStretch();
  driveArea->addLayout(description, 1, 2, 1, 3);
  driveArea->addWidget(lblCapabilities, 2, 1, 1, 4);
  driveArea->setColumnStretch(2, 1);

  auto* discArea = new QHBoxLayout;
  auto* discText = new QVBoxLayout;
  discText->addWidget(lblDiscStatus);
  auto* serial = new QHBoxLayout;
  serial->addWidget(lblSerialNumberStr);
  serial->addWidget(lblSerialNumber);
  serial->addStretch();
  discText->addLayout(serial);
  discText->addStretch();
  discArea->addLayout(discText, 1);
  discArea->addWidget(pctDisc);

  auto* left = new QVBoxLayout;
  left->addLayout(driveArea);
  left->addLayout(discArea);
  // The list has the stretch, so it takes the room the pane gives up when hidden.
  left->addWidget(lvwDisc, 1);
  left->addWidget(pctDCXPane);
  auto* body = new QHBoxLayout;
  body->addLayout(left, 1);
  body->addWidget(pctContainer);
  auto* window = new QVBoxLayout(this);
  window->addLayout(body, 1);
  window->addWidget(sbrStatusBar);

  tmrTimer = new QTimer(this);
  tmrTimer->setObjectName("tmrTimer");
  connect(tmrTimer, &QTimer::timeout, this, &frmDiscDriveExplorer::tmrTimer_Timer);
  tmrTimerStart = new QTimer(this);
  tmrTimerStart->setObjectName("tmrTimerStart");
  tmrTimerStart->setSingleShot(true);
  connect(tmrTimerStart, &QTimer::timeout, this, [this] { cmbFileName->setFocus(); });
}

// Serves the three labels the filter is installed on. A double click on the free space text
// measures again, and on the status text or the picture it looks at the disc again; returning true
// ends the event there.
bool frmDiscDriveExplorer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == lblFree)
      RefreshFreeSpace();
    else
      RefreshNow();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---- Pane ---------------------------------------------------------------------------

void frmDiscDriveExplorer::SetUpPane(int paneMode) {
  paneMode_ = paneMode;
  const bool image = paneMode == kImagePane;
  lblFileNameStr->setText(image ? "Disc-Capsule:" : "Track:");
  FillComboFromList(image ? Settings().RecentImages : Settings().RecentExtractFolders, cmbFileName);
  btnGo->setVisible(image);
  btnExtract->setVisible(!image);
  cmbExtractType->setVisible(!image && Edition().HasMp3Encoder());
  // An image covers the whole disc, so the selection is set to row 0, the disc item that
  // FillDiscList adds first.
  if (image && discState_ == kDiscAnalysed) {
    lvwDisc->clearSelection();
    if (lvwDisc->topLevelItemCount() > 0) lvwDisc->topLevelItem(0)->setSelected(true);
  }
  // The history is filled but the field starts empty. An unchanged text sends no signal, so the
  // free space is refreshed explicitly below.
  cmbFileName->setEditText(QString());
  RefreshFreeSpace();
}

void frmDiscDriveExplorer::ShowPane(bool shown) {
  pctDCXPane->setVisible(shown);
  if (shown) cmbFileName->setFocus();
}

// Clicking the button of the open pane closes it; clicking the other one switches over. The click
// has already flipped the checkable button, so setChecked brings it back in line with paneMode_.
// The guard stops a second click and a close from cutting in halfway.
void frmDiscDriveExplorer::PaneButton_Click(int paneMode) {
  QPushButton* button = paneMode == kImagePane ? btnDCXpane : btnTrackpane;
  if (paneGuard_) return;
  paneGuard_ = true;
  if (paneMode_ == paneMode) {
    ShowPane(false);
    paneMode_ = kNoPane;
    button->setChecked(false);
  } else {
    if (paneMode_ != kNoPane) (paneMode_ == kImagePane ? btnDCXpane : btnTrackpane)->setChecked(false);
    SetUpPane(paneMode);
    ShowPane(true);
    button->setChecked(true);
  }
  paneGuard_ = false;
}

void frmDiscDriveExplorer::RefreshFreeSpace() {
  lblFree->setText(QString::fromStdString(FreeSpaceText(cmbFileName->currentText().toStdString())));
}

void frmDiscDriveExplorer::cmbFileName_Changed() {
  if (Edition().HasMp3Encoder()) {
    const std::string name = cmbFileName->currentText().toStdString();
    // The length test matters: for a shorter name size() - 4 would wrap round and substr would
    // throw.
    const std::string ending = name.size() >= 4 ? name.substr(name.size() - 4) : "";
    // The ending typed by the user picks the type. With "song.mp3" and Wave selected, the choice
    // jumps to entry 2, MP3 at 128 Kbps; an MP3 rate already chosen is kept.
    if (EqualsIgnoringCase(ending, ".wav")) cmbExtractType->setCurrentIndex(kExtractWave);
    if (EqualsIgnoringCase(ending, ".mp3") && cmbExtractType->currentIndex() == kExtractWave)
      cmbExtractType->setCurrentIndex(2);
  }
  RefreshFreeSpace();
}

// The first call sets colour and caption with no position; the second gives the position. A total
// of 0 skips the second, which is how the bar is cleared with (0, "", 0, 0).
void frmDiscDriveExplorer::SetProgress(std::int32_t colour, const std::string& caption, int value,
                                       int total) {
  DrawProgress(*pgrPlus, -1, colour, caption);
  if (total > 0) DrawProgress(*pgrPlus, value, total, caption);
}

// ---- The disc analysis --------------------------------------------------------------

void frmDiscDriveExplorer::tmrTimer_Timer() {
  // The tick's own work lets messages run; the timer waits meanwhile.
  tmrTimer->stop();
  if (operationState_ == kOpIdle)
    PollDisc();
  else if (operationState_ != kOpTestRunning && operationState_ != kOpTestStopRequested)
    ProgressStep();
  // A drive test runs its own loop and starts the timer again when it ends.
  if (operationState_ == kOpTestRunning || operationState_ == kOpTestStopRequested) return;
  // Judged by the state after the work: 3000 ms when idle and 1000 ms during an operation, before
  // scaling. An operation that ended in this tick is thus followed by the slow interval.
  tmrTimer->start(static_cast<int>(ScaledTimerMs(operationState_ == kOpIdle ? kIdlePollMs : 1000)));
}

// Resets the state and runs a tick at once instead of waiting for the timer. The reset is what
// gets past the test on automatic refresh in PollDisc.
void frmDiscDriveExplorer::RefreshNow() {
  if (analysing_ || operationState_ != kOpIdle) return;
  RequestAnalysis();
  tmrTimer_Timer();
}

void frmDiscDriveExplorer::RequestAnalysis() {
  discState_ = kDiscNotLookedAt;
  lblDiscStatus->setText("Niet gereed");
  ClearDisc();
}

void frmDiscDriveExplorer::PollDisc() {
  // The analysis lets messages run: a tick or a refresh meanwhile waits for it.
  if (analysing_) return;
  // With automatic refresh off, the drive is still asked while the disc has not been looked at or
  // is becoming ready. Once a disc is analysed, invalid or not ready, the drive is left alone
  // until the user refreshes.
  if (!chkAutoRefresh->isChecked() && discState_ != kDiscBecomingReady &&
      discState_ != kDiscNotLookedAt)
    return;
  std::int32_t ready = Engine().QzUnitReady(handle_, Unit());
  if (ready == kAskAgain) {
    // The medium changed since the last question: what the list shows is stale.
    if (discState_ == kDiscAnalysed || discState_ == kDiscInvalid) RequestAnalysis();
    // Asked again, so that the branches below judge a fresh answer and not the notice of a change.
    ready = Engine().QzUnitReady(handle_, Unit());
  }
  if (ready == kReady) {
    // A disc already analysed or found invalid is not read again on each tick.
    if (discState_ == kDiscAnalysed || discState_ == kDiscInvalid) return;
    AnalyseDisc();
  } else if (ready == kBecomingReady && chkAutoRefresh->isEnabled()) {
    // Acts on the change of state alone; otherwise the label and the list would be reset every
    // three seconds.
    if (discState_ == kDiscBecomingReady) return;
    discState_ = kDiscBecomingReady;
    lblDiscStatus->setText("Bezig met gereedmaken...");
    ClearDisc();
  } else {
    if (discState_ == kDiscNotReady) return;
    discState_ = kDiscNotReady;
    lblDiscStatus->setText("Niet gereed");
    ClearDisc();
  }
}

// Reads the disc's general data, then its tracks, and ends in one of three states: analysed,
// invalid or not ready. analysing_ must be false again on each way out: the successful path clears
// it directly, the failing ones through ClearDisc.
void frmDiscDriveExplorer::AnalyseDisc() {
  analysing_ = true;
  ++analyses_;
  lblDiscStatus->setText("(Bezig met analyseren)");
  lblSerialNumberStr->hide();
  lblSerialNumber->hide();
  lvwDisc->clear();
  ShowDiscPicture(kDiscTypeNone, 0, 0);
  SetProgress(kMagenta, "Schijfinfo en geometrie worden gelezen...", 10, 100);
  const DiscInfo info = GetDiscInfo(Engine(), handle_, drive_, std::string(), true);
  std::int32_t result = info.result;
  if (result == 1) {
    lblDiscStatus->setText(QString::fromStdString(info.text));
    // Stored before the list is filled, because FillDiscList and the tests that enable the buttons
    // read these fields.
    format_ = info.format;
    discType_ = info.discType;
    trackCount_ = info.trackCount;
    usedSectors_ = std::max(info.usedSectors, 0);
    freeSectors_ = info.freeSectors;
    serial_ = info.serial;
    usedKB_ = info.totalKB;
    SetProgress(kMagenta, "Schijfinfo en geometrie worden gelezen...", 20, 100);
    GoEventsHook(0);
    if (Settings().ShowPregaps) {
      std::int32_t outs[8] = {};
      result = Engine().QzDiscInfo(handle_, Unit(), 2, &outs[0], &outs[1], &outs[2], &outs[3],
                                   &outs[4], &outs[5], &outs[6], &outs[7]);
    }
    // Stays 0 for other disc types and when the drive reports no speed. A negative answer counts
    // as a failed analysis.
    int rewriteSpeed = 0;
    if (discType_ == 6 || discType_ == 89) {
      result = Engine().QzRewritableSpeed(handle_, Unit());
      if (result > 0) rewriteSpeed = result;
    }
    if (result >= 0) {
      ShowDiscPicture(discType_, rewriteSpeed, usedSectors_);
      if (FillDiscList(info.text)) {
        SetProgress(0, "", 0, 0);
        btnPrint->setEnabled(true);
        btnCDText->setEnabled(CdTextAvailable());
        cmbExtractType->setEnabled(FormatAllowsExtractType());
        analysing_ = false;
        discState_ = kDiscAnalysed;
        return;
      }
    }
    // Replaces whatever the later steps returned. A leftover -10 would otherwise be shown below as
    // a read error, while a disc that stopped answering is to be tried again.
    result = -1;  // not ready
  }
  // An invalid disc stays so until the medium changes or the user refreshes. A disc that is not
  // ready is analysed once a later poll finds it ready.
  if (result == -20 || result == -13) {
    discState_ = kDiscInvalid;
    lblDiscStatus->setText("Ongeldige schijf");
  } else if (result == -10) {
    discState_ = kDiscInvalid;
    lblDiscStatus->setText(QString::fromStdString("Fout tijdens lezen van schijf - " +
                                                  LastErrorText(handle_, drive_)));
  } else {
    discState_ = kDiscNotReady;
    lblDiscStatus->setText("Niet gereed");
  }
  // Removes rows from a half-filled list; the status text and the state set above are left as they
  // are.
  ClearDisc();
}

// The disc item, then a session item before each session's first track and
// a track item for each track; false when the disc stops answering.
bool frmDiscDriveExplorer::FillDiscList(const std::string& description) {
  if (format_ != kFormatBlank && serial_ != 0) {
    lblSerialNumber->setText(QString::fromStdString(FormatDiscSerial(serial_)));
    lblSerialNumberStr->show();
    lblSerialNumber->show();
  }
  const DiscTypeWords words = WordsOfDiscType(discType_);
  // Keeps the part before the first comma or line break, whichever comes first: "A, B" and "A\nB,
  // C" both give "A".
  std::string discText = description.substr(0, description.find(','));
  discText = discText.substr(0, discText.find('\n'));
  if (IsAudioFormat(format_) && Settings().ShowUpcIsrc) {
    const std::string upc = DiscUpcText();
    if (!upc.empty()) discText += " - UPC: " + upc;
  }
  auto* disc = new QTreeWidgetItem(lvwDisc, {QString::fromStdString(discText), " ", " "});
  disc->setData(0, kKeyRole, "DISC");
  disc->setData(0, kIconRole, words.icon);
  disc->setIcon(0, ListIcon(words.icon));
  int previousSession = 0;
  const bool showSectors = Settings().ShowSectors != 0;
  for (int i = 0; i < trackCount_; ++i) {
    int session = 0, mode = 0, pregap = 0, start = 0, length = 0;
    // A failed query, or a track without a session on a disc that is not blank, ends the analysis;
    // the caller then clears the rows added so far.
    if (Engine().QzTrackInfo(handle_, i, &session, &mode, &pregap, &start, &length) < 0 ||
        (session == 0 && format_ != kFormatBlank))
      return false;
    QTreeWidgetItem* sessionItem = nullptr;
    // For the later tracks of a session this finds the heading that its first track added, which
    // an open track needs in order to change its text.
    for (int row = 0; row < lvwDisc->topLevelItemCount(); ++row)
      if (lvwDisc->topLevelItem(row)->data(0, kKeyRole).toString().toStdString() ==
          SessionKey(session))
        sessionItem = lvwDisc->topLevelItem(row);
    if (session != previousSession && session != 0) {
      sessionItem = new QTreeWidgetItem(
          lvwDisc, {QString::fromStdString(SessionItemText(words, session, false)), " ", " "});
      sessionItem->setData(0, kKeyRole, QString::fromStdString(SessionKey(session)));
      sessionItem->setData(0, kIconRole, 5);
      sessionItem->setIcon(0, ListIcon(5));
      previousSession = session;
    }
    // An open track gets no row of its own; its session's heading is rewritten to show that the
    // session is open.
    if (mode == kModeOpenTrack) {
      if (sessionItem)
        sessionItem->setText(0, QString::fromStdString(SessionItemText(words, session, true)));
      // Keys count from 1 and i from 0, so TrackKey(i) names the track before this one. With three
      // tracks and the last open, i is 2 and the key is that of track 2. The session can be closed
      // if that track belongs to it, which means that it already holds something.
      const QString before = QString::fromStdString(TrackKey(i));
      for (int row = 0; row < lvwDisc->topLevelItemCount() && i == trackCount_ - 1 && i != 0;
           ++row) {
        QTreeWidgetItem* item = lvwDisc->topLevelItem(row);
        if (item->data(0, kKeyRole).toString() == before &&
            item->data(0, kTagRole).toString().toStdString() == SessionKey(session))
          btnCloseSession->setEnabled(true);
      }
    } else {
      std::string startText = FormatSectorsAsTime(start, showSectors);
      // Shows where the pre-gap begins and then the start itself: with start 10000 and pre-gap
      // 150, the times of sectors 9850 and 10000.
      if (Settings().ShowPregaps)
        startText = FormatSectorsAsTime(start - pregap, showSectors) + " - " + startText;
      const std::string text = TrackItemText(words, i + 1, mode, TrackExtraText(i, start, mode));
      auto* track = new QTreeWidgetItem(
          lvwDisc, {QString::fromStdString(text), QString::fromStdString(startText),
                    QString::fromStdString(TrackLengthText(mode, length, showSectors))});
      track->setData(0, kKeyRole, QString::fromStdString(TrackKey(i + 1)));
      track->setData(0, kTagRole, QString::fromStdString(SessionKey(session)));
      const int icon = mode == kModeAudio ? 6 : mode == kModeData1 ? 7 : 8;
      track->setData(0, kIconRole, icon);
      track->setIcon(0, ListIcon(icon));
      track->setTextAlignment(1, Qt::AlignRight);
      track->setTextAlignment(2, Qt::AlignRight);
    }
    // Goes on from the 20 that AnalyseDisc reached: with ten tracks the first gives 28 and the
    // last 100.
    SetProgress(kMagenta, "Schijfinfo en geometrie worden gelezen...",
                20 + (80 * (i + 1)) / trackCount_, 100);
    GoEventsHook(0);
    // ClearDisc may have run while messages were handled. It drops the rows and clears analysing_,
    // so filling on would mix old and new contents.
    if (!analysing_) return false;
  }
  return true;
}

std::string frmDiscDriveExplorer::DiscUpcText() {
  char upc[32] = {};
  if (Engine().QzDiscUPC(handle_, Unit(), upc) != 1) return std::string();
  const std::string code = StripAtNull(std::string_view(upc, sizeof upc));
  // Leading blanks are dropped, and a code of blanks alone counts as none, so no empty "UPC:" is
  // shown.
  const std::size_t first = code.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : code.substr(first);
}

// Gives the ISRC for an audio track and the volume text for a data track. An empty result means
// that there is nothing to add or that reading failed; neither stops the list from being filled.
std::string frmDiscDriveExplorer::TrackExtraText(int index, int start, int mode) {
  if (mode == kModeAudio) {
    if (!Settings().ShowUpcIsrc) return std::string();
    char isrc[32] = {};
    if (Engine().QzTrackISRC(handle_, Unit(), index, isrc) != 1) return std::string();
    const std::string code = StripAtNull(std::string_view(isrc, sizeof isrc));
    return code.empty() ? std::string() : "ISRC: " + code;
  }
  if (mode != kModeData1 && mode != kModeData2) return std::string();
  if (Engine().QzReadOpen(handle_, Unit(), index, kSpeedMax) <= 0) return std::string();
  // Room for a full raw sector of 2352 bytes.
  std::vector<std::uint8_t> sector(2352);
  std::string text;
  // On an ISO 9660 track the volume descriptors begin at sector 16, hence start + 16. For
  // kModeData2 the text is looked for from byte 8 of the block, otherwise from byte 0.
  if (Engine().QzReadBlocks(handle_, Unit(), index, start + 16, 1, sector.data()) > 0)
    text = IsoVolumeText(sector.data(), sector.size(), mode == kModeData2 ? 8 : 0);
  // Runs whether or not the read succeeded, so a successful QzReadOpen is always paired with a
  // close.
  Engine().QzReadClose(handle_, Unit(), index, kSpeedMax);
  return text;
}

// The CD-Text read from the disc, shown row by row beside the list's disc
// and tracks (its sessions have none).
void frmDiscDriveExplorer::btnCDText_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::int32_t read = Engine().QzCDTextRead(handle_, Unit());
  QApplication::restoreOverrideCursor();
  if (!CheckEngineResult(read)) return;
  // The engine writes into these buffers directly, so they have their full size beforehand and are
  // cut at the first null afterwards.
  std::string lists[3] = {std::string(5000, '\0'), std::string(5000, '\0'),
                          std::string(5000, '\0')};
  Engine().QzCDTextGet(handle_, Unit(), lists[0].data(), lists[1].data(), lists[2].data());
  for (std::string& list : lists) TrimAtNull(list);
  // The titles decide: without them the disc counts as having no CD-Text, and the other two lists
  // are not looked at.
  if (lists[0].empty()) {
    ShowMessage("Deze CD bevat geen CD-tekstinformatie.", MbIconInformation);
    return;
  }
  std::vector<CdTextViewRow> rows;
  for (int row = 0; row < lvwDisc->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = lvwDisc->topLevelItem(row);
    const std::string key = item->data(0, kKeyRole).toString().toStdString();
    // Session keys end in S. They are skipped before a line is popped, so the first line goes to
    // the disc and the following ones to the tracks in order.
    if (!key.empty() && key.back() == 'S') continue;
    CdTextViewRow text;
    text.name = key == "DISC" ? "Schijf" : "  " + key.substr(0, 2);
    text.icon = item->data(0, kIconRole).toInt();
    text.title = PopLine(lists[0]);
    text.performer = PopLine(lists[1]);
    text.composer = PopLine(lists[2]);
    rows.push_back(text);
  }
  frmCDTextShow dialog(rows, this);
  dialog.exec();
}

// Empties the display and disables what needs a disc, but leaves the status text and discState_ to
// the caller. Clearing analysing_ also tells a FillDiscList still at work to give up.
void frmDiscDriveExplorer::ClearDisc() {
  SetProgress(0, "", 0, 0);
  lblSerialNumberStr->hide();
  lblSerialNumber->hide();
  lvwDisc->clear();
  ShowDiscPicture(kDiscTypeNone, 0, 0);
  btnPrint->setEnabled(false);
  btnCloseSession->setEnabled(false);
  btnCDText->setEnabled(false);
  analysing_ = false;
  cmbExtractType->setEnabled(false);
}

void frmDiscDriveExplorer::ShowDiscPicture(int discType, int rewriteSpeed,
                                           std::int64_t usedSectors) {
  // A new pixmap has undefined contents, so DrawDiscPicture has to paint all of it, for
  // kDiscTypeNone as well.
  QPixmap picture(pctDisc->size());
  DrawDiscPicture(picture, discType, rewriteSpeed, usedSectors);
  pctDisc->setPixmap(picture);
}

bool frmDiscDriveExplorer::FormatAllowsExtractType() const {
  // Both ends are included: 209 and 217 are refused, 208 and 218 allowed.
  return !InRange(format_, 209, 217) && !InRange(format_, 241, 250);
}

// Needs both a drive that reports a CD-Text level and one of three disc formats.
bool frmDiscDriveExplorer::CdTextAvailable() const {
  return Drives()[drive_].CdTextLevel != 0 && (format_ == 161 || format_ == 162 || format_ == 164);
}

// ---- Opening ------------------------------------------------------------------------

void OpenDiscExplorer(int drive, int paneMode, QWidget* owner) {
  if (!Drives().Has(drive)) return;
  DriveInfo& info = Drives()[drive];
  if (info.UseState == kDriveExplorerOpen && info.Explorer) {
    info.Explorer->raise();
    info.Explorer->activateWindow();
    return;
  }
  // A drive in other use, or needed by a started job, is refused with a beep; the hook, if set,
  // replaces the application's own.
  if (info.UseState != kDriveFree || DriveUsedByStartedJob(drive)) {
    if (JobExecutionHooks().beep)
      JobExecutionHooks().beep(0);
    else
      QApplication::beep();
    return;
  }
  auto* explorer = new frmDiscDriveExplorer(drive, paneMode, owner);
  // Closing deletes the window, and its destructor is what makes the drive free again.
  explorer->setAttribute(Qt::WA_DeleteOnClose);
  info.Explorer = explorer;
  explorer->setModal(false);
  explorer->show();
}

}  // namespace velto
