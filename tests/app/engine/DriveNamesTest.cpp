/*
 * Checks the texts that describe a drive: its address with and without the drive letter, its name
 * with the letter, the display name, and the list of its capabilities. Tables of cases feed a
 * DriveInfo to the plain text functions, with no window or job involved.
 */
#include "app/engine/DriveNames.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

DriveInfo Drive(std::int32_t letter) {
  DriveInfo drive;
  drive.Host = 12;
  drive.Target = 3;
  drive.Letter = letter;
  drive.Name = "Optivex DVR-2216A";
  return drive;
}

struct NameCase {
  std::int32_t letter;
  const char* address;
  const char* addressLetter;
  const char* letterName;
};

// Only codes above 32 count as a letter: 33 gives "(!:)", while 32, 0 and negative codes drop the
// letter part together with its brackets.
TEST(DriveNames, WithAndWithoutALetter) {
  const NameCase cases[] = {
      {'E', "Host:12 ID:3", "Host:12 ID:3 (E:)", "(E:) - Optivex DVR-2216A"},
      {33, "Host:12 ID:3", "Host:12 ID:3 (!:)", "(!:) - Optivex DVR-2216A"},
      {32, "Host:12 ID:3", "Host:12 ID:3", "Optivex DVR-2216A"},
      {0, "Host:12 ID:3", "Host:12 ID:3", "Optivex DVR-2216A"},
      {-5, "Host:12 ID:3", "Host:12 ID:3", "Optivex DVR-2216A"},
  };
  for (const NameCase& test : cases) {
    const DriveInfo drive = Drive(test.letter);
    EXPECT_EQ(DriveAddressText(drive), test.address) << test.letter;
    EXPECT_EQ(DriveAddressLetterText(drive), test.addressLetter) << test.letter;
    EXPECT_EQ(DriveLetterName(drive), test.letterName) << test.letter;
    // The settings remember drives by the display name: it must be built
    // from the same address text.
    EXPECT_EQ(DriveDisplayName(drive), std::string(test.addressLetter) + " - " + drive.Name);
  }
}

TEST(DriveNames, ALetterCodeOutsideAsciiKeepsTheFormsAlike) {
  // Compares the two functions with each other instead of a fixed text, so it holds whatever form
  // code 200 takes.
  const DriveInfo drive = Drive(200);
  EXPECT_EQ(DriveDisplayName(drive), DriveAddressLetterText(drive) + " - " + drive.Name);
}

struct CapabilityCase {
  std::int32_t linkTech;
  std::int32_t cdTextLevel;
  std::int32_t battery;
  const char* text;
};

// Parts that apply are joined by a comma and a space, and an unknown code such as 3 leaves no gap.
// Level 1 means reading, 2 and above reading and writing; any battery value but 0 counts, even -1.
TEST(DriveCapabilitiesText, LinkTechnologyThenCdTextThenBattery) {
  const CapabilityCase cases[] = {
      {0, 0, 0, ""},
      {8192, 0, 0, "BURN-Proof"},
      {16384, 0, 0, "JustLink"},
      {32768, 0, 0, "SuperLink"},
      {65536, 0, 0, "ExactLink"},
      {131072, 0, 0, "Safeburn"},
      {262144, 0, 0, "SeamlessLink"},
      {524288, 0, 0, "PowerBurn"},
      {1048576, 0, 0, "SafeLink"},
      {2097152, 0, 0, "BUR Protection"},
      {8192 | 16384, 0, 0, ""},  // codes are whole values, not bits
      {0, 1, 0, "CD-tekst lezen"},
      {0, 2, 0, "CD-tekst lezen/schrijven"},
      {0, 7, 0, "CD-tekst lezen/schrijven"},
      {0, 0, 1, "Batterij"},
      {8192, 2, 1, "BURN-Proof, CD-tekst lezen/schrijven, Batterij"},
      {3, 1, -1, "CD-tekst lezen, Batterij"},
  };
  for (const CapabilityCase& test : cases) {
    DriveInfo drive;
    drive.LinkTech = test.linkTech;
    drive.CdTextLevel = test.cdTextLevel;
    drive.Battery = test.battery;
    EXPECT_EQ(DriveCapabilitiesText(drive), test.text) << test.linkTech;
  }
}

}  // namespace
}  // namespace velto
