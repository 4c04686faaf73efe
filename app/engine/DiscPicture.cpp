/*
 * Draws a disc as filled circles around one centre, from the largest to the smallest, so that each
 * covers the middle of the one before and only rings stay visible. The type code selects colours,
 * caption and capacity from a table, the box size gives the radii, and used sectors against
 * capacity give the radius of the used ring. DrawDiscPicture brings these together: it works in
 * twips under a scaled painter for the circles and returns to pixels for the caption. The
 * functions that compute style and radii draw nothing and can be called without a box.
 */
#include "DiscPicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <array>

#include "app/shell/Twips.h"

namespace velto {
namespace {

// Capacities in sectors serve only as the divisor for the used ring. A disc holding more than its
// figure does no harm: the ring stops at its upper limit.
constexpr std::int64_t kCdSectors = 360000;
constexpr std::int64_t kDdcdSectors = 720000;
constexpr std::int64_t kDvdSectors = 2300000;
constexpr std::int64_t kDualLayerSectors = 4600000;
constexpr std::int64_t kBdSectors = 12220000;

// The picture keeps the area arithmetic the program always used.
constexpr double kPi = 3.14;
// These lengths are twips. kMargin is used twice: between the box edge and the disc, and between
// the clamping area and the start of the data.
constexpr double kMargin = 30;
constexpr double kRingStep = 15;
constexpr double kLeastRingWidth = 45;
constexpr double kInnerRingGap = 45;
constexpr double kCaptionLeft = 30;
constexpr double kCaptionTop = 150;

enum class SpeedNote { None, WithMax, Plain };

struct DiscTypeRow {
  int code;
  QRgb base;
  QRgb used;
  const char* caption;
  std::int64_t capacity;
  SpeedNote speedNote;
};

constexpr QRgb Rgb(int red, int green, int blue) { return qRgb(red, green, blue); }

// Built on the first call and shared afterwards. A code without a row here gets the busy caption
// in DiscPictureStyleOf, so a new disc type needs a row to have its own colours and capacity.
const std::array<DiscTypeRow, 16>& DiscTypeRows() {
  static const std::array<DiscTypeRow, 16> rows{{
      {4, Rgb(255, 255, 255), Rgb(128, 128, 128), " Gestempelde CD\n (of afgesloten opneembaar)",
       kCdSectors, SpeedNote::None},
      {5, Rgb(255, 255, 192), Rgb(255, 192, 128), " CD-R, Opneembaar", kCdSectors, SpeedNote::None},
      {6, Rgb(128, 255, 255), Rgb(0, 192, 192), " CD-RW, Herschrijfbaar", kCdSectors,
       SpeedNote::WithMax},
      {7, Rgb(192, 192, 192), Rgb(128, 128, 128), " Gestempelde DVD\n (of afgesloten opneembaar)",
       kDvdSectors, SpeedNote::None},
      {8, Rgb(255, 128, 128), Rgb(255, 96, 96), " DVD-R, Opneembaar", kDvdSectors, SpeedNote::None},
      {9, Rgb(128, 128, 255), Rgb(64, 0, 255), " DVD-RW, Herschrijfbaar", kDvdSectors,
       SpeedNote::None},
      {10, Rgb(255, 128, 64), Rgb(255, 64, 0), " DVD-RAM Disc", kDvdSectors, SpeedNote::None},
      {29, Rgb(192, 192, 192), Rgb(128, 128, 128), " Gestempelde DVD\n (Parallelle track)",
       kDualLayerSectors, SpeedNote::None},
      {30, Rgb(192, 192, 192), Rgb(128, 128, 128), " Gestempelde DVD\n (Tegenoverliggende track)",
       kDualLayerSectors, SpeedNote::None},
      {77, Rgb(128, 128, 255), Rgb(64, 0, 255), " DVD+R, Recordable", kDvdSectors, SpeedNote::None},
      {79, Rgb(128, 128, 255), Rgb(64, 0, 255), " DVD+RW, ReWritable", kDvdSectors,
       SpeedNote::None},
      {88, Rgb(255, 128, 255), Rgb(255, 0, 255), " DDCD-R, Opneembaar", kDdcdSectors,
       SpeedNote::None},
      {89, Rgb(255, 64, 255), Rgb(192, 0, 192), " DDCD-RW, Herschrijfbaar", kDdcdSectors,
       SpeedNote::Plain},
      {90, Rgb(255, 255, 255), Rgb(128, 128, 128), " Gestempelde DDCD\n (of afgesloten opneembaar)",
       kDdcdSectors, SpeedNote::None},
      {93, Rgb(128, 128, 255), Rgb(64, 0, 255), " BD-RE, ReWritable", kBdSectors, SpeedNote::None},
      {94, Rgb(255, 128, 128), Rgb(255, 96, 96), " BD-R, Recordable", kBdSectors, SpeedNote::None},
  }};
  return rows;
}

// With a rated speed of 24, WithMax gives "(24x Max)" and Plain gives "(24x)", on a new indented
// line below the type's name. A speed of 0 adds nothing.
std::string SpeedCaption(SpeedNote note, int ratedSpeed) {
  if (note == SpeedNote::None || ratedSpeed == 0) return {};
  const std::string speed = std::to_string(ratedSpeed) + "x";
  return "\n    (" + speed + (note == SpeedNote::WithMax ? " Max" : "") + ")";
}

QPen OutlinePen(const QColor& colour, bool solid) {
  QPen pen(colour, 1, solid ? Qt::SolidLine : Qt::DotLine);
  pen.setCosmetic(true);  // one pixel whatever the scale
  return pen;
}

void DrawCircle(QPainter& painter, QPointF centre, double radius, const QColor& outline,
                const QColor& fill, bool solid) {
  painter.setPen(OutlinePen(outline, solid));
  painter.setBrush(fill);
  painter.drawEllipse(centre, radius, radius);
}

}  // namespace

// An empty drive returns early with no colours and no caption. Outlines are solid for positive
// codes only, so the empty and the busy drive are both dotted.
DiscPictureStyle DiscPictureStyleOf(int typeCode, int ratedSpeed) {
  DiscPictureStyle style;
  style.solid = typeCode > 0;
  if (typeCode == kDiscTypeNone) {
    style.capacity = kCdSectors;
    return style;
  }
  for (const DiscTypeRow& row : DiscTypeRows()) {
    if (row.code != typeCode) continue;
    style.base = QColor::fromRgb(row.base);
    style.used = QColor::fromRgb(row.used);
    style.caption = row.caption + SpeedCaption(row.speedNote, ratedSpeed);
    style.capacity = row.capacity;
    return style;
  }
  style.caption = " (Bezet)";
  // A busy drive keeps its capacity unset, which makes UsedRingRadius return nothing whatever the
  // number of used sectors.
  if (typeCode != kDiscTypeDriveBusy) style.capacity = kBdSectors;
  return style;
}

// For a box of 3000 by 2400 twips the outer radius is 1200 - 30 = 1170, the clamping area 21 *
// 1170 / 64 = about 383.9, the data start about 413.9 and the hole 130. A shorter side of 60 twips
// or less gives an outer radius of 0 or below, and DrawDiscPicture then draws no circles.
DiscPictureRadii DiscPictureRadiiFor(double widthTwips, double heightTwips) {
  DiscPictureRadii radii;
  radii.outer = std::min(widthTwips, heightTwips) / 2 - kMargin;
  radii.clamp = 21 * radii.outer / 64;
  radii.dataStart = radii.clamp + kMargin;
  radii.hole = 8 * radii.outer / 72;
  return radii;
}

// Compares areas, not radii, since a sector takes the same area wherever it lies. With the radii
// 413.9 and 1170 and 180000 of 360000 sectors used, half the data area is reached near 877.6; the
// 31st step of 15 passes it, giving about 878.9.
std::optional<double> UsedRingRadius(const DiscPictureRadii& radii, std::int64_t usedSectors,
                                     std::optional<std::int64_t> capacity) {
  if (usedSectors <= 0 || !capacity || *capacity <= 0) return std::nullopt;
  const double start = radii.dataStart;
  const double dataArea = kPi * (radii.outer * radii.outer - start * start);
  const double target =
      static_cast<double>(usedSectors) * dataArea / static_cast<double>(*capacity);
  double radius = start;
  while (radius <= radii.outer && kPi * (radius * radius - start * start) < target)
    radius += kRingStep;
  // The minimum is applied before the upper limit, so in a small box where the two conflict the
  // ring stays inside the disc's edge.
  radius = std::max(radius, start + kLeastRingWidth);
  return std::min(radius, radii.outer - kRingStep);
}

void DrawDiscPicture(QPaintDevice& box, int typeCode, int ratedSpeed, std::int64_t usedSectors) {
  const QPalette palette = QGuiApplication::palette();
  const QColor face = palette.color(QPalette::Button);
  const QColor shadow = palette.color(QPalette::Dark);
  const DiscPictureStyle style = DiscPictureStyleOf(typeCode, ratedSpeed);
  const QColor base = style.base.value_or(face);
  const QColor used = style.used.value_or(face);

  const double twipsPerPixel = TwipsPerPixel();
  const double width = box.width() * twipsPerPixel;
  const double height = box.height() * twipsPerPixel;
  const DiscPictureRadii radii = DiscPictureRadiiFor(width, height);
  const QPointF centre(width / 2, height / 2);

  QPainter painter(&box);
  // The background is filled before scaling because its rectangle is in pixels; the circles that
  // follow are in twips.
  painter.fillRect(QRect(0, 0, box.width(), box.height()), face);
  painter.scale(1.0 / twipsPerPixel, 1.0 / twipsPerPixel);
  if (radii.outer > 0) {
    DrawCircle(painter, centre, radii.outer, shadow, base, style.solid);
    if (const auto ring = UsedRingRadius(radii, usedSectors, style.capacity))
      DrawCircle(painter, centre, *ring, base, used, style.solid);
    // Covers the middle of the used circle, so that only the part from the data start outwards
    // shows as used. It must therefore come after that circle and before the clamping area.
    DrawCircle(painter, centre, radii.dataStart, base, base, style.solid);
    DrawCircle(painter, centre, radii.clamp, shadow, face, style.solid);
    // The check on the clamping radius keeps this circle's radius above 0 in small boxes.
    if (typeCode > 0 && radii.clamp > kInnerRingGap)
      DrawCircle(painter, centre, radii.clamp - kInnerRingGap, shadow, face, style.solid);
    DrawCircle(painter, centre, radii.hole, shadow, face, style.solid);
  }
  painter.resetTransform();
  painter.setPen(palette.color(QPalette::ButtonText));
  const QPointF captionAt(kCaptionLeft / twipsPerPixel, kCaptionTop / twipsPerPixel);
  painter.drawText(QRectF(captionAt, QSizeF(box.width(), box.height())),
                   Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(style.caption));
}

}  // namespace velto
