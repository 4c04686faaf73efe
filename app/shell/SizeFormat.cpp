/*
 * Turns kilobyte counts, sector counts and the clock's time into display text. The sector
 * functions convert first and then share the kilobyte or minute formatting, so a change there
 * shows in each text built on it.
 */
#include "SizeFormat.h"

#include <ctime>

#include "NumberFormat.h"
#include "common/Clock.h"

namespace velto {
namespace {

constexpr std::int32_t kSectorsPerMinute = 4500;
constexpr std::int32_t kSectorsPerSecond = 75;

std::string SectorCount(std::int32_t sectors) { return " " + FormatNumber(sectors, "(#000000)"); }

std::string MinutesAndSeconds(std::int32_t sectors) {
  // Both divisions drop the remainder: 4574 sectors give 1 minute, and the 74 left over give 0
  // seconds, so "1:00". Minutes are not carried into hours.
  return std::to_string(sectors / kSectorsPerMinute) + ":" +
         FormatNumber((sectors % kSectorsPerMinute) / kSectorsPerSecond, "00");
}

}  // namespace

std::string FormatKB(std::int64_t kilobytes) {
  if (kilobytes < 1024) return FormatNumber(static_cast<double>(kilobytes), "#,##0KB");
  return FormatNumber(static_cast<double>(kilobytes) / 1024, "#,##0.00MB");
}

std::string FormatKBPadded(std::int64_t kilobytes) {
  std::string text = FormatKB(kilobytes);
  // Longer texts are not cut, so they push a column out of line.
  if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
  return text;
}

std::string FormatSectorsAsSize(std::int32_t sectors, bool padded, bool showSectors) {
  // A sector is 2 KB. Widening before the multiplication keeps large counts from overflowing 32
  // bits; 333000 gives 666000 KB.
  std::int64_t kilobytes = 2 * static_cast<std::int64_t>(sectors);
  std::string text = padded ? FormatKBPadded(kilobytes) : FormatKB(kilobytes);
  if (showSectors) text += SectorCount(sectors);
  return text;
}

std::string FormatSectorsAsTime(std::int32_t sectors, bool showSectors) {
  std::string text = MinutesAndSeconds(sectors);
  if (showSectors) {
    text += "." + FormatNumber(sectors % kSectorsPerSecond, "00") + SectorCount(sectors);
  }
  return text;
}

std::string FormatSectorsAsMinSec(std::int32_t sectors) { return MinutesAndSeconds(sectors); }

std::string TimestampText() {
  std::time_t now = static_cast<std::time_t>(Clock::Instance().NowMs() / 1000);
  std::tm local{};
  localtime_r(&now, &local);
  // The format yields 11 characters plus the closing null.
  char text[16];
  std::strftime(text, sizeof text, "%y%m%d_%H%M", &local);
  return text;
}

}  // namespace velto
