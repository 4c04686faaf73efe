// Built without Qt Multimedia: the machine's input cannot be reached.

#include "SoundInput.h"

namespace velto::qz {

std::unique_ptr<SoundInput> OpenDeviceSoundInput() { return nullptr; }

}  // namespace velto::qz
