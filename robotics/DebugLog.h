#pragma once
// The module's debug logs: "<DataPath><printer>_DEBUG.dbg", and the same
// name with "2" appended for the notable recoveries. A line is
// "MM/DD hh:mm:ss:mmm  " (local time), the text cut to 980 characters, and
// CR LF; a file of 700,001 bytes or more is emptied before the next line.

#include <string>

namespace velto::robo {

constexpr std::size_t kLogTextLimit = 980;
constexpr long kLogEmptyAt = 700001;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line in both logs.
void LogBoth(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line in the second log only.
void LogSecond(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The line as written (without the time stamp), for tests.
std::string FormatLogLine(const std::string& text);

}  // namespace velto::robo
