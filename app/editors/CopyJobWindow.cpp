/*
 * Adds the controls of a direct copy to the common job window: the reader and its disc, the choice
 * of a temporary image, and the read speed. LoadKindControls fills them from the job's record;
 * FinishKindLoading then shows the caption, runs the first check and starts the timer. From there
 * on CheckReader runs when the caption changes, on a refresh or on a double click, and
 * checkedCaption_ remembers which caption was checked last. The click handlers write the user's
 * choices straight into Record() and mark the job as modified.
 */
#include "CopyJobWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

#include "app/engine/DiscInfo.h"
#include "JobFrame.h"
#include "JobWindowHost.h"
#include "app/engine/SpeedCombo.h"
#include "app/engine/DriveSelection.h"
#include "app/engine/JobSlots.h"
#include "app/shell/DriveTable.h"

namespace velto {
namespace {

constexpr std::int32_t kReadMedium = 8;
constexpr std::int32_t kReadMin = 1;
constexpr int kReaderWatchMs = 200;
// The panel is wide enough for any window; the layout never resizes it.
constexpr int kPanelWidth = 25000;

constexpr char kCopyDisclaimer[] =
    "De schijf die u gaat kopiëren kan materiaal bevatten dat wordt beschermd door handelsmerken "
    "en auteursrechten. Zorg ervoor dat u geautoriseerd bent of het recht hebt de informatie te "
    "repliceren.";

JobWindowTraits CopyTraits() {
  JobWindowTraits traits;
  traits.kind = JobKindCopy;
  traits.windowName = "frmJobCopy";
  traits.editButtons = {"btbSep1", "btbImage", "btbRefresh"};
  return traits;
}

// The order of these entries is tied to ReadSpeedIndex, which returns positions in this list;
// change both together.
const std::vector<SpeedEntry>& ReadSpeedEntries() {
  static const std::vector<SpeedEntry> entries = {
      {"Max", SpeedMax}, {"Medium", kReadMedium}, {"Min", kReadMin}};
  return entries;
}

// A speed that is neither of the two fixed values falls back to the first entry, Max: 1 gives
// index 2, 8 gives 1, and 4 gives 0.
int ReadSpeedIndex(std::int32_t readSpeed) {
  if (readSpeed == kReadMin) return 2;
  if (readSpeed == kReadMedium) return 1;
  return 0;
}

QString LabelText(const std::string& text) {
  return QString::fromStdString(text).replace("\r\n", "\n");
}

}  // namespace

frmJobCopy::frmJobCopy(int slot, QWidget* parent) : JobWindowBase(slot, CopyTraits(), parent) {
  pctParamContainer_ = new QWidget(this);
  pctParamContainer_->setObjectName("pctParamContainer");
  Place(pctParamContainer_, 0, kKindAreaTop, kPanelWidth, 3000);
  QWidget* panel = pctParamContainer_;

  lblReaderSTring_ = new QLabel("Leesstation:", panel);
  lblReaderSTring_->setObjectName("lblReaderSTring");
  Place(lblReaderSTring_, 60, 0, 1100, 255);
  lblReader_ = new QLabel(panel);
  lblReader_->setObjectName("lblReader");
  Place(lblReader_, 1200, 0, 5400, 255);
  lblReaderStatus_ = new QLabel(panel);
  lblReaderStatus_->setObjectName("lblReaderStatus");
  lblReaderStatus_->setWordWrap(true);
  lblReaderStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblReaderStatus_->setForegroundRole(QPalette::Highlight);
  Place(lblReaderStatus_, 1200, 285, 5400, 480);
  chkViaHD_ = new QCheckBox(
      "Een tijdelijk beeldbestand op de vaste schijf &maken en daarna kopiëren", panel);
  chkViaHD_->setObjectName("chkViaHD");
  Place(chkViaHD_, 60, 825, 6600, 285);
  lblReadSpeed_ = new QLabel("Leessnelheid:", panel);
  lblReadSpeed_->setObjectName("lblReadSpeed");
  Place(lblReadSpeed_, 60, 1215, 1100, 255);
  cmbReadSpeed_ = new QComboBox(panel);
  cmbReadSpeed_->setObjectName("cmbReadSpeed");
  Place(cmbReadSpeed_, 1200, 1170, 1500, 315);
  fraCopyDisclaimer_ = new QGroupBox("Opmerking", panel);
  fraCopyDisclaimer_->setObjectName("fraCopyDisclaimer");
  Place(fraCopyDisclaimer_, 60, 1620, 6600, 1140);
  lblCopyDisclaimer_ = new QLabel(kCopyDisclaimer, fraCopyDisclaimer_);
  lblCopyDisclaimer_->setObjectName("lblCopyDisclaimer");
  lblCopyDisclaimer_->setWordWrap(true);
  Place(lblCopyDisclaimer_, 120, 300, 6360, 780);
  // The notice lies just below the standard size by design.
  OutsideTheStandardSize(fraCopyDisclaimer_);

  // A label has no click signal, so double clicks on these two reach the window through
  // eventFilter.
  lblReader_->installEventFilter(this);
  lblReaderStatus_->installEventFilter(this);
  connect(chkViaHD_, &QCheckBox::toggled, this, [this] { chkViaHD_Click(); });
  connect(cmbReadSpeed_, &QComboBox::currentIndexChanged, this, [this] { cmbReadSpeed_Click(); });
  // A label tells no one of its changes, so the window looks at the caption
  // often enough for the user to see the new disc with the new reader.
  readerWatch_ = new QTimer(this);
  readerWatch_->setInterval(kReaderWatchMs);
  connect(readerWatch_, &QTimer::timeout, this, [this] { WatchReaderCaption(); });
}

void frmJobCopy::LoadKindControls() {
  chkViaHD_->setChecked(IsFlagSet(Record().CopyViaHardDisk));
  {
    // Filling an empty combo box selects its first entry. Without the block, cmbReadSpeed_Click
    // would write that speed into the record before ReadSpeedIndex has read the stored one.
    const QSignalBlocker block(cmbReadSpeed_);
    FillSpeedEntries(cmbReadSpeed_, ReadSpeedEntries());
    cmbReadSpeed_->setCurrentIndex(ReadSpeedIndex(Record().ReadSpeed));
  }
  // Called by hand because the signal was blocked; the record now holds the speed of the entry
  // shown, also where the stored one was not in the list.
  cmbReadSpeed_Click();
  cmbReadSpeed_->setEnabled(chkViaHD_->isChecked());
}

void frmJobCopy::FinishKindLoading() {
  ShowReaderCaption();
  // Must come before the timer starts: it stores the caption, so the first tick sees no change and
  // does not ask for the disc again.
  CheckReader();
  readerWatch_->start();
}

void frmJobCopy::ShowReaderCaption() { velto::ShowReaderCaption(Slot(), lblReader_); }

void frmJobCopy::WatchReaderCaption() {
  if (lblReader_->text() != checkedCaption_) CheckReader();
}

void frmJobCopy::Command_Refresh() {
  ShowReaderCaption();
  if (IsUnloaded()) return;
  CheckReader();
}

void frmJobCopy::CheckReader() {
  if (IsUnloaded()) return;
  // Stored before the disc is asked for, so a reader without a disc, or no engine at all, does not
  // cause a new check on every tick.
  checkedCaption_ = lblReader_->text();
  // A longer reader caption widens the window rather than being cut.
  FitToContents();
  const std::int32_t reader = Record().Reader;
  // Without an engine or a real drive the status line shows this single space and so drops the
  // description of an earlier disc.
  std::string text = " ";
  qz::QzEngineClient* engine = JobEngine();
  if (engine && IsDrive(reader))
    text = GetDiscInfo(*engine, Drives().ProgramHandle, reader, std::string(), true).text;
  const QString shown = LabelText(text);
  if (lblReaderStatus_->text() != shown) lblReaderStatus_->setText(shown);
}

void frmJobCopy::chkViaHD_Click() {
  const bool viaHardDisk = chkViaHD_->isChecked();
  Record().CopyViaHardDisk = viaHardDisk ? FlagOn : FlagOff;
  cmbReadSpeed_->setEnabled(viaHardDisk);
  // Reading straight from the disc runs at the recorders' pace.
  if (!viaHardDisk && cmbReadSpeed_->count() > 0) {
    // Setting index 0 when it is already current sends no signal, so the handler is called
    // directly; in the other case the change of index calls it.
    if (cmbReadSpeed_->currentIndex() == 0)
      cmbReadSpeed_Click();
    else
      cmbReadSpeed_->setCurrentIndex(0);
  }
  MarkJobModified(Slot());
}

void frmJobCopy::cmbReadSpeed_Click() {
  // An empty or just cleared list has index -1 and no speed to store.
  if (cmbReadSpeed_->currentIndex() < 0) return;
  Record().ReadSpeed = GetComboSpeed(cmbReadSpeed_);
  MarkJobModified(Slot());
}

// In the normal state the window returns to its standard width, with a height that ends 30 twips
// above the notice. With the panel at 1000 and the notice at 1620 inside it, that is 2590.
void frmJobCopy::pctJobIcon_DblClick() {
  if (!IsNormalState()) return;
  // The notice lies just outside the standard size, until the user enlarges the window.
  SetSizeTwips(kStandardWidth, TopTwips(pctParamContainer_) + TopTwips(fraCopyDisclaimer_) - 30);
}

// The kind's controls are all children of this panel, so moving it moves them together.
void frmJobCopy::MoveKindControls(int deltaTwips) { MoveByTwips(pctParamContainer_, deltaTwips); }

void frmJobCopy::EnableKindControls(bool enable) {
  chkViaHD_->setEnabled(enable);
  // Enabling the window must not free the speed list while the copy runs straight from the disc.
  cmbReadSpeed_->setEnabled(enable && chkViaHD_->isChecked());
}

bool frmJobCopy::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == lblReader_ || watched == lblReaderStatus_) &&
      event->type() == QEvent::MouseButtonDblClick)
    CheckReader();
  // The double click is passed on after the check, so the base class still sees the event.
  return JobWindowBase::eventFilter(watched, event);
}

}  // namespace velto
