#pragma once
// Toolbar and menu pictures from the desktop's icon theme. Where the desktop
// names no theme (a bare X session, a test), the Breeze theme that the
// program's dependencies install is used; a name that the theme lacks gets
// the picture the program draws itself.

#include <QIcon>

#include <functional>

class QPainter;

namespace velto {

// Chooses the theme once: the desktop's, else Breeze; Breeze also stands in
// for names the desktop's theme lacks.
void UseIconTheme();

// The theme's picture of that name, or a 16-pixel picture drawn by draw.
QIcon ThemeIcon(const char* name, const std::function<void(QPainter&)>& draw);

// A 16-pixel picture drawn by draw (antialiased, on a transparent ground).
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw);

}  // namespace velto
