/*
 * Picks one font from a language name and a locale, keeps it in a function-local static and sets
 * it on a window's controls. InitUiFont has to run before ApplyUiFont, since controls that already
 * have a font are not revisited when the choice changes.
 */
#include "InterfaceFont.h"

#include <QFont>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <array>

namespace velto {
namespace {

UiFont& ChosenFont() {
  // Until a font is chosen this is the Western one, with which ApplyUiFont does nothing.
  static UiFont font = UiFontForLocale(0);
  return font;
}

bool HasControlPrefix(const QString& name) {
  static const std::array<const char*, 18> prefixes = {"btn", "chk", "cmb", "cmd", "dir", "drv",
                                                       "fil", "fra", "lbl", "lst", "lvw", "opt",
                                                       "pct", "pgr", "sbr", "tbs", "tvw", "txt"};
  // The comparison is case-sensitive: "lblTitle" matches, "LblTitle" does not.
  for (const char* prefix : prefixes)
    if (name.startsWith(QLatin1String(prefix))) return true;
  return false;
}

}  // namespace

int UiLocaleFor(std::string_view languageName, int userLocale) {
  // Calling front on an empty view is undefined, so an empty name is mapped to a character that
  // reaches the default.
  switch (languageName.empty() ? '\0' : languageName.front()) {
    case 'J':
      return kLocaleJapanese;
    case 'T':
      return kLocaleChineseTraditional;
    case 'C':
      return kLocaleChineseSimplified;
    case 'K':
      return kLocaleKorean;
    default:
      return userLocale;
  }
}

UiFont UiFontForLocale(int locale) {
  switch (locale) {
    case kLocaleJapanese:
      return {128, "\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 9};
    case kLocaleChineseTraditional:
      return {136, "\u65B0\u7D30\u660E\u9AD4", 9};
    case kLocaleChineseSimplified:
      return {134, "\u5B8B\u4F53", 9};
    case kLocaleKorean:
      return {129, "\uAD74\uB9BC", 9};
    default:
      return {0, "MS Sans Serif", 8};
  }
}

int UserLocale() {
  QLocale locale = QLocale::system();
  switch (locale.language()) {
    case QLocale::Japanese:
      return kLocaleJapanese;
    case QLocale::Korean:
      return kLocaleKorean;
    case QLocale::Chinese:
      // Chinese in any script but the traditional one counts as simplified.
      return locale.script() == QLocale::TraditionalChineseScript ? kLocaleChineseTraditional
                                                                  : kLocaleChineseSimplified;
    default:
      return 0;
  }
}

// "Dutch" begins with none of the four letters, so the user's locale decides: a Japanese system
// gives 1041 and with it character set 128 at 9 points.
void InitUiFont() { InitUiFontFor("Dutch", UserLocale()); }

void InitUiFontFor(std::string_view languageName, int userLocale) {
  ChosenFont() = UiFontForLocale(UiLocaleFor(languageName, userLocale));
}

const UiFont& CurrentUiFont() { return ChosenFont(); }

void ApplyUiFont(QWidget* window) {
  const UiFont& chosen = ChosenFont();
  if (!window || chosen.characterSet == 0) return;
  QFont font(QString::fromStdString(chosen.face), chosen.pointSize);
  font.setStyleHint(QFont::SansSerif);
  // findChildren also reaches nested controls, but not the window itself.
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (HasControlPrefix(control->objectName())) control->setFont(font);
  }
}

}  // namespace velto
