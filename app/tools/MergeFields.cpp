/*
 * Replaces the brace fields in a disc face's text with counters, the date, the time or values from
 * a CSV file. MergeDiscFaceFields walks the text once from left to right: ScanField parses a
 * field, Replacement picks its value by letter, and a field without a value stays in the text as
 * written. Inserted values are not scanned again, so a brace coming from a CSV file stays plain
 * text.
 */
#include "MergeFields.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/shell/TextFields.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"

namespace velto {

const char* const kMergeFieldForms[6] = {
    "{cLen,Start,Inc}", "{rLen,Start,Inc}", "{d}", "{t}",
    "{mField#,file.csv,StartRec}", "{eField#,file.csv,StartRec}",
};

namespace {

// Counts the characters after the field letter, the closing one included.
constexpr std::size_t kMaxFieldBody = 129;
constexpr std::size_t kMaxParameters = 8;
// Only this much of a CSV file is looked at to count its columns.
constexpr std::size_t kFirstLineBytes = 1024;

struct Field {
  char letter = 0;
  std::vector<std::string> parameters;
  std::size_t end = 0;  // the position after the field's closing character
};

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The field whose "{" stands at open, or nothing when none starts there.
std::optional<Field> ScanField(const std::string& text, std::size_t open) {
  // The match is case-sensitive, so "{C3}" stays plain text.
  static const std::string letters = "crdtme";
  // A letter, and at least one character after it.
  if (open + 2 >= text.size()) return std::nullopt;
  const char letter = text[open + 1];
  if (letters.find(letter) == std::string::npos) return std::nullopt;
  Field field{letter, {}, 0};
  std::string current;
  std::size_t position = open + 2;
  const std::size_t limit = std::min(text.size(), position + kMaxFieldBody);
  bool closed = false;
  for (; position < limit; ++position) {
    const char c = text[position];
    if (c == ',') {
      field.parameters.push_back(Trimmed(current));
      current.clear();
    } else if (c == '}' || c == '\r') {
      closed = true;
      ++position;
      break;
    } else {
      current += c;
    }
  }
  // The end of the text closes the last parameter as a closing character does.
  if (closed || position >= text.size()) field.parameters.push_back(Trimmed(current));
  // Beyond eight parameters only the first eight count.
  if (field.parameters.size() > kMaxParameters) field.parameters.resize(kMaxParameters);
  field.end = position;
  return field;
}

// A missing parameter counts as 0, which zeroIsOne turns into 1 for starts, increments and field
// numbers. The clamp keeps the value within a 32-bit int, because converting a larger double would
// be undefined.
int NumberParameter(const Field& field, std::size_t index, bool zeroIsOne) {
  const double value = index < field.parameters.size() ? LeadingNumber(field.parameters[index]) : 0;
  const int number = static_cast<int>(std::trunc(std::clamp(value, -2e9, 2e9)));
  return zeroIsOne && number == 0 ? 1 : number;
}

// The first count gives the start value itself: "{c3,8,2}" at count 3 is 8 + 2 * 2 = 12, padded to
// "012". Longer numbers are not cut. The sign is added after padding and not counted in the
// length, so -5 becomes "-005". The sum is done in 64 bits, which hold even the largest clamped
// start and increment.
std::string Counter(const Field& field, int count) {
  const int length = NumberParameter(field, 0, false);
  const long long value = static_cast<long long>(NumberParameter(field, 1, true)) +
                          static_cast<long long>(count - 1) * NumberParameter(field, 2, true);
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (length > 0 && digits.size() < static_cast<std::size_t>(length))
    digits.insert(0, static_cast<std::size_t>(length) - digits.size(), '0');
  return (value < 0 ? "-" : "") + digits;
}

// The values of one line of the file: separated by commas, a double-quoted
// value taken without its quotes.
std::vector<std::string> LineValues(const std::string& line) {
  // The line a, "b,c" ,d gives a, then b,c and then d. Trimming comes after the quotes are
  // dropped, so blanks at the ends inside quotes go as well.
  std::vector<std::string> values;
  std::string current;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      values.push_back(Trimmed(current));
      current.clear();
    } else {
      current += c;
    }
  }
  values.push_back(Trimmed(current));
  return values;
}

