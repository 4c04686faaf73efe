#pragma once
// The flags and results of the program's message box. They are the values of
// the system's message box, so every caller reads as if it asked the system;
// the box itself draws Dutch captions and answers keys the same way for
// every button set.

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

namespace velto {

// Button sets (the low four bits of the flags).
constexpr std::uint32_t MbOk = 0;
constexpr std::uint32_t MbOkCancel = 1;
constexpr std::uint32_t MbAbortRetryIgnore = 2;
constexpr std::uint32_t MbYesNoCancel = 3;
constexpr std::uint32_t MbYesNo = 4;
constexpr std::uint32_t MbRetryCancel = 5;
constexpr std::uint32_t MbCancelOnly = 6;
// Icons (flags AND 0xF0).
constexpr std::uint32_t MbIconStop = 16;
constexpr std::uint32_t MbIconQuestion = 32;
constexpr std::uint32_t MbIconExclamation = 48;
constexpr std::uint32_t MbIconInformation = 64;
constexpr std::uint32_t MbIconDriveWait = 128;
// Which button has the focus first (flags AND 0x300).
constexpr std::uint32_t MbDefaultButton2 = 0x100;
constexpr std::uint32_t MbDefaultButton3 = 0x200;

// Results.
constexpr int IdOk = 1;
constexpr int IdCancel = 2;
constexpr int IdAbort = 3;
constexpr int IdRetry = 4;
constexpr int IdIgnore = 5;
constexpr int IdYes = 6;
constexpr int IdNo = 7;

struct MessageButton {
  const char* caption;  // as shown, "&" before the accelerator letter
  int result;
};

struct MessageButtonSet {
  std::array<MessageButton, 3> buttons;
  int count;         // buttons 1..count are shown
  int cancelIndex;   // the button Esc clicks
  int closedResult;  // the result when the box is closed any other way
};

// The button set of the flags. A set number the program never passes (7..15)
// shows the single OK button, so the box can always be closed.
const MessageButtonSet& ButtonSetOf(std::uint32_t flags);

// The icon part of the flags (0, 16, 32, 48, 64, 128 or another value).
inline std::uint32_t IconOf(std::uint32_t flags) { return flags & 0xF0; }
bool IsKnownIcon(std::uint32_t icon);

// The buttons (0-based) in tab order: 0x100 gives 2, 3, 1; 0x200 gives 3, 1,
// 2; anything else 1, 2, 3.
std::array<int, 3> FocusOrder(std::uint32_t flags);
// The shown button first in the tab order: it has the focus when the box
// appears and so answers Enter.
int FirstFocusButton(std::uint32_t flags);

// The letter after the first "&" of a caption (not when "&" ends it), or an
// empty text.
QString AcceleratorLetter(std::string_view caption);
// The first shown button whose accelerator matches the typed text, compared
// without regard to case; -1 when none does.
int AcceleratorButton(const MessageButtonSet& set, const QString& typed);

}  // namespace velto
