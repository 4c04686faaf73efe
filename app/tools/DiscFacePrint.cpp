/*
 * Opens a printer, draws one page on it in twips and reports the outcome as 1 or 0, showing a
 * message on failure. Both print routines go through BeginPage, which opens the printer and sets
 * the shared gScale, then draw with that scale, then call EndPage. A print image skips this path
 * and is sent to a port as it is. With a sink folder set, OpenChosenPrinter writes a PDF there
 * instead of asking for a printer, unless a test opener has taken its place.
 */
#include "DiscFacePrint.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "DiscFaceData.h"
#include "DiscFaceRender.h"
#include "app/engine/JobHooks.h"
#include "app/shell/AppSettings.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/LogEventCodes.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PrinterSelection.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "platform/win/RawSpooler.h"
#include "utility/DeviceContexts.h"

namespace velto {
namespace {

// Shared by the drawing code here and by TwipsToDeviceX and TwipsToDeviceY; it holds the last
// begun page's resolution until the next BeginPage.
DeviceScale gScale;
DiscPrinterOpener gOpener;

void Tell(const std::string& text) { ShowMessage(text, MbIconInformation); }

std::unique_ptr<QPrinter> OpenChosenPrinter(QWidget* owner) {
  const std::string sinkPdf = NextPrinterSinkPdf();
  if (!sinkPdf.empty()) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(sinkPdf));
    return printer;
  }
  // Room for the blocks the library may give back.
  std::string names = Settings().PrinterName;
  std::string mode = PrinterDeviceMode();
  std::int32_t context = 0;
  if (UtilityLibrary::Instance().PrinterSetup(owner, 3, names, mode, &context) != 1) return nullptr;
  QPrinter* held = qzsub::DeviceContextPrinter(context);
  if (!held) return nullptr;
  // The document is drawn on a copy of the context's printer set-up.
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // Name and page layout are all that is carried over, and they must be read before the context is
  // deleted below.
  printer->setPrinterName(held->printerName());
  printer->setPageLayout(held->pageLayout());
  qzsub::DeleteDeviceContext(context);
  return printer;
}

// A page begun on the printer with the paper's corner as origin.
struct PrintPage {
  // Declared before the painter so that it is destroyed after it: a QPainter must not outlive the
  // device it is active on, also on an early return.
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
};

bool BeginPage(QWidget* owner, PrintPage& page) {
  page.printer = gOpener ? gOpener(owner) : OpenChosenPrinter(owner);
  if (!page.printer) return false;
  // Full-page mode puts the origin at the paper's corner instead of the printable area's; without
  // it the calibrated centre would shift by the margins. This and the document name are set before
  // the painter begins the job.
  page.printer->setFullPage(true);
  page.printer->setDocName(QString::fromStdString(Edition().Title()));
  if (!page.painter.begin(page.printer.get())) return false;
  // Printed positions depend on this: at 600 dpi, 5760 twips become 2400 dots.
  gScale = {static_cast<double>(page.printer->logicalDpiX()),
            static_cast<double>(page.printer->logicalDpiY())};
  return true;
}

// Ended explicitly, not left to the destructor, so that a failure to finish can still be reported.
bool EndPage(PrintPage& page) { return page.painter.end(); }

void DrawKestaMark(QPainter& painter) {
  // At 600 dpi the line ends at dot 320, since 770 * 600 / 1440 = 320.8 is cut.
  if (Edition().Title().find("Kesta") != std::string::npos)
    painter.drawLine(0, 0, gScale.X(770), gScale.Y(770));
}

int DumpPrintImage(const std::string& path, int port) {
  // Port 0 stands for the first port.
  if (port == 0) port = 1;
  if (UtilityLibrary::Instance().DumpFileToPrinter(path, port)) return 1;
  Tell(FormatText3("Fout tijdens afdrukken van '%1' op LPT%2", path, port, ""));
  return 0;
}

}  // namespace

bool IsPrintImagePath(const std::string& path) {
  // The part after the last dot counts: "a.b.PRN" matches, "a.prn.txt" does not.
  return QFileInfo(QString::fromStdString(path)).suffix().compare("prn", Qt::CaseInsensitive) == 0;
}

int TwipsToDeviceX(double twips) { return gScale.X(twips); }
int TwipsToDeviceY(double twips) { return gScale.Y(twips); }

void SetDiscPrinterOpenerForTesting(DiscPrinterOpener opener) { gOpener = std::move(opener); }

