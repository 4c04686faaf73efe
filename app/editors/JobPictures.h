#pragma once
// The pictures of the job windows: the job icon of each kind (also the job
// list's row picture), drawn; the run toolbar's Start, Pause and Stop and the
// edit toolbar's buttons, from the icon theme with drawn stand-ins. A
// QGuiApplication must exist.

#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <string>

#include "app/engine/JobWindow.h"

namespace velto {

// A disc in the kind's colour with the kind's number on it.
QPixmap JobKindPicture(std::int32_t kind, int size);
QIcon RunButtonPicture(RunButton button);
QIcon EditButtonPicture(const std::string& key);

}  // namespace velto
