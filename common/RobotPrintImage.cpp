/*
 * Wraps a PNG picture in the print image format of a robot family and takes it out again, and
 * reads or adds a label text inside the PNG. WritePrintImage puts a header before the picture and,
 * for two of the formats, a trailer after it. PrintImageFormat recognises the format from the
 * first three bytes, and PrintImagePicture uses that to know how much to cut off at each end. The
 * PNG functions step through the chunks with ChunkAt, which checks bounds but not CRCs.
 */
#include "RobotPrintImage.h"

#include <array>

#include "ByteFields.h"

namespace velto::robot {
namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC

std::string BigEndianBytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  PutBigEndian(bytes, 0, 4, value);
  return bytes;
}

// The CRC-32 that PNG requires, worked out a byte at a time from a table built on the first call.
std::uint32_t Crc32(std::string_view bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char b : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Writing and reading both ask this, so the trailer that is added is also the one cut off.
bool HasTrailer(PrnFormat format) {
  return format == PrnFormat::kTwoRecorder || format == PrnFormat::kDuo;
}

// Bytes not set here stay zero. Only the kDuoShort header holds the ink use; the formats with a
// trailer carry it there, and kPlain stores no ink data. The highest byte written is 30, so
// kPrnHeaderSize must be at least 31.
std::string Header(PrnFormat format, const PrintInk& ink) {
  std::string header(kPrnHeaderSize, '\0');
  header[0] = 0x1B;
  switch (format) {
    case PrnFormat::kDuoShort:
      header[1] = 0x05;
      header[2] = 0x1E;
      header[3] = static_cast<char>(ink.cartridge);
      // The first three uses go to offsets 5, 8 and 11; the fourth follows the colour capacity, at
      // 18. Three bytes hold only the low 24 bits of a value.
      for (int i = 0; i < 3; ++i) PutBigEndian(header, 5 + 3 * i, 3, ink.use[i]);
      PutBigEndian(header, 14, 4, ink.colourCapacity);
      PutBigEndian(header, 18, 3, ink.use[3]);
      PutBigEndian(header, 27, 4, ink.blackCapacity);
      break;
    case PrnFormat::kPlain:
      header[1] = 0x06;
      header[2] = 0x0E;
      break;
    case PrnFormat::kDuo:
      header[1] = 0x07;
      header[2] = 0x0E;
      header[4] = static_cast<char>(ink.cartridge);
      PutBigEndian(header, 6, 4, ink.colourCapacity);
      PutBigEndian(header, 10, 4, ink.blackCapacity);
      break;
    case PrnFormat::kTwoRecorder:
      header[1] = 0x08;
      header[2] = 0x0E;
      header[4] = static_cast<char>(ink.cartridge);
      // The two-recorder units' images repeat their mark at bytes 8-9: that
      // is how a module tells an image made for them.
      header[8] = 0x1B;
      header[9] = 0x08;
      break;
  }
  return header;
}

std::string Trailer(PrnFormat format, const PrintInk& ink) {
  std::string trailer(kPrnTrailerSize, '\0');
  trailer[0] = 0x1B;
  trailer[1] = format == PrnFormat::kDuo ? 0x07 : 0x08;
  // The four uses lie at offsets 4, 7, 10 and 13 and end at byte 15, so the trailer needs at least
  // 16 bytes.
  for (int i = 0; i < 4; ++i) PutBigEndian(trailer, 4 + 3 * i, 3, ink.use[i]);
  return trailer;
}

struct Chunk {
  std::string_view type;
  std::string_view data;
  std::size_t end = 0;  // offset just past its CRC
};

// The chunk at `at`; nothing when it runs past the picture.
std::optional<Chunk> ChunkAt(std::string_view png, std::size_t at) {
  // This test comes first because the subtraction in the length check below would wrap on a
  // shorter remainder.
  if (at + kChunkOverhead > png.size()) return std::nullopt;
  const std::uint32_t length = BigEndian(png, at, 4);
  if (length > png.size() - at - kChunkOverhead) return std::nullopt;
  // A 13-byte IHDR at offset 8 has its type at 12 and its data at 16, and the next chunk starts at
  // 8 + 12 + 13 = 33.
  return Chunk{png.substr(at + 4, 4), png.substr(at + 8, length), at + kChunkOverhead + length};
}

// The text of a "tEXt" or uncompressed "iTXt" chunk with the key.
std::optional<std::string> TextOf(const Chunk& chunk) {
  const std::size_t keyEnd = chunk.data.find('\0');
  if (keyEnd == std::string_view::npos || chunk.data.substr(0, keyEnd) != kLabelTextKey)
    return std::nullopt;
  if (chunk.type == "tEXt") return std::string(chunk.data.substr(keyEnd + 1));
  if (chunk.type != "iTXt" || Byte(chunk.data, keyEnd + 1) != 0) return std::nullopt;
  // Compression flag and method, then a language tag and a translated key.
  std::size_t at = keyEnd + 3;
  // Steps over the two NUL-ended fields. When both are empty, as WithPictureText writes them, the
  // text starts 5 bytes after the key's end.
  for (int field = 0; field < 2; ++field) {
    at = chunk.data.find('\0', at);
    if (at == std::string_view::npos) return std::nullopt;
    ++at;
  }
  return std::string(chunk.data.substr(at));
}

}  // namespace

