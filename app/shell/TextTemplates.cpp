/*
 * Fills message templates in one pass from left to right. The FormatText functions differ in their
 * number of arguments and pass pointers to them to Expand, which asks Replacement about the
 * character after a "%".
 */
#include "TextTemplates.h"

#include <vector>

namespace velto {
namespace {

// What "%" followed by `code` stands for; false when it stands for nothing.
bool Replacement(char code, const std::vector<const TemplateArg*>& args, std::string& out) {
  if (code == 'n') {
    out = "\r\n";
  } else if (code == '%') {
    out = "%";
  } else if (code >= '1' && code < '1' + static_cast<int>(args.size())) {
    // The upper bound follows the argument count: with three, "%3" takes args[2], while "%4" is
    // refused and stays as text.
    out = args[code - '1']->Text();
  } else {
    return false;
  }
  return true;
}

std::string Expand(std::string_view templateText, std::vector<const TemplateArg*> args) {
  std::string text;
  text.reserve(templateText.size());
  std::string replacement;
  std::size_t i = 0;
  while (i < templateText.size()) {
    char c = templateText[i];
    if (c == '%' && i + 1 < templateText.size() &&
        Replacement(templateText[i + 1], args, replacement)) {
      // Goes to the output, not back into the template: "%1%%" with the argument "a%n" gives
      // "a%n%".
      text += replacement;
      i += 2;
    } else {
      // Also takes a "%" that ends the template.
      text += c;
      ++i;
    }
  }
  return text;
}

}  // namespace

std::string FormatText(std::string_view templateText, const TemplateArg& first) {
  return Expand(templateText, {&first});
}

std::string FormatText3(std::string_view templateText, const TemplateArg& first,
                        const TemplateArg& second, const TemplateArg& third) {
  return Expand(templateText, {&first, &second, &third});
}

std::string FormatText6(std::string_view templateText, const TemplateArg& first,
                        const TemplateArg& second, const TemplateArg& third,
                        const TemplateArg& fourth, const TemplateArg& fifth,
                        const TemplateArg& sixth) {
  return Expand(templateText, {&first, &second, &third, &fourth, &fifth, &sixth});
}

}  // namespace velto
