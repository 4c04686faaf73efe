#pragma once
// The one drawing of a disc face, for the printer, the editor's preview and
// tests alike: the fill, the tiled bitmap, the image at its place and zoom,
// the text lines with their alignment, and the hole, in that order, all in
// twips from the disc centre turned into device dots by one DeviceScale.

#include <QColor>
#include <QFont>
#include <QRectF>

#include <string>
#include <vector>

#include "DiscFaceData.h"

class QPainter;

namespace velto {

// The print position: trim diameters and the disc centre on the paper, in
// twips ("inner,outer,centre X,centre Y").
struct PrintPosition {
  int inner = 2400;
  int outer = 6710;
  int cx = 3260;
  int cy = 3320;
};
PrintPosition ParsePrintPosition(const std::string& text);
std::string PrintPositionText(const PrintPosition& position);
// The default of the edition: the "Kesta" printers centre elsewhere.
PrintPosition DefaultPrintPosition(const std::string& title);

// Twips to device dots: twips × dots per inch ÷ 1440, the quotient
// truncated; a twips value with a half is first rounded, halves to even.
struct DeviceScale {
  double dpiX = 96;
  double dpiY = 96;
  int X(double twips) const;
  int Y(double twips) const;
};

struct DiscFaceRenderOptions {
  int copy = 0;  // 0: the text as typed
  int round = 0;
  std::string csvFolder;  // where a relative CSV path of a merge field is taken from
  // The preview draws only what the editor shows (its elements' State).
  bool followState = false;
  // Clip everything to the printable circle (always in print).
  bool clip = true;
  // The area the tiles must cover, in twips relative to the disc centre;
  // empty: the disc box.
  QRectF tileArea;
  // The hole: filled in this colour, or drawn as an inverted outline.
  QColor holeColor = Qt::white;
  bool holeOutlineOnly = false;
  // Preview extras: the outer circle as an inverted outline and the axes.
  bool outerOutline = false;
  bool axes = false;
};

// Draws the face with its centre at (position.cx, position.cy). The texts
// of layers that could not be drawn (a picture that would not load) are
// added to skipped.
void DrawDiscFace(QPainter& painter, const DiscFaceData& face, const PrintPosition& position,
                  const DeviceScale& scale, const DiscFaceRenderOptions& options,
                  std::vector<std::string>* skipped = nullptr);

// The text's lines after merging, as they are drawn.
std::vector<std::string> DiscFaceTextLines(const DiscFaceData& face, int copy, int round,
                                           const std::string& csvFolder = {});

// The font of a font spec at a scale (character height in dots).
QFont DiscFaceQFont(const std::string& spec, const DeviceScale& scale);

// x of a line by the text's alignment: the anchor, centred on it, or ending at it.
int AlignedLineX(int anchor, int width, int align);

// Windows RGB (red in the low byte) and QColor.
QColor ColorOfRgb(std::int32_t rgb);
std::int32_t RgbOfColor(const QColor& color);

}  // namespace velto
