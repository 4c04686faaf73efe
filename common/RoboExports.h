#pragma once
// The 13 routines of a robotics module (exported as QzRobo_<name>) and of
// the robotics interface library libRobo.so (exported as Robo_<name>, same
// arguments, same results). C linkage; 32-bit integer results; texts are
// caller-owned NUL-terminated byte buffers of the sizes below, never
// written past; windows are handle numbers.
//
// Calling order: Services 500-502 when the host lets the user choose the
// robot's printer, Init, then per job JobBeginsOrEnds type 1, moves
// (PostMoveDisc, PostMoveAndPrint) each polled (CheckMoveDisc,
// CheckPrinting), type 4 after each recording, type 2 (or 3 on abort); at
// any time Services, Options, Movements, GetRoboStatus, CheckValidPrint;
// finally End. Calls before Init or after End answer 0.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Sizes of the caller's buffers.
#define ROBO_MAP_TEXT_SIZE 1024   /* Init: out recorder map text */
#define ROBO_SET_LIST_SIZE 256    /* Init: out robot set list (written empty) */
#define ROBO_MODEL_NAME_SIZE 256  /* Init: out model name */
#define ROBO_STATE_TEXT_SIZE 23   /* End: out state text */
#define ROBO_PATH_SIZE 4096       /* PostMoveAndPrint, CheckValidPrint: label file in/out */
#define ROBO_STATUS_SIZE 73       /* GetRoboStatus: a RoboStatus (90 for the one-recorder family) */

typedef int (*RoboInitFn)(int engineHandle, intptr_t hostWindow, const char* hostName,
                          const char* savedState, const char* recorderList, char* recorderMap,
                          char* robotSetList, char* modelName);
typedef int (*RoboEndFn)(char* stateText);
// recorders: the job's robot recorder entries (the first field of each is the
// unit id), never read past the first; discs: the job's discs (copies).
typedef int (*RoboJobBeginsOrEndsFn)(const int32_t* recorders, int discs, int type);
typedef int (*RoboPostMoveDiscFn)(int unit, int action, int robotSet, int mode);
typedef int (*RoboPostMoveAndPrintFn)(int unit, int action, int printSetting, char* labelFile,
                                      const char* secondFile, int discNumber);
typedef int (*RoboCheckMoveDiscFn)(int unit);
typedef int (*RoboCheckPrintingFn)(int unused);
typedef int (*RoboCheckAccumulatorFn)(int unused);
typedef int (*RoboCheckValidPrintFn)(int unit, int mode, int setting, char* labelFile,
                                     const char* unusedText, int unusedCounter);
typedef int (*RoboServicesFn)(int mode, int code);
typedef int (*RoboOptionsFn)(void);
typedef int (*RoboMovementsFn)(int unused);
// buffer: at least `size` bytes; *length: bytes copied; *kind: the status kind.
typedef int (*RoboGetRoboStatusFn)(unsigned char* buffer, int size, int* length, int* kind);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace velto::robot {
// The 13 names after the prefix, in the order above.
inline constexpr const char* kRoboExportNames[] = {
    "Init",         "End",           "JobBeginsOrEnds", "PostMoveDisc",    "PostMoveAndPrint",
    "CheckMoveDisc", "CheckPrinting", "CheckAccumulator", "CheckValidPrint", "Services",
    "Options",      "Movements",     "GetRoboStatus"};
// The state text End writes and Init takes back.
inline constexpr const char* kRoboStateText = "QzRobo Registry string";
// The module files beside libRobo.so, and the codes of the first-Init choice.
inline constexpr const char* kTwoRecorderModule = "libQzRoboMCPLUS.so";
inline constexpr const char* kOneRecorderModule = "libQzRobo.so";
inline constexpr int kServicesChooseBase = 500;  // 500 + n: choose the publisher in mode n
}  // namespace velto::robot
#endif