// Empty lines are dropped and so take no record number: "a", a blank line and "b" make two
// records. CR LF counts as one break.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      if (!current.empty()) lines.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

// No value means that the field's text stays visible on the face, while an empty string is a real
// value that removes it.
std::optional<std::string> CsvValue(const Field& field, int count, const std::string& folder) {
  if (field.parameters.size() < 2) return std::nullopt;
  std::filesystem::path file = field.parameters[1];
  if (file.empty()) return std::nullopt;
  // A relative file name is taken from the given folder; if that is empty, the process's current
  // directory applies.
  if (file.is_relative() && !folder.empty()) file = std::filesystem::path(folder) / file;
  std::error_code error;
  std::string bytes;
  if (!std::filesystem::is_regular_file(file, error) || !ReadWholeFile(file.string(), bytes))
    return std::nullopt;
  const std::string head = FirstLine(bytes.substr(0, kFirstLineBytes));
  // The first line sets the highest field number: three separators allow fields 1 to 4.
  std::size_t columns = 1;
  for (const char c : head.substr(0, head.find('\n'))) columns += (c == ',' || c == '|') ? 1 : 0;
  const int fieldNumber = NumberParameter(field, 0, true);
  if (fieldNumber < 1 || static_cast<std::size_t>(fieldNumber) > columns) return std::nullopt;
  // Records count from 1 and the file's first line is record 1, even if it holds headings.
  // StartRec 5 at count 3 reads record 5 - 1 + 3 = 7; running past the last line gives no value.
  const long long record =
      static_cast<long long>(NumberParameter(field, 2, true)) - 1 + count;
  const std::vector<std::string> lines = Lines(bytes);
  if (record < 1 || record > static_cast<long long>(lines.size())) return std::nullopt;
  const std::vector<std::string> values = LineValues(lines[static_cast<std::size_t>(record - 1)]);
  // A row with fewer values than asked gives an empty field.
  return static_cast<std::size_t>(fieldNumber) <= values.size() ? values[fieldNumber - 1] : "";
}

// The letters c and m advance with the copy, r and e with the round. The date and time come from
// the application's clock in the default locale's format.
std::optional<std::string> Replacement(const Field& field, int copy, int round,
                                       const std::string& folder) {
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::Instance().NowMs());
  const QLocale locale;
  switch (field.letter) {
    case 'c': return Counter(field, copy);
    case 'r': return Counter(field, round);
    case 'd': return locale.toString(now.date(), QLocale::ShortFormat).toStdString();
    case 't': return locale.toString(now.time(), QLocale::LongFormat).toStdString();
    case 'm': return CsvValue(field, copy, folder);
    case 'e': return CsvValue(field, round, folder);
    default: return std::nullopt;
  }
}

}  // namespace

void MergeDiscFaceFields(std::string& text, int copy, int round, const std::string& csvFolder) {
  std::string result;
  std::size_t position = 0;
  for (;;) {
    const std::size_t open = text.find('{', position);
    if (open == std::string::npos) break;
    const std::optional<Field> field = ScanField(text, open);
    const std::optional<std::string> value =
        field ? Replacement(*field, copy, round, csvFolder) : std::nullopt;
    if (value) {
      result.append(text, position, open - position);
      result += *value;
      position = field->end;
    } else {
      // Only the brace is copied and the search resumes right behind it, so a field further in is
      // still found: in "{x{d}" the "{x" stays and "{d}" becomes the date.
      result.append(text, position, open + 1 - position);
      position = open + 1;
    }
  }
  result.append(text, position, std::string::npos);
  // The text is replaced only now, because the loop reads from it by position until the end.
  text = std::move(result);
}

}  // namespace velto
