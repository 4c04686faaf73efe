/*
 * Looks up the engine's functions by name on first use and keeps the table until the process ends.
 * A library or symbol that cannot be found leaves its slot null, so a slot must be tested before
 * it is called.
 */
#include "EngineCalls.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

namespace velto::robo {
namespace {

std::atomic<const EngineCalls*> gTesting{nullptr};

// The folder of this module, where the engine's libraries lie too.
std::string ModuleFolder() {
  // The address of this very function tells the loader which library is meant: /a/b/module.so
  // gives /a/b/.
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) || !info.dli_fname) return {};
  const std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void* OpenLibrary(const char* name) {
  // Copies already loaded are tried first, by bare name and then by path, because a second copy
  // would have its own state. RTLD_NODELETE keeps the bound addresses valid.
  if (void* loaded = ::dlopen(name, RTLD_NOW | RTLD_NOLOAD)) return loaded;
  const std::string beside = ModuleFolder() + name;
  if (void* loaded = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_NOLOAD)) return loaded;
  return ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

template <typename F>
void Bind(void* library, const char* name, F& slot) {
  if (library) slot = reinterpret_cast<F>(::dlsym(library, name));
}

EngineCalls Load() {
  EngineCalls calls;
  void* engine = OpenLibrary("libQz.so");
  Bind(engine, "Qz_MoveTray", calls.moveTray);
  Bind(engine, "QzSendCommand", calls.sendCommand);
  void* sdk = OpenLibrary("libqzsdkpls.so");
  Bind(sdk, "VeltoSDK_GetHandle", calls.sdkGetHandle);
  Bind(sdk, "VeltoSDK_Command", calls.sdkCommand);
  Bind(sdk, "VeltoSDK_ReleaseHandle", calls.sdkReleaseHandle);
  return calls;
}

}  // namespace

const EngineCalls& Engine() {
  // Checked on each call, so a test table can replace the real one at any time; it must outlive
  // its use.
  if (const EngineCalls* testing = gTesting.load()) return *testing;
  static const EngineCalls calls = Load();
  return calls;
}

void SetEngineForTesting(const EngineCalls* calls) { gTesting.store(calls); }

}  // namespace velto::robo
