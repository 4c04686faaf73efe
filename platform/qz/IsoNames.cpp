#include "IsoNames.h"

#include <algorithm>

#include "QzEngine.h"

namespace velto::qz {
namespace {

constexpr std::int32_t kLevel1 = 1;
constexpr std::int32_t kLevel2 = 1024;
constexpr std::size_t kLevel1Base = 8;
constexpr std::size_t kLevel1Extension = 3;
constexpr std::size_t kLevel2Length = 31;

// The d-characters: what ISO 9660 allows in a name besides its one dot.
bool IsDCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

bool LengthFits(const std::string& name, std::int32_t level) {
  if (name.empty()) return false;
  if (level == kLevel2) return name.size() <= kLevel2Length;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return name.size() <= kLevel1Base;
  return dot <= kLevel1Base && name.size() - dot - 1 <= kLevel1Extension;
}

bool CharactersFit(const std::string& name) {
  if (std::count(name.begin(), name.end(), '.') > 1) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return c == '.' || IsDCharacter(c); });
}

}  // namespace

std::int32_t CheckIsoName(const std::string& name, std::int32_t level) {
  if (level != kLevel1 && level != kLevel2) return QZ_ERR_ARGUMENT;
  if (!LengthFits(name, level)) return QZ_ERR_NAME_LENGTH;
  if (!CharactersFit(name) || name == ".") return QZ_ERR_NAME_CHARACTER;
  return QZ_OK;
}

}  // namespace velto::qz
