/*
 * Tests how printers are sorted into robots and others, and how a robot's raw answers become
 * report lines. The builders at the top lay out status blocks and driver settings byte by byte; a
 * test stores them in FakePrinters under the printer's name, and RoboticQueries reads them back
 * through that fake. A robot has three sources: the status block, the extended block with its
 * identity, and the driver's device mode, and each can fail without silencing the others. Asking
 * for the product text or the documents sent makes sense after the section has been written, since
 * that call does the querying.
 */
#include "report/RoboticInformation.h"

#include <gtest/gtest.h>

#include "FakePrinters.h"
#include "platform/win/PrinterBlocks.h"

namespace velto::report {
namespace {

using testing::ExtendedBlock;
using testing::FakePrinters;
using testing::PutBigEndian;
using testing::PutText;
using testing::SealedStatus;

// A PLUS unit's 100-byte block: firmware at 47, discs printed at 33, picks at
// 37, print-engine firmware at 45, configuration at 62, status at 65,
// alignment at 80..89.
std::string PlusBlock(char status = 'I') {
  // Starts as zeros, so a byte that is not set below reads as 0.
  std::string block(100, '\0');
  PutText(block, 47, "2.31");
  PutBigEndian(block, 33, 1234);
  PutBigEndian(block, 37, 98765);
  block[45] = 7;
  block[62] = 'C';
  block[65] = status;
  // Ten different values, 10 to 19, so that two alignment lines swapped by mistake would show in
  // the expected text.
  for (int i = 0; i < 10; ++i) block[80 + i] = static_cast<char>(10 + i);
  // Sealing comes last because the block is checked against a sum, and a field changed afterwards
  // makes the reader reject it.
  return SealedStatus(block);
}

// The shorter layout moves the fields: firmware at 52, discs printed at 37, configuration at 67
// and status at 70. An offset taken from the 100-byte PLUS layout would read the wrong byte here.
std::string NinetyBlock(char configuration) {
  std::string block(90, '\0');
  PutText(block, 52, "1.05");
  PutBigEndian(block, 37, 42);
  block[67] = configuration;
  block[70] = 'B';
  return SealedStatus(block);
}

// As long as a PLUS block but laid out differently: the ten alignment bytes sit at 29..38,
// directly before the label count at 39, and the status is at 64. Bytes 70, 72 and 73 hold the
// mode values that end the label printer's section.
std::string LabelBlock() {
  std::string block(100, '\0');
  PutText(block, 46, "L7");
  PutBigEndian(block, 39, 555);
  for (int i = 0; i < 10; ++i) block[29 + i] = static_cast<char>(i);
  block[64] = 'I';
  block[70] = 1;
  block[72] = 1;
  block[73] = 0;
  return SealedStatus(block);
}

std::string PlusDeviceMode(std::int32_t form, std::uint32_t flags) {
  win::DeviceMode mode;
  mode.deviceName = "Media Courier PLUS";
  std::string extra(400, '\0');
  // Writes a value with its low byte first: 230 in two bytes becomes E6 00. The status blocks
  // above use the opposite order for their counters.
  const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) extra[at + i] = static_cast<char>(value >> (8 * i));
  };
  put(12, static_cast<std::uint32_t>(form), 4);
  put(144, 2, 4);    // resolution: Presentation 1200
  put(140, 1, 4);    // cartridge: Color
  put(308, flags, 4);
  put(320, 15, 2);   // outer margin
  // The two inner diameters differ on purpose, so the printed number shows which field was read:
  // 230 for form 3, 180 for another form.
  put(322, 230, 2);  // inner diameter of form 3
  put(232, 180, 2);  // inner diameter of other forms
  mode.driverExtra = extra;
  return win::EncodeDeviceMode(mode);
}

TEST(StatusBlockTest, AcceptsOnlyWholeSoundBlocks) {
  const std::string good = PlusBlock();
  EXPECT_TRUE(IsAcceptedStatusBlock(good, 100, 65));
  for (char status : {'B', 'C', 'I'}) EXPECT_TRUE(IsAcceptedStatusBlock(PlusBlock(status), 100, 65));
  // This block is sealed with the 'X' already in it, so the status letter and not the sum is what
  // gets it rejected.
  EXPECT_FALSE(IsAcceptedStatusBlock(PlusBlock('X'), 100, 65));
  EXPECT_FALSE(IsAcceptedStatusBlock(good.substr(0, 99), 100, 65));
  std::string badSum = good;
  // Changing a byte after sealing leaves the length and the status letter valid, so the sum is
  // what fails.
  badSum[98] = static_cast<char>(badSum[98] + 1);
  EXPECT_FALSE(IsAcceptedStatusBlock(badSum, 100, 65));
  std::string badEnd = good;
  badEnd[99] = 0x05;
  EXPECT_FALSE(IsAcceptedStatusBlock(badEnd, 100, 65));
}

