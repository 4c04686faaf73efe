#pragma once
// The user-interface font: chosen once at start-up, before any window is
// loaded, from the language of the program's texts and the user's locale;
// windows apply it to their controls when they load. Only the East Asian
// locales get a font of their own; every other locale keeps the windows'
// designed font.

#include <string>
#include <string_view>

class QWidget;

namespace velto {

// Windows locale identifiers of the locales with a font of their own.
constexpr int kLocaleJapanese = 1041;
constexpr int kLocaleChineseTraditional = 1028;
constexpr int kLocaleChineseSimplified = 2052;
constexpr int kLocaleKorean = 1042;

struct UiFont {
  int characterSet = 0;  // 0 the default Western set, else 128, 136, 134 or 129
  std::string face;      // UTF-8
  int pointSize = 8;
};

// The locale whose font the program's language asks for: its first letter
// names an East Asian locale ("J", "T", "C", "K"); any other language takes
// the user's own locale.
int UiLocaleFor(std::string_view languageName, int userLocale);
// The font of a locale.
UiFont UiFontForLocale(int locale);
// The user's locale as a Windows locale identifier (0 when it is none of
// those with a font of their own).
int UserLocale();

// Chooses the font for the program's language ("Dutch") and the user's locale.
void InitUiFont();
// The same for another language and locale (a build in another language, tests).
void InitUiFontFor(std::string_view languageName, int userLocale);
const UiFont& CurrentUiFont();

// Gives the chosen font to every control of the window whose name begins
// with one of the control prefixes ("btn", "lbl", "txt", ...). Nothing
// changes while the Western set is in force.
void ApplyUiFont(QWidget* window);

}  // namespace velto
