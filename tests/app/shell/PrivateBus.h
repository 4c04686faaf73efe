#pragma once
// A private message bus for one test: a dbus-daemon of its own, so that a
// test can play a system service without touching the machine's buses.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace velto::testing {

class PrivateBus {
public:
  PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) return;
    process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    if (!process_.waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(process_.readLine()).trimmed();
  }
  ~PrivateBus() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  const QString& Address() const { return address_; }

private:
  QProcess process_;
  QString address_;
};

}  // namespace velto::testing
