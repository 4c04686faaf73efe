/*
 * Shows and edits the server folder of one job inside the common job window frame. The folder
 * lives in the job record: loading copies it into the field without signals, and later edits,
 * typed or browsed, go back through the field's change handler, which also marks the job modified.
 * The timer either polls that folder while the job waits for a ticket or hands over to the base
 * window's job stepping.
 */
#include "ServerJobWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

#include "JobFrame.h"
#include "JobWindowHost.h"
#include "app/engine/JobSlots.h"
#include "app/engine/ServerJob.h"
#include "app/shell/TextFields.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

constexpr int kFolderTop = JobWindowBase::kKindAreaTop;
constexpr int kLeastFolderWidth = 3600;

JobWindowTraits ServerTraits() {
  JobWindowTraits traits;
  traits.kind = JobKindServer;
  traits.windowName = "frmJobServer";
  traits.hasCopies = false;
  traits.hasDiscFace = false;
  return traits;
}

}  // namespace

frmJobServer::frmJobServer(int slot, QWidget* parent)
    : JobWindowBase(slot, ServerTraits(), parent) {
  lblServerFolder_ = new QLabel("Server&map:", this);
  lblServerFolder_->setObjectName("lblServerFolder");
  Place(lblServerFolder_, 60, kFolderTop, 4000, 255);
  txtServerFolder_ = new QLineEdit(this);
  txtServerFolder_->setObjectName("txtServerFolder");
  lblServerFolder_->setBuddy(txtServerFolder_);
  // The field ends at 60 + 6000 = 6060, which is where the button starts, so the two touch.
  Place(txtServerFolder_, 60, kFolderTop + 255, 6000, 315);
  btnBrowse_ = new QPushButton("...", this);
  btnBrowse_->setObjectName("btnBrowse");
  btnBrowse_->setToolTip("Bladeren...");
  Place(btnBrowse_, 6060, kFolderTop + 255, 315, 315);
  FollowsWindowSize(txtServerFolder_, kLeastFolderWidth, -1);
  PlacedFromTheEdges(btnBrowse_);
  connect(txtServerFolder_, &QLineEdit::textChanged, this, [this] { txtServerFolder_Change(); });
  connect(btnBrowse_, &QPushButton::clicked, this, [this] { btnBrowse_Click(); });
}

bool frmJobServer::ShowsRobotRow() const {
  // Only the robot sets: the disc face comes with each ticket.
  return JobWindowServices().roboticsLoaded && !JobWindowServices().robotSetList.empty();
}

void frmJobServer::LoadKindControls() {
  // Without the block, loading would run txtServerFolder_Change and mark the job modified though
  // the user changed nothing.
  const QSignalBlocker quiet(txtServerFolder_);
  txtServerFolder_->setText(QString::fromStdString(Record().ServerFolder));
}

void frmJobServer::txtServerFolder_Change() {
  // Text changes are ignored once the window is unloaded or the job can no longer be edited, so
  // the record keeps its folder.
  if (IsUnloaded() || !JobIsEditable()) return;
  Record().ServerFolder = txtServerFolder_->text().toStdString();
  MarkJobModified(Slot());
}

void frmJobServer::btnBrowse_Click() {
  std::string folder;
  const std::int32_t chosen = UtilityLibrary::Instance().ShellGetFolder(this, "Servermap", folder);
  // The window may be unloaded while the folder chooser is open, so this is tested again before
  // the field is touched. Setting the text then stores the folder through the change handler.
  if (IsUnloaded()) return;
  if (chosen > 0) txtServerFolder_->setText(QString::fromStdString(StripAtNull(folder)));
}

void frmJobServer::pctJobIcon_DblClick() {
  if (!IsNormalState()) return;
  SetSizeTwips(kStandardWidth, BottomTwips(txtServerFolder_) + 180);
}

void frmJobServer::MoveKindControls(int deltaTwips) {
  for (QWidget* control : {static_cast<QWidget*>(lblServerFolder_),
                           static_cast<QWidget*>(txtServerFolder_),
                           static_cast<QWidget*>(btnBrowse_)})
    MoveByTwips(control, deltaTwips);
}

void frmJobServer::EnableKindControls(bool enable) {
  txtServerFolder_->setEnabled(enable);
  btnBrowse_->setEnabled(enable);
}

// Fits the field and a square button as high as the field into the inner width, leaving 45 twips
// at the right. With an inner width of 6600, left 60 and height 315, the field gets 6180, and the
// button runs from 6240 to 6555. A window too narrow gives width 0, not a negative one.
void frmJobServer::LayoutKindControls() {
  const int left = LeftTwips(txtServerFolder_);
  const int height = HeightTwips(txtServerFolder_);
  const int width = std::max(0, InnerWidthTwips() - left - height - 45);
  Place(txtServerFolder_, left, TopTwips(txtServerFolder_), width, height);
  Place(btnBrowse_, left + width, TopTwips(txtServerFolder_), height, height);
}

void frmJobServer::TimerTick() {
  // In standby the timer watches the folder; a ticket's job runs as any job.
  if (ServerWaitsForTicket(Slot())) return PollServerFolder(Slot());
  JobWindowBase::TimerTick();
}

}  // namespace velto
