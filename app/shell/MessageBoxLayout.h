#pragma once
// The size of the message box, fitted to its text. The box was designed in
// twips; the layout is worked out in twips and the window converts.

#include <QSize>

#include <array>
#include <cstdint>

#include "Twips.h"

namespace velto {

struct MessageBoxLayout {
  int clientWidth = 0;
  int clientHeight = 0;
  TwipsRect label;
  bool showsIcon = false;
  TwipsRect icon;
  int buttonCount = 0;
  std::array<TwipsRect, 3> buttons{};
};

// The width at which the prompt wraps (the label's designed width).
constexpr int kPromptWrapTwips = 6060;

// Lays the box out for the flags and the prompt's measured size: the text
// wrapped at kPromptWrapTwips, in pixels.
MessageBoxLayout LayOutMessageBox(std::uint32_t flags, QSize measuredTextPixels);

}  // namespace velto
