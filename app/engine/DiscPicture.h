#pragma once
// The disc picture: a disc in the middle of a picture box, coloured by the
// disc's type, with the part already used as a darker ring from the data
// area outwards and a caption naming the type. The disc explorer, the
// wizard, the colour legend and the recording confirmation draw it.
//
// The picture is laid out in twips of the box (15 to a pixel), so it keeps
// its proportions in any box; the used ring grows in steps of 15 twips.

#include <QColor>

#include <cstdint>
#include <optional>
#include <string>

class QPaintDevice;

namespace velto {

// Disc type codes with a meaning of their own here.
constexpr int kDiscTypeNone = 0;
constexpr int kDiscTypeDriveBusy = -1;

// How a disc type is drawn. A missing colour is the button face.
struct DiscPictureStyle {
  std::optional<QColor> base;
  std::optional<QColor> used;
  std::string caption;                   // lines separated by "\n"
  std::optional<std::int64_t> capacity;  // sectors; none: no used ring
  bool solid = false;                    // outlines drawn solid, else dotted
};
// The style of a type code; a CD-RW and a DDCD-RW name their rated speed
// (when not 0) in the caption. Unknown codes are drawn as a busy drive with
// the capacity of a BD.
DiscPictureStyle DiscPictureStyleOf(int typeCode, int ratedSpeed);

// The radii of the picture for a box of the size given, in twips.
struct DiscPictureRadii {
  double outer = 0;      // the disc's edge
  double dataStart = 0;  // where the recorded area starts
  double clamp = 0;      // the clamping area
  double hole = 0;
};
DiscPictureRadii DiscPictureRadiiFor(double widthTwips, double heightTwips);

// The radius of the used ring: the first radius from the data start, in
// steps of 15 twips, whose ring covers the used share of the data area,
// kept at least 45 twips past the data start and 15 inside the edge.
// Nothing when no ring is drawn (nothing used, or no capacity).
std::optional<double> UsedRingRadius(const DiscPictureRadii& radii, std::int64_t usedSectors,
                                     std::optional<std::int64_t> capacity);

// Clears the box and draws the disc of the type into it.
void DrawDiscPicture(QPaintDevice& box, int typeCode, int ratedSpeed, std::int64_t usedSectors);

}  // namespace velto
