/*
 * Pins the rules that turn what the engine reports about a unit into a drive entry, and the table
 * that holds the entries. The DriveTableRules cases run literal values through free functions that
 * split the packed address and the unit name, look up the capability code and demote recorders an
 * edition does not list. The DriveTableTest cases fill a fresh table through the Drive helper and
 * check its counts, its lookups, the recorder list written as text and the recorder map read from
 * text. No test leaves state for the next one, so their order does not matter.
 */
#include "app/shell/DriveTable.h"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/EditionConfig.h"

namespace velto {
namespace {

struct AddressCase {
  // Unsigned, so that codes with the top bit set can be written as plain hex; the test casts to
  // the signed type that the function takes.
  std::uint32_t packed;
  DriveAddress expected;
};

// The lowest byte is the letter, followed upward by lun, target and host: 0x01020345 gives 0x45 =
// 'E', then 3, 2 and 1. The top byte must be read as unsigned, because 0x81000045 arrives as a
// negative number and still has to give host 129.
TEST(DriveTableRules, AddressBytesFromTheLowest) {
  const AddressCase cases[] = {
      {0x01020345u, {'E', 3, 2, 1}},
      {0x00000000u, {0, 0, 0, 0}},
      {0x07010048u, {'H', 0, 1, 7}},
      // A host number of 128 or more leaves the other bytes as they are.
      {0x81000045u, {'E', 0, 0, 129}},
      {0xFFFFFFFFu, {255, 255, 255, 255}},
  };
  for (const AddressCase& c : cases) {
    const DriveAddress got = UnpackDriveAddress(static_cast<std::int32_t>(c.packed));
    EXPECT_EQ(got.letter, c.expected.letter) << std::hex << c.packed;
    EXPECT_EQ(got.lun, c.expected.lun) << std::hex << c.packed;
    EXPECT_EQ(got.target, c.expected.target) << std::hex << c.packed;
    EXPECT_EQ(got.host, c.expected.host) << std::hex << c.packed;
  }
}

struct NameCase {
  std::string engineName;
  std::string name;
  std::string firmware;
};

// The last four characters are the revision and the rest, without its trailing blanks, is the
// name. "ACME" is therefore all revision and has an empty name, while "AB" is shorter than four
// and stays a name. The text ends at its first NUL, so leftovers behind it do not count.
TEST(DriveTableRules, NameAndFirmwareOfTheUnitName) {
  // The first word keeps its capital and gets small letters from four letters on. The input is
  // Windows-1252 and the result UTF-8: byte C9 becomes the small letter C3 A9. Strings with a NUL
  // inside are given with their length, since the plain constructor would stop at the NUL, and the
  // C9 literal is split because the D after it would be read as another hex digit.
  const NameCase cases[] = {
      {"OPTIVEX DVR-2216A 2.05", "Optivex DVR-2216A", "2.05"},
      {"SEVENCO WRITER X      1.0A", "Sevenco WRITER X", "1.0A"},
      {"ASUS DRW-24 1.00", "Asus DRW-24", "1.00"},
      {"TDK CDRW-1000 1.00", "TDK CDRW-1000", "1.00"},  // three letters: an acronym
      {"NOBLANKNAME1.00", "NOBLANKNAME", "1.00"},       // no vendor word: as given
      {std::string("LUMIRA DVD 1.20\0\0OLD TEXT", 25), "Lumira DVD", "1.20"},
      {"M\xC9"
       "DIAVX DRIVE 1.00",
       "M\xC3\xA9"
       "diavx DRIVE",
       "1.00"},  // Windows-1252 bytes
      {"ACME", "", "ACME"},
      {"AB", "AB", ""},  // too short to carry a revision
      {"", "", ""},
      {std::string("\0ABC 1.00", 9), "", ""},
  };
  for (const NameCase& c : cases) {
    const UnitNameParts parts = SplitUnitName(c.engineName);
    EXPECT_EQ(parts.name, c.name) << c.engineName;
    EXPECT_EQ(parts.firmware, c.firmware) << c.engineName;
  }
}

struct KindCase {
  std::int32_t capabilities;
  const char* typeText;
  int icon;
  DriveKind kind;
};

// A code is matched as a whole against the table, and an unnamed code with a write bit falls back
// to the DVD-RW row. So 0x0B, which no row names, still gives icon 9 and KindDvdRw. The counter
// does not always follow the text: 263 reads "DVD-ROM/CD-RW" but counts as KindCdRw, and the BD-R
// code 425728 counts as KindDvdRw.
TEST(DriveTableRules, CapabilityCodesGiveTypeIconAndCounter) {
  const KindCase cases[] = {
      {1, "CD-ROM", 1, KindReader},
      {3, "CD-R", 3, KindCdR},
      {7, "CD-RW", 5, KindCdRw},
      {119, "CD-RW/DDCD-RW", 5, KindDdcdRw},
      {263, "DVD-ROM/CD-RW", 5, KindCdRw},
      {257, "DVD-ROM", 1, KindDvdRom},
      {65793, "DVD-ROM", 1, KindDvdRom},
      {768, "DVD-R", 7, KindDvdR},
      {66305, "DVD-R/DVD-RAM", 7, KindDvdR},
      {1793, "DVD-RW", 9, KindDvdRw},
      {0x7F07, "CD-RW/DVD-RW/DVD+RW/DVD+R DL/DVD-R DL", 9, KindDvdRw},
      {425728, "BD-R/DVD+R-R DL", 9, KindDvdRw},
      {98055, "CD-RW/DVD-RW/DVD+RW/DVD-RAM", 9, KindDvdRw},
      // Codes the table does not name but that carry a write bit.
      {0x40000, "DVD-RW", 9, KindDvdRw},
      {0x0B, "DVD-RW", 9, KindDvdRw},
  };
  for (const KindCase& c : cases) {
    const auto row = LookUpDriveKind(c.capabilities);
    // Must stop the test on a miss, because the next lines dereference the row.
    ASSERT_TRUE(row) << c.capabilities;
    EXPECT_STREQ(row->typeText, c.typeText) << c.capabilities;
    EXPECT_EQ(row->icon, c.icon) << c.capabilities;
    EXPECT_EQ(row->kind, c.kind) << c.capabilities;
  }
  // Units that cannot write and are not in the table are no drives of ours.
  for (std::int32_t capabilities : {0, 0x1001, 0x100, 0x20000})
    EXPECT_FALSE(LookUpDriveKind(capabilities)) << capabilities;
}

// Each row is looked up by its own code, which fails when an earlier row with another text answers
// to that code. A row added to the table has to raise the count of 21 as well.
TEST(DriveTableRules, EveryRowOfTheTableCanBeReached) {
  const auto& rows = DriveKindRows();
  EXPECT_EQ(rows.size(), 21u);
  for (const DriveKindRow& row : rows) {
    const auto found = LookUpDriveKind(row.capabilities);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->typeText, row.typeText)
        << row.capabilities;  // the same row, not an earlier one
  }
}

// An answer of 'U' gives level 2 on a unit whose capabilities include writing and level 1 on a
// reader: 257 gives 1, but 257 with 0x10000 added gives 2. 'S' gives 1 whatever the unit, and
// other answers, failures such as -11 included, give 0. Only level 2 counts as writing CD text.
TEST(DriveTableRules, CdTextLevelAndLinkCode) {
  struct {
    std::int32_t answer, capabilities;
    int level;
  } const cdText[] = {
      {'U', 0x7F07, 2}, {'U', 257, 1},  {'U', 1, 1}, {'U', 0x101 | 0x10000, 2},
      {'S', 0x7F07, 1}, {0, 0x7F07, 0}, {'X', 7, 0}, {-11, 7, 0},
  };
  for (const auto& c : cdText)
    EXPECT_EQ(CdTextLevelOf(c.answer, c.capabilities), c.level)
        << c.answer << " " << c.capabilities;
  EXPECT_TRUE(WritesCdText(2));
  EXPECT_FALSE(WritesCdText(1));

  // Answers of 1, 0 and below mean no link technology; larger codes are passed on unchanged.
  EXPECT_EQ(LinkTechOf(1), 0);
  EXPECT_EQ(LinkTechOf(0), 0);
  EXPECT_EQ(LinkTechOf(8192), 8192);
  EXPECT_EQ(LinkTechOf(0x200000), 0x200000);
  EXPECT_EQ(LinkTechOf(-11), 0);  // a failed answer is no link technology
}

EditionConfig EditionWithOnlyDrives(const std::string& onlyDrives) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_ONLYDRIVES"] = onlyDrives;
  return EditionConfig(table);
}