TEST(StatusBlockTest, ExtendedBlockChecksItsLengthAndSum) {
  EXPECT_TRUE(IsAcceptedExtendedBlock(ExtendedBlock("1234567890", "2026-01-15")));
  std::string tooLong = ExtendedBlock("1234567890", "2026-01-15");
  // 271 is 256 + 15: this byte supplies the low part of the length.
  tooLong[2] = 15;  // L = 271
  EXPECT_FALSE(IsAcceptedExtendedBlock(tooLong));
  std::string badSum = ExtendedBlock("1234567890", "2026-01-15");
  // Changes the contents without renewing the sum, while the stated length stays as it was.
  badSum[100] = 1;
  EXPECT_FALSE(IsAcceptedExtendedBlock(badSum));
}

class RoboticInformationTest : public ::testing::Test {
protected:
  FakePrinters printers;
  // Works on the fixture's own printers, so printers that a test adds later are seen too. The
  // member must stay below printers, which has to be constructed first.
  RoboticQueries queries{printers};
  RoboticInformationTest() {
    queries.SetVersionReader([](const std::string& path) -> std::optional<std::string> {
      // One driver file has a version and the rest have none, so a PLUS unit shows a found RAS
      // version beside a missing UI version.
      if (path == "/drivers/3/CT_MCPlus_d.so") return "6.0.1.2";
      return std::nullopt;
    });
  }
  std::string Robotic() {
    std::string report;
    queries.WriteRoboticInformation(false, report);
    return report;
  }
};

TEST_F(RoboticInformationTest, PlusUnitIsDecodedWithItsIdentityAndSettings) {
  printers.Add("Media Courier PLUS", "USB001", "Media Courier PLUS");
  // The three parts are the status block, the extended block and the encoded device mode. Form 3
  // selects the inner diameter 230, and the two flag bits appear as "Bidi is on" and the Kiosk
  // output.
  printers.robots["Media Courier PLUS"] = {PlusBlock(), ExtendedBlock("0123456789", "2026-03-04"),
                                           PlusDeviceMode(3, (1u << 13) | (1u << 6))};
  EXPECT_EQ(Robotic(),
            "Media Courier PLUS on USB001\n"
            "   Driver Version (RAS): 6.0.1.2\n"
            "   Driver Version (UI): Not Installed\n"
            "   Firmware Version: 2.31\n"
            "   Discs Printed: 1234\n"
            "   Model Type: DVD Unit\n"
            "   Unit Serial Number 0123456789\n"
            "   Date Manf 2026-03-04\n"
            "   Lex FW: 7\n"
            "   Picks: 98765\n"
            "   Logical ID 1: 10\n   Logical ID 2: 11\n   Align Needed 1: 12\n"
            "   Align Needed 2: 13\n   Align CMYK Horz: 14\n   Align CMYK Vert: 15\n"
            "   Align Bidi Black: 16\n   Align Bidi Near: 17\n   Align Bidi Far: 18\n"
            "   Align Skew: 19\n"
            "   Resolution: Presentation 1200\n"
            "   Form: MiniDisc (80mm)\n"
            "   Bidi is on\n"
            "   Output location: Kiosk\n"
            "   Cartridge: Color\n"
            "   Outer Margin: 15\n"
            "   Inner Diam: 230\n");
  EXPECT_EQ(queries.ProductText(), "Media Courier PLUS");
  // The extended read is switched on, then off again, as RAW command documents.
  ASSERT_EQ(printers.documents.size(), 2u);
  EXPECT_EQ(printers.documents[0].name, "Media Courier Command");
  // The last byte is the sum of the seven before it: 1B + 04 + 12 + 02 = 33, and 1B + 04 + 10 = 2F
  // in the second frame. The explicit length of 8 is needed because the zero bytes would otherwise
  // end the string early.
  EXPECT_EQ(printers.documents[0].bytes, std::string("\x1B\x04\x12\x02\x00\x00\x00\x33", 8));
  EXPECT_EQ(printers.documents[1].bytes, std::string("\x1B\x04\x10\x00\x00\x00\x00\x2F", 8));
}

TEST_F(RoboticInformationTest, UnreadableIdentityIsUnknownButTheRestIsWritten) {
  for (const bool goodSum : {false, true}) {
    FakePrinters local;
    local.Add("MC", "USB002", "Media Courier PLUS");
    // The first round returns an extended block with a wrong sum, the second an empty one. Both
    // must give the same question marks. The device mode is empty as well, hence the unknown
    // resolution.
    local.robots["MC"] = {PlusBlock(), goodSum ? "" : ExtendedBlock("0123456789", "d", false), ""};
    RoboticQueries robots(local);
    std::string report;
    robots.WriteRoboticInformation(false, report);
    EXPECT_NE(report.find("   Unit Serial Number ??????????\n   Date Manf ??????????\n"),
              std::string::npos);
    EXPECT_NE(report.find("   Picks: 98765\n"), std::string::npos);
    EXPECT_NE(report.find("   Resolution: Unknown\n"), std::string::npos);
    // The closing frame is sent whatever came of the read.
    EXPECT_EQ(local.documents.back().bytes[2], 0x10);
  }
}

