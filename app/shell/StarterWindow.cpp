/*
 * Builds the job picker and turns mouse events on its picture labels into a chosen job.
 * eventFilter finds the entry of the watched label and hands the event to Hover or MousePress. A
 * left click stores the code in chosen_ and ends the dialog; ShowStarterWindow then has RunChosen
 * start the job. A right click stores the code in remembered_ instead, which the menu commands
 * read. entries_ is filled in the constructor and must not change afterwards, because captured_
 * points into it.
 */
#include "StarterWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "AppSettings.h"
#include "EditionConfig.h"
#include "InterfaceFont.h"
#include "OutsidePrograms.h"
#include "ThemeIcons.h"
#include "VisitWindow.h"

namespace velto {
namespace {

constexpr int kRestingPoints = 10;
constexpr int kHoverPoints = 13;
constexpr int kPictureSize = 48;
// Stored when the box is cleared. The constructor takes 0 alone as "do not show".
constexpr std::int16_t kShowAgain = -1;

// The flag behind StarterOpen: set at the end of the constructor and cleared by the destructor, so
// a hidden starter still counts as open.
bool& OpenFlag() {
  static bool open = false;
  return open;
}

// A picture of the program's own, for names the icon theme lacks.
void DrawDisc(QPainter& painter) {
  // Coordinates suit the 16 by 16 canvas of DrawnIcon: the disc runs from 1.5 to 14.5 and the hole
  // from 6 to 10, both centred on 8.
  painter.setPen(QPen(QColor(60, 60, 60), 1));
  painter.setBrush(QColor(180, 200, 230));
  painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(6, 6, 4, 4));
}

QPixmap MakerLogo() {
  QPixmap logo(160, 36);
  // A new pixmap has undefined content, and the corners outside the rounded rectangle are not
  // painted later.
  logo.fill(Qt::transparent);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(11, 79, 138));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(logo.rect().adjusted(0, 0, -1, -1), 6, 6);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(18);
  painter.setFont(font);
  painter.drawText(logo.rect(), Qt::AlignCenter, QString::fromStdString(Edition().Company()));
  return logo;
}

void SetPoints(QLabel* label, int points, bool bold) {
  QFont font = label->font();
  font.setPointSize(points);
  font.setBold(bold);
  label->setFont(font);
}

}  // namespace

// The open and help codes and the initial -1 give "", which GetHelpCommand takes as nothing to
// open.
std::string StarterHelpPage(int code) {
  switch (code) {
    case kStarterCopy:
      return "DisctoDiscJob.html";
    case kStarterStream:
      return "StreamJob.html";
    case kStarterImage:
      return "DiscImageJob.html";
    case kStarterData:
      return "DataJob.html";
    case kStarterAudio:
      return "AudioJob.html";
    default:
      return "";
  }
}

bool StarterOpen() { return OpenFlag(); }

// Returns a reference to a static, so a replacement holds for later starters too. A replacement
// must return after the menu is done with, as exec does, because MousePress hides the image action
// right after the call.
std::function<void(QMenu&, const QPoint&)>& frmStarter::MenuPopup() {
  static std::function<void(QMenu&, const QPoint&)> popup = [](QMenu& menu, const QPoint& at) {
    menu.exec(at);
  };
  return popup;
}

