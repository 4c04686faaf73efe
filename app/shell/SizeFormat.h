#pragma once
// The fixed formats of sizes, playing times and time stamps. A sector is
// 2048 bytes of data or 1/75 second of audio (4500 a minute). Whether the
// sector counts are shown as well is the user's option `ShowSectors`, which
// the caller passes in.

#include <cstdint>
#include <string>

namespace velto {

// Below 1024 KB in kilobytes ("1.000KB"), else in megabytes with two
// decimals ("1,00MB").
std::string FormatKB(std::int64_t kilobytes);
// FormatKB, left-padded with blanks to 10 characters, for aligned columns.
std::string FormatKBPadded(std::int64_t kilobytes);

// The size of a number of data sectors; with showSectors followed by the
// count, as in "650,39MB (333000)".
std::string FormatSectorsAsSize(std::int32_t sectors, bool padded, bool showSectors);
// The playing time of a number of audio sectors as minutes and seconds; with
// showSectors also the frames and the count, as in "1:00.74 (004574)".
std::string FormatSectorsAsTime(std::int32_t sectors, bool showSectors);
// Minutes and seconds only.
std::string FormatSectorsAsMinSec(std::int32_t sectors);

// The clock's current local date and time as YYMMDD_HHMM.
std::string TimestampText();

}  // namespace velto
