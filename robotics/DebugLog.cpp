#include "DebugLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <ctime>
#include <mutex>

#include "Module.h"
#include "Waits.h"
#include "common/Clock.h"

namespace velto::robo {
namespace {

std::string Stamp() {
  const std::int64_t now = Clock::Instance().NowMs();
  const std::time_t seconds = static_cast<std::time_t>(now / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02u/%02u %02u:%02u:%02u:%03u  ", local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec, static_cast<unsigned>(now % 1000));
  return text;
}

// A log file kept open between lines (opening it for each line cost the
// worker more than the line): opened again when the path changes, when the
// file was deleted meanwhile, and emptied once it reached its limit. Each
// line is one write at the file's end, so a reader sees it at once.
class LogFile {
public:
  void Append(const std::string& path, const std::string& line) {
    struct stat info{};
    if (path != path_ || ::fstat(fd_, &info) != 0 || info.st_nlink == 0) {
      Open(path, false);
      if (::fstat(fd_, &info) != 0) return;
    }
    if (info.st_size >= kLogEmptyAt) Open(path, true);
    if (fd_ >= 0 && ::write(fd_, line.data(), line.size()) < 0) Open("", false);
  }

private:
  // An empty path only closes the file.
  void Open(const std::string& path, bool empty) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = path.empty() ? -1
                       : ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (empty ? O_TRUNC : 0), 0644);
    path_ = fd_ >= 0 ? path : std::string();
  }

  std::string path_;
  int fd_ = -1;
};

// Written only by the holder of the log's busy flag (below); kept until the
// process ends, as a thread left running may still log while it exits.
LogFile& FirstLog() {
  static LogFile* log = new LogFile;
  return *log;
}

LogFile& SecondLog() {
  static LogFile* log = new LogFile;
  return *log;
}

void AppendLine(LogFile& log, const std::string& path, const std::string& text) {
  if (path.empty()) return;
  log.Append(path, Stamp() + FormatLogLine(text));
}

// The log's busy flag: a writer that cannot have it within 100 ms loses
// its line rather than hold up a worker; the second log is written only
// when nobody else is writing. A writer that waits has the flag the moment
// it is free.
std::timed_mutex gLogBusy;

bool TakeLogBusy() { return gLogBusy.try_lock_for(std::chrono::milliseconds(100)); }

std::string Format(const char* format, va_list args) {
  char text[4096];
  std::vsnprintf(text, sizeof text, format, args);
  return text;
}

void Write(const std::string& text, bool first, bool second) {
  std::string path;
  {
    std::lock_guard guard(M().lock);
    path = M().logPath;
  }
  if (path.empty()) return;
  if (first && TakeLogBusy()) {
    AppendLine(FirstLog(), path, text);
    gLogBusy.unlock();
  }
  if (second && gLogBusy.try_lock()) {
    AppendLine(SecondLog(), path + "2", text);
    gLogBusy.unlock();
  }
}

}  // namespace

std::string FormatLogLine(const std::string& text) {
  return text.substr(0, kLogTextLimit) + "\r\n";
}

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  Write(text, true, false);
}

void LogBoth(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  Write(text, true, true);
}

void LogSecond(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  Write(text, false, true);
}

}  // namespace velto::robo
