/*
 * Binds a library's Robo_ routines by name and wraps each in a method that turns strings into C
 * buffers for the call and back afterwards. Start calls Robo_Init and, on a positive answer, keeps
 * the reported names and applies the recorder map to the drive table. End passes the settings'
 * RobotState through Robo_End and stores the text that comes back. Restart takes the table's
 * current engine handle and runs Start with that stored state, so it relies on an earlier Start
 * for the title.
 */
#include "RoboticsLink.h"

#include <dlfcn.h>

#include <vector>

#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "common/RoboExports.h"

namespace velto {
namespace {

// A caller-owned text buffer of the given size holding the text.
std::vector<char> Buffer(const std::string& text, std::size_t size) {
  // The text's length plus one is the least room given, so the terminator fits even when size is
  // smaller: 300 characters with size 260 give 301 bytes, 10 characters give 260. The NUL fill
  // ends the text.
  std::vector<char> buffer(std::max(size, text.size() + 1), '\0');
  std::copy(text.begin(), text.end(), buffer.begin());
  return buffer;
}

// The text up to the buffer's first NUL.
std::string TextOf(const std::vector<char>& buffer) {
  // strnlen stops at the buffer's end, so a routine that filled it without a NUL causes no read
  // beyond it.
  return std::string(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
}

}  // namespace

RoboticsLink::RoboticsLink(std::string libraryPath, int engineHandle, std::intptr_t mainWindow)
    : libraryPath_(std::move(libraryPath)), engineHandle_(engineHandle), mainWindow_(mainWindow) {}

// The library stays loaded: the module it loaded may still run threads.
RoboticsLink::~RoboticsLink() = default;

template <typename Fn>
void RoboticsLink::Bind(const char* name, Fn& routine) {
  // The exported name is the prefix plus name: "Init" looks up Robo_Init. The signature comes from
  // the field's type alone, so the types in RoboExports.h must match the library's routines.
  routine = reinterpret_cast<Fn>(::dlsym(library_, (std::string("Robo_") + name).c_str()));
}

const RoboticsLink::Routines& RoboticsLink::Bound() {
  if (libraryTried_) return routines_;
  // Set before the load, so a failed dlopen is remembered too: later calls get the null routines
  // at once instead of searching for the file again.
  libraryTried_ = true;
  // RTLD_NOW resolves the library's functions here, so an unmet dependency shows as a failed load
  // and not in the middle of a later call. RTLD_LOCAL keeps its symbols from libraries loaded
  // afterwards.
  library_ = ::dlopen(libraryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) return routines_;
  // Each routine is looked up once: a missing one stays nullptr and its
  // calls answer as a library without a robot does.
  Bind("Init", routines_.init);
  Bind("End", routines_.end);
  Bind("Services", routines_.services);
  Bind("JobBeginsOrEnds", routines_.jobBeginsOrEnds);
  Bind("PostMoveDisc", routines_.postMoveDisc);
  Bind("CheckMoveDisc", routines_.checkMoveDisc);
  Bind("PostMoveAndPrint", routines_.postMoveAndPrint);
  Bind("CheckPrinting", routines_.checkPrinting);
  Bind("CheckAccumulator", routines_.checkAccumulator);
  Bind("CheckValidPrint", routines_.checkValidPrint);
  Bind("Options", routines_.options);
  Bind("Movements", routines_.movements);
  Bind("GetRoboStatus", routines_.getRoboStatus);
  return routines_;
}

int RoboticsLink::Start(DriveTable& table, const std::string& title, int instance,
                        const std::string& savedState) {
  title_ = title;
  // The instance becomes one raw byte, not a digit: instance 1 with the title "Velto" gives byte
  // 0x01 and then "Velto", six characters in all.
  const std::string hostName =
      instance >= 1 ? std::string(1, static_cast<char>(instance)) + title : title;
  std::string map, sets, model;
  const int answer = Robo_Init(engineHandle_, mainWindow_, hostName, savedState,
                               RecorderListText(table), map, sets, model);
  // Zero counts as not connected, like the negative answers. The state is published on failure
  // too, so a failed Restart withdraws an earlier connection, while the names from the last good
  // start stay.
  connected_ = answer > 0;
  SetRoboticsConnected(connected_);
  if (!connected_) return answer;
  robotName_ = model;
  robotSetList_ = sets;
  printerPresent_ = ApplyRecorderMap(table, map);
  return answer;
}

void RoboticsLink::End() {
  // Works on a copy because Robo_End overwrites its argument. Without the library or the routine
  // the copy comes back unchanged, so the saved state is kept.
  std::string state = Settings().RobotState;
  Robo_End(state);
  Settings().RobotState = state;
  connected_ = false;
  SetRoboticsConnected(false);
}

bool RoboticsLink::Restart(DriveTable& table) {
  // A rescan ended the engine and opened it again under a new handle; the
  // robot must read its recorders through the handle that is open now.
  engineHandle_ = table.ProgramHandle;
  // Expects End to have run before: the state it stored in RobotState is handed back to the robot
  // here.
  return Start(table, title_, 0, Settings().RobotState) > 0;
}

int RoboticsLink::Robo_Init(int engineHandle, std::intptr_t hostWindow, const std::string& hostName,
                            const std::string& savedState, const std::string& recorderList,
                            std::string& recorderMap, std::string& robotSetList,
                            std::string& modelName) {
  const auto init = Bound().init;
  if (!init) return 0;
  // The routine is told no lengths, so these sizes must cover whatever it writes. The vectors
  // start zeroed, so an output it leaves alone comes back as an empty string.
  std::vector<char> map(ROBO_MAP_TEXT_SIZE), sets(ROBO_SET_LIST_SIZE), model(ROBO_MODEL_NAME_SIZE);
  const int answer = init(engineHandle, hostWindow, hostName.c_str(), savedState.c_str(),
                          recorderList.c_str(), map.data(), sets.data(), model.data());
  recorderMap = TextOf(map);
  robotSetList = TextOf(sets);
  modelName = TextOf(model);
  return answer;
}

int RoboticsLink::Robo_End(std::string& stateText) {
  const auto end = Bound().end;
  if (!end) return 0;
  // The saved state followed by room for the new one.
  std::vector<char> state = Buffer(stateText, stateText.size() + 256 + 1);
  // One buffer serves both ways: the old state goes in and the new text replaces it. No length is
  // passed; a state of 40 characters gives 297 bytes, room for a new text of up to 296.
  const int answer = end(state.data());
  stateText = TextOf(state);
  return answer;
}

int RoboticsLink::Robo_Services(int unitOrMode, int value) {
  const auto services = Bound().services;
  return services ? services(unitOrMode, value) : 0;
}

int RoboticsLink::Robo_JobBeginsOrEnds(const std::vector<std::int32_t>& units, int count, int what) {
  const auto call = Bound().jobBeginsOrEnds;
  if (!call) return 0;
  // The robot's module reads the first unit id only; an empty list passes 0.
  const std::vector<std::int32_t> list = units.empty() ? std::vector<std::int32_t>{0} : units;
  // The one-element list gives the routine a valid address where an empty vector's data() may be
  // null. count is passed as the caller gave it, not taken from the list.
  return call(list.data(), count, what);
}

int RoboticsLink::Robo_PostMoveDisc(int unit, int action, int robotSet, int mode) {
  const auto call = Bound().postMoveDisc;
  return call ? call(unit, action, robotSet, mode) : 0;
}

int RoboticsLink::Robo_CheckMoveDisc(int unit) {
  const auto call = Bound().checkMoveDisc;
  // A missing routine is reported as a failed move, so a caller that checks on its move gets a
  // definite outcome.
  return call ? call(unit) : kRobotMoveFailed;
}

int RoboticsLink::Robo_PostMoveAndPrint(int unit, int request, int robotSet,
                                        std::string& discFacePath, const std::string& secondText,
                                        int copyNumber) {
  const auto call = Bound().postMoveAndPrint;
  if (!call) return 0;
  // The path needs writable memory, since the routine may replace it and the result goes back to
  // the caller. secondText is only lent through c_str() and must not be written to.
  std::vector<char> path = Buffer(discFacePath, ROBO_PATH_SIZE);
  const int answer = call(unit, request, robotSet, path.data(), secondText.c_str(), copyNumber);
  discFacePath = TextOf(path);
  return answer;
}

int RoboticsLink::Robo_CheckPrinting(int unit) {
  const auto call = Bound().checkPrinting;
  return call ? call(unit) : 0;
}

int RoboticsLink::Robo_CheckAccumulator(int unit) {
  const auto call = Bound().checkAccumulator;
  return call ? call(unit) : 0;
}

int RoboticsLink::Robo_CheckValidPrint(int unit, int mode, int robotSet, std::string& fileName,
                                       const std::string& secondText, int counter) {
  const auto call = Bound().checkValidPrint;
  if (!call) return 0;
  // Same exchange as in Robo_PostMoveAndPrint: fileName takes what the buffer holds after the
  // call, whatever the answer is.
  std::vector<char> path = Buffer(fileName, ROBO_PATH_SIZE);
  const int answer = call(unit, mode, robotSet, path.data(), secondText.c_str(), counter);
  fileName = TextOf(path);
  return answer;
}

int RoboticsLink::Robo_Options() {
  const auto call = Bound().options;
  return call ? call() : 0;
}

int RoboticsLink::Robo_Movements(int unit) {
  const auto call = Bound().movements;
  return call ? call(unit) : 0;
}

int RoboticsLink::Robo_GetRoboStatus(unsigned char* buffer, int size, int* length, int* kind) {
  const auto call = Bound().getRoboStatus;
  // Without the routine the buffer, length and kind stay untouched, so the caller must not read
  // them as results then.
  return call ? call(buffer, size, length, kind) : 0;
}

}  // namespace velto
