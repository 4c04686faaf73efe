/*
 * Drives the accessory's windows: one error dialog reused for every message, and modal calibration
 * pages whose buttons send frames to the device. The dialog and the code that raises errors share
 * the accessory flags dialogOpen, closeNow and closeWhenClear in M(), read and written under its
 * lock. Calibration moves the arm to a place, then stores that place, so trays must stand right
 * before each move. The printer page leads on to the recorder page unless the host only prints,
 * and the last page parks the arm. The public calibration functions enter through RunOnUiThread,
 * while errors are posted to the dialog's window.
 */
#include "AccessoryDialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <string>

#include "Accessory.h"
#include "Commands.h"
#include "DebugLog.h"
#include "Family.h"
#include "Messages.h"
#include "Module.h"
#include "Recovery.h"
#include "Units.h"
#include "Waits.h"
#include "WatchedErrorDialog.h"
#include "WebLink.h"

namespace velto::robo {
namespace {

using namespace velto::accessory;

constexpr const char* kCalibrationCaption = "QBN-TOP Calibration";
// The device maker's page of firmware updates.
constexpr const char* kFirmwareUpdateLink = "https://www.calvora.example/support/firmware";

// ---- The error dialog (resource 117) ----------------------------------------

class AccessoryErrorDialog : public WatchedErrorDialog {
public:
  AccessoryErrorDialog()
      : WatchedErrorDialog({"117", "", 120, M().mode != HostMode::Sdk, "QBNTopCheckEndMessageThread", true}) {}

protected:
  // Only raises the flag that CloseAsked reports. CheckAccessoryStatus raises the same flag when
  // the error clears, so both ways of closing take one path.
  void AskClose() override {
    std::lock_guard guard(M().lock);
    M().accessory.closeNow = true;
  }
  bool CloseAsked() override {
    std::lock_guard guard(M().lock);
    return M().accessory.closeNow;
  }
  void Closed() override {
    {
      // Both flags fall together under one lock, so no other thread sees a closed dialog with a
      // close request still pending. The block ends before the log line, which needs no lock.
      std::lock_guard guard(M().lock);
      M().accessory.dialogOpen = false;
      M().accessory.closeNow = false;
    }
    Log("QBNTopCheckEndMessageThread returning");
  }
};

// The window is set up at the first call and kept until the process ends. Its second callback
// mirrors the open state into dialogOpen, which lets the queue code test for an open dialog
// without touching the window itself.
ErrorWindow& ErrorWindowOfAccessory() {
  static ErrorWindow window{[] { return new AccessoryErrorDialog; },
                            [](bool open) {
                              std::lock_guard guard(M().lock);
                              M().accessory.dialogOpen = open;
                            },
                            {}};
  return window;
}

// ---- Calibration ---------------------------------------------------------------

// A stable status of the accessory; an empty picker when none came.
bool PickerEmpty() {
  AccessoryStatus status;
  // The short circuit keeps the zeroed bytes of a failed read from being judged. Counting that as
  // empty makes ParkArm skip its drop, while the calibration steps go on to pick.
  return !QBNTopReadStatus(status) || status.PickerEmpty();
}

// Blocks until the status shows the frame performed or the time limit passes; in both cases the
// caller carries on with its next step.
void Verified(const Frame& frame) { QBNTopWriteAndVerify(frame); }
void MoveTo(char place) { Verified(BuildMoveTo(place)); }
void Store(char place) { Verified(accessory::MakeFrame(kOpStore, 0, static_cast<std::uint8_t>(place))); }
// Passing false for remember keeps calibration frames out of the last-sent record that
// PostCommandProcessAutoLoader compares with the status.
void Send(std::uint8_t opcode) { QBNTopWrite(accessory::MakeFrame(opcode), false); }

void MovePrinterTrayTo(char target) {
  UnitStatus status;
  MovePrinterTray(target, status);
}

void UnhookPicker() { SendOpcode(RobotPrinter(), robot::kUnhookPicker); }

int Row(bool top) {
  std::lock_guard guard(M().lock);
  return top ? M().currentRow : M().bottomRow;
}

// The arm back over bin '2', the picker's disc put down there.
void ParkArm() {
  MoveTo('2');
  // The same opcode picks up with an empty picker and puts down with a full one. Without the
  // check, an empty picker would take a disc out of bin 2 here.
  if (!PickerEmpty()) Verified(accessory::MakeFrame(kOpPickDrop));
}

void Complete(const char* text) { ShowBox(kCalibrationCaption, text); }

// A calibration page: a text, its buttons by resource number, and OK (and
// Cancel) below; both end the page.
class CalibrationPage : public QDialog {
public:
  CalibrationPage(const char* resource, const char* caption, const char* text, const char* ok) {
    setObjectName(resource);
    setWindowTitle(caption);
    layout_ = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setMinimumWidth(360);
    layout_->addWidget(label);
    buttons_ = new QVBoxLayout;
    layout_->addLayout(buttons_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* okButton = new QPushButton(ok, this);
    okButton->setObjectName("1");
    okButton->setDefault(true);
    row->addWidget(okButton);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    layout_->addLayout(row);
  }

  void AddCancel() {
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    // The OK row is the last item of layout_, and later buttons go into the nested buttons_
    // layout, so this finds that row however many steps were added before. Adding anything else to
    // layout_ after the constructor would break the cast.
    static_cast<QHBoxLayout*>(layout_->itemAt(layout_->count() - 1)->layout())->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  }

  // A button that runs its step once: it is disabled first.
  void AddStep(const char* resource, const char* text, std::function<void()> step) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(resource);
    buttons_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [button, step = std::move(step)] {
      button->setEnabled(false);
      step();
    });
  }

