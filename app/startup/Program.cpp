/*
 * Runs the program from its command line to its orderly end. Start checks the support files,
 * settles with instances already running, builds the main window and log, starts the engine and
 * robotics, and then acts on the command line; a failure on the way returns Ended. Most parts are
 * joined by closures put into program-wide hook tables, so the order of the steps matters: hooks
 * are filled before the window loads, and drives are scanned before robotics starts. QueryUnload
 * decides whether the program may close, and Unload then saves the settings and shuts down. The
 * flag unloaded_ keeps that shutdown from running twice, or at all after a failed start.
 */
#include "Program.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <filesystem>

#include "MainWindowCommands.h"
#include "PendingSteps.h"
#include "RoboticsLink.h"
#include "SingleInstance.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobEngine.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/Robotics.h"
#include "app/editors/JobWindowHost.h"
#include "app/engine/NewJob.h"
#include "app/engine/Trays.h"
#include "app/shell/ActivityLog.h"
#include "app/shell/AppSettings.h"
#include "app/shell/AutoplayShield.h"
#include "app/shell/BusRescan.h"
#include "app/shell/BusyStatus.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/EngineResult.h"
#include "app/shell/EngineStart.h"
#include "app/shell/FileRepairLog.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/LogEventCodes.h"
#include "app/shell/LogFile.h"
#include "app/shell/LogWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OutsidePrograms.h"
#include "app/shell/MediaArrivalWatch.h"
#include "app/shell/MessageBox.h"
#include "app/shell/NumberFormat.h"
#include "app/shell/PacketWritingLock.h"
#include "app/shell/PathText.h"
#include "app/shell/PrinterSelection.h"
#include "app/shell/ScannedDrives.h"
#include "app/shell/SleepInhibitor.h"
#include "utility/WindowHandles.h"
#include "app/shell/SplashWindow.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/TipsWindow.h"
#include "app/shell/UtilityLibrary.h"
#include "app/shell/VisitWindow.h"
#include "app/shell/WildcardMatch.h"
#include "app/shell/WindowHooks.h"
#include "app/tools/DiscFaceEditor.h"
#include "app/tools/RobotLabels.h"
#include "platform/bench/MediaArrivals.h"
#include "utility/QzSub.h"

