/* The exports of a robotics module (libQzRoboMCPLUS.so, libQzRobo.so),
 * declared with the shapes and buffer sizes of common/RoboExports.h. */
#ifndef VELTO_QZROBO_H
#define VELTO_QZROBO_H

#include <stdint.h>

#include "common/RoboExports.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Exposes the module to its host as plain C functions. C linkage keeps the names unmangled and
   default visibility keeps them in the dynamic symbol table even in a build that hides symbols, so
   a host can look them up by name. Parameters are fixed-width integers and pointers, which keeps
   C++ types out of the interface. */
#define QZROBO_API __attribute__((visibility("default")))

/* The three non-const strings come without a size, so the caller has to provide buffers as large
   as the shared header lays down. */
QZROBO_API int32_t QzRobo_Init(int32_t engineHandle, intptr_t hostWindow, const char* hostName,
                               const char* savedState, const char* recorderList, char* recorderMap,
                               char* robotSetList, char* modelName);
QZROBO_API int32_t QzRobo_End(char* stateText);
QZROBO_API int32_t QzRobo_JobBeginsOrEnds(const int32_t* recorders, int32_t discs, int32_t type);
QZROBO_API int32_t QzRobo_PostMoveDisc(int32_t unit, int32_t action, int32_t robotSet, int32_t mode);
QZROBO_API int32_t QzRobo_PostMoveAndPrint(int32_t unit, int32_t action, int32_t setting, char* labelFile,
                                           const char* secondFile, int32_t discNumber);
QZROBO_API int32_t QzRobo_CheckMoveDisc(int32_t unit);
QZROBO_API int32_t QzRobo_CheckPrinting(int32_t unit);
QZROBO_API int32_t QzRobo_CheckAccumulator(int32_t unit);
QZROBO_API int32_t QzRobo_CheckValidPrint(int32_t unit, int32_t mode, int32_t setting, char* labelFile,
                                          const char* unused, int32_t counter);
QZROBO_API int32_t QzRobo_Services(int32_t mode, int32_t code);
QZROBO_API int32_t QzRobo_Options(void);
QZROBO_API int32_t QzRobo_Movements(int32_t unused);
/* Unlike the text buffers of the other exports, this one comes with its size. */
QZROBO_API int32_t QzRobo_GetRoboStatus(uint8_t* buffer, int32_t size, int32_t* length, int32_t* kind);

#ifdef __cplusplus
}
#endif

#endif /* VELTO_QZROBO_H */
