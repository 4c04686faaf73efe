#pragma once
// The program's start-up and shut-down: decides whether this process may run
// (its libraries beside it, no running instance to hand its command line
// to), reads the settings and the log, starts the engine and the drive
// table, shows the main window and acts on the command line; at the end it
// refuses to close while jobs run, then saves what the next start needs.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "CommandLine.h"
#include "app/shell/LogWindow.h"
#include "app/shell/MainWindow.h"

namespace velto {

class ActivityLog;
class AutoplayShield;
class InstanceServer;
class MediaArrivalWatch;
class RoboticsLink;
class SleepInhibitor;
class SplashScreen;

// What the command line can ask of steps that other parts of the program
// provide; an empty one leaves that form without effect.
struct ProgramCommands {
  std::function<void(const std::string& path)> openJobFile;
  std::function<void(int workspace)> loadWorkspace;
  std::function<void(int kind)> newJob;
  std::function<void(const std::string& path)> openDiscFace;
  std::function<void()> showStarter;
  std::function<void()> showWizard;
  // The main window has been made and is about to load: its commands are
  // connected here.
  std::function<void(frmMain& main)> mainWindowCreated;
};

class Program : public QObject {
public:
  enum class StartResult {
    Running,     // the main window is up
    HandedOver,  // a running instance took the command line
    Ended,       // nothing to do ("." alone), or an error exit
  };

  Program();
  ~Program() override;

  ProgramCommands& Commands() { return commands_; }

  // Runs the start-up for the command line (one text, as the process got it).
  StartResult Start(const std::string& commandLine);

  // Acts on a command line the way a first start does (a second start's
  // hand-over comes here too).
  void ActOnCommandLine(const StartCommand& command, bool firstStart);

  // The closing rules: false keeps the program running.
  bool QueryUnload();
  // Saves the settings, the log and the window places, and ends the engine.
  void Unload();

  frmMain* MainWindow() const { return main_; }
  frmLog* LogWindow() const { return logWindow_; }
  bool DebugMode() const { return debugMode_; }
  // The number passed to the robotics interface: 0 for the first instance.
  int InstanceNumber() const { return instanceNumber_; }
  // The command lines the program acted on, the last one last (for tests).
  const std::vector<std::string>& CommandsActedOn() const { return actedOn_; }

  // Adds an entry to the activity log.
  void LogAdd(int job, int code, const std::string& message);

private:
  bool SupportFilesPresent() const;
  StartResult SettleInstances(const StartCommand& command);
  void CreateMainWindow();
  void RegisterFileTypes() const;
  void LogStartLine();
  // Step 12: connects the robotics interface when it is to be tried.
  enum class RoboticsStart { NotTried, NotConnected, Connected, Fatal };
  RoboticsStart StartRobotics();
  // What the job windows and commands learn of the robot.
  void ShareRoboticsState();
  void ShowStatusPanels();
  void WireHooks();
  void WatchMediaArrivals();
  void ErrorExit();

  ProgramCommands commands_;
  std::unique_ptr<InstanceServer> server_;
  std::unique_ptr<SplashScreen> splash_;
  std::unique_ptr<ActivityLog> log_;
  std::unique_ptr<AutoplayShield> autoplayShield_;
  std::unique_ptr<SleepInhibitor> sleepInhibitor_;
  std::unique_ptr<MediaArrivalWatch> mediaWatch_;
  std::unique_ptr<RoboticsLink> robotics_;
  QPointer<frmMain> main_;
  QPointer<frmLog> logWindow_;
  std::string appFolder_;
  bool debugMode_ = false;
  bool roboticsConnected_ = false;
  bool unloaded_ = false;
  int instanceNumber_ = 0;
  std::vector<std::string> actedOn_;
};

// The text of the access layer in use: "WinASPI", "QzHelper" or "SPTI (Qz Engine)".
std::string AccessLayerText(int accessMode);

}  // namespace velto
