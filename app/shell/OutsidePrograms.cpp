/*
 * Starts other programs and opens help pages that lie beside the application. Starts go through
 * one replaceable function held by Starter, which a test can swap for its own; help pages are
 * found from AppFolder and handed to the desktop.
 */
#include "OutsidePrograms.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <filesystem>

#include "VisitWindow.h"

namespace velto {
namespace {

// Returned by reference so that the scoped class can replace the function in place.
ProgramStarter& Starter() {
  static ProgramStarter starter = [](const std::string& program,
                                     const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), list);
  };
  return starter;
}

}  // namespace

std::string AppFolder() {
  std::string folder = QCoreApplication::applicationDirPath().toStdString();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool StartOutsideProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  return Starter()(program, arguments);
}

bool OpenHelpPage(const std::string& name) {
  const std::string path = AppFolder() + "Html/" + name;
  std::error_code ignored;
  // The error_code overload makes a file system error count as a missing page instead of throwing.
  if (!std::filesystem::is_regular_file(path, ignored)) return false;
  return OpenLocalDocument(path);
}

ScopedProgramStarterForTesting::ScopedProgramStarterForTesting(ProgramStarter starter)
    : previous_(std::exchange(Starter(), std::move(starter))) {}

ScopedProgramStarterForTesting::~ScopedProgramStarterForTesting() {
  // Nested replacements must end in reverse order, or an older starter is put back too early.
  Starter() = std::move(previous_);
}

}  // namespace velto
