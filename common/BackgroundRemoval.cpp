#include "BackgroundRemoval.h"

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

// One thread deletes the files in the order given; it ends when the process
// does, after the last of them.
class Remover {
public:
  ~Remover() {
    {
      std::lock_guard guard(lock_);
      ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Add(fs::path path) {
    {
      std::lock_guard guard(lock_);
      queue_.push_back(std::move(path));
      ++asked_;
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    changed_.notify_all();
  }

  void Finish() {
    std::unique_lock guard(lock_);
    const unsigned long long until = asked_;
    changed_.wait(guard, [&] { return done_ >= until; });
  }

private:
  void Run() {
    std::unique_lock guard(lock_);
    for (;;) {
      changed_.wait(guard, [&] { return ending_ || !queue_.empty(); });
      if (queue_.empty()) return;
      const fs::path path = std::move(queue_.front());
      queue_.pop_front();
      guard.unlock();
      std::error_code ignored;
      fs::remove(path, ignored);
      guard.lock();
      ++done_;
      changed_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<fs::path> queue_;
  unsigned long long asked_ = 0;
  unsigned long long done_ = 0;
  bool ending_ = false;
  std::thread thread_;
};

Remover& TheRemover() {
  static Remover remover;
  return remover;
}

fs::path AsideName(const fs::path& path) {
  static std::mutex lock;
  static unsigned long long count = 0;
  unsigned long long n;
  {
    std::lock_guard guard(lock);
    n = ++count;
  }
  const std::string tag = ".~gone-" + std::to_string(::getpid()) + "-" + std::to_string(n);
  return path.parent_path() / (path.stem().string() + tag + path.extension().string());
}

}  // namespace

bool RemoveInBackground(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status) || fs::is_directory(status)) return false;
  if (!fs::is_regular_file(status)) return fs::remove(path, error);
  const fs::path aside = AsideName(path);
  fs::rename(path, aside, error);
  if (error) return fs::remove(path, error);
  TheRemover().Add(aside);
  return true;
}

void FinishBackgroundRemovals() { TheRemover().Finish(); }

}  // namespace velto