// An empty list keeps every recorder. Otherwise a recorder whose name is not in the list, with the
// same capitals, is turned into unit type 4 with capabilities 1, a plain reader. Units of a
// non-recorder type pass unchanged even when their name is missing from the list.
TEST(DriveTableRules, EditionKeepsOnlyTheRecordersItNames) {
  const EditionConfig all = EditionWithOnlyDrives("");
  const EditionConfig listed = EditionWithOnlyDrives("Optivex DVR-2216A|Plexa PX-12");
  const EditionConfig lowerCase = EditionWithOnlyDrives("optivex dvr-2216a");
  const UnitIdentity recorder{9, 0x7F07};
  const UnitIdentity reader{7, 0x101};

  auto check = [](UnitIdentity got, UnitIdentity expected) {
    EXPECT_EQ(got.unitType, expected.unitType);
    EXPECT_EQ(got.capabilities, expected.capabilities);
  };
  check(ApplyEditionDriveFilter(recorder, "Optivex DVR-2216A", all), recorder);
  check(ApplyEditionDriveFilter(recorder, "Optivex DVR-2216A", listed), recorder);
  check(ApplyEditionDriveFilter(recorder, "Other RW-1", listed), {4, 1});
  check(ApplyEditionDriveFilter(recorder, "Optivex DVR-2216A", lowerCase), {4, 1});
  check(ApplyEditionDriveFilter(reader, "Lumira DVD-ROM", listed), reader);
  // These types are treated as recorders; the next loop takes their neighbours, such as 4, 7, 11
  // and 78, which must come through with capabilities 3 intact.
  for (std::int32_t type : {5, 6, 8, 9, 10, 79})
    check(ApplyEditionDriveFilter({type, 3}, "Other", listed), {4, 1});
  for (std::int32_t type : {0, 4, 7, 11, 78})
    check(ApplyEditionDriveFilter({type, 3}, "Other", listed), {type, 3});
}

