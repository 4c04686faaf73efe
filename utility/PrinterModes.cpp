/*
 * Translates between a QPrinter and a device-mode record, whose field mask tells which values
 * count. ModeOfPrinter reads the printer's page layout and settings into a record, and ApplyMode
 * carries the marked values back to a printer. Both measure paper in tenths of a millimetre.
 */
#include "PrinterModes.h"

#include <QPageSize>
#include <QPrinter>
#include <cmath>

#include "DialogSupport.h"

namespace velto::qzsub {
namespace {

using namespace velto::win;

// Rounds to the nearest tenth: 215.9 mm gives 2159 even if the product falls just below it.
std::int16_t TenthsOfMillimetre(double millimetres) {
  return static_cast<std::int16_t>(std::lround(millimetres * 10));
}

std::int16_t DuplexField(QPrinter::DuplexMode duplex) {
  switch (duplex) {
    case QPrinter::DuplexNone:
      return kDuplexSimplex;
    case QPrinter::DuplexShortSide:
      return kDuplexShortEdge;
    // The automatic mode lands here too, so it comes back from a block as long-edge.
    default:
      return kDuplexLongEdge;
  }
}

QPrinter::DuplexMode DuplexMode(std::int16_t field) {
  switch (field) {
    case kDuplexLongEdge:
      return QPrinter::DuplexLongSide;
    case kDuplexShortEdge:
      return QPrinter::DuplexShortSide;
    default:
      return QPrinter::DuplexNone;
  }
}

// The paper of the block: a known size by its number, else its length and width.
QPageSize PaperOf(const DeviceMode& mode) {
  if (mode.fields & kModePaperSize) {
    // A number Qt does not know gives Custom, and the measures are tried instead.
    const QPageSize::PageSizeId id = QPageSize::id(mode.paperSize);
    if (id != QPageSize::Custom) return QPageSize(id);
  }
  if ((mode.fields & kModePaperLength) && (mode.fields & kModePaperWidth) && mode.paperLength > 0 &&
      mode.paperWidth > 0)
    return QPageSize(QSizeF(mode.paperWidth / 10.0, mode.paperLength / 10.0),
                     QPageSize::Millimeter);
  // This default page size is invalid, which tells ApplyMode to leave the printer's paper alone.
  return QPageSize();
}

}  // namespace

DeviceMode ModeOfPrinter(const QPrinter& printer, const std::string& name) {
  DeviceMode mode;
  mode.deviceName = name;
  const QPageLayout layout = printer.pageLayout();
  // These are the measures of the paper itself, which do not swap for landscape; the orientation
  // travels in its own field.
  const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
  mode.fields = kModeOrientation | kModePaperSize | kModePaperLength | kModePaperWidth |
                kModeCopies | kModePrintQuality | kModeColor | kModeDuplex | kModeCollate |
                kModeFormName;
  mode.orientation =
      layout.orientation() == QPageLayout::Landscape ? kOrientationLandscape : kOrientationPortrait;
  // A size without a Windows number gives 0 here, and PaperOf then falls back on the length and
  // width.
  mode.paperSize = static_cast<std::int16_t>(layout.pageSize().windowsId());
  mode.paperLength = TenthsOfMillimetre(paper.height());
  mode.paperWidth = TenthsOfMillimetre(paper.width());
  mode.copies = static_cast<std::int16_t>(printer.copyCount());
  mode.printQuality = static_cast<std::int16_t>(printer.resolution());
  mode.color = printer.colorMode() == QPrinter::Color ? kColorColor : kColorMonochrome;
  mode.duplex = DuplexField(printer.duplex());
  mode.collate = printer.collateCopies() ? 1 : 0;
  mode.formName = ToStdString(layout.pageSize().name());
  return mode;
}

void ApplyMode(QPrinter& printer, const DeviceMode& mode) {
  if (const QPageSize paper = PaperOf(mode); paper.isValid()) printer.setPageSize(paper);
  if (mode.fields & kModeOrientation)
    printer.setPageOrientation(mode.orientation == kOrientationLandscape ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
  // A count of 0 or less is passed over even when its bit is set; the resolution below is treated
  // the same way.
  if ((mode.fields & kModeCopies) && mode.copies > 0) printer.setCopyCount(mode.copies);
  if ((mode.fields & kModePrintQuality) && mode.printQuality > 0)
    printer.setResolution(mode.printQuality);
  if (mode.fields & kModeColor)
    printer.setColorMode(mode.color == kColorColor ? QPrinter::Color : QPrinter::GrayScale);
  if (mode.fields & kModeDuplex) printer.setDuplex(DuplexMode(mode.duplex));
  if (mode.fields & kModeCollate) printer.setCollateCopies(mode.collate != 0);
}

}  // namespace velto::qzsub
