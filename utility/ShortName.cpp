/*
 * Works out 8.3 names for a whole folder in two passes. The first keeps each name that already
 * fits and records its upper-case form in a set. The second sorts the remaining names, splits each
 * into a cleaned base and extension, and tries numbers from 1 until the alias is new to that set.
 * The passes must stay in this order, or an alias could take a name that a later entry already
 * holds.
 */
#include "ShortName.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "common/TextCodec.h"

namespace velto::qzsub {
namespace {

constexpr std::size_t kBaseCharacters = 8;
constexpr std::size_t kExtensionCharacters = 3;
constexpr std::string_view kShortNameSpecials = "$%'-_@~`!(){}^#&";

bool IsShortNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kShortNameSpecials.find(c) != std::string_view::npos;
}

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), UpperCase);
  return text;
}

// A part of a long name as an alias holds it.
std::string AliasCharacters(std::string_view part) {
  std::string out;
  for (std::size_t pos = 0; pos < part.size();) {
    const std::size_t length = Utf8CharacterLength(part, pos);
    const char c = part[pos];
    pos += length;
    if (length == 1 && (c == ' ' || c == '.')) continue;
    // A character of several bytes becomes one "_", not one for each byte.
    out += length == 1 && IsShortNameCharacter(c) ? UpperCase(c) : '_';
  }
  return out;
}

struct AliasParts {
  std::string base;
  std::string extension;
};

// Leading dots are left out; the extension is what follows the last dot.
AliasParts SplitForAlias(std::string_view name) {
  // A name of dots alone becomes empty here, since min turns npos into its size; its base then
  // ends up as "_".
  name.remove_prefix(std::min(name.size(), name.find_first_not_of('.')));
  const std::size_t dot = name.rfind('.');
  AliasParts parts{AliasCharacters(name.substr(0, dot)), {}};
  // The cut to three comes after spaces are dropped, so "a.h tml" gives "HTM".
  if (dot != std::string_view::npos)
    parts.extension = AliasCharacters(name.substr(dot + 1)).substr(0, kExtensionCharacters);
  if (parts.base.empty()) parts.base = "_";
  return parts;
}

std::string Alias(const AliasParts& parts, int number) {
  const std::string tail = "~" + std::to_string(number);
  // The base gives way as the number grows: "LONGFI~1", then "LONGF~10", both eight characters.
  std::string alias = parts.base.substr(0, kBaseCharacters - tail.size()) + tail;
  if (!parts.extension.empty()) alias += "." + parts.extension;
  return alias;
}

}  // namespace

bool FitsEightDotThree(const std::string& name) {
  if (name == "." || name == "..") return true;
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos) return false;
  const std::string_view base = std::string_view(name).substr(0, dot);
  const std::string_view extension =
      dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
  if (base.empty() || base.size() > kBaseCharacters || extension.size() > kExtensionCharacters)
    return false;
  // A trailing dot, as in "name.", needs an alias.
  if (dot != std::string::npos && extension.empty()) return false;
  return std::all_of(base.begin(), base.end(), IsShortNameCharacter) &&
         std::all_of(extension.begin(), extension.end(), IsShortNameCharacter);
}

std::map<std::string, std::string> ShortNames(const std::vector<std::string>& folderEntries) {
  std::map<std::string, std::string> shortNames;
  std::set<std::string> taken;
  std::vector<std::string> needAlias;
  for (const std::string& name : folderEntries) {
    if (FitsEightDotThree(name)) {
      shortNames[name] = name;
      // Upper case matches the form of the aliases, so the set compares without regard to case.
      taken.insert(UpperCased(name));
    } else {
      needAlias.push_back(name);
    }
  }
  std::sort(needAlias.begin(), needAlias.end());
  for (const std::string& name : needAlias) {
    const AliasParts parts = SplitForAlias(name);
    for (int number = 1;; ++number) {
      std::string alias = Alias(parts, number);
      // The insert both tests and reserves the alias.
      if (taken.insert(alias).second) {
        shortNames[name] = std::move(alias);
        break;
      }
    }
  }
  return shortNames;
}

}  // namespace velto::qzsub
