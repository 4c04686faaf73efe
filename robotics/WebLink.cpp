/*
 * Hands a link to the desktop opener and, if that reports failure, starts the program registered
 * for .htm pages. The registry path goes from the extension to its class and on to that class's
 * open command; a missing step ends in false. Both outside calls go through a Desktop, which tests
 * can replace.
 */
#include "WebLink.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <atomic>

#include "platform/win/CommandLine.h"
#include "platform/win/Registry.h"

namespace velto::robo {
namespace {

bool OpenWithDesktop(const std::string& link) {
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(link)));
}

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  return QProcess::startDetached(QString::fromStdString(program), list);
}

const Desktop kSystemDesktop{OpenWithDesktop, StartDetached};
// Null selects the system desktop; the pointer is not owned, so a test's object must outlive its
// use here.
std::atomic<const Desktop*> gTesting{nullptr};

const Desktop& CurrentDesktop() {
  const Desktop* testing = gTesting.load();
  return testing ? *testing : kSystemDesktop;
}

}  // namespace

// Words after the placeholder are dropped: "b.exe -new %1 -x" gives b.exe, -new and the link,
// while "-u=%1" gives "-u=" and the link as two arguments.
std::vector<std::string> CommandWithLink(const std::string& command, const std::string& link) {
  std::vector<std::string> kept;
  for (const std::string& word : win::SplitCommandLine(command)) {
    const std::size_t placeholder = word.find("%1");
    if (placeholder == std::string::npos) {
      kept.push_back(word);
      continue;
    }
    if (placeholder > 0) kept.push_back(word.substr(0, placeholder));
    break;
  }
  kept.push_back(link);
  return kept;
}

bool OpenWebLink(const std::string& link) {
  const Desktop& desktop = CurrentDesktop();
  if (desktop.openLink(link)) return true;
  const std::string fileClass = win::RegReadString(win::HKEY_CLASSES_ROOT, ".htm", "");
  if (fileClass.empty()) return false;
  const std::string command =
      win::RegReadString(win::HKEY_CLASSES_ROOT, fileClass + "\\shell\\open\\command", "");
  if (command.empty()) return false;
  std::vector<std::string> arguments = CommandWithLink(command, link);
  // The link is always appended, so front() has an element even when the command splits into no
  // words.
  const std::string program = arguments.front();
  arguments.erase(arguments.begin());
  return desktop.start(program, arguments);
}

void SetDesktopForTesting(const Desktop* desktop) { gTesting.store(desktop); }

}  // namespace velto::robo
