/*
 * Tests the blocking of system sleep in two parts. The first drives SleepInhibitor with a
 * recording blocker and a jobsBusy flag: windows register with a rule, and the inhibitor takes or
 * gives back the block as windows, flag and rules require. The second runs LogindSleepBlocker
 * against FakeLogind on a private bus. There the lock is one end of a pipe, so the test can see
 * from the other end when it is released.
 */
#include "app/shell/SleepInhibitor.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QThread>

#include <atomic>
#include <memory>

#include "EventWait.h"
#include "PrivateBus.h"
#include "ShellTestApp.h"
#include "common/Clock.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

// ---- the rules --------------------------------------------------------------

class SleepInhibitorTest : public ::testing::Test {
protected:
  SleepInhibitorTest() {
    auto blocker = std::make_unique<RecordedSleepBlocker>();
    // Taken before the move below empties the unique_ptr; the inhibitor owns the blocker from then
    // on.
    recorded = blocker.get();
    inhibitor = std::make_unique<SleepInhibitor>([this] { return jobsBusy; }, std::move(blocker));
  }
  // The time scale is shared by the whole program, so a test that shortened it must not pass that
  // on to the next.
  void TearDown() override { SetTimeScaleForTesting(-1); }

  bool jobsBusy = false;
  RecordedSleepBlocker* recorded = nullptr;
  std::unique_ptr<SleepInhibitor> inhibitor;
  // Only the addresses of these two serve, as keys for the windows; their values are not used.
  const int mainWindow = 0;
  const int eraser = 0;
};

TEST_F(SleepInhibitorTest, NoWindowRefusesSleepBeforeOneIsAdded) {
  jobsBusy = true;
  EXPECT_FALSE(inhibitor->RefusesSleep());
  inhibitor->Refresh();
  EXPECT_FALSE(inhibitor->Blocking());
}

TEST_F(SleepInhibitorTest, AWindowRefusesSleepWhileJobsRunOrAreQueued) {
  inhibitor->AddWindow(&mainWindow, SleepRule::WhileJobsBusy);
  EXPECT_FALSE(inhibitor->RefusesSleep());
  EXPECT_FALSE(inhibitor->Blocking());

  jobsBusy = true;  // one job queued, none running
  // RefusesSleep asks the callback at once, whereas the block itself is brought up to date by the
  // Refresh below.
  EXPECT_TRUE(inhibitor->RefusesSleep());
  inhibitor->Refresh();
  EXPECT_TRUE(recorded->Blocking());
  EXPECT_EQ(recorded->Reason(), kSleepBlockWhy);

  jobsBusy = false;
  inhibitor->Refresh();
  EXPECT_FALSE(recorded->Blocking());
  EXPECT_EQ(recorded->BlockCount(), 1);
}

TEST_F(SleepInhibitorTest, TheEraserRefusesSleepForAsLongAsItIsOpen) {
  inhibitor->AddWindow(&mainWindow, SleepRule::WhileJobsBusy);
  inhibitor->AddWindow(&eraser, SleepRule::Always);
  // No Refresh is needed: adding or removing a window applies the rules immediately. As jobsBusy
  // is still false, only the eraser's rule can cause this block.
  EXPECT_TRUE(inhibitor->Blocking());
  inhibitor->RemoveWindow(&eraser);
  EXPECT_FALSE(inhibitor->Blocking());
}

TEST_F(SleepInhibitorTest, TheLastWindowGoingGivesTheBlockBack) {
  jobsBusy = true;
  inhibitor->AddWindow(&mainWindow, SleepRule::WhileJobsBusy);
  EXPECT_TRUE(inhibitor->Blocking());
  inhibitor->RemoveWindow(&mainWindow);
  // jobsBusy is still true here, so the block ends because no window is left to ask for it.
  EXPECT_FALSE(inhibitor->Blocking());
}

TEST_F(SleepInhibitorTest, AJobStartedLaterIsNoticedWithoutBeingTold) {
  // Shortens the inhibitor's own waiting time, since this test never calls Refresh after the flag
  // changes.
  SetTimeScaleForTesting(0.01);
  inhibitor->AddWindow(&mainWindow, SleepRule::WhileJobsBusy);
  jobsBusy = true;
  testing::RunEventsUntil([&] { return inhibitor->Blocking(); });
  EXPECT_TRUE(inhibitor->Blocking());
}

// A blocker the system refuses.
class RefusedBlocker : public SleepBlocker {
public:
  bool Block(const std::string&, const std::string&) override { return false; }
  void Unblock() override {}
  bool Blocking() const override { return false; }
};

