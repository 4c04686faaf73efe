/*
 * Tests what HookWindow adds to a widget: a minimum size, a hold on system sleep, the cancelling
 * of autoplay and the handling of two custom events. The fixture installs a host made of recorders
 * and callbacks, so a test hooks a widget, changes a flag or setting, and reads the outcome from
 * the fixture's members. That host is global, so it is set before and emptied after each fixture
 * test. Two parameterised suites need no window: one checks the rule for each window kind, the
 * other the path taken from a handed over command.
 */
#include "app/shell/WindowHooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "ShellTestApp.h"
#include "TempFolder.h"
#include "app/shell/AppSettings.h"
#include "app/shell/AutoplayShield.h"
#include "platform/win/Registry.h"

namespace velto {
namespace {

// Kept for its initialiser, which registers the application while the globals are set up. Nothing
// reads the pointer afterwards.
[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

// A window that counts the events of the hooks that reach it.
class CountingWindow : public QWidget {
public:
  // Counts an event only once it gets as far as the window itself. A hook that swallowed the event
  // would leave passedOn at 0.
  bool event(QEvent* event) override {
    if (event->type() == DeviceArrivalEvent::EventType() ||
        event->type() == CommandHandOverEvent::EventType())
      ++passedOn;
    return QWidget::event(event);
  }
  int passedOn = 0;
};

class WindowHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    Settings().AutorunShield = 1;
    auto blocker = std::make_unique<RecordedSleepBlocker>();
    // The raw pointer is taken before the blocker moves into the inhibitor, which owns it from
    // then on. It may be read only while the inhibitor lives.
    recorded = blocker.get();
    // The callback reads jobsBusy when it is asked, so a test can change the flag after the
    // inhibitor is built.
    inhibitor = std::make_unique<SleepInhibitor>([this] { return jobsBusy; }, std::move(blocker));
    WindowHookHost host;
    host.sleepInhibitor = inhibitor.get();
    host.autoplayShield = &shield;
    host.openJobFile = [this](const std::string& path) { opened.push_back(path); };
    host.beep = [this] { ++beeps; };
    SetWindowHookHost(host);
  }
  // The host holds pointers to fixture members and lambdas that capture the fixture, so it is
  // emptied before those members are destroyed.
  void TearDown() override { SetWindowHookHost({}); }

