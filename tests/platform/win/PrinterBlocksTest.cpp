/*
 * Checks two binary blocks of Windows printing, the device names and the device mode, byte by byte
 * and in both directions. Encoding is compared with literal bytes at fixed offsets, and decoding
 * must refuse a block whose offsets or sizes reach past its end. The literals contain NULs, so
 * their lengths are given explicitly.
 */
#include "platform/win/PrinterBlocks.h"

#include <gtest/gtest.h>

#include <string>

namespace velto::win {
namespace {

TEST(DeviceNamesTest, OffsetsPointAtTheThreeNames) {
  const std::string block = EncodeDeviceNames({"CUPS", "Kantoor", "usb://x", true});
  // Four little-endian 16-bit numbers lead: the names start at 8, 8 + 5 = 13 (0D) and 13 + 8 = 21
  // (15), then 1 marks the default printer. The literal is split before CUPS because C would
  // continue the hex escape.
  EXPECT_EQ(block, std::string("\x08\x00\x0D\x00\x15\x00\x01\x00"
                               "CUPS\0Kantoor\0usb://x\0",
                               8 + 5 + 8 + 8));
  const auto names = DecodeDeviceNames(block);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->driver, "CUPS");
  EXPECT_EQ(names->device, "Kantoor");
  EXPECT_EQ(names->output, "usb://x");
  EXPECT_TRUE(names->isDefault);
}

TEST(DeviceNamesTest, ABlockThatPointsOutsideItselfIsRefused) {
  // Two bytes cannot hold the 8-byte header. In the next block the device offset 0x40 is 64, far
  // past its 11 bytes.
  EXPECT_FALSE(DecodeDeviceNames(std::string("\x08\x00", 2)));
  EXPECT_FALSE(
      DecodeDeviceNames(std::string("\x08\x00\x40\x00\x09\x00\x00\x00"
                                    "ab\0",
                                    11)));
  // Names of the Windows system, written in Windows-1252, read as UTF-8.
  const auto names =
      DecodeDeviceNames(std::string("\x08\x00\x0A\x00\x0C\x00\x00\x00w\0\xE9\0p\0", 14));
  ASSERT_TRUE(names);
  EXPECT_EQ(names->device, "\xC3\xA9");
}

TEST(DeviceModeTest, ThePublicPartHasItsFixedPlaces) {
  DeviceMode mode;
  mode.deviceName = "Kantoor";
  mode.fields = kModeOrientation | kModePaperSize;
  mode.orientation = kOrientationLandscape;
  mode.paperSize = 9;
  mode.copies = 2;
  mode.formName = "A4";
  mode.driverExtra = std::string("\x01\x02\x03", 3);
  const std::string block = EncodeDeviceMode(mode);
  ASSERT_EQ(block.size(), kDeviceModePublicSize + 3);
  EXPECT_EQ(block.substr(0, 8), std::string("Kantoor\0", 8));
  // The public size and the length of the private bytes, which follow the public part.
  EXPECT_EQ(block.substr(36, 4), std::string("\x9C\x00\x03\x00", 4));  // 156 and 3
  EXPECT_EQ(block.substr(44, 4), std::string("\x02\x00\x09\x00", 4));  // landscape, A4
  EXPECT_EQ(block.substr(54, 2), std::string("\x02\x00", 2));          // copies
  EXPECT_EQ(block.substr(70, 3), std::string("A4\0", 3));
  const auto decoded = DecodeDeviceMode(block);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(EncodeDeviceMode(*decoded), block);
}

TEST(DeviceModeTest, LongNamesAreCutWithinTheirFields) {
  DeviceMode mode;
  // 30 + 2 bytes make 32, but the 32-byte field also needs its NUL. Cutting at 31 would split the
  // two-byte character, so it is dropped whole.
  mode.deviceName = std::string(30, 'n') + "\xC3\xA9";  // the last character would not fit whole
  const auto decoded = DecodeDeviceMode(EncodeDeviceMode(mode));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->deviceName, std::string(30, 'n'));
}

TEST(DeviceModeTest, ShortOrInconsistentBlocks) {
  DeviceMode mode;
  mode.driverExtra = "extra";
  const std::string block = EncodeDeviceMode(mode);
  // 39 bytes end inside the size fields at 36 to 39.
  EXPECT_FALSE(DecodeDeviceMode(block.substr(0, 39)));
  EXPECT_FALSE(DecodeDeviceMode(block.substr(0, block.size() - 1)));  // the private part is cut
  // An older system's shorter public part: the missing fields read as 0.
  std::string older = block.substr(0, 68);
  // The block declares 68 public bytes and no private ones. Collate at 68 and the form name at 70
  // lie just behind its end.
  older[36] = 68;
  older[38] = 0;
  older[64] = 5;  // vertical resolution, inside the older part
  const auto decoded = DecodeDeviceMode(older);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->yResolution, 5);
  EXPECT_EQ(decoded->collate, 0);
  EXPECT_EQ(decoded->formName, "");
}

}  // namespace
}  // namespace velto::win
