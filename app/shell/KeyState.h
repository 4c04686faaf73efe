#pragma once
// Whether a key is held down right now (not a queued key event): start-up
// and shut-down look at Shift and Ctrl held together.

namespace velto {

// Windows virtual key codes of the keys that can be asked about.
constexpr int kKeyShift = 0x10;
constexpr int kKeyControl = 0x11;
constexpr int kKeyAlt = 0x12;

// True while the key is held down. Only the modifier keys (Shift, Ctrl, Alt,
// either side) can be read; any other key reads as up, as does every key
// before the application object exists.
bool IsKeyDown(int virtualKey);

}  // namespace velto
