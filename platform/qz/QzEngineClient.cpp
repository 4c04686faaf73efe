/*
 * Finds two shared libraries in one folder, opens them with dlopen and fills the client's function
 * pointers by symbol name. Load drops the old state, opens the engine and then the SDK, and binds
 * both call lists through the header's macros. A failure at one step skips the remaining ones and
 * clears everything, so Loaded() and the pointers agree.
 */
#include "QzEngineClient.h"

#include <dlfcn.h>
#include <unistd.h>
#include <climits>

namespace velto::qz {
namespace {

void* OpenLibrary(const std::string& folder, const char* name, std::string* error) {
  const std::string path = folder + "/" + name;
  // RTLD_NOW makes an unresolved dependency fail here, with a reason, instead of at some later
  // call.
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!library && error) {
    const char* reason = ::dlerror();
    *error = "cannot load " + path + (reason ? std::string(": ") + reason : std::string());
  }
  return library;
}

template <typename Function>
bool Bind(void* library, const char* name, Function& function, std::string* error) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  if (!function && error) *error = std::string("the engine library lacks ") + name;
  return function != nullptr;
}

}  // namespace

std::string QzEngineClient::ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string program(path, static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  // "/opt/app/run" gives "/opt/app"; "/run" gives an empty string, which OpenLibrary still turns
  // into "/libQz.so".
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

void QzEngineClient::Clear() {
  engine_ = nullptr;
  sdk_ = nullptr;
#define VELTO_QZ_RESET(name) name = nullptr;
  VELTO_QZ_ENGINE_CALLS(VELTO_QZ_RESET)
  VELTO_QZ_SDK_CALLS(VELTO_QZ_RESET)
#undef VELTO_QZ_RESET
}

bool QzEngineClient::Load(const std::string& folder, std::string* error) {
  const std::string from = folder.empty() ? ProgramFolder() : folder;
  Clear();
  engine_ = OpenLibrary(from, kEngineLibrary, error);
  sdk_ = engine_ ? OpenLibrary(from, kSdkLibrary, error) : nullptr;
  bool bound = Loaded();
// The && stops at the first missing call, so error names that one, and dlsym is not reached with a
// null library.
#define VELTO_QZ_BIND_ENGINE(name) bound = bound && Bind(engine_, #name, name, error);
#define VELTO_QZ_BIND_SDK(name) bound = bound && Bind(sdk_, #name, name, error);
  VELTO_QZ_ENGINE_CALLS(VELTO_QZ_BIND_ENGINE)
  VELTO_QZ_SDK_CALLS(VELTO_QZ_BIND_SDK)
#undef VELTO_QZ_BIND_ENGINE
#undef VELTO_QZ_BIND_SDK
  if (!bound) Clear();
  return bound;
}

}  // namespace velto::qz
