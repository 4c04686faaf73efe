#pragma once
// The module's start and end, its host modes, the robot's version and the
// services the host may call at any time.

#include <cstdint>
#include <string>

#include "Module.h"
#include "common/RoboExports.h"

namespace velto::robo {

struct InitArguments {
  std::int32_t engineHandle = 0;
  std::intptr_t hostWindow = 0;
  std::string hostName;
  std::string savedState;
  const char* recorderList = nullptr;
  char* recorderMap = nullptr;
  char* robotSetList = nullptr;
  char* modelName = nullptr;
};

// The host mode a host name asks for (exact names only).
HostMode ModeOfHost(const std::string& host, bool& quiet);

int Init(const InitArguments& arguments);
int End(char* stateText);
bool GetRoboVersion();
int Services(int mode, int code);
int CheckValidPrint(int mode, const std::string& labelFile);
int GetRoboStatus(std::uint8_t* buffer, int size, int* length, int* kind);
int Options();
int Movements();

constexpr std::size_t kMapTextSize = ROBO_MAP_TEXT_SIZE;
constexpr std::size_t kModelNameSize = ROBO_MODEL_NAME_SIZE;
constexpr std::size_t kStateTextSize = ROBO_STATE_TEXT_SIZE;
using robot::kRoboStateText;

}  // namespace velto::robo
