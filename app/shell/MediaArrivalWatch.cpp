#include "MediaArrivalWatch.h"

#include "platform/bench/MediaArrivals.h"

namespace velto {
namespace {

const QString kUdisksService = QStringLiteral("org.freedesktop.UDisks2");
const QString kUdisksDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");

}  // namespace

MediaArrivalWatch::MediaArrivalWatch(const std::string& benchFolder,
                                     const QDBusConnection& systemBus,
                                     std::function<void()> arrived, QObject* parent)
    : QObject(parent), benchFolder_(benchFolder), arrived_(std::move(arrived)) {
  if (!benchFolder_.empty()) {
    benchArrivals_ = bench::ArrivalCount(benchFolder_);
    folderWatch_.addPath(QString::fromStdString(benchFolder_));
    connect(&folderWatch_, &QFileSystemWatcher::directoryChanged, this, [this] { LookAtBench(); });
  }
  if (systemBus.isConnected()) {
    // Every drive object of udisks, whatever its path.
    QDBusConnection bus(systemBus);
    watchesUdisks_ = bus.connect(
        kUdisksService, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), this,
        SLOT(UdisksPropertiesChanged(QString, QVariantMap, QStringList)));
  }
}

void MediaArrivalWatch::LookAtBench() {
  const std::uint64_t count = bench::ArrivalCount(benchFolder_);
  if (count == benchArrivals_) return;
  // A bench reset starts the count again: that too is no arrival.
  const bool arrived = count > benchArrivals_;
  benchArrivals_ = count;
  if (arrived && arrived_) arrived_();
}

void MediaArrivalWatch::UdisksPropertiesChanged(const QString& interface,
                                                const QVariantMap& changed, const QStringList&) {
  if (interface != kUdisksDrive) return;
  const auto available = changed.find(QStringLiteral("MediaAvailable"));
  if (available != changed.end() && available->toBool() && arrived_) arrived_();
}

}  // namespace velto
