/*
 * Opens the sounds built into the library and checks their wave headers field by field against the
 * real size of the data. The offsets hold for a plain 44-byte header with the samples directly
 * behind it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cstdint>

#include "TestApplication.h"

namespace {

// Starts at the highest byte and shifts down: 2C 01 gives 0x012C, or 300. The cast keeps bytes
// from 0x80 up from being sign-extended.
std::uint32_t LittleEndian(const QByteArray& bytes, int at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// The library carries its three sounds: short PCM waves that any player reads.
TEST(SoundResourcesTest, TheThreeWavesAreBuiltIn) {
  velto::testing::EnsureApplication();
  for (int id : {1001, 1012, 1014}) {
    QFile wave(QString(":/qzsub/sounds/%1.wav").arg(id));
    ASSERT_TRUE(wave.open(QIODevice::ReadOnly)) << id;
    const QByteArray bytes = wave.readAll();
    // Must come before the reads below, which reach up to byte 43.
    ASSERT_GT(bytes.size(), 44) << id;
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    // The RIFF size leaves out its own 8-byte start.
    EXPECT_EQ(LittleEndian(bytes, 4, 4), static_cast<std::uint32_t>(bytes.size() - 8));
    EXPECT_EQ(LittleEndian(bytes, 20, 2), 1u);  // PCM
    const std::uint32_t bytesPerSecond = LittleEndian(bytes, 28, 4);
    const std::uint32_t dataBytes = LittleEndian(bytes, 40, 4);
    EXPECT_EQ(dataBytes, static_cast<std::uint32_t>(bytes.size() - 44));
    EXPECT_LT(dataBytes, bytesPerSecond * 2) << id << ": sounds last under two seconds";
  }
  // A number without a sound must not be found.
  EXPECT_FALSE(QFile::exists(":/qzsub/sounds/1013.wav"));
}

}  // namespace
