/*
 * Splits a command line in one pass, switching between quoted and unquoted at each double quote.
 */
#include "CommandLine.h"

namespace velto::win {

std::vector<std::string> SplitCommandLine(const std::string& command) {
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false;
  bool started = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      // Makes "" count as an empty word, where blanks alone give none.
      started = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (started) arguments.push_back(current);
      current.clear();
      started = false;
    } else {
      current += c;
      started = true;
    }
  }
  if (started) arguments.push_back(current);
  return arguments;
}

}  // namespace velto::win
