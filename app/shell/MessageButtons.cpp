/*
 * Turns the flags of a message box into its buttons, focus order and accelerator letters, all
 * looked up from one constant table without any changing state. The searches run over the shown
 * buttons only, so an empty slot of a set is never picked.
 */
#include "MessageButtons.h"

namespace velto {
namespace {

constexpr MessageButton kOk{"OK", IdOk};
constexpr MessageButton kCancel{"Annuleren", IdCancel};
constexpr MessageButton kAbort{"&Afbreken", IdAbort};
constexpr MessageButton kRetry{"&Opnieuw", IdRetry};
constexpr MessageButton kIgnore{"&Negeren", IdIgnore};
constexpr MessageButton kYes{"&Ja", IdYes};
constexpr MessageButton kNo{"&Nee", IdNo};
constexpr MessageButton kNone{"", 0};

// Indexed by the low four bits of the flags, so the rows must stay in the order MbOk to
// MbCancelOnly. The yes/no set has no cancel button: there Esc clicks No, and closing the box
// gives IdNo as well.
constexpr std::array<MessageButtonSet, 7> kButtonSets = {{
    {{kOk, kNone, kNone}, 1, 0, IdOk},
    {{kOk, kCancel, kNone}, 2, 1, IdCancel},
    {{kAbort, kRetry, kIgnore}, 3, 0, IdAbort},
    {{kYes, kNo, kCancel}, 3, 2, IdCancel},
    {{kYes, kNo, kNone}, 2, 1, IdNo},
    {{kRetry, kCancel, kNone}, 2, 1, IdCancel},
    {{kCancel, kNone, kNone}, 1, 0, IdCancel},
}};

}  // namespace

const MessageButtonSet& ButtonSetOf(std::uint32_t flags) {
  const std::uint32_t set = flags & 0x0F;
  return set < kButtonSets.size() ? kButtonSets[set] : kButtonSets[MbOk];
}

bool IsKnownIcon(std::uint32_t icon) {
  switch (icon) {
    case MbIconStop:
    case MbIconQuestion:
    case MbIconExclamation:
    case MbIconInformation:
    case MbIconDriveWait:
      return true;
    default:
      return false;
  }
}

std::array<int, 3> FocusOrder(std::uint32_t flags) {
  switch (flags & 0x300) {
    case MbDefaultButton2:
      return {1, 2, 0};
    case MbDefaultButton3:
      return {2, 0, 1};
    default:
      return {0, 1, 2};
  }
}

int FirstFocusButton(std::uint32_t flags) {
  const int count = ButtonSetOf(flags).count;
  // A default button the set lacks is passed over: MbDefaultButton3 with two buttons gives the
  // order 2, 0, 1, and index 0 gets the focus.
  for (int index : FocusOrder(flags))
    if (index < count) return index;
  return 0;
}

QString AcceleratorLetter(std::string_view caption) {
  const QString text = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
  const qsizetype ampersand = text.indexOf(QLatin1Char('&'));
  if (ampersand < 0 || ampersand + 1 >= text.size()) return {};
  return text.mid(ampersand + 1, 1);
}

int AcceleratorButton(const MessageButtonSet& set, const QString& typed) {
  // A key that types no text must not match a button.
  if (typed.isEmpty()) return -1;
  for (int index = 0; index < set.count; ++index) {
    const QString letter = AcceleratorLetter(set.buttons[index].caption);
    if (!letter.isEmpty() && letter.compare(typed, Qt::CaseInsensitive) == 0) return index;
  }
  return -1;
}

}  // namespace velto
