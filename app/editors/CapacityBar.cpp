/*
 * Works out and paints the strip that shows how full a job's disc would be. DrawCapacityBar
 * gathers the job's kind, the recorders, the last blanks and the picture's width through
 * CapacityInputFor, PlanCapacityBar turns them into positions in sectors, and CapacityBarBox keeps
 * that plan and has PaintCapacityBar draw it at each paint event. Painting reads no job or
 * setting, so whatever the bar shows has to be in the plan. The scale is chosen first, because
 * ticks, marks and blank lines are kept or dropped by its width.
 */
#include "CapacityBar.h"

#include <QPaintEvent>
#include <QPainter>

#include "app/engine/JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/NumberFormat.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/Twips.h"

namespace velto {
namespace {

// Below these widths the labels would run into each other.
constexpr int kTickLabelWidthTwips = 6000;
constexpr int kDiscLabelWidthTwips = 4500;
// Ten minutes of audio.
constexpr std::int32_t kAudioTickStep = 45000;

bool IsOnScale(std::int32_t position, const CapacityBarPlan& plan) {
  return position >= 0 && position <= plan.scaleWidth;
}

// Audio jobs get a tick every 45000 sectors up to the CD mark, so eight of them, the last at
// 360000 or 80 minutes. Other kinds use the scale's own step: on the CD scale the first tick at
// 51200 stands for 2 * 51200 / 1024 = 100 MB and the seventh at 358400 is the last, since 409600
// lies beyond 370000. In a narrow picture the ticks stay and only their labels are empty.
std::vector<CapacityLine> Ticks(const CapacityBarInput& input, const CapacityScale& scale,
                                std::int32_t scaleWidth) {
  const bool audio = input.kind == JobKindAudio;
  const std::int32_t step = audio ? kAudioTickStep : scale.tickStep;
  const std::int32_t last = audio ? CdMark : DvdMark;
  const bool labelled = input.widthTwips > kTickLabelWidthTwips;
  std::vector<CapacityLine> ticks;
  for (std::int32_t position = step; position <= last && position <= scaleWidth; position += step) {
    std::string label;
    if (labelled) {
      label = audio ? FormatSectorsAsMinSec(position)
                    : FormatNumber(static_cast<double>(2 * position / 1024), "#,##0MB");
    }
    ticks.push_back({position, label});
  }
  return ticks;
}

std::vector<CapacityLine> Marks(const CapacityBarInput& input) {
  // On the DVD scale the CD mark lies at 360000 of 2340000, about 15 percent of the width, so a
  // narrow picture has no room for its name. The line itself is still drawn.
  const bool discLabels = !(input.hasDvdRecorder && input.widthTwips < kDiscLabelWidthTwips);
  std::vector<CapacityLine> marks{{CdMark, discLabels ? "CD" : ""}};
  if (input.hasDdcdRecorder) marks.push_back({DdcdMark, discLabels ? "DDCD" : ""});
  marks.push_back({DvdMark, "DVD"});
  return marks;
}

std::vector<std::int32_t> BlankLines(const CapacityBarInput& input) {
  std::vector<std::int32_t> lines;
  for (std::size_t family = 0; family < input.lastBlanks.size(); ++family) {
    // Index 1 is DDCD in the order of lastBlanks; this test must follow if that order changes.
    const bool ddcd = family == 1;
    if (input.lastBlanks[family] != 0 && (!ddcd || input.hasDdcdRecorder)) {
      lines.push_back(input.lastBlanks[family]);
    }
  }
  return lines;
}

}  // namespace

CapacityScale CapacityScaleFor(const CapacityBarInput& input) {
  const bool data = input.kind == JobKindData;
  // With both recorders present DVD has to win: its scale also has room for the DDCD mark at
  // 720000, while the DDCD scale ends at 740000, short of the DVD mark.
  if (data && input.hasDvdRecorder) return {DvdMark, 40000, 307200};
  if (data && input.hasDdcdRecorder) return {DdcdMark, 20000, 102400};
  return {CdMark, 10000, 51200};
}

CapacityBarPlan PlanCapacityBar(const CapacityBarInput& input) {
  const CapacityScale scale = CapacityScaleFor(input);
  CapacityBarPlan plan;
  plan.text = input.text;
  // The margin leaves room beyond the end mark. For a CD the picture spans 360000 + 10000 = 370000
  // sectors and the empty bar stops halfway through the margin, at 365000.
  plan.scaleWidth = scale.endMark + scale.margin;
  plan.barEnd = plan.scaleWidth - scale.margin / 2;
  // A negative size counts as empty. A size beyond the scale stays whole in the plan and is cut
  // only when painted.
  plan.used = std::max<std::int32_t>(input.sectors, 0);
  plan.ticks = Ticks(input, scale, plan.scaleWidth);
  for (const CapacityLine& mark : Marks(input)) {
    if (IsOnScale(mark.position, plan)) plan.marks.push_back(mark);
  }
  for (std::int32_t line : BlankLines(input)) {
    if (IsOnScale(line, plan)) plan.blankLines.push_back(line);
  }
  return plan;
}

CapacityBarInput CapacityInputFor(int slot, std::int32_t sectors, const std::string& text,
                                  int widthTwips) {
  CapacityBarInput input;
  input.kind = Jobs().Record(slot).Kind;
  input.sectors = sectors;
  input.text = text;
  input.hasDvdRecorder = Drives().KindCount(KindDvdR) + Drives().KindCount(KindDvdRw) > 0;
  input.hasDdcdRecorder = Drives().KindCount(KindDdcdRw) > 0;
  input.lastBlanks = Settings().LastBlankCapacities;
  input.widthTwips = widthTwips;
  return input;
}

namespace {

// Maps sectors across and twips down onto the area.
class BarGeometry {
public:
  BarGeometry(const QRect& area, std::int32_t scaleWidth) : area_(area), scale_(scaleWidth) {}
  int X(std::int64_t sectors) const {
    // The product needs 64 bits: 2340000 sectors times 1000 pixels no longer fits in 32. The
    // minimum of 1 avoids a division by zero for a box painted before its first SetPlan, when
    // scaleWidth is still 0.
    return area_.left() + static_cast<int>(sectors * area_.width() / std::max(scale_, 1));
  }
  int Y(int twips) const { return area_.top() + TwipsToPixels(twips); }
  int TextLeft() const { return area_.left() + TwipsToPixels(CapacityTextLeft); }

private:
  QRect area_;
  std::int32_t scale_;
};

// A label right-aligned to end one blank before the line at x.
void DrawLabelBefore(QPainter& painter, int x, int top, const std::string& label) {
  const QString text = QString::fromStdString(label);
  const QFontMetrics metrics = painter.fontMetrics();
  const int left =
      x - metrics.horizontalAdvance(QLatin1Char(' ')) - metrics.horizontalAdvance(text);
  // drawText takes the baseline, so the ascent is added to make top the upper edge of the text.
  painter.drawText(left, top + metrics.ascent(), text);
}

void PaintTicks(QPainter& painter, const BarGeometry& at, const CapacityBarPlan& plan,
                const QPalette& palette) {
  // The height is measured so that labels end at the bar's top in any font: a text 195 twips high
  // starts at 450 - 195 + 15 = 270.
  const int textHeightTwips = PixelsToTwips(painter.fontMetrics().height());
  for (const CapacityLine& tick : plan.ticks) {
    painter.setPen(palette.color(QPalette::ButtonText));
    painter.drawLine(at.X(tick.position), at.Y(CapacityTickTop), at.X(tick.position),
                     at.Y(CapacityBarTop));
    if (tick.label.empty()) continue;
    painter.setPen(palette.color(QPalette::Shadow));
    DrawLabelBefore(painter, at.X(tick.position),
                    at.Y(CapacityBarTop - textHeightTwips + CapacityTextTop), tick.label);
  }
}

void PaintMarks(QPainter& painter, const BarGeometry& at, const CapacityBarPlan& plan,
                const QPalette& palette) {
  painter.setPen(palette.color(QPalette::Highlight));
  for (const CapacityLine& mark : plan.marks) {
    painter.drawLine(at.X(mark.position), at.Y(CapacityBarBottom), at.X(mark.position),
                     at.Y(CapacityMarkBottom));
    if (!mark.label.empty()) {
      DrawLabelBefore(painter, at.X(mark.position), at.Y(CapacityMarkLabelTop), mark.label);
    }
  }
}

QRect BarBox(const BarGeometry& at, std::int64_t end) {
  return QRect(QPoint(at.X(0), at.Y(CapacityBarTop)), QPoint(at.X(end), at.Y(CapacityBarBottom)));
}

}  // namespace

void PaintCapacityBar(QPainter& painter, const QRect& area, const CapacityBarPlan& plan,
                      const QPalette& palette) {
  const BarGeometry at(area, plan.scaleWidth);
  painter.fillRect(area, palette.color(QPalette::Button));
  painter.setPen(palette.color(QPalette::ButtonText));
  painter.drawText(at.TextLeft(), at.Y(CapacityTextTop) + painter.fontMetrics().ascent(),
                   QString::fromStdString(plan.text));
  painter.fillRect(BarBox(at, plan.barEnd), palette.color(QPalette::Button));
  painter.drawRect(BarBox(at, plan.barEnd));
  PaintTicks(painter, at, plan, palette);
  PaintMarks(painter, at, plan, palette);
  if (plan.used > 0) {
    // An overfull job runs past the end of the empty bar to the picture's edge: 400000 sectors on
    // the CD scale are drawn up to 370000.
    const QRect used = BarBox(at, std::min(plan.used, plan.scaleWidth));
    painter.fillRect(used, palette.color(QPalette::Light));
    painter.setPen(palette.color(QPalette::ButtonText));
    painter.drawRect(used);
  }
  // The blank lines come last, as the filled part would otherwise cover those that lie within it.
  painter.setPen(QColor(Qt::red));
  for (std::int32_t line : plan.blankLines) {
    painter.drawLine(at.X(line), at.Y(CapacityBarTop), at.X(line), at.Y(CapacityBarBottom));
  }
}

CapacityBarBox::CapacityBarBox(QWidget* parent) : QWidget(parent) {}

void CapacityBarBox::SetPlan(CapacityBarPlan plan) {
  plan_ = std::move(plan);
  update();
}

void CapacityBarBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintCapacityBar(painter, rect(), plan_, palette());
}

void DrawCapacityBar(CapacityBarBox& picture, int slot, std::int32_t sectors,
                     const std::string& text) {
  // The width decides here which labels the plan carries. A later resize repaints the same plan,
  // so labels appear or vanish only after another call.
  const int widthTwips = PixelsToTwips(picture.width());
  picture.SetPlan(PlanCapacityBar(CapacityInputFor(slot, sectors, text, widthTwips)));
}

}  // namespace velto
