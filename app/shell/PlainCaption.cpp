#include "PlainCaption.h"

#include "common/TextCodec.h"

namespace velto {
namespace {

// Byte position where the last `count` characters of the text begin, or
// npos when it has fewer characters.
std::size_t StartOfLastCharacters(std::string_view text, std::size_t count) {
  std::size_t position = text.size();
  while (count > 0) {
    if (position == 0) return std::string_view::npos;
    --position;
    // Step back over UTF-8 continuation bytes to the start of the character.
    while (position > 0 && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) --position;
    --count;
  }
  return position;
}

bool EndsWithAccessKey(std::string_view text) {
  std::size_t start = StartOfLastCharacters(text, 3);
  return start != std::string_view::npos && start > 0 && text[start] == '(' && text.back() == ')';
}

}  // namespace

std::string PlainCaption(std::string_view caption) {
  std::string text(caption);
  auto ampersand = text.find('&');
  if (ampersand != std::string::npos) text.erase(ampersand, 1);
  if (Utf8CharacterCount(text) > 3 && text.ends_with("...")) text.resize(text.size() - 3);
  if (text.ends_with(":")) text.pop_back();
  if (EndsWithAccessKey(text)) text.resize(StartOfLastCharacters(text, 3));
  return text;
}

}  // namespace velto
