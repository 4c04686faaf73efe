// The naming levels of disc file systems. Level 0 is the strict 8.3 form;
// levels 1 and 2 limit the length of a name, levels 3 to 5 its number of
// characters. Names are measured as the disc's code page would hold them:
// one byte for each character, so every level counts characters.

#include <cstdint>
#include <string>
#include <string_view>

#include "Outputs.h"
#include "QzSub.h"
#include "common/TextCodec.h"

namespace {

constexpr std::int32_t kAcceptable = 0;
constexpr std::int32_t kTooLong = -1;
constexpr std::int32_t kFolderWithDot = -2;
constexpr std::int32_t kExtensionTooLong = -3;
constexpr std::int32_t kBadCharacter = -4;

// The longest name of each level past 0; a level not listed checks nothing.
struct LengthLimit {
  std::int32_t level;
  std::size_t characters;
};
constexpr LengthLimit kLengthLimits[] = {{1, 31}, {2, 220}, {3, 110}, {4, 128}, {5, 110}};

std::size_t Characters(std::string_view text) { return velto::Utf8CharacterCount(text); }

std::string UpperCased(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool IsStrictCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// Only ASCII letters change case: any other letter fails the strict
// character rule whatever its case, so the result is the same.
std::int32_t CheckStrictName(bool folder, std::string_view name) {
  const std::string upper = UpperCased(name);
  const std::size_t dot = upper.find('.');
  if (folder) {
    if (dot != std::string::npos) return kFolderWithDot;
    if (Characters(upper) > 8) return kTooLong;
  } else {
    if (Characters(upper) > 12) return kTooLong;
    const std::string_view text(upper);
    if (Characters(text.substr(0, dot)) > 8) return kTooLong;
    if (dot != std::string::npos && Characters(text.substr(dot + 1)) > 3) return kExtensionTooLong;
  }
  for (const char c : upper)
    if (!IsStrictCharacter(c)) return kBadCharacter;
  return kAcceptable;
}

}  // namespace

int32_t CheckFileName(int32_t level, int32_t flags, const char* name) {
  const std::string_view value = velto::qzsub::TextArgument(name);
  if (level == 0) return CheckStrictName((flags & QZSUB_NAME_FOLDER) != 0, value);
  for (const LengthLimit& limit : kLengthLimits)
    if (limit.level == level) return Characters(value) > limit.characters ? kTooLong : kAcceptable;
  return kAcceptable;
}
