/*
 * Recognises the few MPEG and RIFF structures by which a source is classified and timed. The tests
 * build on one another: a start code is matched first, then a pack header's length and marker.
 * Each test checks the length before it reads, but PackClock does not, so its caller must have
 * found a pack header there.
 */
#include "MpegBytes.h"

#include <cstring>

namespace velto::qzsub {
namespace {

bool StartCode(const std::uint8_t* bytes, std::size_t length, std::uint8_t code) {
  return length >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == code;
}

}  // namespace

bool IsRiffCdxa(const std::uint8_t* bytes, std::size_t length) {
  return length >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 &&
         std::memcmp(bytes + 8, "CDXA", 4) == 0;
}

bool StartsWithPackCode(const std::uint8_t* bytes, std::size_t length) {
  return StartCode(bytes, length, 0xBA);
}

SourceForm FormOf(const std::uint8_t* bytes, std::size_t length) {
  if (IsRiffCdxa(bytes, length)) return SourceForm::kRiffCdxa;
  if (StartsWithPackCode(bytes, length)) return SourceForm::kPlainStream;
  return SourceForm::kNone;
}

bool IsPackHeader(const std::uint8_t* bytes, std::size_t length) {
  if (length < kPackHeaderBytes || !StartsWithPackCode(bytes, length)) return false;
  const int marker = bytes[4] >> 4;
  // The upper half of the fifth byte tells the pack's form: 0x21 passes, while 0x44, as in an
  // MPEG-2 pack, does not.
  return marker == 0x2 || marker == 0x3;
}

// Joins the low 32 bits of the 33-bit clock, skipping the marker bits between its pieces. The
// bytes 21 00 01 05 41 from b[4] on give 5 * 128 + 32 = 672.
std::uint32_t PackClock(const std::uint8_t* b) {
  return (static_cast<std::uint32_t>(b[4] & 0x06) << 29) |
         (static_cast<std::uint32_t>(b[5]) << 22) |
         (static_cast<std::uint32_t>(b[6] & 0xFE) << 14) | (static_cast<std::uint32_t>(b[7]) << 7) |
         (static_cast<std::uint32_t>(b[8]) >> 1);
}

bool IsSequenceCode(const std::uint8_t* bytes, std::size_t length) {
  return StartCode(bytes, length, 0xB3);
}

// Finds the first pack header lying wholly within the bytes; one cut off by the end is not
// reported.
std::ptrdiff_t FindPackHeader(const std::uint8_t* bytes, std::size_t length) {
  for (std::size_t at = 0; at + kPackHeaderBytes <= length; ++at) {
    if (IsPackHeader(bytes + at, length - at)) return static_cast<std::ptrdiff_t>(at);
  }
  return -1;
}

}  // namespace velto::qzsub
