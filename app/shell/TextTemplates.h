#pragma once
// Message templates: every message, log line and status text of the program
// is composed from one. "%1" to "%6" stand for the arguments, "%n" for a line
// break (CR LF) and "%%" for a single "%". Inserted text is never scanned
// again, so an argument may hold "%" freely. A "%" followed by anything else
// (or ending the template) is kept as it stands.

#include <concepts>
#include <string>
#include <string_view>

namespace velto {

// One argument of a template: a text, or a whole number written in decimal.
class TemplateArg {
public:
  TemplateArg(std::string_view text) : text_(text) {}
  TemplateArg(const char* text) : text_(text ? text : "") {}
  TemplateArg(const std::string& text) : text_(text) {}
  template <std::integral Number>
  requires(!std::same_as<Number, char> && !std::same_as<Number, bool>) TemplateArg(Number number)
      : text_(std::to_string(number)) {}

  const std::string& Text() const { return text_; }

private:
  std::string text_;
};

std::string FormatText(std::string_view templateText, const TemplateArg& first);
std::string FormatText3(std::string_view templateText, const TemplateArg& first,
                        const TemplateArg& second, const TemplateArg& third);
std::string FormatText6(std::string_view templateText, const TemplateArg& first,
                        const TemplateArg& second, const TemplateArg& third,
                        const TemplateArg& fourth, const TemplateArg& fifth,
                        const TemplateArg& sixth);

}  // namespace velto
