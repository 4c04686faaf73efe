#pragma once
// Web links the module opens (the firmware update page of the NOTICE
// dialog). A link goes to the desktop's opener; when that fails, to the program the
// registry store names for ".htm" pages, started with its own arguments and
// the link as one more argument, never through a shell.

#include <functional>
#include <string>
#include <vector>

namespace velto::robo {

// True when the link went to a browser.
bool OpenWebLink(const std::string& link);

// The program and arguments of a registered command with the link in place
// of its "%1" (the link appended when it has none).
std::vector<std::string> CommandWithLink(const std::string& command, const std::string& link);

// What opens links and starts programs; tests put their own in place.
struct Desktop {
  std::function<bool(const std::string& link)> openLink;
  std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> start;
};
void SetDesktopForTesting(const Desktop* desktop);

}  // namespace velto::robo
