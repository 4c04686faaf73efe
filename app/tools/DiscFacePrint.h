#pragma once
// Putting a disc face on a disc: PrintDiscFace draws one copy on the chosen
// printer at the calibrated place (or sends a ready ".prn" print image raw
// to a parallel port), PrintTestRings prints the calibration sheet.
//
// The printer is the one chosen with the printer set-up (the settings'
// PrinterName and the run's device mode), opened silently. When the
// printer sink folder ($VELTODVD_PRINTER_SINK_DIR) is set, every page goes
// instead to a PDF file there, "discface-NNNN.pdf", so tests and machines
// without printers can look at what was printed.

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QPrinter;
class QWidget;

namespace velto {

constexpr const char* kPrinterDriverError =
    "Fout tijdens openen van stuurprogramma's voor printer. Zorg dat minimaal één printer "
    "correct is geïnstalleerd.";
constexpr const char* kDiscFaceInvalid = "Het bestand '%1' is ongeldig of beschadigd.";

// 1 printed, 0 not printed (a message has been shown).
int PrintDiscFace(QWidget* owner, const std::string& path, int port, int copy, int round);
int PrintTestRings(QWidget* owner, const std::string& position, std::int32_t rgb, bool withCross);

// The dots of the print in progress (or the last one).
int TwipsToDeviceX(double twips);
int TwipsToDeviceY(double twips);

// Whether the path names a print image (by its extension, in any case).
bool IsPrintImagePath(const std::string& path);

// Opens the printer for a document; null when none can be opened. Tests
// may put their own in place (an empty function restores the program's).
using DiscPrinterOpener = std::function<std::unique_ptr<QPrinter>(QWidget* owner)>;
void SetDiscPrinterOpenerForTesting(DiscPrinterOpener opener);

// The PDF file the next page goes to in the sink folder; empty without one.
std::string NextPrinterSinkPdf();

}  // namespace velto
