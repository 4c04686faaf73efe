#pragma once
// Reading what the machine tells about itself: files under /proc, /sys and
// /etc, desktop entries. Every read is bounded, since a /proc or /sys file
// may be of any length (or endless), and a file that cannot be read is
// simply absent: the report never fails because of one source.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::report {

// Where the machine's files are found. Empty root is the machine itself;
// tests point it at a folder that holds a made-up /proc, /sys and /etc.
struct SystemRoot {
  std::string root;
  std::string Path(const std::string& absolute) const { return root + absolute; }
};

// At most maxBytes of the file; nothing when it cannot be opened or read.
std::optional<std::string> ReadBoundedFile(const std::string& path, std::size_t maxBytes);

// The file's first line without its line end and surrounding blanks, at most
// maxBytes long; nothing when the file cannot be read.
std::optional<std::string> ReadFirstLine(const std::string& path, std::size_t maxBytes = 4096);

// The names in a folder, sorted by name ("." and ".." left out); nothing when
// the folder cannot be listed.
std::optional<std::vector<std::string>> ListFolder(const std::string& folder);

// Text without the blanks, tabs and line ends around it.
std::string Trimmed(const std::string& text);

// Text cut to at most maxChars bytes, never inside a UTF-8 character.
std::string CutText(const std::string& text, std::size_t maxChars);

// The local time of nowMs (milliseconds since the epoch) in a strftime form.
std::string LocalTimeText(std::int64_t nowMs, const char* format);

// printf-style formatting into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace velto::report
