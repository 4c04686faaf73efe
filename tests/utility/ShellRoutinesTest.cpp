#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EventWait.h"
#include "TempFolder.h"
#include "TestApplication.h"
#include "utility/QzSub.h"

namespace {

class GetHDropTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { velto::testing::EnsureApplication(); }
  // The clipboard is shared by the whole program, so one test's files must not be left for the
  // next.
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  static void PutOnClipboard(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    // The clipboard takes ownership of the data; it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
  }
  // The list; the buffer's guard bytes must stay untouched.
  static std::string Drop(std::int32_t* count) {
    // Eight guard bytes lie behind the size the routine may fill. The fill of # also means that
    // the text ends properly only if the routine writes its own terminator.
    std::vector<char> buffer(QZSUB_HDROP_SIZE + 8, '#');
    *count = GetHDrop(0, buffer.data());
    EXPECT_EQ(std::string(buffer.end() - 8, buffer.end()), "########");
    return buffer.data();
  }
};

TEST_F(GetHDropTest, GivesTheClipboardsLocalFilesAsLines) {
  PutOnClipboard({QUrl::fromLocalFile("/data/a.wav"), QUrl("https://example.org/b.wav"),
                  QUrl::fromLocalFile("/data/music folder")});
  std::int32_t count = 0;
  // The web address is passed over and not counted; the local files keep their order, each ended
  // by CR LF.
  EXPECT_EQ(Drop(&count), "/data/a.wav\r\n/data/music folder\r\n");
  EXPECT_EQ(count, 2);
}

TEST_F(GetHDropTest, StopsAtTheFirstPathThatDoesNotFit) {
  QList<QUrl> urls;
  for (int i = 0; i < 20; ++i)
    urls << QUrl::fromLocalFile("/" + QString::number(i).rightJustified(2, '0') +
                                QString(247, 'p'));
  PutOnClipboard(urls);  // each path 250 bytes, 252 with its CR LF
  std::int32_t count = 0;
  const std::string list = Drop(&count);
  // Sixteen lines take 16 * 252 = 4032 bytes; a seventeenth would need 4284. It is left out whole,
  // never cut, and the count covers only the paths listed.
  EXPECT_EQ(count, 16);
  EXPECT_EQ(list.size(), 16u * 252u);
}

TEST_F(GetHDropTest, NoFileListGivesNothing) {
  auto* data = new QMimeData;
  data->setText("just text");
  QGuiApplication::clipboard()->setMimeData(data);
  std::int32_t count = 0;
  EXPECT_EQ(Drop(&count), "");
  EXPECT_EQ(count, 0);
}

// A file manager of the test's own on a private session bus.
class FakeFileManager : public QDBusVirtualObject {
public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    // False tells Qt that the message was not handled here.
    if (message.member() != "ShowItemProperties") return false;
    shown = message.arguments().value(0).toStringList();
    return true;
  }
  QStringList shown;
};

// The program connects to its session bus once, often while the application
// object is made; so the private bus is put in place before any test runs.
class PrivateSessionBus : public ::testing::Environment {
public:
  void SetUp() override {
    // A bus that is already set is used as it is. Without dbus-daemon no address is set.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") ||
        QStandardPaths::findExecutable("dbus-daemon").isEmpty())
      return;
    daemon_ = std::make_unique<QProcess>();
    // With --nofork the daemon stays a direct child, so TearDown can kill it; it prints its
    // address on standard output, where it is read below.
    daemon_->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    // The address comes as a line, so its line end is trimmed off. If nothing arrives within five
    // seconds, the variable stays unset.
    if (daemon_->waitForReadyRead(5000))
      ::setenv("DBUS_SESSION_BUS_ADDRESS", daemon_->readLine().trimmed().constData(), 1);
  }
  void TearDown() override {
    // Null when the bus came from outside; its address must then stay in place.
    if (!daemon_) return;
    daemon_->kill();
    daemon_->waitForFinished();
    daemon_.reset();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

private:
  std::unique_ptr<QProcess> daemon_;
};

// Registered while static objects are made, before main runs. Google Test takes ownership and
// deletes the environment itself.
[[maybe_unused]] ::testing::Environment* const privateBus =
    ::testing::AddGlobalTestEnvironment(new PrivateSessionBus);

class InvokeShellPropertiesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { velto::testing::EnsureApplication(); }
  velto::testing::TempFolder folder;
};

TEST_F(InvokeShellPropertiesTest, AsksTheFileManagerForTheItemsProperties) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  FakeFileManager manager;
  // Taking the name fails too when a real file manager already owns it on this bus.
  if (!bus.isConnected() || !bus.registerService("org.freedesktop.FileManager1"))
    GTEST_SKIP() << "no private session bus";
  ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/FileManager1", &manager));
  const std::string path = folder.Write("job one.qzj", "x");
  EXPECT_EQ(InvokeShellProperties(path.c_str()), 1);
  // The request may be delivered only once events run, so the test waits for it before comparing.
  velto::testing::RunEventsUntil([&] { return !manager.shown.isEmpty(); });
  // The item is passed as a file URL, not as a bare path.
  EXPECT_EQ(manager.shown,
            QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString()});
  EXPECT_EQ(InvokeShellProperties(folder.File("missing").c_str()), 0);
  // The manager lives on the stack, so it is taken off the bus before it goes.
  bus.unregisterObject("/org/freedesktop/FileManager1");
  bus.unregisterService("org.freedesktop.FileManager1");
  EXPECT_EQ(InvokeShellProperties(path.c_str()), 0);  // no file manager on the bus
}

}  // namespace
