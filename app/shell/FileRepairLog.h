#pragma once
// What a reader repaired in a file so that the program can write it back (a
// text cut to the stored limit), for the activity log. Some files are read
// before the log exists (the settings, at start-up): their notes wait until
// start-up points this at the log, and then go there in order.

#include <functional>
#include <string>

namespace velto {

// The log line of a file whose texts were cut: the path and how many.
std::string TextsCutLogText(const std::string& path, int textsCut);

// Logs the note, or keeps it until there is a log.
void LogFileRepair(const std::string& text);
// Where the notes go (the log window's LogAdd for the program); notes that
// waited go there at once. Empty: they wait again.
void SetFileRepairLog(std::function<void(const std::string& text)> log);

}  // namespace velto
