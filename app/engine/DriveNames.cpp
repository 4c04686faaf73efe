/*
 * Composes the texts for a drive from its record alone, without changing it: the address forms
 * build on each other, and the capabilities line joins the notes that are not empty.
 */
#include "DriveNames.h"

#include <array>
#include <cstdint>
#include <utility>

#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

// The letter as the drive table writes it in DriveDisplayName, so that both
// forms agree for every code.
std::string LetterWithColon(const DriveInfo& drive) {
  // Codes of 127 and above become a blank, so such a drive reads " :" rather than showing a stray
  // character.
  const char letter = drive.Letter < 127 ? static_cast<char>(drive.Letter) : ' ';
  return std::string(1, letter) + ":";
}

// Level 1 means reading only; a level other than 0 or 1 is taken as reading and writing.
const char* CdTextNote(std::int32_t level) {
  if (level == 0) return "";
  return level == 1 ? "CD-tekst lezen" : "CD-tekst lezen/schrijven";
}

void AppendPart(std::string& text, const std::string& part) {
  if (part.empty()) return;
  if (!text.empty()) text += ", ";
  text += part;
}

}  // namespace

std::string LinkTechName(std::int32_t linkTech) {
  static constexpr std::array<std::pair<std::int32_t, const char*>, 9> kNames{{
      {8192, "BURN-Proof"},
      {16384, "JustLink"},
      {32768, "SuperLink"},
      {65536, "ExactLink"},
      {131072, "Safeburn"},
      {262144, "SeamlessLink"},
      {524288, "PowerBurn"},
      {1048576, "SafeLink"},
      {2097152, "BUR Protection"},
  }};
  // The code must equal an entry exactly. A value combining two of them, such as 8192 + 16384 =
  // 24576, matches none and gives "".
  for (const auto& [code, name] : kNames) {
    if (code == linkTech) return name;
  }
  return "";
}

std::string DriveAddressText(const DriveInfo& drive) {
  return FormatText3("Host:%1 ID:%2", drive.Host, drive.Target, std::string());
}

std::string DriveAddressLetterText(const DriveInfo& drive) {
  // A drive without a letter takes the shorter form, which avoids empty parentheses after the
  // address.
  if (!drive.HasLetter()) return DriveAddressText(drive);
  return FormatText3("Host:%1 ID:%2 (%3)", drive.Host, drive.Target, LetterWithColon(drive));
}

std::string DriveLetterName(const DriveInfo& drive) {
  if (!drive.HasLetter()) return drive.Name;
  return FormatText("(%1)", LetterWithColon(drive)) + " - " + drive.Name;
}

std::string DriveCapabilitiesText(const DriveInfo& drive) {
  std::string text;
  AppendPart(text, LinkTechName(drive.LinkTech));
  AppendPart(text, CdTextNote(drive.CdTextLevel));
  AppendPart(text, drive.Battery != 0 ? "Batterij" : "");
  return text;
}

}  // namespace velto
