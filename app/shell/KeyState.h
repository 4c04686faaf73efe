#pragma once
// Whether a key is held down right now (not a queued key event): start-up
// and shut-down look at Shift and Ctrl held together, the engine start at
// Caps Lock.

#include <functional>

namespace velto {

// Windows virtual key codes of the keys that can be asked about.
constexpr int kKeyShift = 0x10;
constexpr int kKeyControl = 0x11;
constexpr int kKeyAlt = 0x12;
constexpr int kKeyCapsLock = 0x14;

// True while the key is held down. The modifier keys (Shift, Ctrl, Alt,
// either side) are read from Qt; Caps Lock from the display's key map
// (the X server's, through libX11 loaded at run time), so it reads as up
// where there is none (Wayland, offscreen). Any other key reads as up, as
// does every key before the application object exists.
bool IsKeyDown(int virtualKey);

// The reader of the keys that are no modifiers; tests put their own in
// place (empty: the display's key map).
using HeldKeyReader = std::function<bool(int virtualKey)>;
void SetHeldKeyReader(HeldKeyReader reader);

}  // namespace velto
