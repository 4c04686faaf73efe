#pragma once
// The two byte blocks that describe a chosen printer, in the layout the
// Windows print dialog gave them, so that settings files keep them byte for
// byte and every part of the system reads them alike.
//
// Device names: four little-endian 16-bit words (the offsets of the driver,
// device and output names from the start of the block, then a flag that is 1
// for the default printer), followed by the three NUL-terminated names.
//
// Device mode: the 156-byte public part (the device name in 32 bytes, version
// words, the size of the public part, the size of the driver's private part,
// a mask of the fields that are set, then the printer fields: orientation,
// paper size, length and width in tenths of a millimetre, scale, copies,
// paper source, print quality in dots per inch, colour, duplex, vertical
// resolution, TrueType option, collation and the form name in 32 bytes,
// followed by display and colour-matching fields), then the driver's private
// part. Texts are UTF-8; names longer than their 32-byte fields are cut.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto::win {

struct DeviceNames {
  std::string driver;
  std::string device;
  std::string output;
  bool isDefault = false;
};

std::string EncodeDeviceNames(const DeviceNames& names);
// Nothing when the block is too short or an offset points outside it.
std::optional<DeviceNames> DecodeDeviceNames(std::string_view block);

// Bits of DeviceMode::fields.
enum : std::uint32_t {
  kModeOrientation = 0x1,
  kModePaperSize = 0x2,
  kModePaperLength = 0x4,
  kModePaperWidth = 0x8,
  kModeScale = 0x10,
  kModeCopies = 0x100,
  kModeDefaultSource = 0x200,
  kModePrintQuality = 0x400,
  kModeColor = 0x800,
  kModeDuplex = 0x1000,
  kModeYResolution = 0x2000,
  kModeTrueTypeOption = 0x4000,
  kModeCollate = 0x8000,
  kModeFormName = 0x10000,
};

// Values of the orientation, colour and duplex fields.
constexpr std::int16_t kOrientationPortrait = 1;
constexpr std::int16_t kOrientationLandscape = 2;
constexpr std::int16_t kColorMonochrome = 1;
constexpr std::int16_t kColorColor = 2;
constexpr std::int16_t kDuplexSimplex = 1;
constexpr std::int16_t kDuplexLongEdge = 2;
constexpr std::int16_t kDuplexShortEdge = 3;

// The size of the public part this system writes.
constexpr std::size_t kDeviceModePublicSize = 156;

struct DeviceMode {
  std::string deviceName;
  std::uint16_t specVersion = 0x0401;
  std::uint16_t driverVersion = 0;
  std::uint32_t fields = 0;
  std::int16_t orientation = 0;
  std::int16_t paperSize = 0;
  std::int16_t paperLength = 0;
  std::int16_t paperWidth = 0;
  std::int16_t scale = 0;
  std::int16_t copies = 0;
  std::int16_t defaultSource = 0;
  std::int16_t printQuality = 0;
  std::int16_t color = 0;
  std::int16_t duplex = 0;
  std::int16_t yResolution = 0;
  std::int16_t trueTypeOption = 0;
  std::int16_t collate = 0;
  std::string formName;
  // The display and colour-matching fields, which no printer code here
  // reads; kept as they came so that a block survives a round trip.
  std::array<std::uint8_t, 54> otherFields{};
  // The driver's private part, kept as it came.
  std::string driverExtra;
};

std::string EncodeDeviceMode(const DeviceMode& mode);
// Nothing when the block is too short for its own size fields. A block from
// an older system with a shorter public part reads its missing fields as 0.
std::optional<DeviceMode> DecodeDeviceMode(std::string_view block);

}  // namespace velto::win
