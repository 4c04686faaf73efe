#include "JobPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <functional>

namespace velto {
namespace {

constexpr int kButtonSize = 16;

QColor KindColour(std::int32_t kind) {
  static const std::array<QColor, 8> colours = {
      QColor(128, 128, 128), QColor(64, 128, 255), QColor(0, 160, 160), QColor(160, 96, 224),
      QColor(240, 160, 32),  QColor(32, 176, 64),  QColor(224, 64, 64), QColor(96, 96, 96),
  };
  return kind >= 0 && kind < static_cast<std::int32_t>(colours.size())
             ? colours[static_cast<std::size_t>(kind)]
             : colours[0];
}

QIcon Drawn(const std::function<void(QPainter&)>& draw) {
  QPixmap picture(kButtonSize, kButtonSize);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return QIcon(picture);
}

}  // namespace

QPixmap JobKindPicture(std::int32_t kind, int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::darkGray, 1));
  painter.setBrush(KindColour(kind));
  painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  painter.setBrush(Qt::white);
  const double hole = size / 5.0;
  painter.drawEllipse(QPointF(size / 2.0, size / 2.0), hole / 2, hole / 2);
  QFont font = painter.font();
  font.setPixelSize(std::max(6, size / 3));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(0, 0, size, size * 0.45), Qt::AlignCenter, QString::number(kind));
  return picture;
}

QIcon RunButtonPicture(RunButton button) {
  return Drawn([button](QPainter& painter) {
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
  // Each button gets a letter of its command on a plain face.
  const QString letter = QString::fromStdString(key.size() > 3 ? key.substr(3, 1) : "?");
  return Drawn([letter](QPainter& painter) {
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(QColor(240, 240, 224));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
  });
}

}  // namespace velto