  testing::ScopedDataFolder dataFolder;
  // Declared before the inhibitor whose callback reads it, so it is destroyed after it.
  bool jobsBusy = false;
  RecordedSleepBlocker* recorded = nullptr;
  std::unique_ptr<SleepInhibitor> inhibitor;
  AutoplayShield shield{"\"/opt/velto/VeltoDVD\" ."};
  std::vector<std::string> opened;
  int beeps = 0;
};

// The rule expected for one window kind. A default QSize() is Qt's invalid size and stands for no
// minimum.
struct RuleCase {
  HookedWindow window;
  QSize minimumSize;
  SleepRule sleep;
  bool mainWindow;
};

// GoogleTest finds this overload by argument lookup and prints the window's number instead of the
// raw bytes of the case.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << static_cast<int>(c.window); }

class HookRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(HookRules, EachWindowKindHasItsMinimumSizeAndSleepRule) {
  const RuleCase& c = GetParam();
  const HookRule rule = HookRuleOf(c.window);
  EXPECT_EQ(rule.minimumSize, c.minimumSize);
  EXPECT_EQ(rule.sleep, c.sleep);
  EXPECT_EQ(rule.mainWindow, c.mainWindow);
}

// The eraser is the one kind that refuses sleep without a busy job, and the main window the one
// kind with the mainWindow flag.
INSTANTIATE_TEST_SUITE_P(
    SixWindows, HookRules,
    ::testing::Values(
        RuleCase{HookedWindow::MainWindow, QSize(590, 360), SleepRule::WhileJobsBusy, true},
        RuleCase{HookedWindow::ActivityLog, QSize(), SleepRule::WhileJobsBusy, false},
        RuleCase{HookedWindow::MessageBox, QSize(), SleepRule::WhileJobsBusy, false},
        RuleCase{HookedWindow::DiscExplorer, QSize(440, 210), SleepRule::WhileJobsBusy, false},
        RuleCase{HookedWindow::Wizard, QSize(590, 450), SleepRule::WhileJobsBusy, false},
        RuleCase{HookedWindow::Eraser, QSize(), SleepRule::Always, false}));

TEST_F(WindowHooksTest, TheHookSetsTheMinimumSizeAndGivesTheOldOneBack) {
  QWidget window;
  // One side is below the hook's 590x360 and the other above it. The larger value wins per side,
  // which gives 590x400, and unhooking must bring back 100x400 exactly.
  window.setMinimumSize(100, 400);
  HookWindow(&window, HookedWindow::MainWindow);
  EXPECT_TRUE(IsWindowHooked(&window));
  EXPECT_EQ(window.minimumSize(), QSize(590, 400));
  window.resize(300, 300);
  EXPECT_EQ(window.size(), QSize(590, 400));

  UnhookWindow(&window);
  EXPECT_FALSE(IsWindowHooked(&window));
  EXPECT_EQ(window.minimumSize(), QSize(100, 400));
}

TEST_F(WindowHooksTest, NoWindowIsHookedInDebugMode) {
  // This is a copy, so the changed host has to be set again before it counts for the HookWindow
  // call below.
  WindowHookHost host = CurrentWindowHookHost();
  host.debugMode = true;
  SetWindowHookHost(host);
  QWidget window;
  // The eraser's rule is Always, so a hook that slipped through would show at once as a refusal,
  // even with no job busy.
  HookWindow(&window, HookedWindow::Eraser);
  EXPECT_FALSE(IsWindowHooked(&window));
  EXPECT_FALSE(inhibitor->RefusesSleep());
}

TEST_F(WindowHooksTest, HookedWindowsRefuseSleepWhileJobsAreBusy) {
  QWidget log;
  HookWindow(&log, HookedWindow::ActivityLog);
  EXPECT_FALSE(recorded->Blocking());
  jobsBusy = true;
  // The inhibitor is told to ask its callback again after the flag has changed.
  inhibitor->Refresh();
  EXPECT_TRUE(recorded->Blocking());
  // The jobs are still busy here, so the block ends because no hooked window is left, not because
  // the work is done.
  UnhookWindow(&log);
  EXPECT_FALSE(recorded->Blocking());
}

TEST_F(WindowHooksTest, AnEraserClosedWithoutUnhookingStopsRefusingSleep) {
  auto eraser = std::make_unique<QWidget>();
  HookWindow(eraser.get(), HookedWindow::Eraser);
  EXPECT_TRUE(recorded->Blocking());
  // The widget is deleted while still hooked, so its end alone has to release the hold on sleep.
  eraser.reset();
  EXPECT_FALSE(inhibitor->RefusesSleep());
  EXPECT_FALSE(recorded->Blocking());
}

TEST_F(WindowHooksTest, AWindowOutlivingTheInhibitorLeavesItAlone) {
  auto eraser = std::make_unique<QWidget>();
  HookWindow(eraser.get(), HookedWindow::Eraser);
  // The host was given a raw pointer to this inhibitor and the test sets no new host. The eraser's
  // end and the next HookWindow both run after the object is gone.
  inhibitor.reset();  // the main window, which owns it, went first
  eraser.reset();
  QWidget log;
  HookWindow(&log, HookedWindow::ActivityLog);
  EXPECT_TRUE(IsWindowHooked(&log));
}

TEST_F(WindowHooksTest, AutoplayIsCancelledWithABeepWhileTheShieldOptionIsOn) {
  QWidget window;
  HookWindow(&window, HookedWindow::MessageBox);
  EXPECT_TRUE(AskToCancelAutoPlay(&window));
  EXPECT_EQ(beeps, 1);

  // Changed after the window was hooked, so the option has to be read at each request. A request
  // that is let through must not beep either.
  Settings().AutorunShield = 0;
  EXPECT_FALSE(AskToCancelAutoPlay(&window));
  EXPECT_EQ(beeps, 1);
}

TEST_F(WindowHooksTest, AWindowWithoutHookLetsAutoplayRun) {
  // The shield option is on from SetUp, so the missing hook alone decides the answer.
  QWidget window;
  EXPECT_FALSE(AskToCancelAutoPlay(&window));
  EXPECT_EQ(beeps, 0);
}

TEST_F(WindowHooksTest, ADeviceArrivalAtTheMainWindowRaisesTheAutoplayShield) {
  // Stands for another player's command in the registry, in place before the shield is raised.
  const std::string user = "cdplayer";
  win::HKEY key = 0;
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, kAudioCdPlayCommandKey, &key),
            win::ERROR_SUCCESS);
  win::RegSetValueEx(key, "", win::REG_SZ, user.data(), static_cast<std::uint32_t>(user.size()));
  win::RegCloseKey(key);

  // The wizard is hooked too and gets the same kind of event first, which shows that the shield
  // depends on the window kind and not on the hook alone.
  CountingWindow wizard;
  HookWindow(&wizard, HookedWindow::Wizard);
  DeviceArrivalEvent toWizard;
  QApplication::sendEvent(&wizard, &toWizard);
  EXPECT_FALSE(shield.IsOn());

  CountingWindow main;
  HookWindow(&main, HookedWindow::MainWindow);
  DeviceArrivalEvent toMain;
  QApplication::sendEvent(&main, &toMain);
  EXPECT_TRUE(shield.IsOn());
  EXPECT_TRUE(shield.RestoreTimerRunning());
  EXPECT_EQ(main.passedOn, 1);
  // The restore is still waiting on its timer, so it is run now instead of being left pending at
  // the end of the test.
  shield.RunPendingRestore();
}

