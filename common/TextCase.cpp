#include "TextCase.h"

#include <QChar>

#include "TextCodec.h"

namespace velto {

std::string FoldCase(std::string_view text) {
  std::u32string characters = DecodeUtf8(text);
  // Folding leaves the stand-ins of stray bytes (surrogate values) as they are.
  for (char32_t& c : characters) c = QChar::toCaseFolded(c);
  return EncodeUtf8(characters);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return FoldCase(a) == FoldCase(b);
}

}  // namespace velto
