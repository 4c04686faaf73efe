#pragma once
// A disc written out as a raw image the way outside tools read a CD: every
// sector of the disc from 0 to its last written sector in 2352 bytes (a data
// sector behind its sync and header, with the mode 1 error codes left zero),
// and a cue sheet that names each track's mode and where its pregap and its
// data begin. The gaps between tracks are empty sectors of the following
// track's mode. An audio CD's codes and texts go into the sheet as well: the
// UPC (CATALOG), each track's ISRC and pre-emphasis (FLAGS PRE), and the
// CD-Text (TITLE, PERFORMER, COMPOSER in ISO 8859-1, as the disc holds it).

#include <string>

#include "BenchModel.h"

namespace velto::bench {

class Bench;

// Writes `cuePath` and, beside it, the image it names (the same name ending
// in ".bin"); false with the reason in *error.
bool ExportBinCue(const Bench& bench, const Disc& disc, const std::string& cuePath,
                  std::string* error);

// The image file beside a cue sheet.
std::string BinPathOf(const std::string& cuePath);

}  // namespace velto::bench
