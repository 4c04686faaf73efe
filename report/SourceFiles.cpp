/*
 * Wraps the plain system calls the collectors lean on: reading a file up to a limit, listing a
 * folder, and trimming, cutting and formatting text. ReadFirstLine builds on ReadBoundedFile and
 * Trimmed, so its limit counts from the file's start, before blanks are removed. Failures come
 * back as an empty optional, which keeps an unreadable source apart from an empty one. No state is
 * kept between calls.
 */
#include "SourceFiles.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace velto::report {

std::optional<std::string> ReadBoundedFile(const std::string& path, std::size_t maxBytes) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string text;
  char block[4096];
  bool failed = false;
  while (text.size() < maxBytes) {
    // Asking only for the room left makes the limit exact: with maxBytes 5000 the reads ask for
    // 4096 and then 904 bytes.
    const std::size_t want = std::min(sizeof block, maxBytes - text.size());
    const ssize_t got = ::read(fd, block, want);
    if (got < 0) {
      failed = true;
      break;
    }
    if (got == 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // A read error drops the part already gathered, so callers never take a broken read for a short
  // file.
  if (failed) return std::nullopt;
  return text;
}

std::optional<std::string> ReadFirstLine(const std::string& path, std::size_t maxBytes) {
  auto text = ReadBoundedFile(path, maxBytes);
  if (!text) return std::nullopt;
  const std::size_t end = text->find('\n');
  if (end != std::string::npos) text->resize(end);
  return Trimmed(*text);
}

std::optional<std::vector<std::string>> ListFolder(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Trimmed(const std::string& text) {
  constexpr const char* kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Cutting "aé" (3 bytes) to 2 would split the é: text[2] is a continuation byte, so end steps back
// to 1 and "a" is left.
std::string CutText(const std::string& text, std::size_t maxChars) {
  if (text.size() <= maxChars) return text;
  std::size_t end = maxChars;
  // A continuation byte (10xxxxxx) belongs to the character before it.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string LocalTimeText(std::int64_t nowMs, const char* format) {
  const std::time_t now = static_cast<std::time_t>(nowMs / 1000);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[64];
  // strftime returns 0 when the result does not fit the buffer, which gives an empty string.
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It walks a copy, because a va_list that has been used up cannot
  // be walked again for the real output.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

}  // namespace velto::report
