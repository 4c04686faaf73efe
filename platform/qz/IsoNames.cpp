#include "IsoNames.h"

#include <optional>
#include <string_view>

#include "QzEngine.h"
#include "common/TextCodec.h"

namespace velto::qz {
namespace {

constexpr std::int32_t kLevel1 = 1;
constexpr std::int32_t kLevel2 = 1024;
constexpr std::size_t kLevel1Base = 8;
constexpr std::size_t kLevel1Extension = 3;
constexpr std::size_t kLevel2Length = 31;

// The characters of a UTF-8 name; nothing when it is no valid UTF-8.
std::optional<std::u32string> Characters(std::string_view name) {
  if (!IsValidUtf8(name)) return std::nullopt;
  std::u32string characters;
  for (std::size_t pos = 0; pos < name.size(); pos += Utf8CharacterLength(name, pos))
    characters += Utf8CodePointAt(name, pos);
  return characters;
}

// Letters of either case (lower case is recorded in upper case), digits
// and "_": all that level 1 takes besides its dot.
bool IsLevel1Character(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// What DOS takes in a name: level 1's characters, its punctuation, and the
// letters and signs of its OEM code page beyond ASCII (the Latin-1 ones).
bool IsDosCharacter(char32_t c) {
  static constexpr std::u32string_view kPunctuation = U"!#$%&'()-@^`{}~";
  return IsLevel1Character(c) || kPunctuation.find(c) != std::u32string_view::npos ||
         (c >= 0xA0 && c <= 0xFF);
}

bool LengthFits(const std::u32string& name, std::int32_t level) {
  if (name.empty()) return false;
  if (level == kLevel2) return name.size() <= kLevel2Length;
  std::size_t dot = 0;
  while (dot < name.size() && name[dot] != '.') ++dot;
  if (dot == name.size()) return name.size() <= kLevel1Base;
  return dot <= kLevel1Base && name.size() - dot - 1 <= kLevel1Extension;
}

bool CharactersFit(const std::u32string& name, std::int32_t level) {
  bool dotSeen = false;
  for (const char32_t c : name) {
    if (c == '.') {
      if (dotSeen) return false;
      dotSeen = true;
    } else if (!(level == kLevel1 ? IsLevel1Character(c) : IsDosCharacter(c))) {
      return false;
    }
  }
  return name.size() > 1 || !dotSeen;
}

}  // namespace

std::int32_t CheckIsoName(const std::string& name, std::int32_t level) {
  if (level != kLevel1 && level != kLevel2) return QZ_ERR_ARGUMENT;
  const std::optional<std::u32string> characters = Characters(name);
  if (!characters) return QZ_ERR_NAME_CHARACTER;
  if (!LengthFits(*characters, level)) return QZ_ERR_NAME_LENGTH;
  if (!CharactersFit(*characters, level)) return QZ_ERR_NAME_CHARACTER;
  return QZ_OK;
}

bool IsUpperCaseLevel1Name(const std::string& name) {
  if (CheckIsoName(name, kLevel1) != QZ_OK) return false;
  for (const char c : name)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

}  // namespace velto::qz
