#pragma once
// Discs arriving in drives, as the desktop learns of them: the udisks
// service announces a drive's medium on the system bus, and the bench
// counts the discs that come to lie in its simulated drives (a small file
// beside its state, see platform/bench/MediaArrivals.h). The watch tells
// each arrival once; the program turns it into a device arrival at the
// main window, whose hook raises the autoplay shield.

#include <QDBusConnection>
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <string>

namespace velto {

class MediaArrivalWatch : public QObject {
  Q_OBJECT

public:
  // Watches the bench folder (empty: no bench) and udisks on the bus given
  // (a bus that is not connected: no udisks).
  MediaArrivalWatch(const std::string& benchFolder, const QDBusConnection& systemBus,
                    std::function<void()> arrived, QObject* parent = nullptr);

  // True when udisks' signals are being listened to.
  bool WatchesUdisks() const { return watchesUdisks_; }

private slots:
  void UdisksPropertiesChanged(const QString& interface, const QVariantMap& changed,
                               const QStringList& invalidated);

private:
  // The folder changed (every save of the bench's state renames a file
  // into it): the arrival count, a few bytes, tells whether a disc came.
  void LookAtBench();

  std::string benchFolder_;
  std::function<void()> arrived_;
  QFileSystemWatcher folderWatch_;
  std::uint64_t benchArrivals_ = 0;
  bool watchesUdisks_ = false;
};

}  // namespace velto
