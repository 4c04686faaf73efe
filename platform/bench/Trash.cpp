#include "Trash.h"

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "Advance.h"
#include "common/BackgroundRemoval.h"

namespace velto::bench {
namespace {

// What this process threw away so far, and the trash folders whose
// leftovers it handed over.
struct Thrown {
  std::mutex mutex;
  std::vector<std::string> swept;
  unsigned long count = 0;
};

Thrown& TheThrown() {
  static Thrown* thrown = new Thrown;  // outlives every thread
  return *thrown;
}

// "<process>-<number>-<name>": the process that threw it away.
int OwnerOf(const std::string& name) { return std::atoi(name.c_str()); }

// What ended processes left in the folder, once per folder and process.
void DeleteLeftovers(Thrown& thrown, const std::string& trashFolder) {
  for (const std::string& folder : thrown.swept)
    if (folder == trashFolder) return;
  thrown.swept.push_back(trashFolder);
  DIR* dir = ::opendir(trashFolder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const int owner = OwnerOf(name);
    if (owner != OwnProcessId() && !ProcessAlive(owner)) DeleteInBackground(trashFolder + "/" + name);
  }
  ::closedir(dir);
}

}  // namespace

void ThrowAway(const std::string& trashFolder, const std::string& path) {
  Thrown& thrown = TheThrown();
  std::error_code ignored;
  std::filesystem::create_directories(trashFolder, ignored);
  std::lock_guard lock(thrown.mutex);
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string aside = trashFolder + "/" + std::to_string(OwnProcessId()) + "-" +
                            std::to_string(++thrown.count) + "-" + name;
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    std::filesystem::remove_all(path, ignored);
    return;
  }
  DeleteInBackground(aside);
  DeleteLeftovers(thrown, trashFolder);
}

void WaitUntilThrownAway() { FinishBackgroundRemovals(); }

}  // namespace velto::bench
