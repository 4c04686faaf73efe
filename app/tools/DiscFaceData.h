#pragma once
// The disc-face file (".qzf"): one DiscFaceData record, written and read
// whole, nothing before or after it. Positions and sizes are f32 twips from
// the disc centre, x to the right and y downwards; the centre itself comes
// from the print position setting, so one file prints in the calibrated
// place of any printer.

#include <array>
#include <cstdint>
#include <string>

namespace velto {

constexpr std::uint32_t kDiscFaceSignature = 0x04F003D7;
constexpr std::int32_t kDiscFaceWhite = 0x00FFFFFF;
constexpr int kDiscFaceElements = 64;
// The slots (0-based) of the one image and the one text block.
constexpr int kDiscFaceImageSlot = 0;
constexpr int kDiscFaceTextSlot = 1;
constexpr std::int32_t kElementImage = 1;
constexpr std::int32_t kElementText = 4;
constexpr const char* kDefaultDiscFaceFont = "Arial,240,400,0,0";

struct DiscFaceElement {
  std::int32_t State = 0;
  float X = 0;
  float Y = 0;
  float W = 0;
  float H = 0;
  float Zoom = 0;
  std::int32_t Align = 0;  // text: 0 left, 1 centre, 2 right
  std::array<std::uint8_t, 12> Reserved1{};
  std::string ImagePath;
  std::string Unused1;
  float NaturalW = 0;
  float NaturalH = 0;
  std::string Text;  // lines separated by CR LF; may hold merge fields
  std::string Font;  // face,height in twips,weight,italic,underline
  std::array<std::string, 4> Unused2;
  std::int32_t TextColor = 0;  // 0x00BBGGRR
  std::array<std::uint8_t, 12> Reserved2{};

  bool operator==(const DiscFaceElement&) const = default;
};

struct DiscFaceData {
  std::uint32_t Signature = kDiscFaceSignature;
  std::string BackgroundBitmap;
  std::int32_t BackgroundColor = kDiscFaceWhite;
  std::int32_t Reserved1 = 0;
  std::array<DiscFaceElement, kDiscFaceElements> Obj;
  std::array<std::uint8_t, 16> Reserved2{};
  std::array<std::string, 4> Unused;
  std::uint32_t EndSignature = kDiscFaceSignature;

  DiscFaceElement& Image() { return Obj[kDiscFaceImageSlot]; }
  const DiscFaceElement& Image() const { return Obj[kDiscFaceImageSlot]; }
  DiscFaceElement& TextBlock() { return Obj[kDiscFaceTextSlot]; }
  const DiscFaceElement& TextBlock() const { return Obj[kDiscFaceTextSlot]; }

  bool operator==(const DiscFaceData&) const = default;
};

// The bytes of the record; false when a text is too long to be stored.
bool EncodeDiscFace(const DiscFaceData& face, std::string& bytes);

enum class DiscFaceRead {
  Ok,
  NotFound,
  Invalid,  // unreadable, cut short, or a signature that is not ours
};

// Reads a disc-face file. With checkEnd false only the first signature
// counts (the printing accepts a damaged end). face is changed only on Ok.
DiscFaceRead ReadDiscFaceFile(const std::string& path, DiscFaceData& face, bool checkEnd = true);

// Saves the record atomically; false when it could not be written.
bool WriteDiscFaceFile(const std::string& path, const DiscFaceData& face);

// Empties a disc face as the New command does: the signatures, background
// and every element's place, size, zoom, image and text go; each element's
// alignment, font, colour and reserved fields stay.
void ClearDiscFace(DiscFaceData& face);

// The parts of a font spec, split at "|" when it holds one, else at ",".
struct DiscFaceFont {
  std::string face;
  int height = 0;  // twips
  int weight = 0;
  bool italic = false;
  bool underline = false;
};
DiscFaceFont SplitFontSpec(const std::string& spec);
std::string JoinFontSpec(const DiscFaceFont& font);

}  // namespace velto
