/*
 * Deletes files on one detached thread, in the order they were queued, with everything kept in a
 * single Deleter guarded by its mutex. RemoveInBackground renames a regular file aside and hands
 * the new name to DeleteInBackground, which queues it and starts the thread on the first call. The
 * thread gives up the lock while it deletes, so callers can queue more meanwhile.
 * FinishBackgroundRemovals waits on the same condition variable as the thread.
 */
#include "BackgroundRemoval.h"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace velto {
namespace {

namespace fs = std::filesystem;

// Never destroyed: the thread may still delete while the process ends.
struct Deleter {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<fs::path> queue;
  // Set while a path already popped is being deleted; an empty queue alone would let
  // FinishBackgroundRemovals return before the last deletion is done.
  bool deleting = false;
  bool started = false;
  unsigned long long asideCount = 0;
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
    const fs::path path = std::move(deleter.queue.front());
    deleter.queue.pop_front();
    deleter.deleting = true;
    lock.unlock();
    std::error_code ignored;
    fs::remove_all(path, ignored);
    lock.lock();
    deleter.deleting = false;
    deleter.changed.notify_all();
  }
}

fs::path AsideName(const fs::path& path) {
  Deleter& deleter = TheDeleter();
  unsigned long long n;
  {
    std::lock_guard lock(deleter.mutex);
    // The counter keeps names made by one process apart, the process id those of different
    // processes.
    n = ++deleter.asideCount;
  }
  const std::string tag = ".~gone-" + std::to_string(::getpid()) + "-" + std::to_string(n);
  return path.parent_path() / (path.stem().string() + tag + path.extension().string());
}

}  // namespace

void DeleteInBackground(const std::string& path) {
  Deleter& deleter = TheDeleter();
  std::lock_guard lock(deleter.mutex);
  deleter.queue.emplace_back(path);
  if (!deleter.started) {
    deleter.started = true;
    std::thread([&deleter] { DeleteInTurn(deleter); }).detach();
  }
  // The thread and the callers of FinishBackgroundRemovals share this variable, so waking just one
  // waiter could miss the thread.
  deleter.changed.notify_all();
}

bool RemoveInBackground(const std::string& path) {
  std::error_code error;
  // Does not follow links, so a link to a folder counts as a link and is itself removed.
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status) || fs::is_directory(status)) return false;
  if (!fs::is_regular_file(status)) return fs::remove(path, error);
  const fs::path aside = AsideName(path);
  fs::rename(path, aside, error);
  if (error) return fs::remove(path, error);
  DeleteInBackground(aside.string());
  return true;
}

void FinishBackgroundRemovals() {
  Deleter& deleter = TheDeleter();
  std::unique_lock lock(deleter.mutex);
  deleter.changed.wait(lock, [&] { return deleter.queue.empty() && !deleter.deleting; });
}

}  // namespace velto