  // Unlike a step, the button stays enabled, so a menu entry can be chosen again after its dialog
  // has ended.
  void AddAction(const char* resource, const char* text, std::function<void()> action) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(resource);
    buttons_->addWidget(button);
    connect(button, &QPushButton::clicked, this, std::move(action));
  }

private:
  QVBoxLayout* layout_ = nullptr;
  QVBoxLayout* buttons_ = nullptr;
};

void BinStep(char bin) {
  // RunBinsDialog leaves the arm over bin 2, so when bin 1 is the first one pressed, an empty
  // picker takes its disc there. The other bins never pick; they are stored with whatever the
  // picker holds.
  if (bin == '1' && PickerEmpty()) Verified(accessory::MakeFrame(kOpPickDrop));
  MoveTo(bin);
  Store(bin);
}

void RunBinsDialog() {
  CalibrationPage page("135", "Calibrate QBN-TOP - Bin positions",
                       "Calibrate each bin in turn: the arm moves over the bin and keeps its place.", "OK");
  page.AddCancel();
  const char* resources[] = {"1205", "1206", "1207", "1208"};
  const char* names[] = {"Bin 1", "Bin 2", "Bin 3", "Bin 4"};
  for (int i = 0; i < 4; ++i) {
    // For i = 2 this gives '3', the place character the frames use, beside resource "1207" and the
    // label "Bin 3". The lambda copies it because the click comes after the loop variable is gone.
    const char bin = static_cast<char>('1' + i);
    page.AddStep(resources[i], names[i], [bin] { BinStep(bin); });
  }
  MoveTo('2');
  page.exec();
  // Reached after OK and Cancel alike, so the arm goes back to bin 2 and a held disc is put down
  // however the page ends.
  ParkArm();
  Complete("The bin calibration is complete.");
}

void CalibratePrinter() {
  Log("Calibrating Printer");
  // RunPrinterDialog has sent the arm to bin 2 before the page opens, so an empty picker takes its
  // disc from there.
  if (PickerEmpty()) {
    Log("Pick up disc");
    Verified(accessory::MakeFrame(kOpPickDrop));
    Pause(1000);
  }
  if (kPlus) UnhookPicker();
  else MovePrinterTrayTo('O');
  Log("Move Printer Tray out");
  MovePrinterTrayTo('O');
  // The tray has to be out by now, since the arm comes down to the printer's place over it and
  // Store then keeps that place.
  MoveTo(kPrinter);
  Log("Move To Printer");
  Store(kPrinter);
  Log("Calibrate Printer");
}

void CalibrateRecorder(bool top) {
  if (kPlus) UnhookPicker();
  // Calibrating the printer leaves its tray out, so it is drawn in before the arm turns to a
  // recorder.
  MovePrinterTrayTo('I');
  // Calibrating the top drive leaves its tray open. It is closed before the bottom tray opens, so
  // the arm can reach the lower one.
  if (!top) OpenCloseTray(true, Row(true), kTrayClosedEmpty);
  OpenCloseTray(false, Row(top), kTrayOpenEmpty);
  const char place = top ? kTopRecorder : kBottomRecorder;
  MoveTo(place);
  Store(place);
}

void RunRecorderDialog() {
  const char* caption = kPlus ? "Calibrate QBN-TOP - Recorder positions" : "Calibrate QBN-TOP - Recorder position";
  CalibrationPage page(kPlus ? "136" : "134", caption,
                       "Calibrate the recorder positions: the recorder's tray opens and the arm moves over it.",
                       "Finish");
  page.AddCancel();
  if (kPlus) {
    page.AddStep("1204", "Calibrate Top Drive", [] { CalibrateRecorder(true); });
    page.AddStep("1205", "Calibrate Bottom Drive", [] { CalibrateRecorder(false); });
  } else {
    page.AddStep("1206", "Calibrate Drive", [] { CalibrateRecorder(true); });
  }
  page.exec();
  ParkArm();
  // The bottom tray is still open if its drive was the last one calibrated; it is closed only
  // after ParkArm has moved the arm away.
  if (kPlus) OpenCloseTray(true, Row(false), kTrayClosedEmpty);
  Complete("The calibration sequence is complete.");
}