frmStarter::frmStarter(StarterServices services, QWidget* owner)
    : QDialog(owner), services_(std::move(services)) {
  setObjectName("frmStarter");
  setWindowTitle("VeltoDVD Starter");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  ApplyUiFont(this);
  // The caption comes from services_, as the parameter has been moved from. The order of these
  // calls sets the order of the columns, and help must stay last because the bottom row takes
  // entries_.back().
  AddEntry(kStarterCopy, "CopyJobPict", "media-optical-copy", services_.copyJobCaption,
           "Maak kopieën van een eerder gebrande CD/DVD.");
  AddEntry(kStarterStream, "StreamJobPict", "media-playlist-play", "Stream-taak",
           "Maak kopieën van meerdere eerder gebrande CD/DVD’s.");
  AddEntry(kStarterImage, "ImageJobPict", "application-x-cd-image", "Beeldtaak",
           "Brand een image bestand (.iso, .dcp) naar CD/DVD. Druk op de rechtermuisknop om een "
           "image van een bestaande CD/DVD te creëren.");
  AddEntry(kStarterData, "DataJobPict", "media-optical-data", "Gegevenstaak",
           "Brand data vanaf de harde schijf voor het maken van een data CD/DVD.");
  AddEntry(kStarterAudio, "AudioJobPict", "media-optical-audio", "Audiotaak",
           "Brand audio bestanden\u00A0 (.wma, .wav, .mp3) voor het maken van een audio CD.");
  AddEntry(kStarterOpen, "OpenJobPict", "document-open", "Open een opgeslagen taak",
           "Open een eerder opgeslagen VeltoDVD taak.");
  AddEntry(kStarterHelp, "GetHelpPict", "help-contents", "Get Help", nullptr);

  lblDescription =
      new QLabel(QString::fromUtf8(
                     "Gelieve een taak te kiezen die u wenst uit te voeren of klik op ‘Help’\u00A0"
                     "om voorbeelden van elke taaksoort te zien.  Middels een rechterklik op "
                     "een icoon worden de mogelijkheden binnen die taak zichtbaar..."),
                 this);
  lblDescription->setObjectName("lblDescription");
  lblDescription->setWordWrap(true);
  chkStarterNoShow = new QCheckBox("Niet opnieuw tonen", this);
  chkStarterNoShow->setObjectName("chkStarterNoShow");
  // Ticked before the signal is connected, so loading the setting does not run the handler that
  // writes it.
  chkStarterNoShow->setChecked(Settings().ShowStarter == 0);
  // The setting changes with the box at once, however the starter is closed afterwards.
  connect(chkStarterNoShow, &QCheckBox::toggled, this,
          [](bool checked) { Settings().ShowStarter = checked ? 0 : kShowAgain; });
  CalvoraLogo = new QLabel(this);
  CalvoraLogo->setObjectName("CalvoraLogo");
  CalvoraLogo->setPixmap(MakerLogo());
  CalvoraLogo->setCursor(Qt::PointingHandCursor);
  CalvoraLogo->installEventFilter(this);

  mnuJob = new QMenu("Job", this);
  mnuJob->setObjectName("mnuJob");
  mnuStarterStartJob = mnuJob->addAction("Start Job...");
  mnuStarterStartJob->setObjectName("mnuStarterStartJob");
  mnuStarterBuildDCP = mnuJob->addAction("Disc-Capsule van een bestaande CD/DVD maken...");
  mnuStarterBuildDCP->setObjectName("mnuStarterBuildDCP");
  // Stays hidden except while MousePress pops the menu up for the image picture.
  mnuStarterBuildDCP->setVisible(false);
  mnuStarterGetHelp = mnuJob->addAction("Get Help...");
  mnuStarterGetHelp->setObjectName("mnuStarterGetHelp");
  connect(mnuStarterStartJob, &QAction::triggered, this, [this] { StartJobCommand(); });
  connect(mnuStarterGetHelp, &QAction::triggered, this, [this] { GetHelpCommand(); });
  connect(mnuStarterBuildDCP, &QAction::triggered, this, [this] {
    // The starter stays open here and passes itself on as the window to show over.
    if (services_.buildMasterImage) services_.buildMasterImage(this);
  });

  auto* grid = new QGridLayout;
  int column = 0;
  for (const Entry& entry : entries_) {
    // Help takes no column, so the six other entries fill columns 0 to 5.
    if (entry.code == kStarterHelp) continue;
    grid->addWidget(entry.picture, 0, column, Qt::AlignHCenter);
    grid->addWidget(entry.caption, 1, column, Qt::AlignHCenter);
    ++column;
  }
  auto* tips = new QVBoxLayout;
  // Hidden widgets take no room in a layout, so the tip being shown appears in the same place
  // whichever picture it belongs to.
  for (const Entry& entry : entries_)
    if (entry.tip) tips->addWidget(entry.tip);
  const Entry& help = entries_.back();
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(help.picture);
  bottom->addWidget(help.caption);
  bottom->addStretch();
  bottom->addWidget(chkStarterNoShow);
  bottom->addWidget(CalvoraLogo);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblDescription);
  layout->addLayout(grid);
  layout->addLayout(tips);
  layout->addStretch();
  layout->addLayout(bottom);
  setMinimumWidth(720);
  OpenFlag() = true;
}

frmStarter::~frmStarter() { OpenFlag() = false; }

// The label and tip names derive from the picture's: "CopyJobPict" gives "CopyJobLabel" and
// "CopyJobTip". A null tip creates no tip label, so users of entry.tip must test it.
void frmStarter::AddEntry(int code, const char* name, const char* iconName,
                          const std::string& caption, const char* tip) {
  auto* picture = new QLabel(this);
  picture->setObjectName(name);
  // QIcon does not scale a pixmap up, so a small icon stays below 48 pixels and is centred in the
  // 56-pixel label.
  picture->setPixmap(ThemeIcon(iconName, DrawDisc).pixmap(kPictureSize, kPictureSize));
  picture->setFixedSize(kPictureSize + 8, kPictureSize + 8);
  picture->setAlignment(Qt::AlignCenter);
  // Without tracking, moves would arrive only with a button held and hovering would go unnoticed.
  picture->setMouseTracking(true);
  picture->setCursor(Qt::PointingHandCursor);
  picture->installEventFilter(this);
  auto* label = new QLabel(QString::fromStdString(caption), this);
  label->setObjectName(QString(name).replace("Pict", "Label"));
  SetPoints(label, kRestingPoints, false);
  QLabel* tipLabel = nullptr;
  if (tip) {
    tipLabel = new QLabel(QString::fromUtf8(tip), this);
    tipLabel->setObjectName(QString(name).replace("Pict", "Tip"));
    tipLabel->setWordWrap(true);
    tipLabel->hide();
  }
  entries_.push_back({code, picture, label, tipLabel});
}