namespace velto {
namespace {

constexpr std::uint32_t kInformation = 64;  // message box flags
constexpr std::uint32_t kCritical = 16;
constexpr std::uint32_t kOkCancel = 1;
constexpr int kCancel = 2;

constexpr char kSupportLibraryMissing[] =
    "The QzSub.dll support file does not appear installed on this computer. Please re-install the "
    "application.";
constexpr char kEngineMissing[] =
    "The Qz Engine does not appear installed or complete on this computer. Please re-install the "
    "application.";
constexpr char kRoboticsNotLoaded[] =
    "De roboticamodule is niet geladen. Please check the connections.";
constexpr char kJobsRunning[] =
    "U moet alle gestarte taken stoppen voordat u deze actie kunt uitvoeren.";
constexpr char kWinAspiNotice[] =
    "De QzHelper-laag is niet geladen. Deze is mogelijk verwijderd, u hebt ervoor gekozen om met "
    "WinASPI te werken of de toepassing is net geïnstalleerd en de computer is nog niet opnieuw "
    "gestart. Daarom gaan we gebruik maken van WinASPI. Omdat binnen WinASPI de functie voor het "
    "blokkeren van het bestandssysteem niet beschikbaar is, moet u ervoor zorgen dat Bericht bij "
    "automatisch invoegen is uitgeschakeld en dat u niet naar de CD-stations gaat tijdens het "
    "opnemen.";

// The versions the start line reports; the program's own is the project's.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 0;

// Both keys must be down. The keyboard is queried directly because at start-up no key event has
// been handled yet that could have updated Qt's own record of the modifiers.
bool ShiftAndCtrlHeld() {
  const auto held = QGuiApplication::queryKeyboardModifiers();
  return (held & Qt::ShiftModifier) && (held & Qt::ControlModifier);
}

// The error_code overload does not throw on a file system error, so a path that cannot be examined
// counts as missing.
bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

void LetEventsRun(int nominalMs) { UtilityLibrary::Instance().GoEvents(nominalMs); }

}  // namespace

// Only 2 and 3 have names of their own; any other mode, 0 included, reads as SPTI.
std::string AccessLayerText(int accessMode) {
  switch (accessMode) {
    case 3:
      return "WinASPI";
    case 2:
      return "QzHelper";
    default:
      return "SPTI (Qz Engine)";
  }
}

Program::Program() = default;

// Unload runs here only if neither it nor ErrorExit has run before. The shared robotics pointer
// and the repair log's closure are cleared because both refer to this object or its members, which
// are about to go.
Program::~Program() {
  if (!unloaded_ && main_) Unload();
  if (robotics_) SetRobotics(nullptr);
  SetFileRepairLog(nullptr);
}

// The log window is preferred, as it was built on the same log. Before it exists the line goes
// straight to the log, and before CreateMainWindow has made either, the line is dropped.
void Program::LogAdd(int job, int code, const std::string& message) {
  if (logWindow_)
    logWindow_->LogAdd(job, code, message);
  else if (log_)
    log_->Add(job, code, message);
}

// Stops at the first missing library, so the user sees one message at most. The names are appended
// directly to appFolder_, which must therefore end in a separator.
bool Program::SupportFilesPresent() const {
  if (!Exists(appFolder_ + UtilityLibrary::kFileName)) {
    ShowMessage(kSupportLibraryMissing, kCritical);
    return false;
  }
  if (!Exists(appFolder_ + "libQz.so") || !Exists(appFolder_ + "libqzsdkpls.so")) {
    ShowMessage(kEngineMissing, kCritical);
    return false;
  }
  return true;
}

// Decides whether this process goes on. With nothing running, a bring-to-front command has no
// window to raise and ends at once. Otherwise the command goes to the first running instance,
// except when this start has no command and robot windows are open: then a further instance is
// allowed. With two such windows found, instanceNumber_ becomes 2.
Program::StartResult Program::SettleInstances(const StartCommand& command) {
  const std::vector<RunningInstance> running = FindRunningInstances();
  if (running.empty()) {
    if (command.kind == StartCommand::Kind::BringToFront) return StartResult::Ended;
  } else {
    // The trailing star matches any text after PLUS. StartRobotics sets such a caption once the
    // robot has answered, so an instance without a connected robot is not counted.
    const std::string robotCaption = Edition().Title() + " for Media Courier PLUS*";
    int robotInstances = 0;
    for (const RunningInstance& instance : running)
      if (MatchesWildcard(instance.caption, robotCaption, kCaseSensitive)) ++robotInstances;
    if (command.kind != StartCommand::Kind::None || robotInstances == 0) {
      if (HandOverCommand(running.front().index, command.text)) return StartResult::HandedOver;
      // The running instance does not answer: rather than lose the command,
      // this process goes on and acts on it itself.
    } else {
      instanceNumber_ = robotInstances;
    }
  }
  // The server listens from here on, but its caption and command handler are set only at the end
  // of Start, when there is a finished window to act on.
  server_ = std::make_unique<InstanceServer>();
  server_->Listen(FirstFreeInstanceIndex());
  return StartResult::Running;
}

// Builds the main window and log in a fixed order: the hooks and the menu commands are in place
// before Load runs, and the log exists before the window that shows it. Needs the settings loaded,
// since the log window takes its limit, grid lines and place from them.
void Program::CreateMainWindow() {
  main_ = new frmMain();
  main_->setProperty(QZSUB_WINDOW_CLASS_PROPERTY, QStringLiteral(QZSUB_MAIN_WINDOW_CLASS));
  WireHooks();
  if (commands_.mainWindowCreated) commands_.mainWindowCreated(*main_);
  main_->Load(debugMode_);
  log_ = std::make_unique<ActivityLog>();
  logWindow_ = new frmLog(*log_, main_);
  HookWindow(logWindow_, HookedWindow::ActivityLog);
  logWindow_->SetLogLimit(Settings().LogLimit);
  logWindow_->SetGridLines(Settings().GridLines != 0);
  logWindow_->PlaceWindow(Settings().LogWindowPlace);
  logWindow_->SetShowLogCommand([this] { main_->ToggleLog(); });
  main_->SetLogWindow(logWindow_);
  logWindow_->LogLoad(LogFilePath());
  // From here engine errors, job steps and file repairs all end in LogAdd, and so in the log
  // window. This comes after LogLoad, so new lines join the log already read from disk.
  SetEngineErrorLog(
      [this](int job, int code, const std::string& text) { LogAdd(job, code, text); });
  JobExecutionHooks().logAdd = [this](int job, int code, const std::string& text) {
    LogAdd(job, code, text);
  };
  SetFileRepairLog([this](const std::string& text) { LogAdd(0, LogFileRepaired, text); });
  JobExecutionHooks().logSave = [this] {
    if (logWindow_) logWindow_->LogSave(LogFilePath());
  };
  JobEngineState().debugMode = debugMode_;
  MainWindowCommandExecutionHooks().printerSetup = [this] {
    RunPrinterSetup(main_, Settings().PrinterName,
                    [](QWidget* owner, int mode, std::string& names, std::string& deviceMode) {
                      return UtilityLibrary::Instance().PrinterSetup(owner, mode, names,
                                                                     deviceMode);
                    });
  };
  InstallPendingStepNotices();
  // An editor command set by the caller is kept; only an empty one gets the notice, so opening a
  // disc face is never silently ignored.
  if (!commands_.openDiscFace)
    commands_.openDiscFace = [](const std::string&) { TellNotAvailable("De Disc Face-editor"); };
}

// Fills the hooks of windows, message boxes and the main window. The shield and the inhibitor are
// made first because the host receives bare pointers to them; this object keeps ownership, so they
// must stay alive while windows are hooked.
void Program::WireHooks() {
  frmMain& main = *main_;
  autoplayShield_ = std::make_unique<AutoplayShield>();
  autoplayShield_->SetStateListener([this](bool on) {
    if (main_) main_->SetAutorunShieldPanel(on);
  });
  // Queued jobs count as well as active ones: with 0 active and 1 queued the sum is 1 and the test
  // holds, so the wait between two jobs is covered too.
  sleepInhibitor_ =
      std::make_unique<SleepInhibitor>([] { return CountActiveJobs() + CountQueuedJobs() > 0; });
  WindowHookHost host;
  host.sleepInhibitor = sleepInhibitor_.get();
  host.autoplayShield = autoplayShield_.get();
  // Parsed like a command line but acted on as a later start, so the main window is raised and no
  // tip or driver notice follows.
  host.openJobFile = [this](const std::string& path) {
    ActOnCommandLine(ParseCommandLine(path, Edition().OffersDiscFaceEditor()), false);
  };
  host.debugMode = debugMode_;
  SetWindowHookHost(host);

  MessageBoxHost boxHost;
  // Asked anew for each box: an active wizard with a window owns it, otherwise the main window
  // does. A box owned by the main window could end up behind the wizard.
  boxHost.owner = [this]() -> QWidget* {
    const auto& wizardWindow = MainCommandExecutionHooks().wizardWindow;
    if (WizardIsActive() && wizardWindow)
      if (QWidget* wizard = wizardWindow()) return wizard;
    return main_;
  };
  // A minimised main window is restored and pending events are run before the box is hooked, so
  // the box does not open over a hidden owner. The closed hook undoes the HookWindow call made
  // here.
  boxHost.opening = [this](QWidget* box) {
    if (main_ && main_->isMinimized()) main_->showNormal();
    LetEventsRun(0);
    HookWindow(box, HookedWindow::MessageBox);
  };
  boxHost.closed = [](QWidget* box) { UnhookWindow(box); };
  SetMessageBoxHost(boxHost);

  main.Hooks().hookWindow = [](frmMain& window) { HookWindow(&window, HookedWindow::MainWindow); };
  main.Hooks().setAudioCdAutoplay = [this](int mode) { autoplayShield_->SetAudioCdAutoplay(mode); };
  main.Hooks().queryUnload = [this] { return QueryUnload(); };
}

void Program::WatchMediaArrivals() {
  // Told at the main window as a device arrival, so that its hook raises
  // the autoplay shield as it does for any arrival.
  mediaWatch_ = std::make_unique<MediaArrivalWatch>(
      bench::BenchFolder(), QDBusConnection::systemBus(), [this] {
        if (!main_) return;
        DeviceArrivalEvent arrival;
        QCoreApplication::sendEvent(main_, &arrival);
      });
}

void Program::RegisterFileTypes() const {
  UtilityLibrary& library = UtilityLibrary::Instance();
  // Both parts are quoted so that paths with spaces stay whole. With the program in /opt/my apps/
  // the command reads "/opt/my apps/VeltoDVD" "%1", where %1 stands for the opened file.
  const std::string command = "\"" + appFolder_ + "VeltoDVD\" \"%1\"";
  const std::string& shortTitle = Edition().ShortTitle();
  library.ExtensionReg(".qzj", "Dravik.Velto20", shortTitle + " Job", command,
                       appFolder_ + "libQzSub.so,0");
  if (Edition().OffersDiscFaces())
    library.ExtensionReg(".qzf", "Dravik.DiscFace", shortTitle + " Disc Face", command,
                         appFolder_ + "libQzSub.so,1");
}

// Needs the finished bus scan, because the access mode and engine version are part of the line.
// The revision is padded to three digits, so 1, 0 and 0 give Build 1.0.000.
void Program::LogStartLine() {
  const std::string build = FormatText3(
      "Build %1.%2.%3", std::to_string(kVersionMajor), std::to_string(kVersionMinor),
      QStringLiteral("%1").arg(kVersionRevision, 3, 10, QLatin1Char('0')).toStdString());
  const std::string line = Edition().Title() + " " + build + " - " +
                           UtilityLibrary::Instance().OSTypeText() + " - " +
                           AccessLayerText(Drives().AccessMode) + " - " + EngineVersionLine();
  LogAdd(0, LogProgramStarted, line);
}

// Tries the robot only when the library is there, the edition wants it and at least one recorder
// was found. The link stays in place after a failed connection; roboticsConnected_, not robotics_,
// tells whether a robot answered.
Program::RoboticsStart Program::StartRobotics() {
  const std::string library = appFolder_ + "libRobo.so";
  if (!Exists(library) || !Edition().TriesRobotics() || Drives().RecorderCount() == 0)
    return RoboticsStart::NotTried;
  robotics_ = std::make_unique<RoboticsLink>(library, Drives().ProgramHandle,
                                             qzsub::WindowHandle(main_));
  SetRobotics(robotics_.get());
  const int answer =
      robotics_->Start(Drives(), Edition().Title(), instanceNumber_, Settings().RobotState);
  // The fatal code is tested before the sign, so that whatever its value it is not taken for a
  // plain missing connection, which lets the start go on.
  if (answer == kRoboticsFatal) return RoboticsStart::Fatal;
  if (answer <= 0) return RoboticsStart::NotConnected;
  roboticsConnected_ = true;
  ShareRoboticsState();
  main_->setWindowTitle(QString::fromStdString(Edition().Title() + " for " + robotics_->RobotName()));
  LogAdd(0, LogRoboticsConnected, "Roboticamodule aangesloten - " + robotics_->RobotName());
  return RoboticsStart::Connected;
}

// Copies the robot's state into the job windows' host once, at connection; only
// robotPrinterPresent asks the link again on each call. The closures hold the bare link, so they
// may be called only while robotics_ lives.
void Program::ShareRoboticsState() {
  RoboticsLink* link = robotics_.get();
  JobWindowHost& jobs = JobWindowServices();
  jobs.roboticsLoaded = link->Connected();
  jobs.robotSetList = link->RobotSetList();
  jobs.robotPrinterAvailable = link->PrinterPresent();
  jobs.checkValidPrint = [link](int unitId, int mode, int robotSet, std::string& path,
                                const std::string& extra, int printCounter) {
    // An empty disc-face text names nothing to print, whatever the robot's
    // module answers for a file it cannot find.
    if (path.empty()) return 0;
    return CheckRobotLabelFile(link, unitId, mode, robotSet, path, extra, printCounter);
  };
  // The main window's check takes fewer arguments than the job windows': the mode is fixed to
  // recorded discs and the extra text is empty, after which both use the same routine.
  MainWindowCommandExecutionHooks().checkValidPrint = [link](int unitId, int robotSet,
                                                            std::string& path, int printCounter) {
    return CheckRobotLabelFile(link, unitId, kRobotPrintRecorded, robotSet, path, "",
                               printCounter);
  };
  MainCommandExecutionHooks().robotPrinterPresent = [link] {
    return link->Connected() && link->PrinterPresent();
  };
}

void Program::ShowStatusPanels() {
  main_->ShowLed("btbIdle");
  main_->StatusPanel(4)->setText(
      QString::fromStdString(AccessLayerText(Drives().AccessMode) + "  "));
  // Starts at 0, so the panel reads UIT if the call leaves the value untouched.
  std::int32_t autorun = 0;
  UtilityLibrary::Instance().DriveSettingNT(false, autorun);
  main_->StatusPanel(5)->setText(
      QString::fromStdString(std::string(autorun == 0 ? "Bericht bij automatisch invoegen UIT"
                                                      : "Bericht bij automatisch invoegen AAN") +
                             "  "));
  // ApplyOptionsAtOnce writes this same panel after the options dialog; the wording and the two
  // trailing spaces must stay alike in both places.
  main_->StatusPanel(6)->setText(QString::fromStdString(
      std::string(Settings().AutorunShield == 1 ? "Afscherming Autorun AAN"
                                                : "Afscherming Autorun UIT") +
      "  "));
}

// Gives up a start halfway. Clearing queryUnload keeps the closing window from asking about jobs
// or writing an end line, and the flag below makes Unload return at once, also when the destructor
// runs. The engine is not ended here; a caller that has started it does so first.
void Program::ErrorExit() {
  if (main_) {
    UnhookWindow(main_);
    if (logWindow_) UnhookWindow(logWindow_);
    main_->Hooks().queryUnload = nullptr;
    main_->deleteLater();
  }
  unloaded_ = true;  // nothing is saved
}

Program::StartResult Program::Start(const std::string& commandLine) {
  // 1. Who we are and how we were started.
  debugMode_ = ShiftAndCtrlHeld();
  appFolder_ = AppFolder();
  // Relative paths the user types (a job file on the command line) are the
  // program folder's, wherever the program was started from.
  QDir::setCurrent(QString::fromStdString(appFolder_));
  QCoreApplication::setApplicationName(QString::fromStdString(Edition().Title()));
  QCoreApplication::setApplicationVersion(
      QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision));
  InitUiFont();
  ChooseProgramLocale();
  // 2. The libraries the program cannot run without.
  if (!SupportFilesPresent()) return StartResult::Ended;
  // 3. One program per user: hand the command line over, or go on.
  const StartCommand command = ParseCommandLine(commandLine, Edition().OffersDiscFaceEditor());
  if (const StartResult settled = SettleInstances(command); settled != StartResult::Running)
    return settled;
  // 4-6. Settings, splash, main window and log.
  LoadSettings();
  ++Settings().StartCount;
  // The count has just been raised, so the visit window comes at starts 1, 11, 21 and so on: a
  // stored 10 becomes 11, and 11 % 10 is 1.
  if (Edition().ShortTitle() == "CD Paragon" && Settings().StartCount % 10 == 1)
    ShowMirelVisit(nullptr);
  splash_ = std::make_unique<SplashScreen>();
  splash_->Show("Bezig met initialiseren...");
  CreateMainWindow();
  // 7. Four free job slots.
  Jobs().ResetAll();
  // 8. File types.
  RegisterFileTypes();
  // 9. The engine and the drive table.
  EngineStartHost engineHost;
  engineHost.debugMode = debugMode_;
  engineHost.showSplashLine = [this](const std::string& text) { splash_->ShowProgress(text); };
  engineHost.letEventsRun = LetEventsRun;
  // When this fails only the windows are cleared away; every later failure in Start also has to
  // call EndEngine, before ErrorExit.
  if (!InitEngineAndScanBuses(ProgramEngine(), Drives(), false, engineHost)) {
    ErrorExit();
    return StartResult::Ended;
  }
  // The closure reads the drive table at each call, so letters changed by a rescan are picked up
  // without setting it again. Drives without a letter are left out.
  SetPacketWritingDrives([] {
    std::vector<int> letters;
    for (int drive = 0; drive < Drives().DriveCount(); ++drive)
      if (Drives()[drive].HasLetter()) letters.push_back(Drives()[drive].Letter);
    return letters;
  });
  WatchMediaArrivals();
  // 10. The start line of the log.
  LogStartLine();
  // 11. Almost there.
  splash_->ShowProgress("Bijna gereed...");
  if (!debugMode_) LetEventsRun(500);
  splash_->Close();
  // 12-13. Robotics.
  const RoboticsStart robotics = StartRobotics();
  if (robotics == RoboticsStart::Fatal) {
    EndEngine(ProgramEngine(), Drives());
    ErrorExit();
    return StartResult::Ended;
  }
  const bool roboticsTried = robotics != RoboticsStart::NotTried;
  // Reached both when robotics was not tried and when the robot did not answer. An edition that
  // needs the robot ends either way, but the message appears only if nothing was tried. Debug mode
  // passes over both tests and goes on without a robot.
  if (!roboticsConnected_) {
    if (!debugMode_ && Edition().RoboticsFailureEndsProgram()) {
      if (!roboticsTried) ShowMessage(kRoboticsNotLoaded, kInformation);
      EndEngine(ProgramEngine(), Drives());
      ErrorExit();
      return StartResult::Ended;
    }
    // The flags are joined to 64 | 1 = 65, an information box with OK and Cancel. OK goes on with
    // the robot's toolbar, commands and menu hidden.
    if (!debugMode_ && Edition().RoboticsFailureAsksUser() && !roboticsTried &&
        ShowMessage(kRoboticsNotLoaded, kInformation | kOkCancel) == kCancel) {
      EndEngine(ProgramEngine(), Drives());
      ErrorExit();
      return StartResult::Ended;
    }
    main_->tbRobo->setVisible(false);
    for (const char* name : {"mnuViewToolbarRobo", "btbStreamJob", "btbServerJob"})
      if (QAction* action = main_->Action(name)) action->setVisible(false);
    for (const int index : {1, 6})
      if (QAction* action = main_->Action("mnuNewJob", index)) action->setVisible(false);
    if (QMenu* robot = main_->Menu("mnuRobo")) robot->menuAction()->setVisible(false);
  }
  // 14-16. The drives, the status bar, and the window.
  ShowScannedDrives(*main_, Drives());
  ShowStatusPanels();
  RescanHost rescan;
  rescan.openJobCount = [] { return CountOpenJobs(); };
  rescan.closeAllJobs = [] { CloseAllJobs(); };
  rescan.engineStart = engineHost;
  // The rescan reuses the start-up's engine host, but the splash window is closed by now, so its
  // progress line must not be called again.
  rescan.engineStart.showSplashLine = nullptr;
  rescan.robotics = robotics_.get();
  ConnectRescanCommand(*main_, rescan);
  // Goes through the menu command, so a rescan asked for by a job takes the same path as one
  // chosen by the user. Without a window or command nothing happens.
  JobExecutionHooks().rescanBuses = [this] {
    if (QAction* rescanCommand = main_ ? main_->Action("mnuToolsReScan") : nullptr)
      rescanCommand->trigger();
  };
  main_->show();
  // 17. The starter, then a breath for the interface.
  if (command.kind == StartCommand::Kind::None && Settings().ShowStarter != 0 &&
      commands_.showStarter)
    commands_.showStarter();
  LetEventsRun(0);
  // The start-up's lines are kept even if the program never ends in order
  // (the command line and the tips below may wait on the user).
  if (logWindow_) logWindow_->LogSave(LogFilePath());
  // 18-20. The command line, tips and the drive-layer notice.
  ActOnCommandLine(command, true);
  // A second start may hand its command line over from now on.
  server_->SetCaption(
      [this] { return main_ ? main_->windowTitle().toStdString() : std::string(); });
  server_->SetReady([this](const std::string& text) {
    ActOnCommandLine(ParseCommandLine(text, Edition().OffersDiscFaceEditor()), false);
  });
  return StartResult::Running;
}

