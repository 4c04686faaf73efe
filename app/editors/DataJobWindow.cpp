#include "DataJobWindow.h"

#include "app/shell/JobRecord.h"
#include "app/shell/MainLayout.h"

namespace velto {
namespace {

// A data window never gets smaller than this (twips).
constexpr int kDataMinimumWidth = 1500;
constexpr int kDataMinimumHeight = 4000;

JobWindowTraits DataTraits() {
  JobWindowTraits traits;
  traits.kind = JobKindData;
  traits.windowName = "frmJobData";
  traits.editButtons = {"btbAdd",        "btbAddFolder",  "btbDelete",  "btbDeleteAll",
                        "btbModify",     "btbSepOptions", "btbOptions", "btbCheckNames",
                        "btbFileVerify", "btbRefresh",    "btbSep1",    "btbImage"};
  return traits;
}

}  // namespace

frmJobData::frmJobData(int slot, QWidget* parent)
    : ListJobWindow(slot, DataTraits(), "lvwDList", parent) {
  setMinimumSize(TwipsToPixels(kDataMinimumWidth), TwipsToPixels(kDataMinimumHeight));
}

}  // namespace velto
