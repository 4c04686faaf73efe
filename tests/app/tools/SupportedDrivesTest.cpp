// The supported drives table as the window shows and copies it: the column
// texts of an engine entry, the raw bytes of brand and model, the copies and
// the search over brands and models.

#include <gtest/gtest.h>

#include "app/tools/SupportedDrives.h"

namespace velto {
namespace {

SupportedUnitEntry Entry(std::string vendor, std::string model) {
  SupportedUnitEntry entry;
  entry.vendor = std::move(vendor);
  entry.model = std::move(model);
  return entry;
}

SupportedDriveRow Row(std::string brand, std::string model) {
  return SupportedDriveColumnsOf(Entry(std::move(brand), std::move(model)));
}

TEST(SupportedDriveColumns, EveryColumnOfAFullEntry) {
  SupportedUnitEntry entry = Entry("OPTIVEX", "DVR-2216A");
  entry.typeFlags = 0x1 | 0x2 | 0x4 | 0x100 | 0x200 | 0x800 | 0x10000;
  entry.unitClass = 7;
  entry.cdMaxRead = 40;
  entry.cdr = {4, 8, 0, 16, 0, 0, 0, 0, 48};
  entry.cdrw = {4, 0, 0, 0, 0, 0, 0, 0, 0};
  entry.dvdMaxRead = 16;
  entry.dvdr = {};
  entry.dvdrw = {0, 2, 0, 0, 0, 0, 0, 0, 0};
  entry.nto = 12;
  entry.bus = 25;
  entry.read = 0x3A;
  entry.bugs = 0;
  entry.features = 0x4 | 0x1 | 0x10 | 0x400;
  const SupportedDriveRow row = SupportedDriveColumnsOf(entry);
  const SupportedDriveRow expected = {"OPTIVEX",
                                      "DVR-2216A",
                                      "CD-ROM/CD-R/CD-RW/DVD-ROM/DVD-R/DVD+R/DVD-RAM",
                                      "7",
                                      "40x",
                                      "48x 16x 8x 4x",
                                      "4x",
                                      "16x",
                                      "",
                                      "2x",
                                      "12",
                                      "25",
                                      "3A",
                                      "",
                                      "1045   (CD Text, BURN-Proof, SafeLink, AWS)"};
  EXPECT_EQ(row, expected);
}

TEST(SupportedDriveColumns, EmptyAndSpecialValues) {
  struct Case {
    SupportedUnitEntry entry;
    int column;
    std::string text;
  };
  SupportedUnitEntry noBrand = Entry(" ", "X");
  SupportedUnitEntry bugs = Entry("A", "B");
  bugs.bugs = 3;
  SupportedUnitEntry plainFlags = Entry("A", "B");
  plainFlags.features = 0x800;  // no named bit
  SupportedUnitEntry noneRead = Entry("A", "B");
  const Case cases[] = {
      {noBrand, 0, "[no brand]"}, {noneRead, 2, ""},  {noneRead, 4, ""}, {noneRead, 7, ""},
      {noneRead, 13, ""},         {bugs, 13, "3"},    {plainFlags, 14, "2048"},
      {noneRead, 14, "0"},        {noneRead, 12, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SupportedDriveColumnsOf(c.entry)[c.column], c.text) << "column " << c.column;
}

TEST(SupportedDriveBytes, BrandAndModelPaddedOrCut) {
  EXPECT_EQ(SupportedDriveBytes(Row("AB", "C")),
            "Brand (Hex): 41 42 20 20 20 20 20 20       Model (Hex): 43 20 20 20 20 20 20 20 20 20 "
            "20 20 20 20 20 20 ");
  // "[no brand]" stands for a blank; long texts show their first 8 and 16.
  EXPECT_EQ(SupportedDriveBytes(Row(" ", "0123456789ABCDEFGH")),
            "Brand (Hex): 20 20 20 20 20 20 20 20       Model (Hex): 30 31 32 33 34 35 36 37 38 39 "
            "41 42 43 44 45 46 ");
  EXPECT_EQ(SupportedDriveBytes(Row("LONGBRAND", "M")).substr(0, 37),
            "Brand (Hex): 4C 4F 4E 47 42 52 41 4E ");
}

TEST(SupportedDriveCopies, LongHasEveryColumnShortMarksAtapi) {
  SupportedUnitEntry atapi = Entry("OPTIVEX", "DVR-2216A");
  atapi.bus = 25;
  atapi.unitClass = 7;
  SupportedUnitEntry scsi = Entry(" ", "SCSI-1");
  scsi.bus = 1;
  scsi.unitClass = 2;
  const std::vector<SupportedDriveRow> rows = {SupportedDriveColumnsOf(atapi),
                                               SupportedDriveColumnsOf(scsi)};
  EXPECT_EQ(SupportedDrivesShortCopy(rows), "OPTIVEX,DVR-2216A,7(A)\r\n[no brand],SCSI-1,2(S)\r\n");
  EXPECT_EQ(SupportedDrivesLongCopy(rows),
            "OPTIVEX,DVR-2216A,,7,,,,,,,0,25,0,,0\r\n[no brand],SCSI-1,,2,,,,,,,0,1,0,,0\r\n");
  EXPECT_EQ(SupportedDrivesLongCopy({}), "");
}

TEST(SupportedDriveFind, StartsAfterTheSelectionOrAtAClickedRow) {
  const std::vector<SupportedDriveRow> rows = {Row("ALPHA", "ONE"), Row("BETA", "TWO"),
                                               Row("GAMMA", "ALPHATWO"), Row("DELTA", "THREE")};
  struct Case {
    int selected;
    bool fromSelection;
    std::string text;
    int found;
  };
  const Case cases[] = {
      {0, false, "alpha", 2},    // from the row after the selected one, in any case
      {2, false, "alpha", 0},    // wraps round to the first
      {2, true, "alpha", 2},     // a clicked row is searched itself first
      {3, false, "  two ", 1},   // trimmed; the last selected starts at the first
      {-1, false, "three", 3},   // nothing selected: from the first
      {1, false, "beta", 1},     // the one match is found again after wrapping
      {0, false, "epsilon", -1}, // no match
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindSupportedDrive(rows, c.selected, c.fromSelection, c.text), c.found)
        << c.text << " from " << c.selected;
  EXPECT_EQ(FindSupportedDrive({}, -1, false, "a"), -1);
}

}  // namespace
}  // namespace velto