DriveInfo Drive(std::int32_t unitId, std::int32_t capabilities, char letter,
                const std::string& name = "Optivex DVR-2216A") {
  DriveInfo drive;
  drive.UnitId = unitId;
  // Only 0x101 makes a reader here; other codes get recorder type 9, even a plain 1, so tests that
  // need a reader must pass 0x101.
  drive.UnitType = capabilities == 0x101 ? 7 : 9;
  drive.Capabilities = capabilities;
  drive.Letter = letter;
  drive.Host = 1;
  // The last digit of the id becomes the target, so unit 1002 shows up as "ID:2" in the texts
  // below.
  drive.Target = unitId % 10;
  drive.Name = name;
  drive.Firmware = "2.05";
  return drive;
}

TEST(DriveTableTest, AddCountsEachKindAndClearForgetsAll) {
  DriveTable table;
  table.Add(Drive(1001, 0x101, 'D'), KindDvdRom);
  table.Add(Drive(1002, 0x7F07, 'E'), KindDvdRw);
  table.Add(Drive(1003, 3, 'F'), KindCdR);
  table.Add(Drive(1004, 1, 'G'), KindReader);
  table.CdTextWriterPresent = true;
  table.LiveAudioCapable = true;

  EXPECT_EQ(table.DriveCount(), 4);
  EXPECT_EQ(table[1].UnitId, 1002);
  EXPECT_EQ(table.KindCount(KindDvdRom), 1);
  EXPECT_EQ(table.KindCount(KindReader), 1);
  EXPECT_EQ(table.RecorderCount(), 2);  // readers and DVD-ROM drives are no recorders
  EXPECT_EQ(table.IndexOfUnit(1003), 2);
  EXPECT_EQ(table.IndexOfUnit(77), -1);

  table.ProgramHandle = 5;
  table.Clear();
  EXPECT_EQ(table.DriveCount(), 0);
  EXPECT_EQ(table.RecorderCount(), 0);
  EXPECT_EQ(table.KindCount(KindDvdRom), 0);
  EXPECT_FALSE(table.CdTextWriterPresent);
  EXPECT_FALSE(table.LiveAudioCapable);
}

