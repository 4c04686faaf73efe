#include "JobPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <functional>

#include "app/shell/ThemeIcons.h"

namespace velto {
namespace {

QColor KindColour(std::int32_t kind) {
  // The kind is the index into this table, so the order of the colours matters.
  static const std::array<QColor, 8> colours = {
      QColor(128, 128, 128), QColor(64, 128, 255), QColor(0, 160, 160), QColor(160, 96, 224),
      QColor(240, 160, 32),  QColor(32, 176, 64),  QColor(224, 64, 64), QColor(96, 96, 96),
  };
  // A kind below 0 or above 7 gets the first colour, grey, instead of reading outside the table.
  return kind >= 0 && kind < static_cast<std::int32_t>(colours.size())
             ? colours[static_cast<std::size_t>(kind)]
             : colours[0];
}

// The edit toolbar's buttons by their theme pictures.
struct EditPicture {
  const char* key;
  const char* themeName;
};
constexpr EditPicture kEditPictures[] = {
    {"btbAdd", "list-add"},
    {"btbAddFolder", "folder-new"},
    {"btbAddFinder", "edit-find"},
    {"btbAddTrackFromCD", "media-optical-audio"},
    {"btbUp", "go-up"},
    {"btbDown", "go-down"},
    {"btbDelete", "edit-delete"},
    {"btbDeleteAll", "edit-clear-all"},
    {"btbModify", "document-edit"},
    {"btbOptions", "configure"},
    {"btbCheckNames", "tools-check-spelling"},
    {"btbFileVerify", "document-preview"},
    {"btbPregap", "view-media-track"},
    {"btbCDText", "insert-text"},
    {"btbImage", "document-print"},
    {"btbRefresh", "view-refresh"},
};

const char* EditThemeName(const std::string& key) {
  // The key is a std::string, so this compares the characters and not the pointers; a key that is
  // not listed falls through to the end.
  for (const EditPicture& picture : kEditPictures)
    if (key == picture.key) return picture.themeName;
  return "";
}

const char* RunThemeName(RunButton button) {
  switch (button) {
    case RunButton::Go:
      return "media-playback-start";
    case RunButton::Pause:
      return "media-playback-pause";
    case RunButton::Stop:
      return "media-playback-stop";
  }
  return "";
}

}  // namespace

QPixmap JobKindPicture(std::int32_t kind, int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::darkGray, 1));
  painter.setBrush(KindColour(kind));
  // The one-pixel inset leaves room for the outline: at size 32 the ellipse runs from 1 to 31 and
  // its edge is not cut off.
  painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  painter.setBrush(Qt::white);
  // The hole is a fifth of the picture wide; drawEllipse takes radii, hence the halving. At size
  // 32 it is 6.4 wide with a radius of 3.2.
  const double hole = size / 5.0;
  painter.drawEllipse(QPointF(size / 2.0, size / 2.0), hole / 2, hole / 2);
  QFont font = painter.font();
  // A third of the size, but at least 6 pixels: size 32 gives 10, size 16 would give 5 and is
  // raised to 6.
  font.setPixelSize(std::max(6, size / 3));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The number is centred in the upper 45 percent so that it stands above the hole: at size 32 its
  // middle lies at 7.2 and the hole begins at 12.8.
  painter.drawText(QRectF(0, 0, size, size * 0.45), Qt::AlignCenter, QString::number(kind));
  return picture;
}

QIcon RunButtonPicture(RunButton button) {
  // The button is captured by value, so the drawing routine does not depend on this call's
  // parameter.
  return ThemeIcon(RunThemeName(button), [button](QPainter& painter) {
    painter.setPen(Qt::NoPen);
    switch (button) {
      case RunButton::Go: {
        painter.setBrush(QColor(0, 160, 0));
        QPainterPath triangle;
        triangle.moveTo(4, 2);
        triangle.lineTo(14, 8);
        triangle.lineTo(4, 14);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        break;
      }
      case RunButton::Pause:
        painter.setBrush(QColor(0, 64, 192));
        // Two bars of 4 units with a gap of 2, from 3 to 7 and from 9 to 13, centred in the 16
        // units.
        painter.drawRect(3, 2, 4, 12);
        painter.drawRect(9, 2, 4, 12);
        break;
      case RunButton::Stop:
        painter.setBrush(QColor(192, 0, 0));
        painter.drawRect(3, 3, 10, 10);
        break;
    }
  });
}

QIcon EditButtonPicture(const std::string& key) {
  // Where the theme has no picture, the button gets a letter of its command
  // on a plain face.
  const QString letter = QString::fromStdString(key.size() > 3 ? key.substr(3, 1) : "?");
  return ThemeIcon(EditThemeName(key), [letter](QPainter& painter) {
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(QColor(240, 240, 224));
    // The half-unit offset puts the one-pixel outline on the pixel centres, from 0.5 to 15.5, so
    // it fills the 16 units.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
  });
}

}  // namespace velto
