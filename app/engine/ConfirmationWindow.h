#pragma once
// The recording confirmation: before a job's first recording the operator
// sees the speed chosen and the speed used, the action, the time the job
// should take and the blank in the recorder, and the start button counts
// down from 5, one step a second; at 0 the job starts by itself. A click on
// the window stops the count, so the operator can read at leisure and
// choose Start or Cancel.

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace velto {

struct DriveInfo;

// What the caller hands the confirmation.
struct SpeedConfirmation {
  int slot = 0;
  std::string speedText;           // the job window's cmbSpeed text
  std::int32_t speedCode = 0;      // the speed it writes with
  std::int32_t discType = 0;       // the blank's
  std::int32_t writableStart = 0;  // the blank's used sectors
  std::string actionText;          // the job window's cmbAction text
  std::string jobKindName;         // JobTypeName; "" for none
  std::int32_t estimateSeconds = 0;
};

// The Start command's caption, which the start button takes.
inline constexpr char kStartCaption[] = "S&tart!";

// The texts of the window for an input, the job's first recorder (nullptr
// for none), the underrun setting and the job's recorder count.
struct ConfirmationTexts {
  std::string caption;
  std::string speed;           // lblSpeed
  std::string usedSpeed;       // lblSelSpeed
  std::string burnProof;       // lblBurnProof
  std::string action;          // lblAction
  std::string timeToComplete;  // lblTimeToComplete
  // Off for a recorder whose speed is set only by class: it neither reports
  // the speed it uses nor allows an estimate.
  bool showUsedSpeedAndTime = true;
};
ConfirmationTexts ComposeConfirmation(const SpeedConfirmation& input,
                                      const DriveInfo* firstRecorder, std::int32_t burnProofMode,
                                      std::int32_t recorderCount);

// The count of the start button: each tick shows the next number, from 5
// down to 1, and the tick after 1 starts the job. Stopping puts the plain
// caption back and ends the count.
class ConfirmationCountdown {
public:
  explicit ConfirmationCountdown(std::string startCaption, int count = 5);

  // One tick: true when the job is to start now.
  bool Tick();
  void Stop();
  bool Running() const { return running_; }
  // What the start button shows.
  const std::string& ButtonCaption() const { return buttonCaption_; }

private:
  std::string startCaption_;
  std::string buttonCaption_;
  int count_;
  bool running_ = true;
};

class frmShowSpeed : public QDialog {
  Q_OBJECT

public:
  frmShowSpeed(const SpeedConfirmation& input, QWidget* owner);

  // 1 start, 0 cancelled.
  int Result() const { return result_; }
  const ConfirmationCountdown& Countdown() const { return countdown_; }

  QLabel* lblSpeedCaption = nullptr;
  QLabel* lblSpeed = nullptr;
  QLabel* lblSelSpeedCaption = nullptr;
  QLabel* lblSelSpeed = nullptr;
  QLabel* lblBurnProof = nullptr;
  QLabel* lblActionCaption = nullptr;
  QLabel* lblAction = nullptr;
  QLabel* lblTimeCaption = nullptr;
  QLabel* lblTimeToComplete = nullptr;
  QLabel* pctDisc = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QTimer* tmrTimer = nullptr;

  void tmrTimer_Timer();
  void btnOK_Click();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void CreateControls();
  void ShowTexts(const ConfirmationTexts& texts);
  void DrawDisc();
  void StopCountdown();

  SpeedConfirmation input_;
  ConfirmationCountdown countdown_;
  int result_ = 0;
};

// Shows the confirmation modally over the owner (nullptr: the active
// window): 1 start, 0 cancelled.
int ShowSpeedConfirmation(const SpeedConfirmation& input, QWidget* owner);

}  // namespace velto
