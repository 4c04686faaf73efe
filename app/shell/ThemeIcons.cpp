/*
 * Finds icons by name in the icon theme, or draws a 16-pixel one when the theme has none.
 * ThemeIcon calls UseIconTheme first, so the theme is settled before the lookup.
 */
#include "ThemeIcons.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

namespace velto {
namespace {

constexpr char kThemeOfTheProgram[] = "breeze";
constexpr char kSystemIconFolder[] = "/usr/share/icons";
constexpr int kIconSize = 16;

bool NamesNoTheme(const QString& theme) { return theme.isEmpty() || theme == "hicolor"; }

}  // namespace

void UseIconTheme() {
  // The setup runs once, so later changes to the theme by other code are not overwritten.
  static bool chosen = false;
  if (chosen) return;
  chosen = true;
  QStringList paths = QIcon::themeSearchPaths();
  if (!paths.contains(kSystemIconFolder) && QDir(kSystemIconFolder).exists()) {
    paths << kSystemIconFolder;
    QIcon::setThemeSearchPaths(paths);
  }
  // A theme already named is kept, with breeze as its fallback.
  if (NamesNoTheme(QIcon::themeName())) QIcon::setThemeName(kThemeOfTheProgram);
  QIcon::setFallbackThemeName(kThemeOfTheProgram);
}

QIcon ThemeIcon(const char* name, const std::function<void(QPainter&)>& draw) {
  UseIconTheme();
  const QIcon themed = QIcon::fromTheme(QString::fromUtf8(name));
  return themed.isNull() ? DrawnIcon(draw) : themed;
}

QIcon DrawnIcon(const std::function<void(QPainter&)>& draw) {
  QPixmap picture(kIconSize, kIconSize);
  // Clears the undefined content of a new pixmap, as draw need not cover it.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return QIcon(picture);
}

}  // namespace velto
