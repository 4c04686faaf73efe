#pragma once
// The module's own texts and its message boxes. A module message is a text
// of the module's string table under the caption "Media Courier"; on units
// with the R mark the text id + 10000 takes its place where there is one
// (those units are cleared by opening and closing the cover, not with the
// left button). Every box passes the question seam on the user-interface
// thread; the asking thread waits for the answer. Quiet mode shows nothing
// and reads as no answer.

#include <string>

namespace velto::robo {

enum class Buttons { Ok, OkCancel, RetryCancel, YesNo };
enum class Reply { None, Ok, Cancel, Retry, Yes, No };

constexpr const char* kCaption = "Media Courier";
constexpr const char* kPlainCaption = "QzRobo";

// The table's text of an id (after the R-mark rule); empty when it has none.
std::string MessageText(int id);
// The text of an id without the R-mark rule.
std::string PlainMessageText(int id);

// Shows a module message; Reply::None in quiet mode or once End has begun.
Reply ShowRoboMessage(int id, Buttons buttons = Buttons::Ok);
// A box with a text of its own (caption "QzRobo").
Reply ShowPlainBox(const std::string& text, Buttons buttons = Buttons::Ok);
// A box with a caption and a text of its own.
Reply ShowBox(const std::string& caption, const std::string& text, Buttons buttons = Buttons::Ok);

}  // namespace velto::robo
