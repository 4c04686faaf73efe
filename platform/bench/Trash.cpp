#include "Trash.h"

#include <dirent.h>
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "Advance.h"

namespace velto::bench {
namespace {

// Never destroyed: the thread may still delete while the process ends.
struct Deleter {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> queue;
  bool deleting = false;
  bool started = false;
  std::vector<std::string> swept;  // trash folders whose leftovers were queued
  unsigned long thrown = 0;
};

Deleter* gDeleter = nullptr;

Deleter& TheDeleter() {
  static std::once_flag once;
  std::call_once(once, [] {
    gDeleter = new Deleter;
    // A forked child has the queue but not the thread.
    ::pthread_atfork(nullptr, nullptr, [] { gDeleter = new Deleter; });
  });
  return *gDeleter;
}

void DeleteInTurn(Deleter& deleter) {
  std::unique_lock lock(deleter.mutex);
  for (;;) {
    deleter.changed.wait(lock, [&] { return !deleter.queue.empty(); });
    const std::string path = std::move(deleter.queue.front());
    deleter.queue.pop_front();
    deleter.deleting = true;
    lock.unlock();
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    lock.lock();
    deleter.deleting = false;
    deleter.changed.notify_all();
  }
}

// "<process>-<number>-<name>": the process that threw it away.
int OwnerOf(const std::string& name) { return std::atoi(name.c_str()); }

// What ended processes left in the folder, once per folder and process.
void QueueLeftovers(Deleter& deleter, const std::string& trashFolder) {
  for (const std::string& folder : deleter.swept)
    if (folder == trashFolder) return;
  deleter.swept.push_back(trashFolder);
  DIR* dir = ::opendir(trashFolder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const int owner = OwnerOf(name);
    if (owner != OwnProcessId() && !ProcessAlive(owner)) deleter.queue.push_back(trashFolder + "/" + name);
  }
  ::closedir(dir);
}

}  // namespace

void ThrowAway(const std::string& trashFolder, const std::string& path) {
  Deleter& deleter = TheDeleter();
  std::error_code ignored;
  std::filesystem::create_directories(trashFolder, ignored);
  std::lock_guard lock(deleter.mutex);
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string thrown = trashFolder + "/" + std::to_string(OwnProcessId()) + "-" +
                             std::to_string(++deleter.thrown) + "-" + name;
  if (::rename(path.c_str(), thrown.c_str()) != 0) {
    std::filesystem::remove_all(path, ignored);
    return;
  }
  deleter.queue.push_back(thrown);
  QueueLeftovers(deleter, trashFolder);
  if (!deleter.started) {
    deleter.started = true;
    std::thread([&deleter] { DeleteInTurn(deleter); }).detach();
  }
  deleter.changed.notify_all();
}

void WaitUntilThrownAway() {
  Deleter& deleter = TheDeleter();
  std::unique_lock lock(deleter.mutex);
  deleter.changed.wait(lock, [&] { return deleter.queue.empty() && !deleter.deleting; });
}

}  // namespace velto::bench