void RunPrinterDialog() {
  CalibrationPage page(kPlus ? "137" : "133", "Calibrate QBN-TOP - Printer position",
                       "Calibrate the printer position: the printer tray moves out and the arm moves over it.",
                       "Next -->");
  page.AddCancel();
  page.AddStep("1203", "Calibrate Printer", [] { CalibratePrinter(); });
  // The Plus build waits until the arm is shown over bin 2 before the page opens; the other only
  // sends the frame.
  if (kPlus) MoveTo('2');
  else QBNTopWrite(BuildMoveTo('2'), false);
  page.exec();
  // With no recorder page to follow, this branch parks the arm and reports the end itself;
  // otherwise RunRecorderDialog does both.
  if (M().mode == HostMode::PrintOnly) {
    ParkArm();
    Complete("The calibration sequence is complete.");
    return;
  }
  RunRecorderDialog();
}

void LastDiscCalibration() {
  if (ShowBox("Last Disc Calibration",
              "Make sure that the QBN-TOP has EXACTLY 1 disc in each of the four bins.\nClick OK to start the "
              "calibration.",
              Buttons::OkCancel) == Reply::Ok)
    Send(kOpLastDisc);
}

void BinCalibration() {
  if (ShowBox("Bin Calibration",
              "NOTE: You should only perform a bin calibration if the QBN-TOP is not picking well from the "
              "bins.\nClick OK to start the calibration.",
              Buttons::OkCancel) == Reply::Ok)
    RunBinsDialog();
}

void FactoryDefaults() {
  if (ShowBox("Factory Defaults",
              "WARNING: This will reset all the calibration values of the QBN-TOP to their factory "
              "defaults.\nClick OK to continue",
              Buttons::OkCancel) != Reply::Ok)
    return;
  Send(kOpFactoryDefaults);
  // Gives the unit a second to take the defaults before the reset frame follows.
  Pause(1000);
  Send(kOpFactoryReset);
  ShowBox("Factory Defaults", "Factory Defaults Restored.");
}

void RunMenu() {
  // Resource numbers depend on the build: "133" is this menu with kPlus but the printer page
  // without it, and "136" is the recorder page with kPlus but this menu without it. Code that
  // finds a page by its object name must allow for that.
  CalibrationPage page(kPlus ? "133" : "136", kPlus ? "Calibrate QBN-TOP" : "Calibrate QBN-TOP ",
                       "Choose what to calibrate.", "OK");
  page.AddAction("1206", "Last Disc calibration", [] { LastDiscCalibration(); });
  page.AddAction("1207", "Bin positions", [] { BinCalibration(); });
  page.AddAction("1208", "Printer/Recorder positions", [] { RunPrinterDialog(); });
  page.AddAction("1209", "Reset to Factory Defaults", [] { FactoryDefaults(); });
  page.exec();
}

void RunFirmwareNotice() {
  CalibrationPage page(kPlus ? "138" : "137", "NOTICE",
                       "The firmware of the Media Courier is older than the QBN-TOP needs.\nUpdate the firmware "
                       "before you use the QBN-TOP.",
                       "OK");
  page.AddCancel();
  // Capturing the page by reference holds because the button can be clicked only while exec below
  // keeps the page alive.
  page.AddAction("1208", "Get Firmware Update", [&page] {
    OpenWebLink(kFirmwareUpdateLink);
    page.accept();
  });
  page.exec();
}

}  // namespace

void ShowFirmwareNotice() { RunOnUiThread([] { RunFirmwareNotice(); }); }

void ShowAccessoryError(int messageId, bool closeWhenClear) {
  Module& m = M();
  // As the robot's error dialog: an aborted job's errors open no dialog.
  if (m.quiet || m.jobAborted) return;
  {
    std::lock_guard guard(m.lock);
    m.accessory.messageId = messageId;
    // A close request left from an earlier dialog must not shut the new one. While a dialog is
    // still open the request is kept, so a new message does not cancel it.
    if (!m.accessory.dialogOpen) m.accessory.closeNow = false;
    m.accessory.closeWhenClear = closeWhenClear;
    m.accessory.dialogOpen = true;
  }
  // Posted after the guard's block has ended, because the window's callbacks take the same lock.
  PostErrorMessage(ErrorWindowOfAccessory(), messageId);
}

void ShowAccessoryCalibration() { RunOnUiThread([] { RunMenu(); }); }

void ShowAccessoryCalibrationWizard() { RunOnUiThread([] { RunPrinterDialog(); }); }

bool AccessoryErrorShown() { return ErrorWindowShown(ErrorWindowOfAccessory()); }

std::string AccessoryErrorText() { return ErrorWindowText(ErrorWindowOfAccessory()); }

}  // namespace velto::robo
