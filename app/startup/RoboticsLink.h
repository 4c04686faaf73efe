#pragma once
// The program's robotics interface: libRobo.so beside the program, loaded
// and all its routines bound by name on the first call. It is
// the RoboticsInterface the jobs call and the RoboticsSession the rescan
// ends and restarts. A library or routine that cannot be found answers 0,
// as a library without a robot does, so the program runs on without robotics.
//
// Every call runs on the user-interface thread.

#include <cstdint>
#include <string>

#include "app/engine/Robotics.h"
#include "app/shell/RoboticsSession.h"
#include "common/RoboExports.h"

namespace velto {

class DriveTable;

// Robo_Init's answer that ends the program.
constexpr int kRoboticsFatal = -2;

class RoboticsLink final : public RoboticsInterface, public RoboticsSession {
public:
  // libraryPath: the library file; engineHandle and mainWindow: what Init
  // hands to the robot's module.
  RoboticsLink(std::string libraryPath, int engineHandle, std::intptr_t mainWindow);
  ~RoboticsLink() override;
  RoboticsLink(const RoboticsLink&) = delete;
  RoboticsLink& operator=(const RoboticsLink&) = delete;

  // Starts the interface: hands over the table's recorders with the title
  // (prefixed by the character of code instance when instance >= 1) and the
  // saved robot state, and on success reads the recorder map into the drives.
  // Gives Robo_Init's answer: kRoboticsFatal, > 0 connected, else not.
  int Start(DriveTable& table, const std::string& title, int instance,
            const std::string& savedState);

  // What the last successful start reported.
  const std::string& RobotName() const { return robotName_; }
  const std::string& RobotSetList() const { return robotSetList_; }
  bool PrinterPresent() const { return printerPresent_; }

  // RoboticsSession: End keeps the returned state in the settings' RobotState.
  bool Connected() const override { return connected_; }
  void End() override;
  bool Restart(DriveTable& table) override;

  // RoboticsInterface.
  int Robo_Init(int engineHandle, std::intptr_t hostWindow, const std::string& hostName,
                const std::string& savedState, const std::string& recorderList,
                std::string& recorderMap, std::string& robotSetList,
                std::string& modelName) override;
  int Robo_End(std::string& stateText) override;
  int Robo_Services(int unitOrMode, int value) override;
  int Robo_JobBeginsOrEnds(const std::vector<std::int32_t>& units, int count, int what) override;
  int Robo_PostMoveDisc(int unit, int action, int robotSet, int mode) override;
  int Robo_CheckMoveDisc(int unit) override;
  int Robo_PostMoveAndPrint(int unit, int request, int robotSet, std::string& discFacePath,
                            const std::string& secondText, int copyNumber) override;
  int Robo_CheckPrinting(int unit) override;
  int Robo_CheckAccumulator(int unit) override;
  int Robo_CheckValidPrint(int unit, int mode, int robotSet, std::string& fileName,
                           const std::string& secondText, int counter) override;
  int Robo_Options() override;
  int Robo_Movements(int unit) override;
  int Robo_GetRoboStatus(unsigned char* buffer, int size, int* length, int* kind) override;

private:
  // The library's routines, each nullptr when the library lacks it.
  struct Routines {
    RoboInitFn init = nullptr;
    RoboEndFn end = nullptr;
    RoboServicesFn services = nullptr;
    RoboJobBeginsOrEndsFn jobBeginsOrEnds = nullptr;
    RoboPostMoveDiscFn postMoveDisc = nullptr;
    RoboCheckMoveDiscFn checkMoveDisc = nullptr;
    RoboPostMoveAndPrintFn postMoveAndPrint = nullptr;
    RoboCheckPrintingFn checkPrinting = nullptr;
    RoboCheckAccumulatorFn checkAccumulator = nullptr;
    RoboCheckValidPrintFn checkValidPrint = nullptr;
    RoboOptionsFn options = nullptr;
    RoboMovementsFn movements = nullptr;
    RoboGetRoboStatusFn getRoboStatus = nullptr;
  };
  // Loads the library on the first call and binds every routine then.
  const Routines& Bound();
  template <typename Fn>
  void Bind(const char* name, Fn& routine);

  std::string libraryPath_;
  int engineHandle_;
  std::intptr_t mainWindow_;
  std::string title_;
  void* library_ = nullptr;
  Routines routines_;
  bool libraryTried_ = false;
  bool connected_ = false;
  std::string robotName_;
  std::string robotSetList_;
  bool printerPresent_ = false;
};

}  // namespace velto