std::string NextPrinterSinkPdf() {
  const char* folder = std::getenv(win::kPrinterSinkFolderVariable);
  if (!folder || !*folder) return {};
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Takes the first free number, so with 0001 and 0003 present it gives 0002. The file is not
  // created here; a second call before the page is written returns the same name. A failing
  // existence check counts as free, which ends the loop.
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "discface-%04d.pdf", n);
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    if (!std::filesystem::exists(path, error)) return path.string();
  }
}

int PrintDiscFace(QWidget* owner, const std::string& path, int port, int copy, int round) {
  if (path.empty()) {
    Tell(FormatText(kDiscFaceInvalid, ""));
    return 0;
  }
  if (IsPrintImagePath(path)) return DumpPrintImage(path, port);
  DiscFaceData face;
  // Read before a printer is opened, so a damaged file never starts a print job.
  if (ReadDiscFaceFile(path, face, false) != DiscFaceRead::Ok) {
    Tell(FormatText(kDiscFaceInvalid, path));
    return 0;
  }
  const PrintPosition position = ParsePrintPosition(Settings().PrintPosCrop);
  PrintPage page;
  if (!BeginPage(owner, page)) {
    Tell(kPrinterDriverError);
    return 0;
  }
  DrawKestaMark(page.painter);
  DiscFaceRenderOptions options;
  options.copy = copy;
  options.round = round;
  // Merge data is looked up relative to the disc-face file's own folder.
  options.csvFolder = std::filesystem::path(path).parent_path().string();
  std::vector<std::string> skipped;
  DrawDiscFace(page.painter, face, position, gScale, options, &skipped);
  // A picture that would not load leaves its layer out; the rest prints.
  for (const std::string& picture : skipped)
    LogJobEvent(0, LogDiscFacePrinting,
                FormatText("Het beeldbestand '%1' is niet gevonden of is ongeldig.", picture));
  if (!EndPage(page)) {
    Tell(kPrinterDriverError);
    return 0;
  }
  return 1;
}

int PrintTestRings(QWidget* owner, const std::string& text, std::int32_t rgb, bool withCross) {
  const PrintPosition p = ParsePrintPosition(text);
  PrintPage page;
  if (!BeginPage(owner, page)) {
    Tell(kPrinterDriverError);
    return 0;
  }
  QPainter& painter = page.painter;
  DrawKestaMark(painter);
  const QColor colour = ColorOfRgb(rgb);
  painter.setPen(QPen(colour, gScale.X(15)));
  painter.setBrush(Qt::white);
  const auto box = [&](double diameter) {
    return QRect(QPoint(gScale.X(p.cx - diameter / 2), gScale.Y(p.cy - diameter / 2)),
                 QPoint(gScale.X(p.cx + diameter / 2), gScale.Y(p.cy + diameter / 2)));
  };
  // The outer ring goes first because the brush is white: drawn second, its filling would cover
  // the inner ring.
  painter.drawEllipse(box(p.outer));
  painter.drawEllipse(box(p.inner));
  if (withCross) {
    painter.setPen(QPen(colour, 1, Qt::DashDotDotLine));
    // The cross sticks out 240 twips beyond the outer ring; for an outer diameter of 6710 the
    // reach is 3595.
    const double reach = p.outer / 2.0 + 240;
    painter.drawLine(gScale.X(p.cx), gScale.Y(p.cy - reach), gScale.X(p.cx), gScale.Y(p.cy + reach));
    painter.drawLine(gScale.X(p.cx - reach), gScale.Y(p.cy), gScale.X(p.cx + reach), gScale.Y(p.cy));
  }
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(std::max(1, gScale.Y(240)));
  painter.setFont(font);
  painter.setPen(colour);
  // drawText takes the baseline, so the ascent is added to make the given height the top of the
  // row. The rows start 300 twips apart for letters of 240 twips.
  const int ascent = QFontMetrics(font, painter.device()).ascent();
  painter.drawText(QPoint(gScale.X(p.cx - 1750), gScale.Y(p.cy + 1500) + ascent),
                   QString::fromStdString(FormatText3(
                       "Binnenste/buitenste bijsnijdmarkering: %1 / %2", p.inner, p.outer, "")));
  painter.drawText(QPoint(gScale.X(p.cx - 1750), gScale.Y(p.cy + 1800) + ascent),
                   QString::fromStdString(FormatText3("Midden X,Y: %1, %2", p.cx, p.cy, "")));
  if (!EndPage(page)) {
    Tell(kPrinterDriverError);
    return 0;
  }
  return 1;
}

}  // namespace velto
