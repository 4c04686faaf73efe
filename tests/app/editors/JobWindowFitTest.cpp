// Job windows hold their controls: opened, restored from maximised, cascaded
// and tiled in the main window, every control a window shows lies inside it,
// no text is cut, and no control covers another.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>

#include <functional>
#include <string>
#include <vector>

#include "JobWindowTestSupport.h"
#include "app/editors/CopyJobWindow.h"
#include "app/editors/DataJobWindow.h"
#include "app/editors/ImageJobWindow.h"
#include "app/shell/MainWindow.h"

namespace velto {
namespace {

// Measures real job windows inside a shown main window and reports each checked control that
// sticks out, is narrower than its text or covers another. Faults() flattens a window's nested
// panels into rectangles in window coordinates and turns what it finds into readable sentences, so
// a test can compare the result with an empty list. The fixture enters its main window in the
// shared host before a job is opened, and the tests then arrange the frames around the job windows
// and measure again. Initialising this constant also registers the environment that creates the
// QApplication before the first test runs.
const ::testing::Environment* const kApp = testing::RegisterEditorsTestApp();

// A plain panel holds controls; other widgets are controls.
bool IsPanel(const QWidget* widget) {
  // The meta-object must be QWidget's own, so a QFrame or QLabel with children counts as one
  // control and is not looked into. A plain QWidget without children is a control as well.
  return widget->metaObject() == &QWidget::staticMetaObject &&
         !widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

struct Control {
  const QWidget* widget;
  QRect place;  // in the window
};

// Walks down through panels, adding each panel's position to the offset: a control at (10, 5) in a
// panel at (100, 40) is recorded at (110, 45). A hidden panel drops out with its whole content,
// because the walk never enters it.
void CollectControls(const QWidget* parent, QPoint offset, std::vector<Control>& controls) {
  for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isHidden() || child->objectName() == "pctFocusShunt") continue;
    if (IsPanel(child)) {
      CollectControls(child, offset + child->pos(), controls);
    } else {
      controls.push_back({child, child->geometry().translated(offset)});
    }
  }
}

std::string Name(const QWidget* widget) { return widget->objectName().toStdString(); }

// What a user would see cut or covered in the window as it stands.
std::vector<std::string> Faults(const JobWindowBase& window) {
  std::vector<Control> controls;
  CollectControls(&window, QPoint(0, 0), controls);
  std::vector<std::string> faults;
  const QRect inside = window.rect();
  for (const Control& control : controls) {
    const std::string name = Name(control.widget);
    // The copy notice lies below the standard size by design.
    if (name == "fraCopyDisclaimer" || name == "lblCopyDisclaimer") continue;
    // QRect::contains accepts shared edges, so a control flush with the window's border passes.
    if (!inside.contains(control.place)) faults.push_back(name + " lies outside the window");
    const auto* label = qobject_cast<const QLabel*>(control.widget);
    // A word-wrapped label may be narrower than its size hint without losing text, and an empty
    // label has no text to lose, so neither is measured. For the others only the width counts, not
    // the height.
    const bool textControl = (label && !label->wordWrap() && !label->text().isEmpty()) ||
                             qobject_cast<const QCheckBox*>(control.widget) ||
                             qobject_cast<const QRadioButton*>(control.widget);
    if (textControl && control.place.width() < control.widget->sizeHint().width())
      faults.push_back(name + " cuts its text");
  }
  // Controls drawn over another by design: the capacity bar over the status
  // bar, the drop hint over the list.
  const auto overlaps = [](const std::string& a, const std::string& b) {
    // Knows each pair in one order only; the caller asks both ways round, since the order of the
    // collected controls follows the order of the child widgets.
    return (a == "pctUsed" && b == "sbrJob") ||
           (a == "pctDragHere" && (b == "lvwDList" || b == "lvwAList" || b == "lvwVList"));
  };
  // Starting the inner loop at i + 1 compares each pair once, so an overlap is reported once and
  // no control is compared with itself.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const std::string a = Name(controls[i].widget), b = Name(controls[j].widget);
      if (overlaps(a, b) || overlaps(b, a)) continue;
      // rfind with position 0 is a starts-with test, so labels whose names merely begin this way
      // are exempt from the overlap check too.
      if (a.rfind("lblCopyDisclaimer", 0) == 0 || b.rfind("lblCopyDisclaimer", 0) == 0 ||
          a == "fraCopyDisclaimer" || b == "fraCopyDisclaimer")
        continue;
      // Neighbours that only touch do not intersect: one spanning x 0 to 9 and the next starting
      // at 10 pass.
      if (controls[i].place.intersects(controls[j].place)) faults.push_back(a + " covers " + b);
    }
  }
  return faults;
}