TEST_F(RoboticInformationTest, SilentUnitIsNotConnectedAfterFiveTries) {
  printers.Add("Tondo", "USB003", "Media Courier DUO");
  // The letter is replaced after sealing, so the unit does return a block, but never an acceptable
  // one. Such a unit is treated like one that does not answer.
  printers.robots["Tondo"] = {NinetyBlock('B').replace(70, 1, "X"), "", ""};
  EXPECT_EQ(Robotic(),
            "Tondo on USB003 (Not Connected)\n"
            "   Driver Version (RAS): Not Installed\n"
            "   Driver Version (UI): Not Installed\n"
            "   Resolution: Unknown\n   Form: Unknown\n   Bidi is unknown\n"
            "   Output location: Unknown\n   Cartridge: Unknown\n   Outer Margin: Unknown\n"
            "   Inner Diam: Unknown\n");
  EXPECT_EQ(printers.statusReads, 5);
  // Pauses fall between tries and not after the last one: five reads, four pauses of 500 ms, 2000
  // ms in total.
  EXPECT_EQ(printers.pausedMs, 4 * 500);
  EXPECT_EQ(queries.ProductText(), "");
}

TEST_F(RoboticInformationTest, NinetyByteUnitsNameTheirConfiguration) {
  const std::pair<char, const char*> cases[] = {
      {'A', "No Drive (AutoPrinter)"}, {'B', "CD Unit"}, {'C', "DVD Unit"},
      {'D', "WIDE Unit"},              {'E', "Arkivon"}, {'Z', "Unknown Unit"}};
  for (const auto& [configuration, text] : cases) {
    // A fresh fake and fresh queries for each letter keep one unit's result out of the next.
    FakePrinters local;
    local.Add("W", "USB004", "Media Courier WIDE");
    local.robots["W"] = {NinetyBlock(configuration), "", ""};
    RoboticQueries robots(local);
    const auto unit = robots.QueryUnitReport("W", "Media Courier WIDE");
    ASSERT_TRUE(unit) << configuration;
    EXPECT_EQ(unit->unitType, text);
    EXPECT_EQ(unit->firmware, "1.05");
    EXPECT_EQ(unit->discsPrinted, 42u);
  }
}

TEST_F(RoboticInformationTest, LabelPrinterLinesAndOtherPrinters) {
  printers.Add("Label", "USB005", kLabelPrinterDriver);
  printers.robots["Label"] = {LabelBlock(), ExtendedBlock("5555555555", "2025-12-01"), ""};
  printers.Add("Office", "ipp://office", "HP LaserJet");
  // Unlike a Media Courier unit, the label printer gets no lines for resolution, form or margins.
  EXPECT_EQ(Robotic(),
            "Label on USB005\n"
            "   Driver Version (RAS): Not Installed\n"
            "   Driver Version (UI): Not Installed\n"
            "   Firmware Version: L7\n"
            "   Labels Printed: 555\n"
            "   Unit Serial Number 5555555555\n"
            "   Date Manf 2025-12-01\n"
            "   Logical ID 1: 0\n   Logical ID 2: 1\n   Align Needed 1: 2\n"
            "   Align Needed 2: 3\n   Align CMYK Horz: 4\n   Align CMYK Vert: 5\n"
            "   Align Bidi Black: 6\n   Align Bidi Near: 7\n   Align Bidi Far: 8\n"
            "   Align Skew: 9\n"
            "   TearOffMode (1=on): 1\n"
            "   StockType (1=other, 0=roll stock): 0\n"
            "   TOFMode (1=reflective, 0=thruhole): 1\n");
  // The label printer answers, so a unit counts as connected; no product.
  EXPECT_TRUE(queries.IsUnitConnected());
  EXPECT_EQ(queries.ProductText(), "");
  std::string others;
  queries.WriteOtherPrinters(others);
  // The label printer is listed here although it also has a robotic section. Two names and eight
  // empty lines fill the fixed height of ten lines.
  EXPECT_EQ(others, "Label on USB005\nOffice on ipp://office\n" + std::string(8, '\n'));
}

