/*
 * Strips one matching pair of outer quotes, then drops each escaping backslash and keeps the
 * character after it; a lone backslash at the end stays.
 */
#include "OsRelease.h"

namespace velto {

std::string OsReleaseValue(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  std::string plain;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    plain += value[i];
  }
  return plain;
}

}  // namespace velto
