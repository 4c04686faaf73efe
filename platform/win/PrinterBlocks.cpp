/*
 * Packs the printer's names and its settings into two byte blocks and unpacks them again. Encoding
 * writes fields in a fixed order through a record writer; decoding checks the block's size before
 * reading the same order back. Names in the first block are found by offset, while the second has
 * 32-byte name fields and two size words that separate the public part from the driver's bytes.
 * The order of the fields is the format, so an encoder and its decoder must change together.
 */
#include "PrinterBlocks.h"

#include <cstring>

#include "common/RecordCodec.h"
#include "common/TextCodec.h"

namespace velto::win {
namespace {

constexpr std::size_t kNameFieldBytes = 32;
constexpr std::size_t kDeviceNamesHeader = 8;
// The public part must at least reach the two size words.
constexpr std::size_t kShortestDeviceMode = 40;

// A text cut to fit a NUL-terminated field of kNameFieldBytes, never inside a character.
std::string FitNameField(const std::string& text) {
  std::size_t length = 0;
  while (length < text.size()) {
    const std::size_t next = length + Utf8CharacterLength(text, length);
    // One byte is kept for the NUL. After 30 ASCII bytes a two-byte character would reach 32, past
    // the limit of 31, so the text ends at 30.
    if (next > kNameFieldBytes - 1) break;
    length = next;
  }
  return text.substr(0, length);
}

void PutNameField(RecordWriter& writer, const std::string& text) {
  // Starts out all zero, which supplies both the terminator and the padding, so no stray memory
  // reaches the block.
  std::array<std::uint8_t, kNameFieldBytes> field{};
  const std::string fitted = FitNameField(text);
  std::memcpy(field.data(), fitted.data(), fitted.size());
  writer.Bytes(field.data(), field.size());
}

std::string GetNameField(RecordReader& reader) {
  std::array<std::uint8_t, kNameFieldBytes> field{};
  reader.Bytes(field.data(), field.size());
  const auto* text = reinterpret_cast<const char*>(field.data());
  // strnlen stops at the field's end, so a name that fills all 32 bytes without a NUL is still
  // read within bounds.
  return TextFromFileBytes(std::string_view(text, strnlen(text, field.size())));
}

// The NUL-terminated text at offset; nothing when it starts outside the block.
std::optional<std::string> TextAt(std::string_view block, std::size_t offset) {
  if (offset >= block.size()) return std::nullopt;
  const std::string_view rest = block.substr(offset);
  // Without a NUL the text runs to the end of the block.
  return TextFromFileBytes(rest.substr(0, rest.find('\0')));
}

}  // namespace

std::string EncodeDeviceNames(const DeviceNames& names) {
  const std::size_t driverAt = kDeviceNamesHeader;
  // The + 1 counts the NUL of the name before. With driver "ab" and device "cde" the offsets are
  // 8, 11 and 15.
  const std::size_t deviceAt = driverAt + names.driver.size() + 1;
  const std::size_t outputAt = deviceAt + names.device.size() + 1;
  RecordWriter writer;
  writer.Int16(static_cast<std::int16_t>(driverAt));
  writer.Int16(static_cast<std::int16_t>(deviceAt));
  writer.Int16(static_cast<std::int16_t>(outputAt));
  writer.Int16(names.isDefault ? 1 : 0);
  std::string block = writer.Data();
  for (const std::string* text : {&names.driver, &names.device, &names.output}) {
    block += *text;
    block += '\0';
  }
  return block;
}

std::optional<DeviceNames> DecodeDeviceNames(std::string_view block) {
  if (block.size() < kDeviceNamesHeader) return std::nullopt;
  RecordReader reader(block);
  // Read as unsigned, so that an offset of 32768 or more does not turn negative. The names may lie
  // in any order, since each is looked up by its own offset.
  const auto driverAt = static_cast<std::uint16_t>(reader.Int16());
  const auto deviceAt = static_cast<std::uint16_t>(reader.Int16());
  const auto outputAt = static_cast<std::uint16_t>(reader.Int16());
  const auto flags = static_cast<std::uint16_t>(reader.Int16());
  const auto driver = TextAt(block, driverAt);
  const auto device = TextAt(block, deviceAt);
  const auto output = TextAt(block, outputAt);
  if (!driver || !device || !output) return std::nullopt;
  return DeviceNames{*driver, *device, *output, (flags & 1) != 0};
}

std::string EncodeDeviceMode(const DeviceMode& mode) {
  RecordWriter writer;
  PutNameField(writer, mode.deviceName);
  writer.Int16(static_cast<std::int16_t>(mode.specVersion));
  writer.Int16(static_cast<std::int16_t>(mode.driverVersion));
  writer.Int16(static_cast<std::int16_t>(kDeviceModePublicSize));
  writer.Int16(static_cast<std::int16_t>(mode.driverExtra.size()));
  writer.UInt32(mode.fields);
  // Thirteen words in the layout's order; DecodeDeviceMode lists the same fields and must keep the
  // same sequence.
  for (std::int16_t value :
       {mode.orientation, mode.paperSize, mode.paperLength, mode.paperWidth, mode.scale,
        mode.copies, mode.defaultSource, mode.printQuality, mode.color, mode.duplex,
        mode.yResolution, mode.trueTypeOption, mode.collate})
    writer.Int16(value);
  PutNameField(writer, mode.formName);
  writer.Bytes(mode.otherFields.data(), mode.otherFields.size());
  return writer.Data() + mode.driverExtra;
}

std::optional<DeviceMode> DecodeDeviceMode(std::string_view block) {
  if (block.size() < kShortestDeviceMode) return std::nullopt;
  RecordReader header(block);
  DeviceMode mode;
  mode.deviceName = GetNameField(header);
  mode.specVersion = static_cast<std::uint16_t>(header.Int16());
  mode.driverVersion = static_cast<std::uint16_t>(header.Int16());
  const auto publicSize = static_cast<std::uint16_t>(header.Int16());
  const auto extraSize = static_cast<std::uint16_t>(header.Int16());
  // Both parts must lie inside the block: sizes 156 and 100 need at least 256 bytes. Bytes beyond
  // their sum are ignored.
  if (publicSize < kShortestDeviceMode || std::size_t{publicSize} + extraSize > block.size())
    return std::nullopt;
  // Fields beyond this block's public part read as 0.
  RecordReader fields(block.substr(0, publicSize));
  // Skips what the first reader has already taken: the name, then the four words as two 32-bit
  // reads.
  GetNameField(fields);
  fields.UInt32();
  fields.UInt32();
  mode.fields = fields.UInt32();
  for (std::int16_t* value :
       {&mode.orientation, &mode.paperSize, &mode.paperLength, &mode.paperWidth, &mode.scale,
        &mode.copies, &mode.defaultSource, &mode.printQuality, &mode.color, &mode.duplex,
        &mode.yResolution, &mode.trueTypeOption, &mode.collate})
    *value = fields.Int16();
  mode.formName = GetNameField(fields);
  fields.Bytes(mode.otherFields.data(), mode.otherFields.size());
  // The driver's part begins where the block says its public part ends, which need not be at
  // kDeviceModePublicSize.
  mode.driverExtra = std::string(block.substr(publicSize, extraSize));
  return mode;
}

}  // namespace velto::win
