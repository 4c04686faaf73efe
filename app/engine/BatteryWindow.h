#pragma once
// The battery status of a portable recorder (the drive menu's Battery
// command): the charge as a picture and a bar, the minutes left, the power
// source and whether it charges, read again every three seconds. The bar is
// red while the charge is too low to start a recording.

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>

#include "WriteSpeed.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace velto {

class ProgressBox;

// Colour codes (0x00BBGGRR) of the charge bar.
constexpr std::int32_t kBatteryNoReadingColour = 128 | 192 << 8 | 255 << 16;
constexpr std::int32_t kBatteryCanStartColour = 128 | 255 << 8 | 0 << 16;
constexpr std::int32_t kBatteryTooLowColour = 255 | 64 << 8 | 64 << 16;

// What each control shows for one reading (or none).
struct BatteryDisplay {
  bool showRemaining = false;
  std::string remaining;   // lblEstimRemaining
  int chargePicture = 0;   // imgBattery: 0 none, 1 (almost empty) to 5 (full)
  bool showMains = false;  // imgCharging
  std::int32_t barColour = kBatteryNoReadingColour;
  std::optional<int> barCharge;  // the percentage drawn on the bar; none: an empty bar
  std::string source;            // lblSource
  bool showCharging = false;     // lblCharging
};
BatteryDisplay BatteryDisplayFor(const std::optional<BatteryReading>& reading);

class frmShowBatteryStatus : public QDialog {
  Q_OBJECT

public:
  frmShowBatteryStatus(int drive, const std::string& caption, QWidget* owner);

  // The picture imgBattery shows (0 none).
  int ChargePicture() const { return chargePicture_; }
  void ShowDisplay(const BatteryDisplay& display);

  QLabel* imgBattery = nullptr;
  QLabel* imgCharging = nullptr;
  QLabel* lblEstimRemaining = nullptr;
  ProgressBox* pgrPlus = nullptr;
  QLabel* lblSource = nullptr;
  QLabel* lblCharging = nullptr;
  QGroupBox* fraNote = nullptr;
  QLabel* lblNote = nullptr;
  QPushButton* btnOK = nullptr;
  QTimer* trmTimer = nullptr;

  // Reads the drive's battery and shows it.
  void trmTimer_Timer();

private:
  void CreateControls();

  int drive_;
  int chargePicture_ = 0;
};

// Shows the drive's battery status modally over the owner.
void ShowBatteryStatus(int drive, const std::string& caption, QWidget* owner);

}  // namespace velto