// The same unit is added seven times under different kinds. Add keeps them all and counts by the
// kind it is given, not by the drive's capabilities.
TEST(DriveTableTest, RecorderCountAddsTheFiveRecorderKinds) {
  DriveTable table;
  for (DriveKind kind :
       {KindCdR, KindCdRw, KindDdcdRw, KindDvdR, KindDvdRw, KindReader, KindDvdRom})
    table.Add(Drive(1, 3, 'E'), kind);
  EXPECT_EQ(table.RecorderCount(), 5);
}

// The state is set directly on the entry, without telling the table, so the count has to be taken
// from the entries at each call.
TEST(DriveTableTest, ExplorersOpenAreCounted) {
  DriveTable table;
  table.Add(Drive(1001, 0x101, 'D'), KindDvdRom);
  table.Add(Drive(1002, 0x7F07, 'E'), KindDvdRw);
  EXPECT_EQ(table.OpenExplorerCount(), 0);
  table[1].UseState = kDriveExplorerOpen;
  EXPECT_EQ(table.OpenExplorerCount(), 1);
  table[1].UseState = kDriveInUseGood;
  EXPECT_EQ(table.OpenExplorerCount(), 0);
}

// A blank and a zero both stand for no letter, and then the brackets go as well.
TEST(DriveTableTest, DisplayNameShowsTheLetterOnlyWhenThereIsOne) {
  DriveInfo drive = Drive(1002, 0x7F07, 'E');
  EXPECT_EQ(DriveDisplayName(drive), "Host:1 ID:2 (E:) - Optivex DVR-2216A");
  drive.Letter = ' ';
  EXPECT_EQ(DriveDisplayName(drive), "Host:1 ID:2 - Optivex DVR-2216A");
  drive.Letter = 0;
  EXPECT_EQ(DriveDisplayName(drive), "Host:1 ID:2 - Optivex DVR-2216A");
}

// Each line holds id, unit type, host, target, letter, then name and firmware, and ends in CR LF.
// A zero letter is written as a blank, which keeps the fields in place.
TEST(DriveTableTest, RecorderListNamesTheWritersInTableOrder) {
  DriveTable table;
  table.Add(Drive(1001, 0x101, 'D', "Lumira DVD-ROM"), KindDvdRom);
  table.Add(Drive(1002, 0x7F07, 'E'), KindDvdRw);
  table.Add(Drive(1003, 0x300, 0), KindDvdR);
  EXPECT_EQ(RecorderListText(table),
            "1002,9,1,2,E,Optivex DVR-2216A 2.05\r\n"
            "1003,9,1,3, ,Optivex DVR-2216A 2.05\r\n");
}

// A line gives unit id, robot index, robot name and printer bits, parted by commas or by bars.
// Unit 9999 is not in the table and is skipped without failing the call. For the doubled id 1004
// only the first entry is filled.
TEST(DriveTableTest, RecorderMapFillsTheDrivesItNames) {
  DriveTable table;
  table.Add(Drive(1002, 0x7F07, 'E'), KindDvdRw);
  table.Add(Drive(1004, 0x7F07, 'G'), KindDvdRw);
  table.Add(Drive(1004, 0x7F07, 'H'), KindDvdRw);  // the same id twice: the first is meant

  EXPECT_TRUE(ApplyRecorderMap(table,
                               "1004,1,Media Courier,16\r\n"
                               "9999,2,Elsewhere,0\r\n"
                               "1002|0|Stand-alone|0\r\n"));
  EXPECT_EQ(table[1].RobotIndex, 1);
  EXPECT_EQ(table[1].RobotName, "Media Courier");
  EXPECT_EQ(table[1].PrinterBits, 16);
  EXPECT_EQ(table[2].RobotIndex, 0);
  EXPECT_EQ(table[2].RobotName, "");
  EXPECT_EQ(table[0].RobotName, "Stand-alone");

  // False does not mean that the unit is unknown: 1002 is in the table, yet this one-line map is
  // refused just like the empty one.
  EXPECT_FALSE(ApplyRecorderMap(table, "1002,1,Media Courier,0\r\n"));
  EXPECT_FALSE(ApplyRecorderMap(table, ""));
}

}  // namespace
}  // namespace velto
