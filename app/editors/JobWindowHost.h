#pragma once
// What the job windows need of the program around them that is built
// elsewhere: the main window they open in and whose commands their buttons
// run, the robotics state and the disc-face check, the job engine's timer
// step, the file finder and the label programs. Start-up fills it in; a member left empty is
// skipped (a robotics state left alone reads as "no robotics"), so tests set only what they use.

#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;

namespace velto {

class frmMain;

// What the file finder looks for.
constexpr int kFindImages = 1;
constexpr int kFindAudio = 2;
constexpr int kFindVideo = 3;

namespace qz {
class QzEngineClient;
}

struct JobWindowHost {
  // The main window: its document area holds the job windows, and its Start,
  // Pause, Stop, starter and disc-face commands are run by their buttons.
  QPointer<frmMain> main;

  // The robotics interface's answer at its start: whether it runs, the
  // robot sets it reported (one text, fields separated by "|", "," or CR)
  // and whether a robot-served recorder has a disc printer.
  bool roboticsLoaded = false;
  std::string robotSetList;
  bool robotPrinterAvailable = false;
  // Robo_CheckValidPrint: (unit id, mode, robot set, path in/out, extra text,
  // print counter) -> 1 when the robot can print the file.
  std::function<int(int unitId, int mode, int robotSet, std::string& path, const std::string& extra,
                    int printCounter)>
      checkValidPrint;
  // The Discus label program's application path ("" when not registered).
  std::function<std::string()> discusAppPath;
  // The label-program button of a job window.
  std::function<void(int slot)> launchLabeler;

  // One step of a job's run, on its window's timer: the job engine, and the
  // stream job's own loop.
  std::function<void(int slot)> jobEngineTick;
  std::function<void(int slot)> streamJobTick;
  // The file finder in its single-selection mode for image files: the chosen
  // file, nothing when none was chosen.
  std::function<std::optional<std::string>()> findImageFile;
  // The file finder in its multi-selection mode for files of a kind
  // (kFindAudio, kFindVideo): the chosen paths in list order, none when
  // nothing was chosen.
  std::function<std::vector<std::string>(int kind)> findFiles;
  // Shows a modal dialog and gives its result. Unset: the dialog's exec().
  std::function<int(QDialog& dialog)> runDialog;
  // The engine the windows open their handles on. Unset: the program's.
  std::function<qz::QzEngineClient*()> engine;
};

// The host of the running program.
JobWindowHost& JobWindowServices();

// The engine through the host; nullptr while none is loaded (only a program
// whose engine did not start, which opens no job windows, or a test).
qz::QzEngineClient* JobEngine();
// Runs a modal dialog through the host.
int RunJobDialog(QDialog& dialog);

}  // namespace velto
