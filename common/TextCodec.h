#pragma once
// Texts in the record files are written as UTF-8. Files written by the
// Windows system hold Windows-1252 bytes instead; those are recognised by not
// being valid UTF-8 and are converted on reading, so old files still open.

#include <string>
#include <string_view>

namespace velto {

bool IsValidUtf8(std::string_view bytes);

// Returns the bytes unchanged when they are valid UTF-8, else their
// Windows-1252 reading converted to UTF-8.
std::string TextFromFileBytes(std::string_view bytes);

// Counts characters (code points) of a UTF-8 text; invalid bytes count once each.
std::size_t Utf8CharacterCount(std::string_view text);

// Byte length of the UTF-8 character that starts at text[pos] (1 for an invalid byte).
std::size_t Utf8CharacterLength(std::string_view text, std::size_t pos);

// The code point of the UTF-8 character that starts at text[pos] (an invalid
// byte gives its own value).
char32_t Utf8CodePointAt(std::string_view text, std::size_t pos);

// The characters of a UTF-8 text. A byte that is not part of a valid
// sequence (overlong forms and surrogates included) stands for itself as
// U+DC80..U+DCFF, a value valid UTF-8 never gives, so it equals only the
// same byte.
std::u32string DecodeUtf8(std::string_view text);
// The reverse of DecodeUtf8: U+DC80..U+DCFF become their byte again.
std::string EncodeUtf8(std::u32string_view characters);

// The longest start of the text of at most maxBytes bytes that does not end
// inside a UTF-8 character.
std::string_view CutAtCharacterBoundary(std::string_view text, std::size_t maxBytes);

}  // namespace velto
