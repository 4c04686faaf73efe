#pragma once
// A progress bar drawn into a picture box, with a caption at the left and
// the percentage at the right. The box keeps its picture between calls
// (persistent drawing), so a window repaints it without being asked again.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

namespace velto {

// A picture box for DrawProgress (the job windows' pgrPlus, the image
// builder's progress). Its foreground colour is the bar colour between calls.
class ProgressBox : public QWidget {
  Q_OBJECT

public:
  explicit ProgressBox(QWidget* parent = nullptr);

  QColor ForeColor() const { return foreColor_; }
  void SetForeColor(QColor colour) { foreColor_ = colour; }
  // The persistent picture; empty until a drawing starts.
  const QImage& Picture() const { return picture_; }
  QImage& PictureForDrawing();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QColor foreColor_;
  QImage picture_;
};

// What one DrawProgress call with a value (not -1) draws.
struct ProgressPlan {
  bool draws = false;  // total 0 draws nothing
  int barEnd = 0;      // pixels from the left filled in the bar colour
  double percent = 0;  // 0..100
  bool showCaption = false;
  bool showPercent = false;
  bool percentCentred = false;  // alone in the middle, else right-aligned
  QString percentText;
};

// The plan for a box of widthPixels and a caption captionPixels wide.
ProgressPlan PlanProgress(int widthPixels, int value, std::int32_t total, int captionPixels,
                          bool captionEmpty);
// The percentage as shown: one decimal below 1, else whole, then "%".
QString ProgressPercentText(double percent);
// A colour code (0x00BBGGRR) as a colour.
QColor ColourFromCode(std::int32_t code);

// value -1 starts (or clears) the bar: the caption alone on the button face;
// a non-zero total then gives the bar colour as a colour code. Any other
// value draws value of total.
void DrawProgress(ProgressBox& box, int value, std::int32_t total, const std::string& caption);

}  // namespace velto
