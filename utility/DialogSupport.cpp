#include "DialogSupport.h"

#include <QApplication>

#include "WindowHandles.h"

namespace velto::qzsub {

bool CanShowWindows() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* DialogOwner(std::int32_t owner) { return WindowFromHandle(owner); }

}  // namespace velto::qzsub