TEST_F(WindowHooksTest, TheMainWindowOpensAHandedOverJobFileWithoutItsQuotes) {
  CountingWindow main;
  HookWindow(&main, HookedWindow::MainWindow);
  CommandHandOverEvent handOver("\"/home/u/jobs/Week 12.qzj\"");
  QApplication::sendEvent(&main, &handOver);
  EXPECT_EQ(opened, (std::vector<std::string>{"/home/u/jobs/Week 12.qzj"}));
  EXPECT_EQ(main.passedOn, 1);

  CountingWindow log;
  HookWindow(&log, HookedWindow::ActivityLog);
  // The same event goes to a hooked window of another kind, and the list of opened files must stay
  // at one.
  QApplication::sendEvent(&log, &handOver);
  EXPECT_EQ(opened.size(), 1u);
}

struct HandOverCase {
  std::string command;
  std::string path;
};

// Cuts the printed path to 40 characters, as one case is over 300 long.
void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.path.substr(0, 40); }

class HandOverTexts : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HandOverTexts, TheJobFileIsTheTextUpToItsEndWithoutEnclosingQuotes) {
  EXPECT_EQ(HandedOverJobFile(GetParam().command), GetParam().path);
}

// The length 15 counts 10 characters of quoted path, the zero byte and "junk"; without it the
// string would end at the zero. The text is cut there first and then loses its quotes. Quotes go
// only as a pair, so a lone one stays and two alone give an empty path. The last case, 305
// characters, must come through uncut.
INSTANTIATE_TEST_SUITE_P(Forms, HandOverTexts,
                         ::testing::Values(HandOverCase{"/a/b.qzj", "/a/b.qzj"},
                                           HandOverCase{"\"/a/b c.qzj\"", "/a/b c.qzj"},
                                           HandOverCase{std::string("\"/a/b.qzj\"\0junk", 15),
                                                        "/a/b.qzj"},
                                           HandOverCase{"\"/a/b.qzj", "\"/a/b.qzj"},
                                           HandOverCase{"\"\"", ""}, HandOverCase{"\"", "\""},
                                           HandOverCase{"/" + std::string(300, 'x') + ".qzj",
                                                        "/" + std::string(300, 'x') + ".qzj"}));

}  // namespace
}  // namespace velto
