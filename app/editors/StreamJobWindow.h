#pragma once
// frmJobStream: the window of a stream job, run by a publishing robot from
// its input stack: each master disc is read and the blanks after it are
// recorded with it. The stack decides the number of discs, so the window
// has no copies counter and no disc face; it sets speed, action, verify
// frequency and robot set, and what happens when the input stack runs
// empty. Its timer runs the stream loop.

#include "JobWindowBase.h"

class QRadioButton;

namespace velto {

class frmJobStream : public JobWindowBase {
  Q_OBJECT

public:
  explicit frmJobStream(int slot, QWidget* parent = nullptr);

  void pctJobIcon_DblClick() override;

  QRadioButton* optOnlyTheBin() const { return optOnlyTheBin_; }
  QRadioButton* optReloadTheBin() const { return optReloadTheBin_; }

protected:
  bool ShowsRobotRow() const override;
  void LoadKindControls() override;
  void MoveKindControls(int deltaTwips) override;
  void EnableKindControls(bool enable) override;
  void TimerTick() override;
  bool AskBeforeClosing(int unloadMode) override;

private:
  void optOnlyTheBin_Click();
  void optReloadTheBin_Click();

  QRadioButton* optOnlyTheBin_ = nullptr;
  QRadioButton* optReloadTheBin_ = nullptr;
};

}  // namespace velto
