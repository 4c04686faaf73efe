/*
 * Paints each picture with QPainter at run time. EditionPictureImage takes the size from
 * EditionPictureSize, opens a painter on a cleared image of that size and hands both to the
 * routine for the picture. Those routines share two primitives, DrawDisc and DrawText, and place
 * them by fractions of the picture's size. Each primitive sets the pen it needs, because the
 * painter keeps its state from one call to the next.
 */
#include "EditionPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include "EditionConfig.h"
#include "Twips.h"

namespace velto {
namespace {

const QColor kBrandBlue(0x1F, 0x4E, 0x8C);
const QColor kBrandLight(0xE8, 0xF0, 0xFA);

// A recordable disc seen from above: silver rim, coloured data area, hub.
void DrawDisc(QPainter& painter, const QRectF& box, const QColor& dataColour) {
  QPointF centre = box.center();
  // The shorter side decides, so the disc stays round and centred in a box that is not square.
  qreal radius = std::min(box.width(), box.height()) / 2;
  QRadialGradient surface(centre, radius);
  surface.setColorAt(0.0, Qt::white);
  surface.setColorAt(0.6, dataColour.lighter(150));
  surface.setColorAt(1.0, dataColour);
  // The rim grows with the disc but never gets thinner than one pixel: a radius of 15 would give
  // 0.625 and gets 1. The two hub circles are drawn with this same pen.
  painter.setPen(QPen(Qt::darkGray, std::max<qreal>(1, radius / 24)));
  painter.setBrush(surface);
  painter.drawEllipse(centre, radius, radius);
  painter.setBrush(QColor(0xF4, 0xF4, 0xF4));
  painter.drawEllipse(centre, radius * 0.3, radius * 0.3);
  painter.setBrush(Qt::white);
  painter.drawEllipse(centre, radius * 0.12, radius * 0.12);
}

void DrawText(QPainter& painter, const QRectF& box, const QString& text, int pixelSize, bool bold,
              Qt::Alignment alignment, const QColor& colour) {
  QFont font(QStringLiteral("Sans Serif"));
  // QFont accepts only pixel sizes above zero, and the callers' integer divisions can give 0 for a
  // very small picture.
  font.setPixelSize(std::max(1, pixelSize));
  font.setBold(bold);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, alignment | Qt::TextWordWrap, text);
}

void DrawIcon(QPainter& painter, const QSize& size) {
  // The one-pixel inset leaves room for the rim, which is drawn half outside the circle's edge.
  DrawDisc(painter, QRectF(QPointF(1, 1), QSizeF(size) - QSizeF(2, 2)), kBrandBlue);
}

void DrawLogo(QPainter& painter, const QSize& size, const EditionConfig& edition) {
  QLinearGradient background(0, 0, 0, size.height());
  background.setColorAt(0, Qt::white);
  background.setColorAt(1, kBrandLight);
  painter.fillRect(QRect(QPoint(0, 0), size), background);
  qreal discSize = size.height() * 0.6;
  DrawDisc(painter, QRectF(12, (size.height() - discSize) / 2, discSize, discSize), kBrandBlue);
  // The text starts 12 pixels right of the disc and ends 8 before the right edge. At 296 x 196 the
  // disc is 117.6 wide, so the box runs from 141.6 to 288.
  QRectF textBox(discSize + 24, 0, size.width() - discSize - 32, size.height());
  // The title is aligned to the bottom of the upper half and the maker to the top of the lower
  // half, so they meet around the middle and a wrapped title grows upwards, away from the maker.
  DrawText(painter, textBox.adjusted(0, 0, 0, -size.height() / 2.0),
           QString::fromStdString(edition.Title()), size.height() / 8, true,
           Qt::AlignLeft | Qt::AlignBottom, kBrandBlue);
  DrawText(painter, textBox.adjusted(0, size.height() / 2.0 + 4, 0, 0),
           QString::fromStdString(edition.Company()), size.height() / 12, false,
           Qt::AlignLeft | Qt::AlignTop, Qt::darkGray);
}

void DrawWizard(QPainter& painter, const QSize& size, const EditionConfig& edition) {
  QLinearGradient background(0, 0, 0, size.height());
  background.setColorAt(0, kBrandBlue);
  background.setColorAt(1, kBrandBlue.darker(160));
  painter.fillRect(QRect(QPoint(0, 0), size), background);
  qreal discSize = size.width() * 0.8;
  DrawDisc(painter, QRectF((size.width() - discSize) / 2, size.height() * 0.12, discSize, discSize),
           kBrandLight.darker(110));
  // At 164 x 314 the disc ends near 169 and this box starts near 188, so the two stay apart.
  DrawText(painter, QRectF(8, size.height() * 0.6, size.width() - 16, size.height() * 0.3),
           QString::fromStdString(edition.ShortTitle()), size.width() / 6, true,
           Qt::AlignHCenter | Qt::AlignTop, Qt::white);
}

// A label program's badge: a disc with the first letter of its name.
void DrawLabelBadge(QPainter& painter, const QSize& size, const QString& letter,
                    const QColor& colour) {
  DrawDisc(painter, QRectF(QPointF(1, 1), QSizeF(size) - QSizeF(2, 2)), colour);
  DrawText(painter, QRectF(QPointF(0, 0), QSizeF(size)), letter, size.height() / 2, true,
           Qt::AlignCenter, Qt::black);
}

}  // namespace

QSize EditionPictureSize(EditionPicture picture) {
  switch (picture) {
    case EditionPicture::imgCONF_LOGO:
      // At 15 twips a pixel this is 296 x 196.
      return {TwipsToPixels(4440), TwipsToPixels(2940)};
    case EditionPicture::imgCONF_WIZARD:
      return {164, 314};
    case EditionPicture::ApplicationIcon:
    case EditionPicture::imgSureThing:
    case EditionPicture::imgDiscus:
      break;
  }
  return {32, 32};
}

QImage EditionPictureImage(EditionPicture picture, const EditionConfig& edition) {
  QSize size = EditionPictureSize(picture);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the disc pictures do not paint their corners.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  switch (picture) {
    case EditionPicture::ApplicationIcon:
      DrawIcon(painter, size);
      break;
    case EditionPicture::imgCONF_LOGO:
      DrawLogo(painter, size, edition);
      break;
    case EditionPicture::imgCONF_WIZARD:
      DrawWizard(painter, size, edition);
      break;
    case EditionPicture::imgSureThing:
      DrawLabelBadge(painter, size, QStringLiteral("S"), QColor(0xE0, 0x8A, 0x1E));
      break;
    case EditionPicture::imgDiscus:
      DrawLabelBadge(painter, size, QStringLiteral("D"), QColor(0x3C, 0x9A, 0x4A));
      break;
  }
  return image;
}

QIcon ApplicationIcon() {
  return QIcon(QPixmap::fromImage(EditionPictureImage(EditionPicture::ApplicationIcon, Edition())));
}

}  // namespace velto
