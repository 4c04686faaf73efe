#pragma once
// What the routines that show windows share: the owner of a dialog, and
// texts between the interface's UTF-8 and Qt.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class QFileDialog;
class QWidget;

namespace velto::qzsub {

// True when windows can be shown (the program has a QApplication).
bool CanShowWindows();

// The widget of an owner handle; null for none or a handle of no living widget.
// Also puts Qt's own texts of its dialogs into Dutch, once.
QWidget* DialogOwner(std::int32_t owner);

// The user's home folder ($HOME, else the account's).
std::string HomeFolder();

// The folder part of a path ("/a/b.txt" gives "/a", "/b" gives "/"); empty
// for a bare name.
std::string FolderOf(const std::string& path);

// Where a file dialog starts for the caller's text: a path whose folder
// exists starts there, with its name proposed; a bare name is proposed in
// the remembered folder (the last one used), or in the home folder when
// none is remembered or it has gone. Never the program's current folder.
std::string DialogStartPath(const std::string& callerText, const std::string& remembered);

// Qt's file dialog in the program's own texts, started at a path from
// DialogStartPath (a path ending in "/" is a folder with no name proposed).
void PrepareFileDialog(QFileDialog& dialog, bool save, const std::string& startPath);

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace velto::qzsub
