/*
 * Tells whether a key is held at this moment. IsKeyDown sends modifiers to Qt and other keys to
 * the installed reader or, without one, to the X key map, which knows Caps Lock alone. The key map
 * connects at the first Caps Lock question and keeps the outcome, so a failed connection is not
 * tried again.
 */
#include "KeyState.h"

#include <dlfcn.h>

#include <QGuiApplication>

namespace velto {
namespace {

// NoModifier doubles as the answer "not a modifier key", by which IsKeyDown chooses its source.
Qt::KeyboardModifier ModifierOf(int virtualKey) {
  switch (virtualKey) {
    case kKeyShift:
    case 0xA0:  // left Shift
    case 0xA1:  // right Shift
      return Qt::ShiftModifier;
    case kKeyControl:
    case 0xA2:
    case 0xA3:
      return Qt::ControlModifier;
    case kKeyAlt:
    case 0xA4:
    case 0xA5:
      return Qt::AltModifier;
    default:
      return Qt::NoModifier;
  }
}

// The X server's key map, through libX11 loaded when first asked, so the
// program needs no X library where it runs without X.
class XKeyMap {
public:
  static XKeyMap& Instance() {
    static XKeyMap map;
    return map;
  }

  bool Held(unsigned long keysym) {
    // The display is opened only after the library and its three functions were found, so this
    // test covers the function pointers as well.
    if (!display_) return false;
    const unsigned char keycode = keysymToKeycode_(display_, keysym);
    // X gives keycode 0 for a keysym that no key carries.
    if (keycode == 0) return false;
    char keys[32] = {};
    queryKeymap_(display_, keys);
    // The map holds one bit per keycode, 256 in 32 bytes: keycode 66 is bit 2 of byte 8.
    return (static_cast<unsigned char>(keys[keycode / 8]) >> (keycode % 8)) & 1;
  }

private:
  using OpenDisplay = void* (*)(const char*);
  using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
  using QueryKeymap = int (*)(void*, char*);

  XKeyMap() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    library_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library_) return;
    const auto open = reinterpret_cast<OpenDisplay>(::dlsym(library_, "XOpenDisplay"));
    keysymToKeycode_ = reinterpret_cast<KeysymToKeycode>(::dlsym(library_, "XKeysymToKeycode"));
    queryKeymap_ = reinterpret_cast<QueryKeymap>(::dlsym(library_, "XQueryKeymap"));
    // A connection of its own, kept for the program's life.
    if (open && keysymToKeycode_ && queryKeymap_) display_ = open(nullptr);
  }

  void* library_ = nullptr;
  void* display_ = nullptr;
  KeysymToKeycode keysymToKeycode_ = nullptr;
  QueryKeymap queryKeymap_ = nullptr;
};

constexpr unsigned long kKeysymCapsLock = 0xFFE5;

HeldKeyReader& Reader() {
  static HeldKeyReader reader;
  return reader;
}

bool DisplayKeyHeld(int virtualKey) {
  return virtualKey == kKeyCapsLock && XKeyMap::Instance().Held(kKeysymCapsLock);
}

}  // namespace

void SetHeldKeyReader(HeldKeyReader reader) { Reader() = std::move(reader); }

bool IsKeyDown(int virtualKey) {
  // The cast gives null without an application object and also for a plain QCoreApplication, which
  // has no keyboard to ask.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const Qt::KeyboardModifier modifier = ModifierOf(virtualKey);
  if (modifier != Qt::NoModifier)
    return QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
  // An installed reader replaces the key map entirely, but modifiers were answered above and do
  // not reach it.
  return Reader() ? Reader()(virtualKey) : DisplayKeyHeld(virtualKey);
}

}  // namespace velto
