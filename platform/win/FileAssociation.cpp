/*
 * Registers a file type with the desktop through two files in the user's data folder: a MIME
 * package that ties the extension to a type, and a desktop entry whose Exec line opens that type.
 * The names are checked and the open command is translated before anything is written. A file that
 * already holds the right bytes is left alone, and the matching desktop database is then not
 * rebuilt.
 */
#include "FileAssociation.h"

#include "CommandLine.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/AtomicFile.h"

namespace velto::win {
namespace {

constexpr int kCacheUpdateMs = 10000;

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '+' || c == '-';
}

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Names that pass go into file paths, XML and the desktop entry without escaping. No slash is
// among the characters, so a name cannot lead into another folder.
bool IsUsableName(const std::string& text) {
  if (text.empty() || text.size() > 100) return false;
  for (char c : text)
    if (!IsNameCharacter(c)) return false;
  return true;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// One argument of an Exec key: quoted when it holds a reserved character,
// "%" doubled so that it is never read as a field code.
std::string ExecArgument(const std::string& argument) {
  // Only an argument that is exactly %1 becomes the field code for the opened file; in a longer
  // one such as /f:%1 the percent sign is doubled and stays text.
  if (argument == "%1") return "%f";
  static const std::string kReserved = " \t\n\"'\\><~|&;$*?#()`";
  const bool needsQuotes =
      argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
  std::string text;
  for (char c : argument) {
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) text += '\\';
    if (c == '%') text += '%';
    text += c;
  }
  return needsQuotes ? "\"" + text + "\"" : text;
}

// A desktop entry's string value escapes its backslashes once more.
std::string EntryValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::optional<std::string> ExecLine(const std::string& command) {
  // A line break would end the Exec line and let the rest of the command pass as further keys, so
  // the command is refused. Tabs are control characters too and are refused with it.
  for (char c : command)
    if (IsControl(c)) return std::nullopt;
  const std::vector<std::string> arguments = SplitCommandLine(command);
  if (arguments.empty() || arguments.front().empty()) return std::nullopt;
  std::string line;
  for (const std::string& argument : arguments)
    line += (line.empty() ? "" : " ") + ExecArgument(argument);
  // Both layers of escaping apply: one backslash in a path becomes two in ExecArgument and four
  // here, and the desktop undoes them in the reverse order.
  return EntryValue(line);
}

// Control characters become blanks rather than a refusal, since this text is only displayed; a
// line break would otherwise cut the Name line short.
std::string PlainDescription(std::string text) {
  for (char& c : text)
    if (IsControl(c)) c = ' ';
  return text;
}

std::string XmlText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The package and the desktop entry must name the same type, so both take it from here: progId
// Velto.Disc gives application/x-velto.disc.
std::string MimeType(const DesktopFileType& type) { return "application/x-" + Lower(type.progId); }

std::string MimePackage(const DesktopFileType& type) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" +
         MimeType(type) + "\">\n    <comment>" + XmlText(PlainDescription(type.description)) +
         "</comment>\n    <glob pattern=\"*" + Lower(type.extension) +
         "\"/>\n  </mime-type>\n</mime-info>\n";
}

std::string DesktopEntry(const DesktopFileType& type, const std::string& exec) {
  return "[Desktop Entry]\nType=Application\nName=" +
         EntryValue(PlainDescription(type.description)) + "\nExec=" + exec +
         "\nMimeType=" + MimeType(type) + ";\nNoDisplay=true\nTerminal=false\n";
}

// Writes the file unless it already holds exactly these bytes. *changed
// tells whether it was written.
bool KeepFile(const std::string& path, const std::string& content, bool& changed) {
  std::string current;
  // A file that is missing or cannot be read counts as different and is written.
  if (ReadWholeFile(path, current) && current == content) return true;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  changed = true;
  return WriteFileAtomically(path, content);
}

void RunIfInstalled(const QString& program, const std::string& folder) {
  const QString path = QStandardPaths::findExecutable(program);
  // A desktop without the tool is no error; the files are in place all the same.
  if (path.isEmpty()) return;
  QProcess process;
  process.start(path, {QString::fromStdString(folder)});
  // Waits ten seconds at most and ignores the outcome. A tool still running then is killed when
  // the QProcess is destroyed.
  if (process.waitForStarted()) process.waitForFinished(kCacheUpdateMs);
}

}  // namespace

std::string DesktopDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // The XDG rules call for an absolute path, so a relative one is ignored as if it were unset.
  if (data && *data == '/') return data;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

DesktopRegistration RegisterDesktopFileType(const DesktopFileType& type) {
  // The length is checked first, so that front() and substr(1) have something to work on; a lone
  // "." is refused.
  if (type.extension.size() < 2 || type.extension.front() != '.' ||
      !IsUsableName(type.extension.substr(1)) || !IsUsableName(type.progId))
    return DesktopRegistration::BadNames;
  const std::optional<std::string> exec = ExecLine(type.openCommand);
  if (!exec) return DesktopRegistration::BadNames;
  const std::string folder = DesktopDataFolder();
  const std::string name = "veltodvd-" + Lower(type.progId);
  bool mimeChanged = false;
  bool entryChanged = false;
  // The desktop entry is not attempted when the package could not be written.
  const bool written =
      KeepFile(folder + "/mime/packages/" + name + ".xml", MimePackage(type), mimeChanged) &&
      KeepFile(folder + "/applications/" + name + ".desktop", DesktopEntry(type, *exec),
               entryChanged);
  // The tool takes the mime folder, not the packages folder inside it.
  if (mimeChanged) RunIfInstalled("update-mime-database", folder + "/mime");
  if (entryChanged) RunIfInstalled("update-desktop-database", folder + "/applications");
  return written ? DesktopRegistration::Done : DesktopRegistration::CannotWrite;
}

}  // namespace velto::win
