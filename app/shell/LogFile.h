#pragma once
// The activity log's entries and its file "LogEvnts.dta" (also the format of
// "save as" and of the clipboard copy): one line per entry, no header,
//   head padded with blanks to 32 characters | job as two digits |
//   two blanks, the message, CR LF.
// Texts are written as UTF-8; a line of an older file that is not valid
// UTF-8 is read as Windows-1252.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// The log file in the data folder.
std::string LogFilePath();

struct LogEvent {
  std::string head;     // " 105 - <date>  <time>", empty for code 0 or less
  int job = 0;          // job slot number, 0 for the program itself
  std::string message;  // always one line
  int iconClass = 0;    // 0 none, 1 information, 2 warning, 3 error, 4 note or engine error
};

// The icon class of an event code: code / 100, at most 4, 0 for none.
int IconClassOfCode(int code);
// The code a head names (its characters 2 to 4); 0 when there is none.
int CodeOfHead(std::string_view head);

// A job's colour as 0xRRGGBB; none for job 0, which shows in the window's text colour.
std::optional<std::uint32_t> LogColourOfJob(int job);

// Line breaks would split an entry over two lines of the file, so a
// message keeps each break as a blank.
std::string OneLineMessage(std::string_view message);

// One entry as a line of the file, CR LF included.
std::string LogLine(const LogEvent& event);
// One line of the file (without its CR LF) as an entry; none when its parts
// do not fit the format.
std::optional<LogEvent> ParseLogLine(std::string_view line);

struct ParsedLog {
  std::vector<LogEvent> events;
  int damagedLines = 0;      // lines skipped because their parts did not fit
  bool droppedTail = false;  // the last line had no CR LF
};
// The entries of a whole file. A damaged line is skipped and the rest is
// kept; an unterminated last line is dropped.
ParsedLog ParseLogText(std::string_view bytes);

}  // namespace velto
