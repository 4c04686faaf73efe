#pragma once
// The tip of the day: one of 26 tips, the first chosen by the time since
// the system started, then one after the other. Its check box switches the
// window at start-up on or off at once.

#include <QDialog>
#include <QPixmap>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace velto {

constexpr int kTipCount = 26;
// The tips, in order (tip 1 first).
extern const std::array<const char*, kTipCount> kTips;

// Which tip is shown: 1 to 26 once a tip has been shown.
class TipOfTheDay {
public:
  // The index starts at the milliseconds since system start modulo 26; the
  // first tip shown is the one after it.
  explicit TipOfTheDay(std::uint32_t msSinceSystemStart);
  int Index() const { return index_; }
  // Moves on to the next tip (after 26 back to 1) and gives its text.
  const char* Next();
  const char* Text() const;

private:
  int index_;
};

// Milliseconds since the system started, as a 32-bit unsigned number.
std::uint32_t MillisecondsSinceSystemStart();

class frmTip : public QDialog {
  Q_OBJECT

public:
  static constexpr double kBlinkMs = 1000;

  explicit frmTip(QWidget* owner = nullptr,
                  std::uint32_t msSinceSystemStart = MillisecondsSinceSystemStart());

  const TipOfTheDay& Tip() const { return tip_; }
  // Which of the bulb's two pictures shows: true the lit one.
  bool BulbLit() const { return bulbLit_; }

  QLabel* lblHeading = nullptr;
  QLabel* lblTipText = nullptr;
  QLabel* pctBulb = nullptr;
  QCheckBox* chkLoadTipsAtStartup = nullptr;
  QPushButton* cmdNextTip = nullptr;
  QPushButton* cmdOK = nullptr;
  QTimer* tmrBlink = nullptr;

  void cmdNextTip_Click();
  void chkLoadTipsAtStartup_Click();
  void tmrBlink_Timer();

private:
  void BuildControls();
  void Form_Load();

  TipOfTheDay tip_;
  std::array<QPixmap, 2> bulbPictures_;  // unlit, lit
  bool bulbLit_ = true;
};

// Shows the tip window modally over the owner.
void ShowTipOfTheDay(QWidget* owner);

}  // namespace velto
