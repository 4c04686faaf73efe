/*
 * Sets up and ends the session that the worker and recovery tests run in. The constructor prepares
 * the driver files and the fake robot; Start then fills the module's INI, chooses the publisher
 * and initialises the module, and the destructor ends it. INI access and the log go through files
 * in the test's own data folder.
 */
#include "RoboSession.h"

#include <fstream>
#include <iterator>

#include "EventWait.h"
#include "common/DataFolder.h"
#include "platform/win/Profile.h"

namespace velto::testing {

RoboSession::RoboSession() {
  printer = robo::kPlus ? "Media Courier PLUS" : "Media Courier DUO";
  robot.printerName = printer;
  robot.driverDirectory = data.Folder().Path() + "/drivers";
  data.Folder().Write("drivers/3/CT_MCPlus.ini", "[settings]\r\nColorSpits=638\r\nBlackSpits=400\r\n");
  data.Folder().Write("drivers/3/" + printer + ".ini", "[settings]\r\nWarnLevelColor=1\r\nWarnLevelBlack=1\r\n");
  robot.Change([](FakeRobotState& s) {
    if (!robo::kPlus) {
      s.blockSize = 90;
      s.duo = true;
    }
  });
  // A simple robot: every frame is taken at once; a quick pick finds nothing,
  // clearing the error clears it.
  robot.OnCommand([](FakeRobotState& s, std::uint8_t op) {
    s.lastOpcode = op;
    if (op == 0x9A) s.error = 0x04;
    if (op == 0x09) s.error = 0;
  });
}

RoboSession::~RoboSession() {
  // Comes before QzRobo_End, so that no status read is still held while the module ends.
  robot.ReleaseStatusReads();  // a test that failed while holding them
  char state[23];
  QzRobo_End(state);
}

void RoboSession::FillIni() {
  const std::string ini = DataPath(printer + "_CFG.ini");
  win::WritePrivateProfileString("SETTINGS", "Printer", printer.c_str(), ini);
  win::WritePrivateProfileString("SETTINGS", "Show SureThing Question", "0", ini);
  win::WritePrivateProfileString("SETTINGS", "Drive1Serial", "SER1004", ini);
  win::WritePrivateProfileString("SETTINGS", "Drive2Serial", "SER1005", ini);
}

bool RoboSession::Choose() {
  FillIni();
  return QzRobo_Services(0, 500) == 1;
}

int RoboSession::Start(const char* recorders) {
  // -1 tells a failed choice from an Init that reports no recorders.
  if (!Choose()) return -1;
  return QzRobo_Init(1, 0, "VeltoDVD", "", recorders, map, sets, model);
}

std::string RoboSession::Ini(const char* key) {
  return win::ReadProfileString(DataPath(printer + "_CFG.ini"), "SETTINGS", key);
}

void RoboSession::SetIni(const char* key, const char* value) {
  win::WritePrivateProfileString("SETTINGS", key, value, DataPath(printer + "_CFG.ini"));
}

// The answer 2 means still moving. If the wait gives up first, that 2 is what the caller gets.
int RoboSession::WaitForMove(int unit) {
  int answer = 0;
  RunEventsUntil([&] {
    answer = QzRobo_CheckMoveDisc(unit);
    return answer != 2;
  });
  return answer;
}

// Gives an empty string when no log has been written.
std::string RoboSession::Log() {
  std::ifstream file(DataPath(printer + "_DEBUG.dbg"), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

}  // namespace velto::testing
