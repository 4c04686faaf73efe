// The edit lists of the data, audio and Video CD job windows follow the
// mouse alike: a double click runs the kind's own command (Modify for the
// data list, Play for the track lists) while the job can be edited, and
// nothing while it is queued.

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeView>

#include <string>
#include <vector>

#include "JobWindowTestSupport.h"
#include "app/editors/AudioJobWindow.h"
#include "app/editors/DataJobWindow.h"
#include "app/editors/VideoJobWindow.h"
#include "app/engine/NewJob.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

// A job window that notes the list commands it is asked to run.
template <class Window>
class Noting : public Window {
public:
  using Window::Window;
  void Command_Modify() override { Log().push_back("Modify"); }
  void Command_Play() override { Log().push_back("Play"); }
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
};

struct Kind {
  const char* name;
  std::int32_t kind;
  JobWindowFactory noting;
  std::vector<std::string>& (*log)();
  const char* doubleClickCommand;
};

class EditListMouse : public testing::JobWindowTest, public ::testing::WithParamInterface<Kind> {
protected:
  void SetUp() override {
    JobWindowTest::SetUp();
    GetParam().log().clear();
    // Every test's set-up registers the real windows again.
    RegisterJobWindowFactory(GetParam().kind, GetParam().noting);
  }
};

TEST_P(EditListMouse, ADoubleClickRunsTheListsCommandWhileTheJobCanBeEdited) {
  auto& window = OpenJob<JobWindowBase>(GetParam().kind);
  QWidget* viewport = window.EntryListView()->viewport();
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(GetParam().log(), std::vector<std::string>{GetParam().doubleClickCommand});

  Jobs().RunState(window.Slot()).RunState = JobRunStateCode::Queued;
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(GetParam().log().size(), 1u);
  Jobs().RunState(window.Slot()).RunState = JobRunStateCode::Idle;
}

INSTANTIATE_TEST_SUITE_P(
    TheListWindows, EditListMouse,
    ::testing::Values(Kind{"Data", JobKindData, &OpenJobWindow<Noting<frmJobData>>,
                           &Noting<frmJobData>::Log, "Modify"},
                      Kind{"Audio", JobKindAudio, &OpenJobWindow<Noting<frmJobAudio>>,
                           &Noting<frmJobAudio>::Log, "Play"},
                      Kind{"VideoCd", JobKindVideoCd, &OpenJobWindow<Noting<frmJobVideo>>,
                           &Noting<frmJobVideo>::Log, "Play"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto
