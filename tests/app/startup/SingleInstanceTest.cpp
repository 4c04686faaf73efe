/*
 * Exercises both ends of the single-instance channel inside one process: a server that listens
 * under an instance index, and the later start that looks for it or hands it a command. The server
 * answers from the Qt event loop of the test's thread, so a request made while it listens runs on
 * a second thread as the first pumps events.
 */
#include "app/startup/SingleInstance.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <future>

#include "TempFolder.h"

namespace velto {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
  // Runs a later start's request on another thread while this one serves.
  template <class Result>
  Result WhileServing(std::function<Result()> request) {
    // The async policy is required: a deferred task would never report ready, and the loop below
    // would not end.
    auto future = std::async(std::launch::async, std::move(request));
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
      QCoreApplication::processEvents();
    QCoreApplication::processEvents();  // what the answer left queued
    return future.get();
  }

  // QCoreApplication keeps a reference to argc, so argc is declared first and outlives it.
  int argc = 0;
  QCoreApplication app{argc, nullptr};
  testing::ScopedDataFolder data;
};

TEST_F(SingleInstanceTest, CommandsArrivingBeforeStartUpEndedWaitForIt) {
  InstanceServer server;
  ASSERT_TRUE(server.Listen(0));
  server.SetCaption([] { return std::string("VeltoDVD 2.1"); });
  EXPECT_TRUE(WhileServing<bool>([] { return HandOverCommand(0, "/home/u/a.qzj"); }));
  EXPECT_TRUE(WhileServing<bool>([] { return HandOverCommand(0, "/W2"); }));

  std::vector<std::string> received;
  // Setting the callback delivers the waiting commands before it returns, in order of arrival; the
  // check that follows pumps no events.
  server.SetReady([&](const std::string& command) { received.push_back(command); });
  EXPECT_EQ(received, (std::vector<std::string>{"/home/u/a.qzj", "/W2"}));
  // A line break inside a command arrives as a space.
  EXPECT_TRUE(WhileServing<bool>([] { return HandOverCommand(0, "a\nb"); }));
  EXPECT_EQ(received.back(), "a b");
}

TEST_F(SingleInstanceTest, ALaterStartSeesTheRunningInstancesAndTheirCaptions) {
  EXPECT_TRUE(FindRunningInstances().empty());
  // No server listens yet, so this can run on the test's own thread.
  EXPECT_FALSE(HandOverCommand(0, "x", 500));
  InstanceServer first;
  ASSERT_TRUE(first.Listen(0));
  first.SetCaption([] { return std::string("VeltoDVD 2.1 for Media Courier PLUS 2"); });
  InstanceServer second;
  EXPECT_FALSE(WhileServing<bool>([] {
    InstanceServer other;
    return other.Listen(0);
  })) << "the name is held";
  // Index 0 is held by the first server, so 1 is the lowest free one.
  EXPECT_EQ(WhileServing<int>([] { return FirstFreeInstanceIndex(); }), 1);
  ASSERT_TRUE(second.Listen(1));
  const auto running =
      WhileServing<std::vector<RunningInstance>>([] { return FindRunningInstances(); });
  ASSERT_EQ(running.size(), 2u);
  EXPECT_EQ(running[0].caption, "VeltoDVD 2.1 for Media Courier PLUS 2");
  EXPECT_EQ(running[1].index, 1);
}

TEST_F(SingleInstanceTest, ANameLeftByAnEndedProcessIsTakenOver) {
  const QString path = QDir::tempPath() + "/" + QString::fromStdString(InstanceSocketName(0));
  // An ordinary empty file stands in for the leftover name; Listen must succeed despite it.
  QFile leftover(path);
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.close();
  InstanceServer server;
  EXPECT_TRUE(server.Listen(0));
}

// The name depends on both index and data folder. Each block has its own folder, and the first is
// gone before the second is made.
TEST(InstanceNames, DifferPerDataFolder) {
  std::string first, second;
  {
    testing::ScopedDataFolder data;
    first = InstanceSocketName(0);
    EXPECT_NE(InstanceSocketName(1), first);
  }
  {
    testing::ScopedDataFolder data;
    second = InstanceSocketName(0);
  }
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace velto
