// libRobo.so: the robotics interface library. The program binds its 13
// Robo_* routines by name; each takes the arguments and gives the results of
// the robotics module's QzRobo_* routine of the same name, to which it hands
// the call. Both modules lie beside this library and are loaded on the first
// Robo_Init. That first Init chooses the module that serves the robot: the
// title's first character, when it is a code from 1 to 31, names the host
// mode n (else 0, and no module serves a mode above 2); the two-recorder
// module is asked first with QzRobo_Services(0, 500 + n), then the
// one-recorder module, and the first that answers 1 serves from then on.
// Without a serving module every routine answers 0.

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "common/RoboExports.h"

namespace {

using namespace velto::robot;

struct Module {
  void* handle = nullptr;
  RoboInitFn init = nullptr;
  RoboEndFn end = nullptr;
  RoboJobBeginsOrEndsFn jobBeginsOrEnds = nullptr;
  RoboPostMoveDiscFn postMoveDisc = nullptr;
  RoboPostMoveAndPrintFn postMoveAndPrint = nullptr;
  RoboCheckMoveDiscFn checkMoveDisc = nullptr;
  RoboCheckPrintingFn checkPrinting = nullptr;
  RoboCheckAccumulatorFn checkAccumulator = nullptr;
  RoboCheckValidPrintFn checkValidPrint = nullptr;
  RoboServicesFn services = nullptr;
  RoboOptionsFn options = nullptr;
  RoboMovementsFn movements = nullptr;
  RoboGetRoboStatusFn getRoboStatus = nullptr;
};

template <typename Fn>
void Bind(void* handle, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(::dlsym(handle, (std::string("QzRobo_") + name).c_str()));
}

// The folder this library was loaded from, with a trailing "/".
std::string OwnFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return "./";
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// A module loaded from beside this library with all 13 routines bound; an
// empty module when the file is missing or lacks one.
Module Load(const char* file) {
  Module module;
  // The module stays loaded for the life of the process: its threads may
  // still run when the host lets go of it.
  module.handle = ::dlopen((OwnFolder() + file).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module.handle) return {};
  Bind(module.handle, "Init", module.init);
  Bind(module.handle, "End", module.end);
  Bind(module.handle, "JobBeginsOrEnds", module.jobBeginsOrEnds);
  Bind(module.handle, "PostMoveDisc", module.postMoveDisc);
  Bind(module.handle, "PostMoveAndPrint", module.postMoveAndPrint);
  Bind(module.handle, "CheckMoveDisc", module.checkMoveDisc);
  Bind(module.handle, "CheckPrinting", module.checkPrinting);
  Bind(module.handle, "CheckAccumulator", module.checkAccumulator);
  Bind(module.handle, "CheckValidPrint", module.checkValidPrint);
  Bind(module.handle, "Services", module.services);
  Bind(module.handle, "Options", module.options);
  Bind(module.handle, "Movements", module.movements);
  Bind(module.handle, "GetRoboStatus", module.getRoboStatus);
  const bool complete = module.init && module.end && module.jobBeginsOrEnds && module.postMoveDisc &&
                        module.postMoveAndPrint && module.checkMoveDisc && module.checkPrinting &&
                        module.checkAccumulator && module.checkValidPrint && module.services &&
                        module.options && module.movements && module.getRoboStatus;
  return complete ? module : Module{};
}

struct Library {
  std::mutex mutex;
  bool loaded = false;
  Module twoRecorders;
  Module oneRecorder;
  const Module* serving = nullptr;
};

Library& TheLibrary() {
  static Library library;
  return library;
}

// The host mode a title names: its first character's code from 1 to 31, else 0.
int HostModeOf(const char* title) {
  const int first = title ? static_cast<unsigned char>(title[0]) : 0;
  return first >= 1 && first <= 31 ? first : 0;
}

// The module that serves the robot, chosen on the first Init that finds one.
const Module* Choose(const char* title) {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  if (library.serving) return library.serving;
  if (!library.loaded) {
    library.twoRecorders = Load(kTwoRecorderModule);
    library.oneRecorder = Load(kOneRecorderModule);
    library.loaded = true;
  }
  const int mode = HostModeOf(title);
  if (mode > 2) return nullptr;
  for (const Module* module : {&library.twoRecorders, &library.oneRecorder}) {
    if (module->handle && module->services(0, kServicesChooseBase + mode) == 1) {
      library.serving = module;
      break;
    }
  }
  return library.serving;
}

const Module* Serving() {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  return library.serving;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int Robo_Init(int engineHandle, intptr_t hostWindow,
                                                     const char* hostName, const char* savedState,
                                                     const char* recorderList, char* recorderMap,
                                                     char* robotSetList, char* modelName) {
  const Module* module = Choose(hostName);
  if (!module) return 0;
  return module->init(engineHandle, hostWindow, hostName, savedState, recorderList, recorderMap,
                      robotSetList, modelName);
}

__attribute__((visibility("default"))) int Robo_End(char* stateText) {
  const Module* module = Serving();
  return module ? module->end(stateText) : 0;
}

__attribute__((visibility("default"))) int Robo_JobBeginsOrEnds(const int32_t* recorders, int discs,
                                                                int type) {
  const Module* module = Serving();
  return module ? module->jobBeginsOrEnds(recorders, discs, type) : 0;
}

__attribute__((visibility("default"))) int Robo_PostMoveDisc(int unit, int action, int robotSet,
                                                             int mode) {
  const Module* module = Serving();
  return module ? module->postMoveDisc(unit, action, robotSet, mode) : 0;
}

__attribute__((visibility("default"))) int Robo_PostMoveAndPrint(int unit, int action,
                                                                 int printSetting, char* labelFile,
                                                                 const char* secondFile,
                                                                 int discNumber) {
  const Module* module = Serving();
  return module ? module->postMoveAndPrint(unit, action, printSetting, labelFile, secondFile,
                                           discNumber)
                : 0;
}

__attribute__((visibility("default"))) int Robo_CheckMoveDisc(int unit) {
  const Module* module = Serving();
  return module ? module->checkMoveDisc(unit) : 0;
}

__attribute__((visibility("default"))) int Robo_CheckPrinting(int unused) {
  const Module* module = Serving();
  return module ? module->checkPrinting(unused) : 0;
}

__attribute__((visibility("default"))) int Robo_CheckAccumulator(int unused) {
  const Module* module = Serving();
  return module ? module->checkAccumulator(unused) : 0;
}

__attribute__((visibility("default"))) int Robo_CheckValidPrint(int unit, int mode, int setting,
                                                                char* labelFile,
                                                                const char* unusedText,
                                                                int unusedCounter) {
  const Module* module = Serving();
  return module ? module->checkValidPrint(unit, mode, setting, labelFile, unusedText, unusedCounter)
                : 0;
}

__attribute__((visibility("default"))) int Robo_Services(int mode, int code) {
  const Module* module = Serving();
  return module ? module->services(mode, code) : 0;
}

__attribute__((visibility("default"))) int Robo_Options(void) {
  const Module* module = Serving();
  return module ? module->options() : 0;
}

__attribute__((visibility("default"))) int Robo_Movements(int unused) {
  const Module* module = Serving();
  return module ? module->movements(unused) : 0;
}

__attribute__((visibility("default"))) int Robo_GetRoboStatus(unsigned char* buffer, int size,
                                                              int* length, int* kind) {
  const Module* module = Serving();
  return module ? module->getRoboStatus(buffer, size, length, kind) : 0;
}

}  // extern "C"
