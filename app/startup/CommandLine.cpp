/*
 * Turns the process's arguments into one StartCommand. JoinArguments makes a single line of them,
 * and ParseCommandLine strips it and tries the known forms in turn; the first match wins, and what
 * matches none is a job file. AsksForUsage reads the raw arguments and has to be asked first,
 * since the parser would take "--help" for a job file.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "common/TextCase.h"

namespace velto {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string WithoutEnclosingQuotes(std::string_view text) {
  // Blanks outside the quotes go, those inside stay.
  text = Trimmed(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return std::string(text);
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         EqualsIgnoringCase(text.substr(text.size() - end.size()), end);
}

// The workspace form: "/W", blanks, and a number with an optional sign.
// Its number when that is 1 to 8, 0 for any other number (the form is then
// ignored), nothing when the text is not of that form.
std::optional<int> WorkspaceNumber(std::string_view text) {
  // "/W 3", "/W3" and "/w +03" give 3, "/W 9" and "/W -1" give 0, and "/W" or "/Work" give
  // nothing.
  if (text.size() < 3 || !EqualsIgnoringCase(text.substr(0, 2), "/W")) return std::nullopt;
  std::string_view number = Trimmed(text.substr(2));
  const bool negative = !number.empty() && number.front() == '-';
  if (!number.empty() && (number.front() == '+' || negative)) number.remove_prefix(1);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (number.empty() || !std::all_of(number.begin(), number.end(), isDigit)) return std::nullopt;
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  // With leading zeros gone, a valid number is one digit long, so longer ones are turned away
  // without a conversion that could overflow.
  if (negative || number.size() != 1 || number[0] < '1' || number[0] > '8') return 0;
  return number[0] - '0';
}

// Paths begin with "/" here too, so an option is told from a path by its
// shape: a slash and a short word of letters and digits ("/X", "/debug").
bool IsOption(std::string_view text) {
  // "/tmp" has the shape of an option, "/tmp/a.qzj" has not: its second slash is neither letter
  // nor digit.
  if (text.size() < 2 || text.size() > 12 || text.front() != '/') return false;
  for (const char c : text.substr(1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

StartCommand ParseCommandLine(std::string_view commandLine, bool discFaceEditor) {
  StartCommand command;
  command.text = WithoutEnclosingQuotes(commandLine);
  const std::string& text = command.text;
  using Kind = StartCommand::Kind;
  if (text.empty()) return command;
  if (text == ".") {
    command.kind = Kind::BringToFront;
  } else if (const std::optional<int> n = WorkspaceNumber(text)) {
    // The branch tests whether a number was found, not its value, so 0 arrives here and is
    // ignored.
    command.kind = *n != 0 ? Kind::OpenWorkspace : Kind::Ignored;
    command.workspace = *n;
  } else if (EqualsIgnoringCase(text, "/V")) {
    command.kind = Kind::NewVideoCdJob;
  } else if (EqualsIgnoringCase(text, "/WIZARD")) {
    command.kind = Kind::OpenWizard;
  } else if (IsOption(text)) {
    // Has to come after "/V" and "/WIZARD", which have the same shape.
    command.kind = Kind::Ignored;
  } else if (discFaceEditor && EndsWithIgnoringCase(text, ".qzf")) {
    // Without the editor a ".qzf" path falls through to the job-file branch.
    command.kind = Kind::OpenDiscFace;
    command.path = text;
  } else {
    command.kind = Kind::OpenJobFile;
    command.path = text;
  }
  return command;
}

const char* UsageText() {
  return "Usage: VeltoDVD [COMMAND]\n"
         "\n"
         "  (nothing)      start the program\n"
         "  JOBFILE        open a job file (.qzj)\n"
         "  DISCFACE.qzf   open a disc face in the disc-face editor\n"
         "  /W N           load workspace N (1 to 8)\n"
         "  /V             a new Video CD job\n"
         "  /WIZARD        open the wizard: a copy, a data disc or an audio disc on one\n"
         "                 recorder in a few clicks, or Mixdeck (audio recorded track by\n"
         "                 track, live input included); the main window stays hidden\n"
         "  .              bring the running program to the front\n"
         "  --help         this text\n";
}

bool AsksForUsage(int argc, char** argv) {
  // Only a lone argument counts: "--help" with a second one is parsed as a command.
  if (argc != 2) return false;
  const std::string_view argument = argv[1];
  return argument == "--help" || argument == "-h" || argument == "/?";
}

std::string JoinArguments(int argc, char** argv) {
  std::string line;
  // Starts at 1 to leave out the program's name. Single blanks join the rest, so "/W" and "3"
  // given apart become "/W 3".
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace velto
