#pragma once
// The eraser: makes the rewritable discs in one or more drives blank, quickly
// or fully, with one engine call for all of them. It waits until every drive
// is ready with an erasable disc, shows a bar driven by a time estimate,
// marks each drive's status in the drive list, keeps packet-writing software
// off the drives while it works, and closes itself when done.

#include <QDialog>

#include <cstdint>
#include <vector>

class QLabel;
class QTimer;

namespace velto {

class ProgressBox;

constexpr int kEraseQuick = 1;
constexpr int kEraseFull = 2;

// The expected time of a whole erase in milliseconds: the disc type's
// seconds at single speed divided by the speed, plus 8 seconds for a quick
// erase.
std::int64_t EraseExpectedMs(int discType, int mode, int speed);

class frmErase : public QDialog {
  Q_OBJECT

public:
  frmErase(int mode, std::vector<int> drives, QWidget* owner);
  ~frmErase() override;

  // 1 when every drive was erased without error.
  int Result() const { return result_; }
  std::int64_t ExpectedMs() const { return expectedMs_; }

  QLabel* pctIcon = nullptr;
  QLabel* lblTargetDrive = nullptr;
  QLabel* lblSpeed = nullptr;
  ProgressBox* pgrPlus = nullptr;
  QTimer* tmrTimer = nullptr;

  void tmrTimer_Timer();

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override {}

private:
  void CreateControls();
  void Prepare();
  bool SuspendForErase();
  bool WaitForErasableDiscs();
  bool ReadinessPass();
  void StartErase();
  void FollowErase();
  void End();

  int mode_;
  std::vector<int> drives_;
  std::vector<std::int32_t> units_;
  std::int64_t elapsedMs_ = 0;
  std::int64_t expectedMs_ = 0;
  int speed_ = 0;
  int highestSpeed_ = 0;
  int lastDiscType_ = 0;
  int result_ = 0;
  bool suspended_ = false;
  bool reserved_ = false;
  bool ended_ = false;
};

// Shows the eraser modally over the owner for the drives; its result (1
// success).
int ShowEraser(int mode, const std::vector<int>& drives, QWidget* owner);

}  // namespace velto