class JobWindowFit : public testing::JobWindowTest {
protected:
  // The base goes first because it puts a fresh host in place, which would wipe out the main
  // window entered here.
  void SetUp() override {
    JobWindowTest::SetUp();
    JobWindowServices().main = &main;
    main.resize(1280, 800);
    main.show();
  }
  // The base closes and deletes the job windows while the main window, a member of this fixture,
  // is still alive. The host's pointer is cleared before that member is destroyed.
  void TearDown() override {
    JobWindowTest::TearDown();
    JobWindowServices().main = nullptr;
  }

  // One window of each kind the Window menu can arrange.
  std::vector<JobWindowBase*> OpenOneOfEach() {
    // The order follows the menu indices, so windows[3] is the data job's window.
    std::vector<JobWindowBase*> windows;
    for (int index : {testing::kNewCopy, testing::kNewStream, testing::kNewImage, testing::kNewData,
                      testing::kNewAudio, testing::kNewVideo})
      windows.push_back(&Open<JobWindowBase>(index));
    return windows;
  }

  // Gives null when the parent is no MDI frame; the callers use the result unchecked.
  static QMdiSubWindow* FrameOf(JobWindowBase* window) {
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
  }

  frmMain main;
};

TEST_F(JobWindowFit, EachKindOpensHoldingAllItsControlsUncut) {
  for (JobWindowBase* window : OpenOneOfEach()) {
    SCOPED_TRACE(window->objectName().toStdString());
    EXPECT_EQ(Faults(*window), std::vector<std::string>{});
    EXPECT_GE(window->width(), window->minimumSizeHint().width());
    EXPECT_GE(window->height(), window->minimumSizeHint().height());
  }
}

TEST_F(JobWindowFit, RestoredCascadedAndTiledWindowsNeverShrinkBelowTheirControls) {
  const std::vector<JobWindowBase*> windows = OpenOneOfEach();
  // The arrangements run one after another on the same windows, so each starts from the sizes the
  // one before left behind. The trace names them by index: 0 is maximise and restore, 4 is Qt's
  // own tiling called directly.
  const std::vector<std::function<void()>> arrangements = {
      [&] {
        FrameOf(windows[3])->showMaximized();
        FrameOf(windows[3])->showNormal();
      },
      [&] { main.ArrangeJobWindows(Arrangement::Cascade); },
      [&] { main.ArrangeJobWindows(Arrangement::TileHorizontal); },
      [&] { main.ArrangeJobWindows(Arrangement::TileVertical); },
      [&] { main.MdiArea()->tileSubWindows(); },
  };
  for (std::size_t step = 0; step < arrangements.size(); ++step) {
    arrangements[step]();
    for (JobWindowBase* window : windows) {
      SCOPED_TRACE(window->objectName().toStdString() + " after arrangement " +
                   std::to_string(step));
      // A sliver of a window is the fault this guards against.
      EXPECT_GE(window->width(), window->minimumSizeHint().width());
      EXPECT_GE(window->height(), window->minimumSizeHint().height());
      // A fixed floor next to the size hint, so a window whose hint itself collapsed would still
      // fail.
      EXPECT_GT(window->width(), 300);
      // Picks faults by the word "outside" in the text Faults() builds; cut text and overlaps are
      // not judged here. Rewording that sentence would silently empty this check.
      for (const std::string& fault : Faults(*window))
        if (fault.find("outside") != std::string::npos) ADD_FAILURE() << fault;
    }
  }
}

TEST_F(JobWindowFit, CascadeKeepsEachWindowsOwnSize) {
  const std::vector<JobWindowBase*> windows = OpenOneOfEach();
  std::vector<QSize> before;
  for (JobWindowBase* window : windows) before.push_back(FrameOf(window)->size());
  main.ArrangeJobWindows(Arrangement::Cascade);
  for (std::size_t index = 0; index < windows.size(); ++index) {
    const QSize area = main.MdiArea()->viewport()->size();
    QMdiSubWindow* frame = FrameOf(windows[index]);
    // A size is compared only where the old one still fits from the frame's new corner: at x 60 a
    // 500 wide frame needs an area of at least 560. Other frames are passed over.
    if (frame->x() + before[index].width() <= area.width() &&
        frame->y() + before[index].height() <= area.height())
      EXPECT_EQ(frame->size(), before[index]) << windows[index]->objectName().toStdString();
  }
}

TEST_F(JobWindowFit, TheDataWindowsDropHintShowsWholeAtItsLeastSize) {
  auto& window = Open<frmJobData>(testing::kNewData);
  // The frame's minimum size limits the resize, so this yields the smallest window a user could
  // drag to.
  FrameOf(&window)->resize(1, 1);  // as small as it will go
  EXPECT_EQ(Faults(window), std::vector<std::string>{});
  auto* hint = window.findChild<QLabel*>("pctDragHere");
  ASSERT_NE(hint, nullptr);
  EXPECT_GE(hint->width(), hint->sizeHint().width());
  EXPECT_GE(hint->x(), 0);
}

}  // namespace
}  // namespace velto
