#pragma once
// The capacity bar under a job's list: a status line and a bar that shows
// how much of a CD, DDCD or DVD the job fills, with the sizes of the last
// blank discs seen. What to draw is worked out first (PlanCapacityBar), in
// sectors across and twips down, so it can be checked without a window; the
// painter only maps it onto the picture.

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace velto {

// Heights in twips, from the top of the picture.
constexpr int CapacityTextLeft = 15;
constexpr int CapacityTextTop = 15;
constexpr int CapacityTickTop = 330;
constexpr int CapacityBarTop = 450;
constexpr int CapacityBarBottom = 645;
constexpr int CapacityMarkBottom = 795;
constexpr int CapacityMarkLabelTop = 660;

// Disc sizes in sectors.
constexpr std::int32_t CdMark = 360000;
constexpr std::int32_t DdcdMark = 720000;
constexpr std::int32_t DvdMark = 2300000;

struct CapacityBarInput {
  std::int32_t kind = 0;        // the job's JobKind
  std::int32_t sectors = 0;     // the job's size; 0 for an empty job
  std::string text;             // the status line
  bool hasDvdRecorder = false;  // a DVD-R recorder or DVD rewriter is in the drive table
  bool hasDdcdRecorder = false;
  // The last blank of each family seen, in sectors: CD, DDCD, DVD, BD; 0 none.
  std::array<std::int32_t, 4> lastBlanks{};
  int widthTwips = 0;  // the picture's width
};

struct CapacityScale {
  std::int32_t endMark;
  std::int32_t margin;
  std::int32_t tickStep;
};

struct CapacityLine {
  std::int32_t position;  // sectors
  std::string label;      // "" for none
};

struct CapacityBarPlan {
  std::string text;
  std::int32_t scaleWidth = 0;           // sectors across the whole picture
  std::int32_t barEnd = 0;               // the empty bar runs from 0 to here
  std::int32_t used = 0;                 // the filled part, 0 for none
  std::vector<CapacityLine> ticks;       // y CapacityTickTop..CapacityBarTop, labels above
  std::vector<CapacityLine> marks;       // y CapacityBarBottom..CapacityMarkBottom
  std::vector<std::int32_t> blankLines;  // red, through the bar
};

// DVD scale for a data job while a DVD recorder exists, else DDCD scale for a
// data job while a DDCD recorder exists, else the CD scale.
CapacityScale CapacityScaleFor(const CapacityBarInput& input);
// Everything the bar shows that falls on its scale.
CapacityBarPlan PlanCapacityBar(const CapacityBarInput& input);
// The input for the job in the slot, from the drive table and the settings.
CapacityBarInput CapacityInputFor(int slot, std::int32_t sectors, const std::string& text,
                                  int widthTwips);

// Draws the plan over the whole of area in the palette's colours.
void PaintCapacityBar(QPainter& painter, const QRect& area, const CapacityBarPlan& plan,
                      const QPalette& palette);

// The picture box of the bar (the data window's pctUsed); it keeps its plan
// and paints it again whenever it is shown or resized.
class CapacityBarBox : public QWidget {
  Q_OBJECT

public:
  explicit CapacityBarBox(QWidget* parent = nullptr);
  const CapacityBarPlan& Plan() const { return plan_; }
  void SetPlan(CapacityBarPlan plan);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  CapacityBarPlan plan_;
};

// Plans the bar for the job in the slot at the picture's width and shows it.
void DrawCapacityBar(CapacityBarBox& picture, int slot, std::int32_t sectors,
                     const std::string& text);

}  // namespace velto