TEST_F(RoboticInformationTest, UnknownMediaCourierDriverIsAskedButListedNowhere) {
  printers.Add("Odd", "USB006", "Media Courier XL");
  // The name is close enough to keep the printer out of the other printers, yet matches no known
  // model, so neither list shows it.
  EXPECT_EQ(Robotic(), "");
  std::string others;
  queries.WriteOtherPrinters(others);
  EXPECT_EQ(others, std::string(10, '\n'));
  EXPECT_FALSE(queries.IsUnitConnected());
}

TEST_F(RoboticInformationTest, LaterAnsweringUnitGivesTheProduct) {
  printers.Add("A", "USB1", "Media Courier DUO");
  printers.robots["A"] = {NinetyBlock('B'), "", ""};
  printers.Add("B", "USB2", "Arkivon");
  printers.robots["B"] = {NinetyBlock('E'), "", ""};
  Robotic();
  // Both units answer, and the one queried last decides: "Arkivon" replaces the product of the DUO
  // before it.
  EXPECT_EQ(queries.ProductText(), "Arkivon");
}

TEST_F(RoboticInformationTest, ArrangerCustomersAndMissingListsWriteNothing) {
  printers.Add("A", "USB1", "Media Courier DUO");
  printers.robots["A"] = {NinetyBlock('B'), "", ""};
  std::string report;
  // With true as first argument the section is skipped before any unit is asked, which the count
  // of 0 status reads confirms.
  queries.WriteRoboticInformation(true, report);
  EXPECT_EQ(report, "");
  EXPECT_EQ(printers.statusReads, 0);
  // From here on the printer list cannot be obtained. That leaves the robotic section empty, but
  // the other printers still take up their ten lines.
  printers.listed = false;
  EXPECT_EQ(Robotic(), "");
  EXPECT_FALSE(queries.IsUnitConnected());
  std::string others;
  queries.WriteOtherPrinters(others);
  EXPECT_EQ(others, std::string(10, '\n'));
}

TEST_F(RoboticInformationTest, AtMostTenOtherPrinters) {
  for (int i = 0; i < 12; ++i) printers.Add("P" + std::to_string(i), "lpd", "Generic");
  std::string others;
  queries.WriteOtherPrinters(others);
  EXPECT_EQ(std::count(others.begin(), others.end(), '\n'), 10);
  // Ten names use up all the lines, so no empty padding line may follow.
  EXPECT_EQ(others.find("\n\n"), std::string::npos);
}

TEST(DriverSettingsTest, FormsAndTheirInnerDiameters) {
  FakePrinters printers;
  printers.Add("P", "USB", "Media Courier PLUS");
  // The status block is empty: driver settings are read without an answer from the unit.
  printers.robots["P"] = {"", "", PlusDeviceMode(1, 0)};
  RoboticQueries queries(printers);
  const auto settings = queries.ReadDriverSettings("P");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->form, 1);
  EXPECT_EQ(settings->innerDiameter, 180);
  // With no flag set the output location is 1, "Normal". The value 0 is not a location, as the
  // second half of this test shows.
  EXPECT_EQ(settings->outputLocation, 1);
  EXPECT_EQ(settings->bidirectional, 0);
  const std::string lines = DriverSettingsLines(settings);
  EXPECT_NE(lines.find("   Form: 116mm CD\n   Bidi is off\n   Output location: Normal\n"),
            std::string::npos);
  // Settings that exist but hold values outside the known ones print "Unknown" for the named
  // choices, while the margins are plain numbers and print 0. Without any settings the margins
  // read "Unknown" as well.
  DriverSettings odd;
  odd.resolution = 9;
  odd.form = -1;
  odd.bidirectional = 3;
  odd.outputLocation = 0;
  odd.cartridge = 7;
  EXPECT_EQ(DriverSettingsLines(odd),
            "   Resolution: Unknown\n   Form: Unknown\n   Bidi is unknown\n"
            "   Output location: Unknown\n   Cartridge: Unknown\n   Outer Margin: 0\n"
            "   Inner Diam: 0\n");
}

TEST(DriverVersionsTest, ThePlainUnitUsesTheOlderDriverFolder) {
  FakePrinters printers;
  RoboticQueries queries(printers);
  std::vector<std::string> asked;
  queries.SetVersionReader([&](const std::string& path) -> std::optional<std::string> {
    asked.push_back(path);
    return "1.0.0.0";
  });
  EXPECT_EQ(queries.GetDriverVersions("Media Courier").first, "1.0.0.0");
  EXPECT_EQ(queries.GetDriverVersions("Generic"), std::make_pair(std::string("?.?"), std::string("?.?")));
  // The list holds the two paths of the plain unit, RAS driver first, then UI. "Generic" added
  // nothing to it: an unknown driver gets "?.?" without any file being looked up.
  EXPECT_EQ(asked, (std::vector<std::string>{"/drivers/2/tondo_d.so", "/drivers/2/tondo_u.so"}));
}

}  // namespace
}  // namespace velto::report
