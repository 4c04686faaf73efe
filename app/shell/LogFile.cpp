/*
 * Turns log entries into lines of the log file and back. LogLine pads the head, reduces the job to
 * two digits and flattens the message; ParseLogText splits a file at CR LF and hands the pieces to
 * ParseLogLine, which finds the parts by their distance from the first bar. The icon class is not
 * stored but worked out again from the code in the head.
 */
#include "LogFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "TextFields.h"
#include "common/DataFolder.h"
#include "common/TextCodec.h"

namespace velto {
namespace {

constexpr std::size_t kHeadWidth = 32;
constexpr int kJobColourCount = 8;
// From the bar to the message: the bar, two job digits, the bar, two blanks.
constexpr std::size_t kMessageOffset = 6;

constexpr std::array<std::uint32_t, kJobColourCount> kJobColours = {
    0x800080, 0x0000FF, 0x008000, 0x800000, 0x008080, 0xFF00FF, 0x808000, 0x000080};

std::string PaddedHead(const std::string& head) {
  std::string padded = head;
  // Characters are counted, not bytes, so a two-byte letter takes one place. A head longer than 32
  // is not cut; the bar then moves right, and the parser searches for it.
  const std::size_t characters = Utf8CharacterCount(head);
  if (characters < kHeadWidth) padded.append(kHeadWidth - characters, ' ');
  return padded;
}

std::string JobDigits(int job) {
  // The file has room for two digits; a job number beyond them keeps its last two.
  const int twoDigits = ((job % 100) + 100) % 100;
  // Job 105 becomes 5 and is written "05". The 100 added above lifts a negative remainder: -3
  // gives 97.
  return {static_cast<char>('0' + twoDigits / 10), static_cast<char>('0' + twoDigits % 10)};
}

std::string WithoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

bool IsJobField(std::string_view field) {
  for (char c : field)
    if (c != ' ' && !std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string LogFilePath() { return DataPath("LogEvnts.dta"); }

int IconClassOfCode(int code) {
  if (code <= 0) return 0;
  // Code 220 gives 2; 401 and 888 both give 4. Codes 1 to 99 give 0, the class without an icon.
  return std::min(code / 100, 4);
}

int CodeOfHead(std::string_view head) {
  // substr throws when it starts past the end, which an empty head would cause. In " 105 - ..."
  // the three characters from index 1 are "105".
  if (head.size() < 2) return 0;
  return static_cast<int>(std::lround(LeadingNumber(head.substr(1, 3))));
}

std::optional<std::uint32_t> LogColourOfJob(int job) {
  if (job < 1) return std::nullopt;
  // Job 8 wraps to entry 0 and job 9 shares the colour of job 1.
  return kJobColours[job % kJobColourCount];
}

std::string OneLineMessage(std::string_view message) {
  std::string line;
  line.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    // The CR of a CR LF pair is skipped, so the pair leaves one blank, as does a lone CR or LF.
    if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
    line.push_back(c == '\r' || c == '\n' ? ' ' : c);
  }
  return line;
}

std::string LogLine(const LogEvent& event) {
  return PaddedHead(event.head) + "|" + JobDigits(event.job) + "|  " +
         OneLineMessage(event.message) + "\r\n";
}

std::optional<LogEvent> ParseLogLine(std::string_view line) {
  const std::size_t bar = line.find('|');
  // The shortest line accepted ends right after the two blanks, with an empty message. This test
  // also keeps the look at bar + 3 within the line.
  if (bar == std::string_view::npos || line.size() < bar + kMessageOffset) return std::nullopt;
  const std::string_view job = line.substr(bar + 1, 2);
  if (!IsJobField(job) || line[bar + 3] != '|') return std::nullopt;
  LogEvent event;
  event.head = TextFromFileBytes(WithoutTrailingBlanks(line.substr(0, bar)));
  event.job = static_cast<int>(LeadingNumber(job));
  // Lines are split at CR LF alone, so a single CR or LF can still stand inside the message here.
  event.message = OneLineMessage(TextFromFileBytes(line.substr(bar + kMessageOffset)));
  event.iconClass = IconClassOfCode(CodeOfHead(event.head));
  return event;
}

ParsedLog ParseLogText(std::string_view bytes) {
  ParsedLog parsed;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string_view::npos) {
      parsed.droppedTail = true;
      break;
    }
    // An empty line has no bar and so counts as damaged.
    if (auto event = ParseLogLine(bytes.substr(start, end - start)))
      parsed.events.push_back(std::move(*event));
    else
      ++parsed.damagedLines;
    start = end + 2;
  }
  return parsed;
}

}  // namespace velto