// Gives nullptr for an object that is not one of the pictures, such as a caption; eventFilter then
// leaves the event to QDialog.
const frmStarter::Entry* frmStarter::EntryOf(const QObject* picture) const {
  for (const Entry& entry : entries_)
    if (entry.picture == picture) return &entry;
  return nullptr;
}

// An unused code such as 5 gives nullptr, which Picture, Caption and Tip pass on to their caller.
const frmStarter::Entry* frmStarter::EntryOfCode(int code) const {
  for (const Entry& entry : entries_)
    if (entry.code == code) return &entry;
  return nullptr;
}

QLabel* frmStarter::Picture(int code) const {
  const Entry* entry = EntryOfCode(code);
  return entry ? entry->picture : nullptr;
}

QLabel* frmStarter::Caption(int code) const {
  const Entry* entry = EntryOfCode(code);
  return entry ? entry->caption : nullptr;
}

// Also nullptr for the help picture, which has no tip.
QLabel* frmStarter::Tip(int code) const {
  const Entry* entry = EntryOfCode(code);
  return entry ? entry->tip : nullptr;
}

// Sets fixed sizes, 13 points bold or 10 plain, rather than steps, so repeated calls do not add
// up.
void frmStarter::Highlight(const Entry& entry, bool on) {
  SetPoints(entry.caption, on ? kHoverPoints : kRestingPoints, on);
  if (entry.tip) entry.tip->setVisible(on);
}

// Serves both moves and leaving. A point outside the picture ends the highlight, and captured_ is
// cleared only if it still names this entry.
void frmStarter::Hover(const Entry& entry, const QPoint& at) {
  if (!entry.picture->rect().contains(at)) {
    if (captured_ == &entry) captured_ = nullptr;
    Highlight(entry, false);
    return;
  }
  // Further moves within the same picture need no new fonts or layout.
  if (captured_ == &entry) return;
  // The picture left behind shrinks before this one grows.
  for (const Entry& other : entries_)
    if (&other != &entry) Highlight(other, false);
  captured_ = &entry;
  Highlight(entry, true);
}

// Other buttons, and a right click on the open picture, do nothing.
void frmStarter::MousePress(const Entry& entry, Qt::MouseButton button, const QPoint& global) {
  if (entry.code == kStarterHelp) return;  // the help picture acts on its click
  if (button == Qt::LeftButton) {
    StartJob(entry.code);
    return;
  }
  if (button != Qt::RightButton || entry.code == kStarterOpen) return;
  // Must be set before the popup, since the menu's actions read it while the menu is still
  // running.
  remembered_ = entry.code;
  mnuStarterBuildDCP->setVisible(entry.code == kStarterImage);
  MenuPopup()(*mnuJob, global);
  mnuStarterBuildDCP->setVisible(false);
}

// accept ends exec, and the job itself waits for RunChosen. Closing the starter in another way
// leaves chosen_ at -1.
void frmStarter::StartJob(int code) {
  chosen_ = code;
  accept();
}

// A chosen_ of -1 matches neither branch, so nothing runs. Codes 0 to 4 are handed to newJob as
// menu indexes unchanged, so renumbering them would start other jobs.
void frmStarter::RunChosen() const {
  if (chosen_ == kStarterOpen) {
    if (services_.openJob) services_.openJob();
  } else if (chosen_ >= kStarterCopy && chosen_ <= kStarterAudio) {
    if (services_.newJob) services_.newJob(chosen_);
  }
}

void frmStarter::StartJobCommand() {
  // Refuses the initial -1, for an action triggered before a right click on a picture.
  if ((remembered_ >= kStarterCopy && remembered_ <= kStarterAudio) || remembered_ == kStarterOpen)
    StartJob(remembered_);
}

void frmStarter::GetHelpCommand() {
  const std::string page = StarterHelpPage(remembered_);
  if (!page.empty()) OpenHelpPage(page);
}

// Presses and releases on pictures are consumed by returning true; moves and leaving go on to
// QDialog after Hover has seen them.
bool frmStarter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == CalvoraLogo) {
    if (event->type() == QEvent::MouseButtonRelease) OpenWebLink(Edition().HomeLink());
    return QDialog::eventFilter(watched, event);
  }
  const Entry* entry = EntryOf(watched);
  if (!entry) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
      Hover(*entry, static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::Leave:
      // (-1, -1) lies outside the picture's rectangle, so Hover takes its leaving branch.
      Hover(*entry, QPoint(-1, -1));
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      MousePress(*entry, mouse->button(), mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (entry->code == kStarterHelp &&
          static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        OpenHelpPage("Index.htm");
      return true;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowStarterWindow(StarterServices services, QWidget* owner) {
  frmStarter starter(std::move(services), owner);
  starter.exec();
  // The starter is gone first, so that the job window opens over the main window.
  starter.hide();
  // The starter object still exists here, so StarterOpen gives true while the job's service runs.
  starter.RunChosen();
}

}  // namespace velto
