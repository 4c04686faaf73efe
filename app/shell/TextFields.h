#pragma once
// Taking texts apart: lines, fields of settings texts and robot answers, and
// texts that come from fixed-size buffers. Every position is found by plain
// search from the start of the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

// Cuts the text before its first NUL character (unchanged when there is none).
void TrimAtNull(std::string& text);
// The part before the first NUL character, or the whole text.
std::string StripAtNull(std::string_view text);
// The bytes first .. first + count - 1 as text, each byte one ANSI
// (Windows-1252) character unless the bytes already form UTF-8. A range
// reaching outside the bytes is cut to them.
std::string BytesToText(std::string_view bytes, std::size_t first, std::size_t count);

// The text before the first carriage return, or the whole text.
std::string FirstLine(std::string_view text);

// Takes the line before the first CR from the text; the text keeps what
// follows the CR and the character after it (the LF). Without a CR the line
// is the whole text and the text becomes empty.
std::string PopLine(std::string& text);

// Takes a field ending at the first "|", or at the first "," when the text
// holds no "|", and returns its leading number rounded to 32 bits.
std::int32_t PopNumberField(std::string& text);

// Takes a field ending at the first "|", else the first ",", else the first
// CR; the text keeps what follows the separator alone.
std::string PopTextField(std::string& text);

// The field that the n-th successive PopTextField on a copy of the text
// gives; empty for n < 1.
std::string NthField(std::string_view text, int n);

// The text's leading numeric value: blanks are skipped, "." is the decimal
// point, and a text that does not begin with a number gives 0.
double LeadingNumber(std::string_view text);

}  // namespace velto
