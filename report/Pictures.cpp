/*
 * Paints the program icon and the logo in code, so no image files are needed. Both fill the pixmap
 * with transparency first, as a new QPixmap holds undefined content.
 */
#include "Pictures.h"

#include <QPainter>

namespace velto::report {
namespace {

// A disc with a report sheet before it.
QPixmap IconPicture(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Shapes are laid out on a 16 by 16 grid. At size 32 a unit is 2 pixels, so the disc is 24
  // pixels wide and starts at 2.
  const qreal unit = size / 16.0;
  painter.setPen(QPen(QColor(90, 90, 110), unit * 0.5));
  painter.setBrush(QColor(200, 210, 230));
  painter.drawEllipse(QRectF(unit, unit, unit * 12, unit * 12));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(unit * 6, unit * 6, unit * 2, unit * 2));
  // Drawn after the disc so that the sheet covers its corner.
  painter.setBrush(QColor(255, 252, 235));
  painter.drawRect(QRectF(unit * 8, unit * 6, unit * 7, unit * 9));
  // Lines lie at 8, 10 and 12 units, inside the sheet's 6 to 15.
  for (int line = 0; line < 3; ++line)
    painter.drawLine(QPointF(unit * 9, unit * (8 + 2 * line)),
                     QPointF(unit * 14, unit * (8 + 2 * line)));
  return picture;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(IconPicture(size));
  return icon;
}

QPixmap LogoPicture() {
  QPixmap picture(124, 48);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 70, 140));
  painter.drawEllipse(QRectF(2, 6, 36, 36));
  painter.setBrush(Qt::white);
  // Disc and hole share the centre (20, 24).
  painter.drawEllipse(QRectF(16, 20, 8, 8));
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(15);
  painter.setFont(font);
  painter.setPen(QColor(0, 70, 140));
  // The text box starts at 42, right of the disc, and is 82 wide, which ends at the picture's 124.
  painter.drawText(QRectF(42, 0, 82, 48), Qt::AlignVCenter | Qt::AlignLeft, "Calvora");
  return picture;
}

}  // namespace velto::report
