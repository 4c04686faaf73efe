#pragma once
// frmJobServer: the window of a server job. Besides the frame (speed,
// action, verify, robot set, run toolbar, progress) it holds the server
// folder. Go puts the job into standby, where the window's timer looks into
// the folder every 5 seconds for a ticket (ServerJob.h); once a ticket's job
// runs, the timer steps the job engine as in every job window. The ticket
// brings the copies and the disc face, so the window has neither.

#include "JobWindowBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

class frmJobServer : public JobWindowBase {
  Q_OBJECT

public:
  explicit frmJobServer(int slot, QWidget* parent = nullptr);

  void pctJobIcon_DblClick() override;

  QLabel* lblServerFolder() const { return lblServerFolder_; }
  QLineEdit* txtServerFolder() const { return txtServerFolder_; }
  QPushButton* btnBrowse() const { return btnBrowse_; }

  void btnBrowse_Click();

protected:
  bool ShowsRobotRow() const override;
  void LoadKindControls() override;
  void MoveKindControls(int deltaTwips) override;
  void EnableKindControls(bool enable) override;
  void LayoutKindControls() override;
  void TimerTick() override;

private:
  void txtServerFolder_Change();

  QLabel* lblServerFolder_ = nullptr;
  QLineEdit* txtServerFolder_ = nullptr;
  QPushButton* btnBrowse_ = nullptr;
};

}  // namespace velto
