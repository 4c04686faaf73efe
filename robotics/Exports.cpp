// The module's 13 exports: each checks that the module is started, then
// hands over to the routine that does the work.

#include <cstring>
#include <string>

#include "Lifecycle.h"
#include "Module.h"
#include "Moves.h"
#include "QzRobo.h"

using namespace velto::robo;

namespace {

// Upper bound for reading the host's label path, which need not be terminated within that many
// bytes.
constexpr std::size_t kLabelFileSize = ROBO_PATH_SIZE;

// Gate of the exports below: before Init has succeeded in starting the module they return 0
// without calling their routine.
bool Started() { return M().initialised; }

// A null pointer becomes an empty string, as std::string must not be built from null.
std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" {

// Has no check for a started module, since this call starts it. The host name and saved state are
// copied; the list, the map and the other buffers are handed on as the host's own pointers, null
// included.
QZROBO_API int32_t QzRobo_Init(int32_t engineHandle, intptr_t hostWindow, const char* hostName,
                               const char* savedState, const char* recorderList, char* recorderMap,
                               char* robotSetList, char* modelName) {
  InitArguments arguments;
  arguments.engineHandle = engineHandle;
  arguments.hostWindow = hostWindow;
  arguments.hostName = Text(hostName);
  arguments.savedState = Text(savedState);
  arguments.recorderList = recorderList;
  arguments.recorderMap = recorderMap;
  arguments.robotSetList = robotSetList;
  arguments.modelName = modelName;
  return Init(arguments);
}

QZROBO_API int32_t QzRobo_End(char* stateText) { return Started() ? End(stateText) : 0; }

// The first argument is ignored; only the disc count and the type are passed on.
QZROBO_API int32_t QzRobo_JobBeginsOrEnds(const int32_t*, int32_t discs, int32_t type) {
  return Started() ? JobBeginsOrEnds(discs, type) : 0;
}

QZROBO_API int32_t QzRobo_PostMoveDisc(int32_t unit, int32_t action, int32_t, int32_t) {
  return Started() ? PostMoveDisc(unit, action) : 0;
}

QZROBO_API int32_t QzRobo_PostMoveAndPrint(int32_t unit, int32_t action, int32_t, char* labelFile,
                                           const char*, int32_t discNumber) {
  if (!Started()) return 0;
  // Reading stops at the terminator or at kLabelFileSize, whichever comes first, and null gives an
  // empty path. The copy leaves the host's buffer unmodified.
  std::string file = labelFile ? std::string(labelFile, strnlen(labelFile, kLabelFileSize)) : std::string();
  return PostMoveAndPrint(unit, action, file, discNumber);
}

QZROBO_API int32_t QzRobo_CheckMoveDisc(int32_t unit) { return Started() ? CheckMoveDisc(unit) : 0; }

QZROBO_API int32_t QzRobo_CheckPrinting(int32_t) { return Started() ? CheckPrinting() : 0; }

// Answers 0 whether or not the module is started.
QZROBO_API int32_t QzRobo_CheckAccumulator(int32_t) { return 0; }

// Of the six arguments only the mode and the label path matter; the path is bounded as in
// QzRobo_PostMoveAndPrint.
QZROBO_API int32_t QzRobo_CheckValidPrint(int32_t, int32_t mode, int32_t, char* labelFile, const char*, int32_t) {
  if (!Started()) return 0;
  return CheckValidPrint(mode, labelFile ? std::string(labelFile, strnlen(labelFile, kLabelFileSize)) : std::string());
}

QZROBO_API int32_t QzRobo_Services(int32_t mode, int32_t code) {
  // The publisher chooser runs before Init; every other service needs a started module.
  if (code >= 500 && code <= 502) return Services(mode, code);
  // Before Init, code 503 ends here with 0, while 501 has already reached Services above.
  return Started() ? Services(mode, code) : 0;
}

QZROBO_API int32_t QzRobo_Options(void) { return Started() ? Options() : 0; }

QZROBO_API int32_t QzRobo_Movements(int32_t) { return Started() ? Movements() : 0; }

// Before Init the buffer, length and kind are left unwritten, so the host must not read them after
// that 0.
QZROBO_API int32_t QzRobo_GetRoboStatus(uint8_t* buffer, int32_t size, int32_t* length, int32_t* kind) {
  return Started() ? GetRoboStatus(buffer, size, length, kind) : 0;
}

}  // extern "C"
