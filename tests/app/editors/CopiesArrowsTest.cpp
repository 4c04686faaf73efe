// The copies boxes of the job windows and of the server submission count up
// with the upper arrow of their bar and down with the lower one, the box
// following the bar.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

#include "JobWindowTestSupport.h"
#include "app/editors/ImageJobWindow.h"
#include "app/editors/RemoteWindow.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

struct CopiesControls {
  QLineEdit* box;
  QScrollBar* bar;
};

class CopiesArrows;

struct Window {
  const char* name;
  // Opens the window in the fixture and gives its copies box and bar.
  std::function<CopiesControls(CopiesArrows&)> open;
};

class CopiesArrows : public testing::JobWindowTest, public ::testing::WithParamInterface<Window> {
public:
  template <class JobWindowType>
  JobWindowType& OpenNew(int index) {
    return Open<JobWindowType>(index);
  }
  std::unique_ptr<frmRemote> remote;
};

TEST_P(CopiesArrows, TheUpperArrowCountsUp) {
  const CopiesControls copies = GetParam().open(*this);
  copies.box->window()->show();
  QScrollBar& bar = *copies.bar;
  const QPoint top(bar.width() / 2, 2), bottom(bar.width() / 2, bar.height() - 3);
  copies.box->setText("5");
  QTest::mouseClick(&bar, Qt::LeftButton, {}, top);
  EXPECT_EQ(copies.box->text(), "6");
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bottom);
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bottom);
  EXPECT_EQ(copies.box->text(), "4");
}

INSTANTIATE_TEST_SUITE_P(
    TheWindows, CopiesArrows,
    ::testing::Values(Window{"ImageJob",
                             [](CopiesArrows& fixture) {
                               auto& window = fixture.OpenNew<frmJobImage>(testing::kNewImage);
                               return CopiesControls{window.txtCopies(), window.scbCopies()};
                             }},
                      Window{"ServerSubmission",
                             [](CopiesArrows& fixture) {
                               auto& remote = fixture.remote;
                               remote = std::make_unique<frmRemote>(frmRemote::DiscFaceChooser{});
                               return CopiesControls{remote->txtCopies, remote->scbCopies};
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto
