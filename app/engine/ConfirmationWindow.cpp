/*
 * Runs the modal window that stands between the start command and the recording.
 * ShowSpeedConfirmation creates it; the constructor builds the controls, fills them from
 * ComposeConfirmation and starts a timer whose ticks drive ConfirmationCountdown. When the count
 * runs out, the timer handler calls the same routine as a click on the start button, so both ways
 * end alike. The result stays 0 until that routine sets it, which makes every other way of closing
 * a cancel.
 */
#include "ConfirmationWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "DiscPicture.h"
#include "DriveNames.h"
#include "JobSlots.h"
#include "SpeedCombo.h"
#include "WriteSpeed.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionPictures.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/MainLayout.h"
#include "app/shell/MessageBoxLayout.h"
#include "app/shell/NumberFormat.h"
#include "app/shell/SizeFormat.h"
#include "common/Clock.h"

namespace velto {
namespace {

// The window's design, in twips.
constexpr int kClientWidth = 6330;
constexpr int kClientHeight = 2100;
constexpr int kDiscLeft = 120;
constexpr int kDiscTop = 120;
constexpr int kDiscSize = 1560;
constexpr int kCaptionLeft = 1800;
constexpr int kCaptionWidth = 2880;
constexpr int kValueLeft = 4740;
constexpr int kValueWidth = 1470;
// Narrow because lblBurnProof follows on the same row: it starts at 4740 + 480 = 5220 and runs to
// the window's right edge, 1110 twips wide.
constexpr int kUsedSpeedWidth = 480;
constexpr int kRowTop = 120;
// Four rows start at 120, 420, 720 and 1020. The step must stay above kRowHeight, and the last row
// ends at 1305, clear of the buttons at 1590.
constexpr int kRowStep = 300;
constexpr int kRowHeight = 285;
constexpr int kButtonTop = 1590;
constexpr int kButtonWidth = 1440;
constexpr int kButtonHeight = 375;
constexpr int kOkLeft = 3180;
constexpr int kCancelLeft = 4770;

constexpr int kTickMs = 1000;
constexpr int kSectorsPerSecond = 75;

QString Text(const std::string& text) { return QString::fromStdString(text); }

QLabel* NewLabel(QWidget* parent, const char* name, const char* text = "") {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  // Job texts are shown literally, even if they contain something that looks like markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Mode 1 shows the name for any number of recorders, mode 2 only for a single one; other modes
// leave it out.
bool ShowsLinkTech(std::int32_t burnProofMode, std::int32_t recorderCount) {
  return burnProofMode == 1 || (burnProofMode == 2 && recorderCount == 1);
}

// The job's first recorder and its recorder count.
std::pair<const DriveInfo*, std::int32_t> FirstRecorderOf(int slot) {
  if (!Jobs().IsSlot(slot)) return {nullptr, 0};
  const JobRecord& record = Jobs().Record(slot);
  const int first = record.Recorders[0];
  // The pointer refers into the drive table and is not owned. A first recorder that is no drive
  // gives nullptr, but the count is still returned.
  const DriveInfo* drive = IsDrive(first) ? &Drives()[first] : nullptr;
  return {drive, record.RecorderCount};
}

}  // namespace

// Reads no settings or job state itself; the caller passes them in. With firstRecorder null there
// is no technology name, and the used speed and time stay visible.
ConfirmationTexts ComposeConfirmation(const SpeedConfirmation& input,
                                      const DriveInfo* firstRecorder, std::int32_t burnProofMode,
                                      std::int32_t recorderCount) {
  ConfirmationTexts texts;
  texts.caption = "Bevestiging";
  if (!input.jobKindName.empty()) texts.caption += " - " + input.jobKindName;
  texts.speed = input.speedText;
  texts.usedSpeed = FormatNumber(static_cast<double>(input.speedCode), "0x");
  if (firstRecorder && ShowsLinkTech(burnProofMode, recorderCount)) {
    const std::string name = LinkTechName(firstRecorder->LinkTech);
    // An unnamed technology leaves the label empty instead of showing bare brackets.
    if (!name.empty()) texts.burnProof = "(" + name + ")";
  }
  texts.action = input.actionText;
  texts.showUsedSpeedAndTime = !(firstRecorder && firstRecorder->Model == kModelSpeedClassesOnly);
  // Widened before multiplying, since 30,000,000 seconds would give 2,250,000,000 sectors, more
  // than an int32 holds. The clamp below caps such values and turns a negative estimate into 0.
  const std::int64_t sectors = static_cast<std::int64_t>(input.estimateSeconds) * kSectorsPerSecond;
  texts.timeToComplete = FormatSectorsAsMinSec(
      static_cast<std::int32_t>(std::clamp<std::int64_t>(sectors, 0, INT32_MAX)));
  return texts;
}

// --- The count ---

ConfirmationCountdown::ConfirmationCountdown(std::string startCaption, int count)
    : startCaption_(std::move(startCaption)), buttonCaption_(startCaption_), count_(count) {}

// From 5, five ticks show (5) to (1) and the sixth returns true. The constructor of the window
// makes the first tick itself, so the start comes five timer intervals after opening.
bool ConfirmationCountdown::Tick() {
  if (!running_) return false;
  if (count_ <= 0) {
    // Cleared so that true is returned once; later ticks return false.
    running_ = false;
    return true;
  }
  buttonCaption_ = startCaption_ + " (" + std::to_string(count_) + ")";
  --count_;
  return false;
}

// The count is final: nothing sets running_ again, so later ticks leave the plain caption alone.
void ConfirmationCountdown::Stop() {
  running_ = false;
  buttonCaption_ = startCaption_;
}

// --- The window ---

frmShowSpeed::frmShowSpeed(const SpeedConfirmation& input, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      input_(input),
      countdown_(kStartCaption) {
  setObjectName(QStringLiteral("frmShowSpeed"));
  setFixedSize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));
  setWindowIcon(ApplicationIcon());
  CreateControls();
  ApplyUiFont(this);
  const auto [firstRecorder, recorderCount] = FirstRecorderOf(input_.slot);
  ShowTexts(ComposeConfirmation(input_, firstRecorder, Settings().BurnProofMode, recorderCount));
  btnOK->setProperty("tag", QString::fromUtf8(kStartCaption));
  // A negative interval is not valid for a QTimer, hence the floor of 0.
  tmrTimer->start(static_cast<int>(std::max<std::int64_t>(ScaledMs(kTickMs), 0)));
  // Makes the first tick by hand so the disc and the number 5 appear at once instead of after the
  // first interval. It needs the controls and their texts in place.
  tmrTimer_Timer();
}

void frmShowSpeed::CreateControls() {
  pctDisc = NewLabel(this, "pctDisc");
  PlaceInTwips(pctDisc, kDiscLeft, kDiscTop, kDiscSize, kDiscSize);
  // Holds the address of the member pointer so the loop below can store each new label in it; the
  // array order is the row order from the top.
  struct Caption {
    QLabel** label;
    const char* name;
    const char* text;
  };
  const std::array<Caption, 4> captions{{
      {&lblSpeedCaption, "lblSpeedCaption", "Geselecteerde snelheid:"},
      {&lblSelSpeedCaption, "lblSelSpeedCaption", "Gebruikte snelheid:"},
      {&lblActionCaption, "lblActionCaption", "Actie:"},
      {&lblTimeCaption, "lblTimeCaption", "Geschatte benodigde tijd voor voltooien:"},
  }};
  int top = kRowTop;
  for (const Caption& caption : captions) {
    *caption.label = NewLabel(this, caption.name, caption.text);
    PlaceInTwips(*caption.label, kCaptionLeft, top, kCaptionWidth, kRowHeight);
    top += kRowStep;
  }
  lblSpeed = NewLabel(this, "lblSpeed");
  PlaceInTwips(lblSpeed, kValueLeft, kRowTop, kValueWidth, kRowHeight);
  lblSelSpeed = NewLabel(this, "lblSelSpeed");
  PlaceInTwips(lblSelSpeed, kValueLeft, kRowTop + kRowStep, kUsedSpeedWidth, kRowHeight);
  lblBurnProof = NewLabel(this, "lblBurnProof");
  PlaceInTwips(lblBurnProof, kValueLeft + kUsedSpeedWidth, kRowTop + kRowStep,
               kClientWidth - kValueLeft - kUsedSpeedWidth, kRowHeight);
  lblAction = NewLabel(this, "lblAction");
  PlaceInTwips(lblAction, kValueLeft, kRowTop + 2 * kRowStep, kValueWidth, kRowHeight);
  lblTimeToComplete = NewLabel(this, "lblTimeToComplete");
  PlaceInTwips(lblTimeToComplete, kValueLeft, kRowTop + 3 * kRowStep, kValueWidth, kRowHeight);

  btnOK = new QPushButton(QString::fromUtf8(kStartCaption), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Enter starts the job without waiting for the count.
  btnOK->setDefault(true);
  PlaceInTwips(btnOK, kOkLeft, kButtonTop, kButtonWidth, kButtonHeight);
  btnCancel = new QPushButton(QStringLiteral("Annuleren"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  PlaceInTwips(btnCancel, kCancelLeft, kButtonTop, kButtonWidth, kButtonHeight);
  connect(btnOK, &QPushButton::clicked, this, &frmShowSpeed::btnOK_Click);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  tmrTimer = new QTimer(this);
  tmrTimer->setObjectName(QStringLiteral("tmrTimer"));
  connect(tmrTimer, &QTimer::timeout, this, &frmShowSpeed::tmrTimer_Timer);
  // Stops the timer however the dialog ends, so no tick reaches a closed window that still exists.
  connect(this, &QDialog::finished, tmrTimer, &QTimer::stop);

  // A click anywhere on the window holds the count.
  for (QLabel* label : findChildren<QLabel*>()) label->installEventFilter(this);
}

void frmShowSpeed::ShowTexts(const ConfirmationTexts& texts) {
  setWindowTitle(Text(texts.caption));
  lblSpeed->setText(Text(texts.speed));
  lblSelSpeed->setText(Text(texts.usedSpeed));
  lblBurnProof->setText(Text(texts.burnProof));
  lblAction->setText(Text(texts.action));
  lblTimeToComplete->setText(Text(texts.timeToComplete));
  // The captions are hidden together with their values, so no caption stands alone.
  for (QLabel* label : {lblSelSpeedCaption, lblSelSpeed, lblTimeCaption, lblTimeToComplete})
    label->setVisible(texts.showUsedSpeedAndTime);
}

// Runs on each timer tick. The picture takes its size from the label, so CreateControls must have
// run first.
void frmShowSpeed::DrawDisc() {
  QPixmap picture(pctDisc->size());
  DrawDiscPicture(picture, input_.discType, 0, input_.writableStart);
  pctDisc->setPixmap(picture);
}

void frmShowSpeed::tmrTimer_Timer() {
  DrawDisc();
  if (countdown_.Tick()) {
    // Returns straight after starting, as the dialog is already closing and the caption no longer
    // matters.
    btnOK_Click();
    return;
  }
  btnOK->setText(Text(countdown_.ButtonCaption()));
}

void frmShowSpeed::btnOK_Click() {
  // Set before accept(), which ends the modal loop after which Result() is read.
  result_ = 1;
  accept();
}

void frmShowSpeed::StopCountdown() {
  // Makes repeated clicks harmless, including a press that reaches both the event filter and
  // mousePressEvent.
  if (!countdown_.Running()) return;
  tmrTimer->stop();
  countdown_.Stop();
  btnOK->setText(Text(countdown_.ButtonCaption()));
}

bool frmShowSpeed::eventFilter(QObject* watched, QEvent* event) {
  // Only the labels carry this filter, so pressing a button does not hold the count. The event is
  // passed on, not swallowed.
  if (event->type() == QEvent::MouseButtonPress) StopCountdown();
  return QDialog::eventFilter(watched, event);
}

// Catches presses on the bare window between the controls.
void frmShowSpeed::mousePressEvent(QMouseEvent* event) {
  StopCountdown();
  QDialog::mousePressEvent(event);
}

int ShowSpeedConfirmation(const SpeedConfirmation& input, QWidget* owner) {
  // Without an owner the window the operator works in holds it, so it is
  // centred there and stays out of the task bar.
  frmShowSpeed window(input, owner ? owner : QApplication::activeWindow());
  // Blocks until the window closes; the window lives on the stack, so its result is read before it
  // is destroyed.
  window.exec();
  return window.Result();
}

}  // namespace velto
