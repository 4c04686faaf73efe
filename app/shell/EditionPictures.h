#pragma once
// The edition's pictures: the application icon, the logo (about window and
// the idle logo window), the wizard's side picture and the two label-program
// logos of the disc-face controls. They are drawn from the edition's title
// and maker, so another edition gets its own pictures with its own texts.
// A QGuiApplication must exist.

#include <QIcon>
#include <QImage>
#include <QSize>

namespace velto {

class EditionConfig;

enum class EditionPicture {
  ApplicationIcon,
  imgCONF_LOGO,
  imgCONF_WIZARD,
  imgSureThing,
  imgDiscus
};

// The size a picture is drawn at, in pixels (the logo is shown at 4440 x 2940
// twips, 15 twips a pixel).
QSize EditionPictureSize(EditionPicture picture);
QImage EditionPictureImage(EditionPicture picture, const EditionConfig& edition);
// The application icon of the running edition.
QIcon ApplicationIcon();

}  // namespace velto
