/*
 * Works out the rectangles of the message box in twips from its flags and the measured size of its
 * text. LayOutMessageBox places the label first, derives the client size from it and only then
 * places the buttons, because these are measured from the bottom and right edges of the client
 * area.
 */
#include "MessageBoxLayout.h"

#include <algorithm>

#include "MessageButtons.h"
#include "Twips.h"

namespace velto {
namespace {

constexpr int kMargin = 180;
constexpr int kLabelLeftBesideIcon = 930;
constexpr int kLabelTop = 240;
constexpr int kIconSize = 480;
constexpr int kButtonWidth = 1305;
constexpr int kButtonHeight = 375;
constexpr int kButtonGap = 90;
constexpr int kGapAboveButtons = 300;
constexpr int kGapBelowButtons = 120;
constexpr int kLoneButtonRightGap = 120;
// A short text still leaves room for three buttons side by side.
constexpr int kMinimumLabelWidth = 3 * kButtonWidth;
constexpr int kMinimumLabelHeight = 405;

TwipsRect FittedLabel(std::uint32_t flags, QSize measured) {
  TwipsRect label;
  // Any non-zero icon bits move the label aside, while the icon itself is shown only for a value
  // IsKnownIcon accepts.
  label.left = IconOf(flags) == 0 ? kMargin : kLabelLeftBesideIcon;
  label.top = kLabelTop;
  label.width = std::max(PixelsToTwips(measured.width()), kMinimumLabelWidth);
  label.height = std::max(PixelsToTwips(measured.height()), kMinimumLabelHeight);
  return label;
}

// The buttons stand as one centred group; the lone Cancel of a drive prompt
// stands at the right.
void PlaceButtons(std::uint32_t flags, MessageBoxLayout& layout) {
  const MessageButtonSet& set = ButtonSetOf(flags);
  layout.buttonCount = set.count;
  // With the lowest label the client height is 240 + 405 + 300 + 375 + 120 = 1440, so the buttons
  // start at 945, which is 300 below the label.
  const int top = layout.clientHeight - kButtonHeight - kGapBelowButtons;
  // Three buttons take 3 * 1305 + 2 * 90 = 4095, which still fits the narrowest box without an
  // icon: 180 + 3915 + 180 = 4275.
  const int groupWidth = set.count * kButtonWidth + (set.count - 1) * kButtonGap;
  int left = (flags & 0x0F) == MbCancelOnly
                 ? layout.clientWidth - kButtonWidth - kLoneButtonRightGap
                 : (layout.clientWidth - groupWidth) / 2;
  for (int index = 0; index < set.count; ++index) {
    layout.buttons[index] = {left, top, kButtonWidth, kButtonHeight};
    left += kButtonWidth + kButtonGap;
  }
}

}  // namespace

MessageBoxLayout LayOutMessageBox(std::uint32_t flags, QSize measuredTextPixels) {
  MessageBoxLayout layout;
  layout.label = FittedLabel(flags, measuredTextPixels);
  layout.showsIcon = IsKnownIcon(IconOf(flags));
  if (layout.showsIcon) layout.icon = {kMargin, kMargin, kIconSize, kIconSize};
  layout.clientWidth = layout.label.left + layout.label.width + kMargin;
  layout.clientHeight =
      layout.label.top + layout.label.height + kGapAboveButtons + kButtonHeight + kGapBelowButtons;
  PlaceButtons(flags, layout);
  return layout;
}

}  // namespace velto
