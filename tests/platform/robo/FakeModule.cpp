// A robotics module that only tells what it was asked: each call appends a
// line "<family> <routine> <arguments>" to the file $FAKE_ROBO_LOG. It
// serves (answers 1 to Services 500-502) when $FAKE_ROBO_SERVES names its
// family; other routines answer numbers that show the call arrived.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/RoboExports.h"

namespace {

// Opens the file in append mode and closes it again on each call, so two modules loaded in one
// process share one log in call order. Does nothing when the variable is unset.
void Log(const std::string& line) {
  const char* path = std::getenv("FAKE_ROBO_LOG");
  if (!path) return;
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s %s\n", FAKE_FAMILY, line.c_str());
    std::fclose(file);
  }
}

// Building a std::string from a null pointer is undefined, so null becomes "(null)". Inside the
// brackets of a log line it stays distinct from an empty text, which shows as [].
std::string Text(const char* text) { return text ? text : "(null)"; }

}  // namespace

// C linkage keeps the plain name for a lookup by string, and default visibility exports it even
// where a build hides its symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

// Logs its inputs first, then fills the three output buffers. The bounds are the ROBO_ sizes, not
// lengths from the caller, so the buffers must be at least that large.
EXPORT int QzRobo_Init(int engine, intptr_t window, const char* host, const char* state,
                       const char* list, char* map, char* sets, char* model) {
  Log("Init " + std::to_string(engine) + " " + std::to_string(window) + " [" + Text(host) + "] [" +
      Text(state) + "] [" + Text(list) + "]");
  std::snprintf(map, ROBO_MAP_TEXT_SIZE, "1004,1,Publisher Drive Top (G:),17\r\n");
  sets[0] = '\0';
  std::snprintf(model, ROBO_MODEL_NAME_SIZE, "%s", FAKE_FAMILY);
  return 1;
}
EXPORT int QzRobo_End(char* state) {
  Log("End");
  std::snprintf(state, ROBO_STATE_TEXT_SIZE, "QzRobo Registry string");
  return 1;
}
// Reads the first unit only, so units must hold at least one entry.
EXPORT int QzRobo_JobBeginsOrEnds(const int32_t* units, int discs, int type) {
  Log("JobBeginsOrEnds " + std::to_string(units[0]) + " " + std::to_string(discs) + " " +
      std::to_string(type));
  return 3;
}
EXPORT int QzRobo_PostMoveDisc(int unit, int action, int set, int mode) {
  Log("PostMoveDisc " + std::to_string(unit) + " " + std::to_string(action) + " " +
      std::to_string(set) + " " + std::to_string(mode));
  return 1;
}
EXPORT int QzRobo_PostMoveAndPrint(int unit, int action, int setting, char* file, const char* second,
                                   int disc) {
  Log("PostMoveAndPrint " + std::to_string(unit) + " " + std::to_string(action) + " " +
      std::to_string(setting) + " [" + Text(file) + "] [" + Text(second) + "] " + std::to_string(disc));
  // Grows the text in place, so the buffer needs room for four more characters. The log line above
  // already holds the name as it arrived.
  std::strcat(file, ".prn");  // the caller keeps what comes back
  return 1;
}
EXPORT int QzRobo_CheckMoveDisc(int unit) {
  Log("CheckMoveDisc " + std::to_string(unit));
  return 2;
}
EXPORT int QzRobo_CheckPrinting(int unused) {
  Log("CheckPrinting " + std::to_string(unused));
  return 1;
}
EXPORT int QzRobo_CheckAccumulator(int unused) {
  Log("CheckAccumulator " + std::to_string(unused));
  return 0;
}
EXPORT int QzRobo_CheckValidPrint(int unit, int mode, int setting, char* file, const char* text,
                                  int counter) {
  Log("CheckValidPrint " + std::to_string(unit) + " " + std::to_string(mode) + " " +
      std::to_string(setting) + " [" + Text(file) + "] [" + Text(text) + "] " +
      std::to_string(counter));
  return 1;
}
EXPORT int QzRobo_Services(int mode, int code) {
  Log("Services " + std::to_string(mode) + " " + std::to_string(code));
  if (code >= 500 && code <= 502) {
    const char* serves = std::getenv("FAKE_ROBO_SERVES");
    // An unset variable answers 0. The match is exact and by case: with "ROBO" set, the ROBO
    // module answers 1 and MCPLUS answers 0.
    return serves && std::strcmp(serves, FAKE_FAMILY) == 0 ? 1 : 0;
  }
  // The answer depends on the argument, so 301 for code 300 proves that both made the trip.
  return code + 1;
}
EXPORT int QzRobo_Options(void) {
  Log("Options");
  return 1;
}
EXPORT int QzRobo_Movements(int unused) {
  Log("Movements " + std::to_string(unused));
  return 1;
}
EXPORT int QzRobo_GetRoboStatus(unsigned char* buffer, int size, int* length, int* kind) {
  Log("GetRoboStatus " + std::to_string(size));
  // Fills 73 bytes whatever size says, so the buffer must hold that many.
  std::memset(buffer, 0x5A, 73);
  *length = 73;
  *kind = 5;
  return 1;
}