// Serves the first start as well as commands arriving later. A later one first brings the window
// forward, and beeps if that was all it asked; only the first start goes on to tips and the driver
// notice. A command whose hook is unset has no effect.
void Program::ActOnCommandLine(const StartCommand& command, bool firstStart) {
  using Kind = StartCommand::Kind;
  if (!command.text.empty()) actedOn_.push_back(command.text);
  if (!firstStart && main_) {
    if (main_->isMinimized()) main_->showNormal();
    main_->raise();
    main_->activateWindow();
    if (command.kind == Kind::BringToFront) QApplication::beep();
  }
  const bool opensSomething = command.kind == Kind::OpenWorkspace ||
                              command.kind == Kind::OpenDiscFace ||
                              command.kind == Kind::OpenJobFile;
  // Lets the interface settle before a file is opened, which may keep it busy; commands without a
  // file do not wait.
  if (opensSomething) LetEventsRun(250);
  switch (command.kind) {
    case Kind::OpenWorkspace:
      if (commands_.loadWorkspace) commands_.loadWorkspace(command.workspace);
      break;
    case Kind::NewVideoCdJob:
      if (commands_.newJob) commands_.newJob(5);
      break;
    case Kind::OpenWizard:
      if (commands_.showWizard) commands_.showWizard();
      break;
    case Kind::OpenDiscFace:
      if (commands_.openDiscFace) commands_.openDiscFace(command.path);
      break;
    case Kind::OpenJobFile:
      if (commands_.openJobFile) commands_.openJobFile(LongPathName(command.path));
      break;
    default:
      break;
  }
  if (!firstStart) return;
  const bool winAspi = Drives().AccessMode == 3;
  const bool explicitCommand = command.kind != Kind::None && command.kind != Kind::BringToFront;
  // A command that opened a job suppresses the tip, but not the WinASPI notice. If the job file
  // failed to open, no job is counted and the tip appears as in a plain start.
  if (explicitCommand && CountOpenJobs() > 0) {
    if (winAspi) ShowMessage(kWinAspiNotice, kInformation);
    return;
  }
  if (Settings().ShowTips != 0) ShowTipOfTheDay(main_);
  if (winAspi) ShowMessage(kWinAspiNotice, kInformation);
}

