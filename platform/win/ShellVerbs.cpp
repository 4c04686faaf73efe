/*
 * Asks the desktop's file manager over D-Bus to show one item's properties. The path, the session
 * bus and the service are checked in that order before anything is sent.
 */
#include "ShellVerbs.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace velto::win {
namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kPath = "/org/freedesktop/FileManager1";

bool FileManagerAvailable(const QDBusConnection& bus) {
  QDBusConnectionInterface* daemon = bus.interface();
  if (!daemon) return false;
  if (daemon->isServiceRegistered(kService)) return true;
  // A file manager that is not running still counts when the bus can start it; an invalid reply
  // counts as none.
  const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(kService);
}

}  // namespace

bool ShowItemProperties(const std::string& path) {
  const QFileInfo item(QString::fromStdString(path));
  if (path.empty() || !item.exists()) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !FileManagerAvailable(bus)) return false;
  QDBusMessage request =
      QDBusMessage::createMethodCall(kService, kPath, kService, "ShowItemProperties");
  // The file manager has its own working directory, so the path is made absolute before it becomes
  // a URL.
  request << QStringList{QUrl::fromLocalFile(item.absoluteFilePath()).toString()} << QString();
  // True means the message was queued for the bus; no reply is read.
  return bus.send(request);
}

}  // namespace velto::win
