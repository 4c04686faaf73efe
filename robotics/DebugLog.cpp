#include "DebugLog.h"

#include <sys/stat.h>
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

void AppendLine(const std::string& path, const std::string& text) {
  if (path.empty()) return;
  struct stat info{};
  const bool tooLong = ::stat(path.c_str(), &info) == 0 && info.st_size >= kLogEmptyAt;
  std::FILE* file = std::fopen(path.c_str(), tooLong ? "wb" : "ab");
  if (!file) return;
  const std::string line = Stamp() + FormatLogLine(text);
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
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
    AppendLine(path, text);
    gLogBusy.unlock();
  }
  if (second && gLogBusy.try_lock()) {
    AppendLine(path + "2", text);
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
