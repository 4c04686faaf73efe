#include "Profile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "common/AtomicFile.h"
#include "common/DataFolder.h"
#include "common/TextCase.h"
#include "common/TextCodec.h"

namespace velto::win {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// One line of a file: its text (UTF-8) and the line end it had, which a
// rewrite keeps. A line the program adds has none of its own yet.
struct IniLine {
  IniLine(std::string text = {}, std::string end = {})
      : text(std::move(text)), end(std::move(end)) {}
  operator std::string_view() const { return text; }
  std::string text;
  std::string end;

  bool operator==(const IniLine&) const = default;
};

// A file as its lines. Added lines get the file's line end (that of its
// first line); a leading byte-order mark is remembered so that a rewrite
// keeps it.
struct IniFile {
  std::vector<IniLine> lines;
  std::string lineEnd = "\n";
  bool byteOrderMark = false;

  bool operator==(const IniFile&) const = default;
};

IniFile ParseIni(std::string_view bytes) {
  IniFile ini;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    ini.byteOrderMark = true;
    bytes.remove_prefix(kByteOrderMark.size());
  }
  const std::string text = TextFromFileBytes(bytes);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    std::string lineEnd = end == std::string::npos ? "" : "\n";
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!lineEnd.empty() && !line.empty() && line.back() == '\r') {
      line.pop_back();
      lineEnd = "\r\n";
    }
    if (ini.lines.empty() && !lineEnd.empty()) ini.lineEnd = lineEnd;
    ini.lines.emplace_back(std::move(line), std::move(lineEnd));
    start = end + 1;
  }
  return ini;
}

std::string FormatIni(const IniFile& ini) {
  std::string out = ini.byteOrderMark ? std::string(kByteOrderMark) : std::string();
  for (const IniLine& line : ini.lines)
    out += line.text + (line.end.empty() ? ini.lineEnd : line.end);
  return out;
}

// A path without a folder names a file in the data folder, as Windows looks
// for such a file in its own folder.
std::string ProfilePath(const std::string& path) {
  return path.find('/') == std::string::npos ? DataPath(path) : path;
}

// ---- the lines ----

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOfLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const std::size_t close = line.rfind(']');
  return Trim(line.substr(0, close));
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

// A "key=value" line; a line of text without "=" is a key without a value.
// Blank lines, comments (";") and section lines are not entries.
std::optional<Entry> EntryOfLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == ';' || line.front() == '[') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return Entry{line, {}};
  return Entry{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

std::size_t FindSection(const IniFile& ini, std::string_view name, std::size_t from = 0) {
  for (std::size_t i = from; i < ini.lines.size(); ++i) {
    const auto section = SectionOfLine(ini.lines[i]);
    if (section && EqualsIgnoringCase(*section, name)) return i;
  }
  return kNone;
}

// The line after the section's last line.
std::size_t SectionEnd(const IniFile& ini, std::size_t header) {
  std::size_t end = header + 1;
  while (end < ini.lines.size() && !SectionOfLine(ini.lines[end])) ++end;
  return end;
}

std::size_t FindEntry(const IniFile& ini, std::size_t header, std::string_view key) {
  if (header == kNone) return kNone;
  const std::size_t end = SectionEnd(ini, header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const auto entry = EntryOfLine(ini.lines[i]);
    if (entry && EqualsIgnoringCase(entry->key, key)) return i;
  }
  return kNone;
}

// ---- reading ----

std::optional<IniFile> LoadIni(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return std::nullopt;
  return ParseIni(bytes);
}

// A value in matching quotes is given without them, as Windows gives it.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\''))
    return value.substr(1, value.size() - 2);
  return value;
}

std::optional<std::string> LookUp(const std::string& path, std::string_view section,
                                  std::string_view key) {
  const auto ini = LoadIni(ProfilePath(path));
  if (!ini) return std::nullopt;
  const std::size_t line = FindEntry(*ini, FindSection(*ini, Trim(section)), Trim(key));
  if (line == kNone) return std::nullopt;
  return std::string(Unquoted(EntryOfLine(ini->lines[line])->value));
}

std::vector<std::string> SectionNames(const IniFile& ini) {
  std::vector<std::string> names;
  for (const auto& line : ini.lines)
    if (const auto section = SectionOfLine(line)) names.emplace_back(*section);
  return names;
}

