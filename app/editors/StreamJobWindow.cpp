/*
 * Lets the user choose what a stream job does when the input bin runs empty: stop, or ask for a
 * reload and go on. The choice is kept in the job record, written by the click handlers, which
 * loading also calls. Stepping the job is left to a hook in the window services instead of the
 * base window's timer code.
 */
#include "StreamJobWindow.h"

#include <QRadioButton>
#include <QSignalBlocker>

#include "JobFrame.h"
#include "JobWindowHost.h"
#include "app/engine/JobSlots.h"
#include "app/shell/MessageBox.h"

namespace velto {
namespace {

constexpr std::int32_t kStopAtEmptyBin = 0;
constexpr std::int32_t kReloadEmptyBin = 1;

JobWindowTraits StreamTraits() {
  JobWindowTraits traits;
  traits.kind = JobKindStream;
  traits.windowName = "frmJobStream";
  traits.hasCopies = false;
  traits.hasDiscFace = false;
  return traits;
}

}  // namespace

frmJobStream::frmJobStream(int slot, QWidget* parent)
    : JobWindowBase(slot, StreamTraits(), parent) {
  optOnlyTheBin_ = new QRadioButton("V&olledige invoerstack verwerken en vervolgens stoppen", this);
  optOnlyTheBin_->setObjectName("optOnlyTheBin");
  Place(optOnlyTheBin_, 60, kKindAreaTop, 6600, 285);
  optReloadTheBin_ = new QRadioButton(
      "Wa&nneer invoerstack leeg is, bericht voor opnieuw laden weergeven en doorgaan", this);
  optReloadTheBin_->setObjectName("optReloadTheBin");
  // Placed 360 twips below the first button, which is 285 high, so 75 twips remain between them.
  Place(optReloadTheBin_, 60, kKindAreaTop + 360, 6600, 285);
  connect(optOnlyTheBin_, &QRadioButton::clicked, this, [this] { optOnlyTheBin_Click(); });
  connect(optReloadTheBin_, &QRadioButton::clicked, this, [this] { optReloadTheBin_Click(); });
}

bool frmJobStream::ShowsRobotRow() const {
  // Only the robot sets: a stream job prints no disc faces of its own.
  return JobWindowServices().roboticsLoaded && !JobWindowServices().robotSetList.empty();
}

void frmJobStream::LoadKindControls() {
  // Any value other than 0 counts as reload, and the handler stores it back as 1, so a record
  // holding 5 ends up with 1.
  if (Record().StreamBinMode != kStopAtEmptyBin) {
    optReloadTheBin_->setChecked(true);
    // setChecked does not emit clicked, so the handler has to be called here.
    optReloadTheBin_Click();
  } else {
    optOnlyTheBin_->setChecked(true);
    optOnlyTheBin_Click();
  }
}

void frmJobStream::optOnlyTheBin_Click() {
  Record().StreamBinMode = kStopAtEmptyBin;
  MarkJobModified(Slot());
}

void frmJobStream::optReloadTheBin_Click() {
  Record().StreamBinMode = kReloadEmptyBin;
  MarkJobModified(Slot());
}

void frmJobStream::pctJobIcon_DblClick() {
  if (!IsNormalState()) return;
  // The height is measured from the lower of the two buttons, with 180 twips of space beneath it.
  SetSizeTwips(kStandardWidth, BottomTwips(optReloadTheBin_) + 180);
}

void frmJobStream::MoveKindControls(int deltaTwips) {
  MoveByTwips(optOnlyTheBin_, deltaTwips);
  MoveByTwips(optReloadTheBin_, deltaTwips);
}

void frmJobStream::EnableKindControls(bool enable) {
  // Read before the enabled state changes, so that the same button can be checked again below. If
  // neither is checked, the first one is taken.
  QRadioButton* chosen = optReloadTheBin_->isChecked() ? optReloadTheBin_ : optOnlyTheBin_;
  optOnlyTheBin_->setEnabled(enable);
  optReloadTheBin_->setEnabled(enable);
  update();
  // The choice made before the run stays the choice after it.
  const QSignalBlocker block(chosen);
  chosen->setChecked(true);
}

// False lets the closing go on and true stops it. The argument is ignored, as the answer does not
// depend on how the close was started.
bool frmJobStream::AskBeforeClosing(int) {
  // A stream job closes without a save question, from its close box as from
  // Close All; only a queued or running job keeps its window.
  if (JobIsEditable()) return false;
  ShowMessage(kStopJobFirstMessage, MbIconInformation);
  return true;
}

void frmJobStream::TimerTick() {
  // The hook may be unset, in which case a tick does nothing.
  if (JobWindowServices().streamJobTick) JobWindowServices().streamJobTick(Slot());
}

}  // namespace velto
