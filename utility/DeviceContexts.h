#pragma once
// Device contexts: the 32-bit numbers that PrinterSetup gives for a printer
// set up for drawing. Each stands for a QPrinter kept on the application
// object (the program and the library each compile this header and read the
// same properties). The caller owns the context and deletes it with
// DeleteDeviceContext, as it deleted a Windows device context.
// User-interface thread only.

#include <QCoreApplication>
#include <QPrinter>
#include <QVariant>
#include <algorithm>
#include <cstdint>

namespace velto::qzsub {

inline constexpr const char* kNextDeviceContextProperty = "velto.nextDeviceContext";

inline QByteArray DeviceContextProperty(std::int32_t context) {
  return QByteArray("velto.deviceContext.") + QByteArray::number(context);
}

// Takes the printer and gives its context; 0 (the printer deleted) without
// an application object.
inline std::int32_t AddDeviceContext(QPrinter* printer) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !printer) {
    delete printer;
    return 0;
  }
  const std::int32_t context = std::max(app->property(kNextDeviceContextProperty).toInt(), 1);
  app->setProperty(kNextDeviceContextProperty, context + 1);
  app->setProperty(DeviceContextProperty(context),
                   QVariant::fromValue(static_cast<void*>(printer)));
  return context;
}

// The printer of a context, or null.
inline QPrinter* DeviceContextPrinter(std::int32_t context) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || context <= 0) return nullptr;
  return static_cast<QPrinter*>(app->property(DeviceContextProperty(context)).value<void*>());
}

// Deletes the context's printer; false when there is no such context.
inline bool DeleteDeviceContext(std::int32_t context) {
  QPrinter* printer = DeviceContextPrinter(context);
  if (!printer) return false;
  QCoreApplication::instance()->setProperty(DeviceContextProperty(context), QVariant());
  delete printer;
  return true;
}

}  // namespace velto::qzsub