std::vector<std::string> KeyNames(const IniFile& ini, std::string_view section) {
  std::vector<std::string> names;
  const std::size_t header = FindSection(ini, section);
  if (header == kNone) return names;
  const std::size_t end = SectionEnd(ini, header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (const auto entry = EntryOfLine(ini.lines[i])) names.emplace_back(entry->key);
  return names;
}

std::uint32_t CopyText(std::string_view text, char* buffer, std::uint32_t size) {
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<std::uint32_t>(count);
}

// Names each followed by a NUL, and a second NUL after the last (an empty
// list is two NULs); the count leaves out that last NUL. A list that does not
// fit is cut to size - 2 bytes and closed with two NULs.
std::uint32_t CopyList(const std::vector<std::string>& names, char* buffer, std::uint32_t size) {
  std::string list;
  for (const auto& name : names) list += name + '\0';
  const std::size_t whole = list.size() + (names.empty() ? 2 : 1);
  if (whole <= size) {
    std::memcpy(buffer, list.data(), list.size());
    std::memset(buffer + list.size(), 0, whole - list.size());
    return static_cast<std::uint32_t>(list.size());
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

// Leading digits of the text (after an optional sign) as a number, kept
// within the 32-bit range.
std::int32_t LeadingNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    number = std::min<std::int64_t>(number * 10 + (c - '0'), std::int64_t{1} << 31);
  }
  if (negative) number = -number;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      number, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// ---- writing ----

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A name or value that would change the file's lines (a line break, a key
// that would read as a comment or a section, or as a key of another name) is
// refused rather than written, so outside text cannot add entries.
bool Writable(std::string_view section, const char* key, const char* value) {
  if (section.empty() || HasLineBreak(section)) return false;
  if (key) {
    const std::string_view name = Trim(key);
    if (name.empty() || HasLineBreak(name) || name.find('=') != std::string_view::npos ||
        name.front() == ';' || name.front() == '[')
      return false;
  }
  return !value || !HasLineBreak(value);
}

// Removes every section of that name with all its lines.
bool DeleteSection(IniFile& ini, std::string_view section) {
  bool changed = false;
  for (std::size_t header; (header = FindSection(ini, section)) != kNone; changed = true)
    ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + SectionEnd(ini, header));
  return changed;
}

bool DeleteEntry(IniFile& ini, std::string_view section, std::string_view key) {
  const std::size_t line = FindEntry(ini, FindSection(ini, section), key);
  if (line == kNone) return false;
  ini.lines.erase(ini.lines.begin() + line);
  return true;
}

// Replaces the key's line (keeping the key's spelling), else adds the key
// after the section's last entry, else adds the section at the end.
void SetEntry(IniFile& ini, std::string_view section, std::string_view key,
              std::string_view value) {
  const std::size_t header = FindSection(ini, section);
  const std::size_t line = FindEntry(ini, header, key);
  if (line != kNone) {
    ini.lines[line].text =
        std::string(EntryOfLine(ini.lines[line])->key) + "=" + std::string(value);
    return;
  }
  const std::string entry = std::string(key) + "=" + std::string(value);
  if (header == kNone) {
    if (!ini.lines.empty() && !Trim(ini.lines.back()).empty()) ini.lines.emplace_back();
    ini.lines.push_back("[" + std::string(section) + "]");
    ini.lines.push_back(entry);
    return;
  }
  std::size_t after = header + 1;
  for (std::size_t i = header + 1; i < SectionEnd(ini, header); ++i)
    if (EntryOfLine(ini.lines[i])) after = i + 1;
  ini.lines.insert(ini.lines.begin() + after, entry);
}

}  // namespace

std::uint32_t GetPrivateProfileString(const char* section, const char* key,
                                      const char* defaultValue, char* buffer, std::uint32_t size,
                                      const std::string& path) {
  if (!buffer || size == 0) return 0;
  if (!section || !key) {
    const IniFile ini = LoadIni(ProfilePath(path)).value_or(IniFile{});
    return CopyList(section ? KeyNames(ini, Trim(section)) : SectionNames(ini), buffer, size);
  }
  if (const auto value = LookUp(path, section, key)) return CopyText(*value, buffer, size);
  // Windows drops trailing blanks of the default.
  const std::string_view fallback = defaultValue ? std::string_view(defaultValue) : "";
  return CopyText(fallback.substr(0, fallback.find_last_not_of(kBlanks) + 1), buffer, size);
}

std::uint32_t GetPrivateProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                                   const std::string& path) {
  const auto value = section && key ? LookUp(path, section, key) : std::nullopt;
  if (!value || value->empty()) return static_cast<std::uint32_t>(defaultValue);
  return static_cast<std::uint32_t>(LeadingNumber(*value));
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path) {
  if (!section) return false;
  const std::string_view sectionName = Trim(section);
  if (!Writable(sectionName, key, value)) return false;
  const std::string file = ProfilePath(path);
  const ScopedFileLock lock(file);
  if (!lock.Locked()) return false;
  std::string bytes;
  std::error_code error;
  // A file that is there but cannot be read is never replaced.
  if (!ReadWholeFile(file, bytes) && std::filesystem::exists(file, error)) return false;
  IniFile ini = ParseIni(bytes);
  bool changed = true;
  if (!key) {
    changed = DeleteSection(ini, sectionName);
  } else if (!value) {
    changed = DeleteEntry(ini, sectionName, Trim(key));
  } else {
    // A value written again as it stands changes no line: the file is not
    // saved (nor flushed to the disk) for it.
    const IniFile read = ini;
    SetEntry(ini, sectionName, Trim(key), value);
    changed = !(ini == read);
  }
  return !changed || WriteFileAtomically(file, FormatIni(ini));
}

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& fallback) {
  return LookUp(path, section, key).value_or(fallback);
}

}  // namespace velto::win
