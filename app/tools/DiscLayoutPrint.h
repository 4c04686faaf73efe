#pragma once
// The layout print of an analysed disc: square blocks with the program's
// title, the disc's format code in large type, the drive, the description
// and the table of sessions and tracks with start and length, two blocks to
// a portrait page, each framed by an outline or by crop marks.

#include <string>
#include <vector>

class QPainter;
class QPrinter;

namespace velto {

class frmDiscDriveExplorer;

constexpr int kPrintLayoutFrame = 1;
constexpr int kPrintCropMarks = 2;
// The side of a block in twips: it fits a disc case.
constexpr int kLayoutBlockTwips = 6792;

struct DiscLayoutRow {
  std::string text, start, length;
};

struct DiscLayout {
  std::string title;                // the program's title
  std::string driveLine;            // "Station: <type> - <name> <firmware>"
  std::string description;          // the disc description, its lines split at a line feed
  std::vector<std::string> heads;   // the list's three column heads
  std::vector<DiscLayoutRow> rows;  // the list items from the second on
};

// The layout as the explorer shows it now.
DiscLayout LayoutOfExplorer(const frmDiscDriveExplorer& explorer);

// A row's first column as printed: the leading blanks of a track (five of
// six) or a session (all three) removed, and a text longer than 32
// characters cut to 29 and "...".
std::string PrintedRowText(const std::string& itemText);

// DrawPrintFrame: the block's outline (frame mode 1) or its eight crop
// marks, in twips from the printable area's corner.
void DrawPrintFrame(QPainter& painter, int frameMode, int x0, int y0, int w);

// Prints the layout on the printer; false when printing failed.
bool PrintDiscLayoutTo(QPrinter& printer, const DiscLayout& layout, int frameMode);

// The explorer's "Layout afdrukken": on the default printer.
void PrintDiscLayout(const frmDiscDriveExplorer& explorer);

}  // namespace velto
