/*
 * Checks both sources from which a disc arrival can be heard: the counter in the bench folder and
 * the UDisks2 signals on D-Bus. Each test gives the watch one working source and a callback that
 * counts, then lets events run until the count is reached. The D-Bus test plays the service itself
 * on a private bus, so no real drive or system service is needed.
 */
#include "app/shell/MediaArrivalWatch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>

#include "PrivateBus.h"
#include "ShellTestApp.h"
#include "TempFolder.h"
#include "platform/bench/MediaArrivals.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

// Lets events run until the count reaches `wanted` (5 s at most), then once more.
void WaitForCount(const int& count, int wanted) {
  QElapsedTimer waited;
  waited.start();
  while (count < wanted && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // One more round lets an arrival too many show up, which would make the exact comparison after
  // the call fail.
  QCoreApplication::processEvents();
}

// No connection was opened under this name, so Qt gives one that is not connected.
const QDBusConnection kNoBus(QStringLiteral("velto-no-bus"));

TEST(MediaArrivalWatch, EachDiscTheBenchCountsIsOneArrival) {
  testing::TempFolder bench;
  // Counted before the watch exists, so these three must not be reported.
  bench::CountArrivals(bench.Path(), 3);  // arrivals before the program started
  int arrivals = 0;
  MediaArrivalWatch watch(bench.Path(), kNoBus, [&] { ++arrivals; });
  EXPECT_FALSE(watch.WatchesUdisks());

  bench.Write("state.json", "{}");  // a save without an arrival
  bench::CountArrivals(bench.Path(), 1);
  WaitForCount(arrivals, 1);
  EXPECT_EQ(arrivals, 1);
  bench::CountArrivals(bench.Path(), 2);  // two discs in one change
  WaitForCount(arrivals, 2);
  EXPECT_EQ(arrivals, 2);
}

TEST(MediaArrivalWatch, UdisksTellsOfADriveWhoseMediumBecameAvailable) {
  testing::PrivateBus bus;
  if (bus.Address().isEmpty()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
  QDBusConnection udisks = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("udisks"));
  // The service name must be taken before the watch is made, which is expected to find it.
  ASSERT_TRUE(udisks.registerService(QStringLiteral("org.freedesktop.UDisks2")));
  {
    QDBusConnection client =
        QDBusConnection::connectToBus(bus.Address(), QStringLiteral("velto-client"));
    int arrivals = 0;
    MediaArrivalWatch watch(std::string(), client, [&] { ++arrivals; });
    ASSERT_TRUE(watch.WatchesUdisks());

    const auto announce = [&](const char* interface, bool available) {
      QDBusMessage signal = QDBusMessage::createSignal(
          QStringLiteral("/org/freedesktop/UDisks2/drives/OPTIVEX_DVR_2216A"),
          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
      // The arguments of the standard signal: the interface, its changed properties with their
      // values, and the names of properties that changed without a value.
      signal << QString::fromLatin1(interface)
             << QVariantMap{{QStringLiteral("MediaAvailable"), available}} << QStringList();
      ASSERT_TRUE(udisks.send(signal));
    };
    announce("org.freedesktop.UDisks2.Drive", false);  // taken out
    announce("org.freedesktop.UDisks2.Block", true);   // not a drive's medium
    announce("org.freedesktop.UDisks2.Drive", true);
    // D-Bus keeps the order of one sender's messages, so once the last signal is counted, the two
    // before it have been handled without adding to the count.
    WaitForCount(arrivals, 1);
    EXPECT_EQ(arrivals, 1);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("velto-client"));
  QDBusConnection::disconnectFromBus(QStringLiteral("udisks"));
}

}  // namespace
}  // namespace velto
