/*
 * Gives the dialog routines their shared groundwork: an owner widget, a starting path and a file
 * dialog with Dutch labels. A caller first turns its owner handle into a widget, which also loads
 * Qt's translation, then builds the dialog and has it prepared with a path from DialogStartPath.
 * That path carries folder and proposed name in one string, which PrepareFileDialog splits again
 * at the last slash.
 */
#include "DialogSupport.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>
#include <cstdlib>

#include "WindowHandles.h"

namespace velto::qzsub {
namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Qt's dialogs carry texts of their own (views, context menus, the folder
// dialog's buttons); its Dutch translation gives them in the program's
// language where the system has it.
void TranslateQtTexts() {
  // Stays false while there is no application object, so a later call tries again; after that the
  // file is looked for once, found or not.
  static bool done = false;
  if (done || !QCoreApplication::instance()) return;
  done = true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_nl"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
}

}  // namespace

bool CanShowWindows() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* DialogOwner(std::int32_t owner) {
  if (CanShowWindows()) TranslateQtTexts();
  return WindowFromHandle(owner);
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
    return account->pw_dir;
  return "/";
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // For "/b" the slash is at 0, and the maximum keeps that one character, giving "/" instead of an
  // empty text.
  return slash == std::string::npos ? std::string()
                                    : path.substr(0, std::max<std::size_t>(slash, 1));
}

std::string DialogStartPath(const std::string& callerText, const std::string& remembered) {
  if (!callerText.empty() && callerText.front() == '/' && IsFolder(FolderOf(callerText)))
    return callerText;
  const std::string folder = IsFolder(remembered) ? remembered : HomeFolder();
  // Without a slash, npos + 1 wraps to 0 and the whole text is the name; "data/x.iso" keeps only
  // "x.iso".
  const std::string name = callerText.substr(callerText.find_last_of('/') + 1);
  return folder + (folder.back() == '/' ? "" : "/") + name;
}

void PrepareFileDialog(QFileDialog& dialog, bool save, const std::string& startPath) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Zoeken &in:"));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Bestands&naam:"));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Bestands&typen:"));
  dialog.setLabelText(QFileDialog::Accept,
                      save ? QStringLiteral("Op&slaan") : QStringLiteral("&Openen"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annuleren"));
  const std::string folder = FolderOf(startPath);
  // The folder comes before the name, because selectFile looks up a bare name in the dialog's
  // current folder.
  dialog.setDirectory(ToQString(folder.empty() ? HomeFolder() : folder));
  const std::string name = startPath.substr(startPath.find_last_of('/') + 1);
  if (!name.empty()) dialog.selectFile(ToQString(name));
}

}  // namespace velto::qzsub
