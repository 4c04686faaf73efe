#include "KeyState.h"

#include <QGuiApplication>

namespace velto {
namespace {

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

}  // namespace

bool IsKeyDown(int virtualKey) {
  Qt::KeyboardModifier modifier = ModifierOf(virtualKey);
  if (modifier == Qt::NoModifier) return false;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
}

}  // namespace velto
