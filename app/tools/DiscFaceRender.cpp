/*
 * Draws a disc face on a painter and holds the conversions that go with it: twips to dots,
 * colours, fonts, text lines and the position text. DrawDiscFace paints in layers, from background
 * through tiles, image and text to the outlines, axes and hole, so later layers cover earlier
 * ones. Coordinates stay in twips around the disc centre and become dots through DeviceScale at
 * the last step, which lets one routine serve screen and printer. Pictures that fail to load are
 * gathered for the caller and do not stop the drawing.
 */
#include "DiscFaceRender.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "MergeFields.h"
#include "app/shell/TextFields.h"

namespace velto {
namespace {

// Treats picture pixels as 96 to the inch: a tile 100 pixels wide covers 1500 twips on any device.
constexpr double kTwipsPerPixel = 15;

int ToDots(double twips, double dpi) {
  // Rounds to whole twips first, then cuts the dots towards zero: 140 twips at 96 dpi are 9.33, so
  // 9.
  return static_cast<int>(std::trunc(std::nearbyint(twips) * dpi / 1440.0));
}

QRect DeviceBox(const DeviceScale& s, double cx, double cy, double diameter) {
  const int left = s.X(cx - diameter / 2), top = s.Y(cy - diameter / 2);
  // A QRect built from two points includes both corners, so one dot is taken off to make the width
  // the difference of the edges. For a centre of 3495, a diameter of 6710 and 96 dpi the edges are
  // 9 and 456, the width 447.
  return QRect(QPoint(left, top), QPoint(s.X(cx + diameter / 2), s.Y(cy + diameter / 2)) -
                                      QPoint(1, 1));
}

void DrawTiles(QPainter& painter, const QImage& tile, const PrintPosition& p,
               const DeviceScale& s, const QRectF& area) {
  const double w = tile.width() * kTwipsPerPixel, h = tile.height() * kTwipsPerPixel;
  // A zero step would keep the loops below from ending.
  if (w <= 0 || h <= 0) return;
  const double left = p.cx + area.left(), top = p.cy + area.top();
  const double right = p.cx + area.right(), bottom = p.cy + area.bottom();
  // The grid is anchored so that a tile corner falls on the disc centre, then stepped back past
  // the area's edge. With the edge 3355 twips left of the centre and tiles of 1500, it starts 3
  // tiles or 4500 twips back. The tiny addition takes an exact multiple one tile further.
  const double firstX = p.cx - std::ceil((p.cx - left) / w + 1e-9) * w;
  const double firstY = p.cy - std::ceil((p.cy - top) / h + 1e-9) * h;
  for (double x = firstX; x <= right; x += w) {
    for (double y = firstY; y <= bottom; y += h) {
      painter.drawImage(QRect(s.X(x), s.Y(y), s.X(w), s.Y(h)), tile);
    }
  }
}

void DrawText(QPainter& painter, const DiscFaceData& face, const PrintPosition& p,
              const DeviceScale& s, const DiscFaceRenderOptions& o) {
  const DiscFaceElement& text = face.TextBlock();
  const QFont font = DiscFaceQFont(text.Font, s);
  painter.setFont(font);
  painter.setPen(ColorOfRgb(text.TextColor));
  // Measured for the device being painted, so that alignment and line height match the printed
  // letters.
  const QFontMetrics metrics(font, painter.device());
  const int anchor = s.X(p.cx + text.X);
  int y = s.Y(p.cy + text.Y);
  for (const std::string& line : DiscFaceTextLines(face, o.copy, o.round, o.csvFolder)) {
    const QString shown = QString::fromStdString(line.empty() ? " " : line);
    const int x = AlignedLineX(anchor, metrics.horizontalAdvance(shown), text.Align);
    painter.drawText(QPoint(x, y + metrics.ascent()), shown);
    y += metrics.height();
  }
}

void DrawInverted(QPainter& painter, const std::function<void()>& draw, Qt::PenStyle style,
                  int width) {
  painter.save();
  // XOR with white flips the colour beneath, so a line turns white on black and black on white.
  // The save and restore around it keep this mode from reaching later drawing.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, width, style));
  painter.setBrush(Qt::NoBrush);
  draw();
  painter.restore();
}

}  // namespace

// Reads the fields in the order PrintPositionText writes them, as in "2400,6710,5760,4320". Each
// pop consumes the front of the text, so the order of these calls is the format. The struct's
// defaults are overwritten by whatever PopNumberField returns.
PrintPosition ParsePrintPosition(const std::string& text) {
  std::string rest = text;
  PrintPosition p;
  p.inner = PopNumberField(rest);
  p.outer = PopNumberField(rest);
  p.cx = PopNumberField(rest);
  p.cy = PopNumberField(rest);
  return p;
}

std::string PrintPositionText(const PrintPosition& p) {
  return std::to_string(p.inner) + "," + std::to_string(p.outer) + "," + std::to_string(p.cx) +
         "," + std::to_string(p.cy);
}

PrintPosition DefaultPrintPosition(const std::string& title) {
  PrintPosition p;
  if (title.find("Kesta") != std::string::npos) {
    p.cx = 5760;
    p.cy = 4320;
  }
  return p;
}

int DeviceScale::X(double twips) const { return ToDots(twips, dpiX); }
int DeviceScale::Y(double twips) const { return ToDots(twips, dpiY); }

int AlignedLineX(int anchor, int width, int align) {
  // Halves round to the even number: with the anchor at 100, a width of 5 gives 98 and a width of
  // 7 gives 96.
  if (align == 1) return anchor - static_cast<int>(std::nearbyint(width / 2.0));
  if (align == 2) return anchor - width;
  return anchor;
}

QColor ColorOfRgb(std::int32_t rgb) {
  // Red sits in the lowest byte, so 255 is pure red and 0xFF0000 pure blue; bits above the third
  // byte are ignored.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

std::int32_t RgbOfColor(const QColor& c) {
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QFont DiscFaceQFont(const std::string& spec, const DeviceScale& scale) {
  const DiscFaceFont parts = SplitFontSpec(spec);
  QFont font(QString::fromStdString(parts.face));
  // The height in twips is turned into pixels here, so the device's own resolution is not applied
  // again. Qt takes no pixel size below 1.
  font.setPixelSize(std::max(1, scale.Y(parts.height)));
  // Cut down to tens and held within Qt's range: 457 becomes 450, 0 becomes 100.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(parts.weight / 10 * 10, 100, 900)));
  font.setItalic(parts.italic);
  font.setUnderline(parts.underline);
  return font;
}

std::vector<std::string> DiscFaceTextLines(const DiscFaceData& face, int copy, int round,
                                           const std::string& csvFolder) {
  std::string text = face.TextBlock().Text;
  // Ends the last line like the others without adding a second break, so "A" and "A\r\n" give the
  // same lines and an empty text still enters the loop.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
  // Merging comes before the split, so the lines are cut from the filled-in text.
  if (copy != 0) MergeDiscFaceFields(text, copy, round, csvFolder);
  std::vector<std::string> lines;
  while (!text.empty()) lines.push_back(PopLine(text));
  return lines;
}

void DrawDiscFace(QPainter& painter, const DiscFaceData& face, const PrintPosition& p,
                  const DeviceScale& s, const DiscFaceRenderOptions& o,
                  std::vector<std::string>* skipped) {
  painter.save();
  const QRect disc = DeviceBox(s, p.cx, p.cy, p.outer);
  if (o.clip) {
    QPainterPath circle;
    // One dot larger than the ellipse outline's rectangle, as is the fill below.
    circle.addEllipse(QRectF(disc).adjusted(0, 0, 1, 1));
    painter.setClipPath(circle);
  }
  painter.fillRect(o.clip ? disc.adjusted(0, 0, 1, 1) : painter.window(),
                   ColorOfRgb(face.BackgroundColor));

  if (!face.BackgroundBitmap.empty()) {
    const QImage tile(QString::fromStdString(face.BackgroundBitmap));
    const QRectF area = o.tileArea.isEmpty()
                            ? QRectF(-p.outer / 2.0, -p.outer / 2.0, p.outer, p.outer)
                            : o.tileArea;
    if (tile.isNull()) {
      if (skipped) skipped->push_back(face.BackgroundBitmap);
    } else {
      DrawTiles(painter, tile, p, s, area);
    }
  }

  const DiscFaceElement& image = face.Image();
  // Without followState a path alone is enough to draw the image; with it, the state must also say
  // image.
  if (!image.ImagePath.empty() && (!o.followState || image.State == kElementImage)) {
    const QImage picture(QString::fromStdString(image.ImagePath));
    if (picture.isNull()) {
      if (skipped) skipped->push_back(image.ImagePath);
    } else {
      painter.drawImage(QRect(s.X(p.cx + image.X), s.Y(p.cy + image.Y), s.X(image.W), s.Y(image.H)),
                        picture);
    }
  }

  const DiscFaceElement& text = face.TextBlock();
  if (!text.Text.empty() && (!o.followState || text.State == kElementText))
    DrawText(painter, face, p, s, o);

  // The axes reach 120 twips beyond the disc edge and would be cut off by the clip.
  painter.setClipping(false);
  if (o.outerOutline) DrawInverted(painter, [&] { painter.drawEllipse(disc); }, Qt::SolidLine, 1);
  if (o.axes) {
    const int reach = p.outer / 2 + 120;
    DrawInverted(
        painter,
        [&] {
          painter.drawLine(s.X(p.cx - reach), s.Y(p.cy), s.X(p.cx + reach), s.Y(p.cy));
          painter.drawLine(s.X(p.cx), s.Y(p.cy - reach), s.X(p.cx), s.Y(p.cy + reach));
        },
        Qt::DashDotDotLine, 1);
  }
  // Comes after the image and text so that a filled hole covers whatever they put in the middle.
  const QRect hole = DeviceBox(s, p.cx, p.cy, p.inner);
  if (o.holeOutlineOnly) {
    DrawInverted(painter, [&] { painter.drawEllipse(hole); }, Qt::SolidLine, 1);
  } else {
    painter.setPen(o.holeColor);
    painter.setBrush(o.holeColor);
    painter.drawEllipse(hole);
  }
  painter.restore();
}

}  // namespace velto