TEST(SleepInhibitorFallback, ARefusedBlockIsKeptByTheStandIn) {
  SleepInhibitor inhibitor([] { return true; }, std::make_unique<RefusedBlocker>());
  const int window = 0;
  inhibitor.AddWindow(&window, SleepRule::WhileJobsBusy);
  EXPECT_TRUE(inhibitor.Blocking());
  // The refused blocker would still answer false, so the inhibitor must have replaced it; the cast
  // shows by what.
  EXPECT_NE(dynamic_cast<RecordedSleepBlocker*>(inhibitor.Blocker()), nullptr);
}

// ---- logind over D-Bus --------------------------------------------------------

// A logind that hands out the write end of a pipe as the lock; the test
// sees the lock released when the read end reaches its end.
class FakeLogind : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
  ~FakeLogind() override {
    if (readEnd >= 0) ::close(readEnd);
  }

  // Atomic because the slot counts on the service thread while the test reads on its own. The
  // plain fields are read only after the blocking call has returned.
  std::atomic<int> calls{0};
  QString what, mode;
  int readEnd = -1;

public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    this->what = what;
    this->mode = mode;
    readEnd = ends[0];
    // Closing the local end afterwards matters: the read end reports a hang-up only once every
    // write end is closed, including the client's.
    QDBusUnixFileDescriptor lock(ends[1]);  // keeps a copy of its own
    ::close(ends[1]);
    ++calls;
    return lock;
  }
};

bool PipeWriterGone(int readEnd) {
  pollfd poll{readEnd, POLLIN, 0};
  // Waits up to two seconds, because the closing may still be under way. poll reports POLLHUP even
  // when it was not asked for.
  return ::poll(&poll, 1, 2000) == 1 && (poll.revents & POLLHUP);
}

class LogindSleepBlockerTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (bus.Address().isEmpty()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    client = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(bus.Address(), QStringLiteral("velto-client")));
    ASSERT_TRUE(client->isConnected());
  }
  void TearDown() override {
    // The handle goes before the connection is closed by name, so that it does not keep the
    // connection alive.
    client.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("velto-client"));
    if (serviceThread.isRunning()) {
      serviceThread.quit();
      // A QThread must have finished before it is destroyed, and after this the fake can be
      // deleted from the test's thread.
      serviceThread.wait();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("velto-logind"));
  }

  // Starts the fake logind in a thread of its own, so that the client's
  // blocking call is answered.
  void StartLogind() {
    logind = std::make_unique<FakeLogind>();
    serviceThread.start();
    // Moved before it is registered, so that calls from the bus run on the service thread. On the
    // test's thread they would wait behind the client's own blocking call.
    logind->moveToThread(&serviceThread);
    QDBusConnection service =
        QDBusConnection::connectToBus(bus.Address(), QStringLiteral("velto-logind"));
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1"), logind.get(),
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
  }

  testing::PrivateBus bus;
  std::unique_ptr<QDBusConnection> client;
  QThread serviceThread;
  std::unique_ptr<FakeLogind> logind;
};

TEST_F(LogindSleepBlockerTest, ABusWithoutLogindGivesNoBlocker) {
  EXPECT_EQ(LogindSleepBlocker::Connect(*client), nullptr);
  // A name that was never connected gives a disconnected QDBusConnection, for which Connect must
  // also return null.
  EXPECT_EQ(LogindSleepBlocker::Connect(QDBusConnection(QStringLiteral("not-connected"))), nullptr);
}

TEST_F(LogindSleepBlockerTest, TheLockIsHeldUntilUnblocked) {
  StartLogind();
  std::unique_ptr<LogindSleepBlocker> blocker = LogindSleepBlocker::Connect(*client);
  ASSERT_NE(blocker, nullptr);
  ASSERT_TRUE(blocker->Block("VeltoDVD 2.1", kSleepBlockWhy));
  EXPECT_TRUE(blocker->Blocking());
  EXPECT_TRUE(blocker->Block("VeltoDVD 2.1", kSleepBlockWhy));  // held already
  // The second Block succeeded without asking logind again, so one Unblock is enough to release
  // the lock.
  EXPECT_EQ(logind->calls.load(), 1);
  EXPECT_EQ(logind->what, QStringLiteral("sleep"));
  EXPECT_EQ(logind->mode, QStringLiteral("block"));

  blocker->Unblock();
  EXPECT_FALSE(blocker->Blocking());
  EXPECT_TRUE(PipeWriterGone(logind->readEnd));
}

}  // namespace
}  // namespace velto

#include "SleepInhibitorTest.moc"
