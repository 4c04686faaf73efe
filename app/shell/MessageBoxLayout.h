#pragma once
// The size of the message box, fitted to its text. The box was designed in
// twips (15 to a pixel); the layout is worked out in twips and the window
// divides by 15.

#include <QSize>

#include <array>
#include <cstdint>

namespace velto {

constexpr int kTwipsPerPixel = 15;

struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct MessageBoxLayout {
  int clientWidth = 0;
  int clientHeight = 0;
  TwipsRect label;
  bool showsIcon = false;
  TwipsRect icon;
  int buttonCount = 0;
  std::array<TwipsRect, 3> buttons{};
};

// The width at which the prompt wraps, in pixels (the label's designed 6060 twips).
constexpr int kPromptWrapPixels = 6060 / kTwipsPerPixel;

// Lays the box out for the flags and the prompt's measured size: the text
// wrapped at kPromptWrapPixels, in pixels.
MessageBoxLayout LayOutMessageBox(std::uint32_t flags, QSize measuredTextPixels);

}  // namespace velto