// Goes from the refusals that change nothing to the steps that ask the user. Running or queued
// jobs refuse outright, while idle ones are closed through the menu command and counted again: if
// 2 were open and the user keeps 1, the program stays. The end line is logged only once nothing
// can refuse any more.
bool Program::QueryUnload() {
  if (TrayCommandRunning()) {
    QApplication::beep();
    return false;
  }
  if (CountActiveJobs() > 0 || CountQueuedJobs() > 0) {
    ShowMessage(kJobsRunning, kInformation);
    return false;
  }
  if (CountOpenJobs() > 0) {
    if (QAction* closeAll = main_->Action("mnuWindowCloseAll")) closeAll->trigger();
    if (CountOpenJobs() > 0) return false;
  }
  // An open disc-face editor asks to save its disc face; Cancel keeps the program.
  if (frmDiscFaceEditor* editor = OpenDiscFaceEditor(); editor && !editor->close()) return false;
  LogAdd(0, LogProgramEnded, Edition().Title() + " Beëindigd");
  if (!debugMode_) LetEventsRun(500);
  return true;
}

void Program::Unload() {
  if (unloaded_ || !main_) return;
  // Set before the work starts, so a second call, such as the destructor's, returns at once.
  unloaded_ = true;
  if (!debugMode_) UnhookWindow(main_);
  AppSettings& settings = Settings();
  // The place is stored only for a window in its normal state. Maximised or minimised, the earlier
  // place is kept, since the present one is not where the window should reopen; minimised is
  // stored as state 0, so it does not come back as an icon.
  if (main_->isMaximized()) {
    settings.MainWindowState = 1;
  } else if (!main_->isMinimized()) {
    settings.MainWindowState = 0;
    settings.MainWindowPlace = main_->PlaceTwips();
  } else {
    settings.MainWindowState = 0;
  }
  settings.DrivePaneWidth = main_->DrivePaneWidthTwips();
  settings.JobListHeight = main_->JobListHeightTwips();
  settings.ExplorerPaneVisible = 0;
  settings.ExplorerPaneAlign = 1;
  // The log window saves the log as it unloads.
  if (logWindow_) {
    UnhookWindow(logWindow_);
    settings.LogWindowPlace = logWindow_->Unload();
  }
  if (robotics_ && robotics_->Connected()) robotics_->End();
  // Comes after the log window's unload, which returns the place to be saved, and after the robot
  // has been ended.
  SaveSettings();
  // The watch goes first, so no new disc arrival can raise the autoplay shield again while its
  // pending restore is run. The engine ends last.
  mediaWatch_.reset();
  if (autoplayShield_) autoplayShield_->RunPendingRestore();
  EndEngine(ProgramEngine(), Drives());
}

}  // namespace velto
