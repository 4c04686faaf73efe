#pragma once
// What the routines that show windows share: the owner of a dialog, and
// texts between the interface's UTF-8 and Qt.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace velto::qzsub {

// True when windows can be shown (the program has a QApplication).
bool CanShowWindows();

// The widget of an owner handle; null for none or a handle of no living widget.
QWidget* DialogOwner(std::int32_t owner);

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace velto::qzsub
