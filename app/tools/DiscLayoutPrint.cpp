/*
 * Copies the explorer's labels and list into a DiscLayout and paints it in twips. PrintDiscLayout
 * makes sure there is a printer, has LayoutOfExplorer take the texts, and passes them to
 * PrintDiscLayoutTo, which needs no window and so can draw a layout from elsewhere. The painter is
 * scaled once there; after that the helpers work with the font and pen last set on it, so the
 * order of the SetFont and SetLine calls matters. The first block carries the headings, further
 * blocks hold rows only.
 */
#include "DiscLayoutPrint.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTreeWidget>

#include "DiscExplorer.h"
#include "app/shell/AppSettings.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"

namespace velto {
namespace {

constexpr int kFirstTop = 360;
// The first top, the block's side and a gap of 360 again: 360 + 6792 + 360 = 7512 twips, so the
// second block ends at 14304.
constexpr int kSecondTop = 360 + kLayoutBlockTwips + 360;
constexpr int kNormalLine = 14;
constexpr int kThinLine = 7;
constexpr char kNoPrinter[] =
    "Fout tijdens openen van stuurprogramma's voor printer. Zorg dat minimaal één printer "
    "correct is geïnstalleerd.";

QString Q(const std::string& text) { return QString::fromStdString(text); }

void SetFont(QPainter& painter, double points, bool bold) {
  QFont font("Courier New");
  font.setStyleHint(QFont::Courier);
  font.setPointSizeF(points);
  font.setBold(bold);
  painter.setFont(font);
}

void SetLine(QPainter& painter, int width) {
  QPen pen = painter.pen();
  pen.setWidth(width);
  painter.setPen(pen);
}

// Text with its top at y: left-aligned at x, centred on x, or right-aligned at x.
enum class Align { Left, Centre, Right };
// Measures with the painter's current font on its own device, so the font must be set before the
// call. drawText takes the baseline, hence the ascent added to y. Centred on 5000, a text 301 wide
// starts at 5000 - 150 = 4850.
void TextAt(QPainter& painter, const std::string& text, int x, int y, Align align) {
  const QFontMetrics metrics(painter.font(), painter.device());
  const int width = metrics.horizontalAdvance(Q(text));
  const int left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
  painter.drawText(left, y + metrics.ascent(), Q(text));
}

}  // namespace

std::string PrintedRowText(const std::string& itemText) {
  std::string text = itemText;
  // Six blanks also begin with three, so the longer case is tested first. The one blank a track
  // keeps indents it under its session.
  if (text.rfind("      ", 0) == 0)
    text.erase(0, 5);
  else if (text.rfind("   ", 0) == 0)
    text.erase(0, 3);
  if (text.size() > 32) text = text.substr(0, 29) + "...";
  return text;
}

void DrawPrintFrame(QPainter& painter, int frameMode, int x0, int y0, int w) {
  if (frameMode == kPrintLayoutFrame) {
    painter.drawRect(x0, y0, w, w);
    return;
  }
  // A frame mode other than kPrintLayoutFrame ends up here. The marks lie outside the block, 175
  // twips long and 75 away from the corner they point at.
  for (const int y : {y0, y0 + w}) {
    painter.drawLine(x0 - 250, y, x0 - 75, y);
    painter.drawLine(x0 + w + 75, y, x0 + w + 250, y);
  }
  for (const int x : {x0, x0 + w}) {
    painter.drawLine(x, y0 - 250, x, y0 - 75);
    painter.drawLine(x, y0 + w + 75, x, y0 + w + 250);
  }
}

bool PrintDiscLayoutTo(QPrinter& printer, const DiscLayout& layout, int frameMode) {
  printer.setPageOrientation(QPageLayout::Portrait);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Twips from the printable area's corner.
  const double scale = printer.resolution() / 1440.0;
  // From here one unit is a twip: at 600 dots per inch the scale is 600 / 1440, about 0.417. The
  // page width in dots is divided by the same number to get twips.
  painter.scale(scale, scale);
  const int printableWidth = static_cast<int>(printer.pageRect(QPrinter::DevicePixel).width() / scale);
  const int x0 = (printableWidth - 6840) / 2;
  int y0 = kFirstTop;
  const int w = kLayoutBlockTwips;
  SetLine(painter, kNormalLine);
  DrawPrintFrame(painter, frameMode, x0, y0, w);
  SetFont(painter, 11, true);
  TextAt(painter, layout.title, x0 + w / 2, y0 + 120, Align::Centre);
  SetLine(painter, kThinLine);
  painter.drawLine(x0 + 1440, y0 + 420, x0 + w - 1440, y0 + 420);
  SetFont(painter, 28, true);
  // The large code is the two characters before the first closing bracket: "05" from "Disc (05)".
  // The index is unsigned, so without the test for 2 the subtraction could wrap round.
  const std::size_t bracket = layout.description.find(')');
  if (bracket != std::string::npos && bracket >= 2)
    TextAt(painter, layout.description.substr(bracket - 2, 2), x0 + w - 180, y0 + 120,
           Align::Right);
  SetFont(painter, 7.5, false);
  // The row pitch, measured from the small font just set, in which the rows are printed too.
  const int line = QFontMetrics(painter.font(), painter.device()).height();
  TextAt(painter, "Afdruk schijfgeometrie", x0 + w / 2, y0 + 500, Align::Centre);
  TextAt(painter, layout.driveLine, x0 + w / 2, y0 + 800, Align::Centre);
  painter.drawLine(x0 + 180, y0 + 1100, x0 + w - 180, y0 + 1100);
  const std::size_t feed = layout.description.find('\n');
  TextAt(painter, layout.description.substr(0, feed), x0 + 360, y0 + 1200, Align::Left);
  if (feed != std::string::npos)
    TextAt(painter, layout.description.substr(feed + 1), x0 + 360, y0 + 1200 + line, Align::Left);
  // A layout with fewer than three heads prints blanks in their place.
  const auto head = [&](std::size_t i) { return i < layout.heads.size() ? layout.heads[i] : ""; };
  TextAt(painter, "  " + head(0), x0 + 180, y0 + 1650, Align::Left);
  TextAt(painter, head(1) + " ", x0 + w - 2000, y0 + 1650, Align::Right);
  TextAt(painter, head(2) + " ", x0 + w - 180, y0 + 1650, Align::Right);
  painter.drawLine(x0 + 180, y0 + 1875, x0 + w - 180, y0 + 1875);
  // Back to the thicker pen, which the frames of further blocks need as well.
  SetLine(painter, kNormalLine);
  int y = y0 + 1900;
  int blocks = 1;
  for (const DiscLayoutRow& row : layout.rows) {
    // With a line of 200 the last row may start at y0 + 6792 - 200 - 36 = y0 + 6556, so the first
    // block takes 24 rows from y0 + 1900 and a further one 32 from y0 + 180. Testing before a row
    // is drawn means no empty block follows the last row.
    if (y > y0 + w - line - 36) {
      ++blocks;
      // Odd blocks open a page, even ones go below on the same page: block 3 starts page 2.
      if (blocks % 2 == 1) {
        if (!printer.newPage()) return false;
        y0 = kFirstTop;
      } else {
        y0 = kSecondTop;
      }
      DrawPrintFrame(painter, frameMode, x0, y0, w);
      y = y0 + 180;
    }
    TextAt(painter, PrintedRowText(row.text), x0 + 180, y, Align::Left);
    TextAt(painter, " " + row.start, x0 + w - 2000, y, Align::Right);
    TextAt(painter, row.length, x0 + w - 180, y, Align::Right);
    y += line;
  }
  return painter.end();
}

DiscLayout LayoutOfExplorer(const frmDiscDriveExplorer& explorer) {
  DiscLayout layout;
  layout.title = Edition().Title();
  layout.driveLine = explorer.lblDriveDescrStr->text().toStdString() + " " +
                     explorer.lblDriveType->text().toStdString() + " - " +
                     explorer.lblDriveDescr->text().toStdString() + " " +
                     explorer.lblDriveFwVersion->text().toStdString();
  layout.description = explorer.lblDiscStatus->text().toStdString();
  QTreeWidgetItem* header = explorer.lvwDisc->headerItem();
  for (int column = 0; column < 3; ++column)
    layout.heads.push_back(header->text(column).toStdString());
  for (int row = 1; row < explorer.lvwDisc->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = explorer.lvwDisc->topLevelItem(row);
    layout.rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(),
                           item->text(2).toStdString()});
  }
  return layout;
}

void PrintDiscLayout(const frmDiscDriveExplorer& explorer) {
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    ShowMessage(kNoPrinter, MbIconInformation);
    return;
  }
  QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
  // The frame the print calibration chose (PrintFrameMode).
  PrintDiscLayoutTo(printer, LayoutOfExplorer(explorer), Settings().PrintCalibrationMode);
}

}  // namespace velto
