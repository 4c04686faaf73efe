#pragma once
// Window handles: the 32-bit numbers by which the library's routines and
// the program name Qt widgets (see QzSub.h). A widget's handle is kept in
// its own property; the next free number on the application object. The
// program and the library each compile this header, and both read the same
// properties, so they agree on every handle without sharing code or
// pointers. User-interface thread only.

#include <QApplication>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdint>

#include "utility/QzSub.h"

namespace velto::qzsub {

inline constexpr const char* kWindowHandleProperty = "velto.windowHandle";
inline constexpr const char* kNextWindowHandleProperty = "velto.nextWindowHandle";

// The widget's handle, given on first asking; 0 for no widget or without an
// application object.
inline std::int32_t WindowHandle(QWidget* widget) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!widget || !app) return 0;
  const QVariant known = widget->property(kWindowHandleProperty);
  if (known.isValid()) return known.toInt();
  const std::int32_t handle = std::max(app->property(kNextWindowHandleProperty).toInt(), 1);
  app->setProperty(kNextWindowHandleProperty, handle + 1);
  widget->setProperty(kWindowHandleProperty, handle);
  return handle;
}

// The living widget of a handle, or null.
inline QWidget* WindowFromHandle(std::int32_t handle) {
  if (handle <= 0 || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  for (QWidget* widget : QApplication::allWidgets()) {
    const QVariant known = widget->property(kWindowHandleProperty);
    if (known.isValid() && known.toInt() == handle) return widget;
  }
  return nullptr;
}

// The class that window searches compare.
inline QString WindowClass(const QWidget* widget) {
  const QVariant named = widget->property(QZSUB_WINDOW_CLASS_PROPERTY);
  return named.isValid() ? named.toString()
                         : QString::fromLatin1(widget->metaObject()->className());
}

}  // namespace velto::qzsub
