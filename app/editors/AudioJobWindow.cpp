#include "AudioJobWindow.h"

#include "app/shell/JobRecord.h"

namespace velto {
namespace {

// An audio job opens at 16x, whatever speed it was saved with.
constexpr std::int32_t kAudioLoadSpeed = 16;

JobWindowTraits AudioTraits() {
  JobWindowTraits traits;
  traits.kind = JobKindAudio;
  traits.windowName = "frmJobAudio";
  traits.editButtons = {"btbAdd",    "btbAddFinder",  "btbAddTrackFromCD", "btbUp",
                        "btbDown",   "btbDelete",     "btbDeleteAll",      "btbSepPregap",
                        "btbPregap", "btbSepOptions", "btbOptions",        "btbCDText",
                        "btbSep1",   "btbImage",      "btbRefresh"};
  return traits;
}

}  // namespace

frmJobAudio::frmJobAudio(int slot, QWidget* parent)
    : ListJobWindow(slot, AudioTraits(), "lvwAList", parent) {}

std::int32_t frmJobAudio::SpeedAtLoad() const { return kAudioLoadSpeed; }

}  // namespace velto
