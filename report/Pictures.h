#pragma once
// The program's own pictures, drawn: its icon and the maker's logo.

#include <QIcon>
#include <QPixmap>

namespace velto::report {

QIcon ProgramIcon();
QPixmap LogoPicture();

}  // namespace velto::report
