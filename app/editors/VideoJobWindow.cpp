#include "VideoJobWindow.h"

#include "app/shell/JobRecord.h"

namespace velto {
namespace {

JobWindowTraits VideoTraits() {
  JobWindowTraits traits;
  traits.kind = JobKindVideoCd;
  traits.windowName = "frmJobVideo";
  // The Video CD window's job icon does not open the starter.
  traits.iconOpensStarter = false;
  traits.editButtons = {"btbAdd",       "btbAddFinder", "btbUp",    "btbDown",   "btbDelete",
                        "btbDeleteAll", "btbSep1",      "btbImage", "btbRefresh"};
  return traits;
}

}  // namespace

frmJobVideo::frmJobVideo(int slot, QWidget* parent)
    : ListJobWindow(slot, VideoTraits(), "lvwVList", parent) {}

}  // namespace velto