std::string WritePrintImage(PrnFormat format, const PrintInk& ink, std::string_view picture) {
  std::string image = Header(format, ink);
  image.append(picture);
  if (HasTrailer(format)) image += Trailer(format, ink);
  return image;
}

std::optional<PrnFormat> PrintImageFormat(std::string_view image) {
  if (image.size() < kPrnHeaderSize || Byte(image, 0) != 0x1B) return std::nullopt;
  const std::uint8_t kind = Byte(image, 1), sub = Byte(image, 2);
  if (kind == 0x05 && sub == 0x1E) return PrnFormat::kDuoShort;
  if (kind == 0x06 && sub == 0x0E) return PrnFormat::kPlain;
  if (kind == 0x07 && sub == 0x0E) return PrnFormat::kDuo;
  if (kind == 0x08 && sub == 0x0E) return PrnFormat::kTwoRecorder;
  return std::nullopt;
}

std::optional<std::string_view> PrintImagePicture(std::string_view image) {
  const auto format = PrintImageFormat(image);
  if (!format) return std::nullopt;
  std::size_t end = image.size();
  if (HasTrailer(*format)) {
    // Guards the subtraction and the substr below against an image too short for both header and
    // trailer.
    if (end < kPrnHeaderSize + kPrnTrailerSize) return std::nullopt;
    end -= kPrnTrailerSize;
  }
  const std::string_view picture = image.substr(kPrnHeaderSize, end - kPrnHeaderSize);
  if (picture.substr(0, kPngSignature.size()) != kPngSignature) return std::nullopt;
  return picture;
}

PrnFormat PrintImageFormatForKind(int kind) {
  if (kind == kStatusKindPlus || kind == kStatusKindPlusR) return PrnFormat::kTwoRecorder;
  if (kind == kStatusKindDuo) return PrnFormat::kDuo;
  // Every other kind falls back to the short Duo format.
  return PrnFormat::kDuoShort;
}

std::optional<PictureFacts> ReadPictureFacts(std::string_view png) {
  if (png.substr(0, kPngSignature.size()) != kPngSignature) return std::nullopt;
  const auto header = ChunkAt(png, kPngSignature.size());
  // Width and height take the first 8 bytes of the IHDR data.
  if (!header || header->type != "IHDR" || header->data.size() < 8) return std::nullopt;
  PictureFacts facts;
  facts.width = static_cast<int>(BigEndian(header->data, 0, 4));
  facts.height = static_cast<int>(BigEndian(header->data, 4, 4));
  // Each chunk moves the offset on by at least 12, so the walk ends: at IEND, at a chunk that is
  // cut off, or at the first matching text. A picture without the text still yields its size.
  for (auto chunk = ChunkAt(png, header->end); chunk && chunk->type != "IEND";
       chunk = ChunkAt(png, chunk->end)) {
    if (auto text = TextOf(*chunk)) {
      facts.text = *text;
      break;
    }
  }
  return facts;
}

// The text chunk goes straight after the first chunk, ahead of any older label text, so
// ReadPictureFacts finds the new one first. Data without the PNG signature or a whole first chunk
// comes back unchanged.
std::string WithPictureText(std::string_view png, const std::string& text) {
  if (png.substr(0, kPngSignature.size()) != kPngSignature) return std::string(png);
  const auto header = ChunkAt(png, kPngSignature.size());
  if (!header) return std::string(png);
  std::string body = "iTXt";
  body += kLabelTextKey;
  body += std::string("\0\0\0\0\0", 5);  // key end, no compression, method, no language, no key
  body += text;
  // The length field leaves out the 4 type bytes, while the CRC covers type and data together.
  std::string chunk = BigEndianBytes(static_cast<std::uint32_t>(body.size() - 4)) + body +
                      BigEndianBytes(Crc32(body));
  std::string result(png.substr(0, header->end));
  result += chunk;
  result.append(png.substr(header->end));
  return result;
}

}  // namespace velto::robot
