#pragma once
// The print position window's two pictures: the trim circles at the size
// they print (the preview square is a little wider than a disc), and the
// example of how the geometry print frames its blocks.

#include <QImage>
#include <QWidget>

#include "app/shell/Twips.h"

namespace velto {

// The side of the preview square in twips: a disc of 120 mm and a margin.
constexpr int kTrimPreviewTwips = 6930;
// The side of the frame example in twips.
constexpr int kFrameExampleTwips = 1800;

struct TrimCircles {
  TwipsRect outer;
  TwipsRect inner;
};

// Both circles centred in the preview square with the given diameters; a
// half twip left over by an odd diameter is dropped.
TrimCircles TrimCirclesOf(int inner, int outer);

// The preview (pctContainer): two circle outlines on white.
class TrimPreview : public QWidget {
public:
  explicit TrimPreview(QWidget* parent = nullptr);

  void SetDiameters(int inner, int outer);
  const TrimCircles& Circles() const { return circles_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TrimCircles circles_;
};

// The example (imgExample): a geometry print's block on white with its
// layout frame (frame mode 1) or its eight crop marks (any other mode),
// drawn by the geometry print's own frame routine, side pixels square. The
// block is drawn at half its size against the marks, which would otherwise
// be too small to see.
QImage FrameExample(int frameMode, int side);

}  // namespace velto
