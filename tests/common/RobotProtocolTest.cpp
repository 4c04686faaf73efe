/*
 * Checks the byte formats exchanged with the disc robot: eight-byte command frames, print engine
 * messages, status blocks of three sizes and the longer block holding the unit's identity. Most
 * tests build a good sample, then alter a byte, a length or a checksum and expect a refusal.
 * SampleBlock supplies sealed status blocks and MakeExtendedBlock the identity blocks. After a
 * covered byte changes, the checksum must be set again, or the check fails for that reason alone.
 */
#include "common/RobotProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto::robot {
namespace {

// Takes numbers so that frames can be written with zero bytes and values above 0x7F, which a plain
// string literal would cut short or make hard to read.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// Makes a string of the frame, the form IsCommandFrame takes and the expected bytes have.
std::string FrameBytes(const CommandFrame& frame) { return std::string(frame.begin(), frame.end()); }

struct FrameCase {
  std::uint8_t lead, opcode, p1;
  std::string expected;
};

// The last byte is the sum of the seven before it, cut to eight bits. For kOpExtendedReadStart
// with parameter 2 that is 1B + 04 + 12 + 02 = 33, all in hexadecimal.
TEST(RobotFrame, BuildsTheKnownFramesWithTheirSums) {
  const std::vector<FrameCase> cases = {
      {kWireLead, kOpClearError, 0, Bytes({0x1B, 0x04, 0x09, 0, 0, 0, 0, 0x28})},
      {kWireLead, kOpExtendedReadStart, 2, Bytes({0x1B, 0x04, 0x12, 0x02, 0, 0, 0, 0x33})},
      {kWireLead, kOpExtendedReadEnd, 0, Bytes({0x1B, 0x04, 0x10, 0, 0, 0, 0, 0x2F})},
      {kWireLead, kChangeCartridge, 0, Bytes({0x1B, 0x04, 0x95, 0, 0, 0, 0, 0xB4})},
      {kWireLead, kOpCartridgeCheck, 0, Bytes({0x1B, 0x04, 0x11, 0, 0, 0, 0, 0x30})},
      {kWireLead, kOpAccessoryNotice, 0, Bytes({0x1B, 0x04, 0x0C, 0, 0, 0, 0, 0x2B})},
      // An accessory frame keeps the lead 0xFF but is summed with 0x1B.
      {kAccessoryLead, kMoveLeftBinToPrinter, 0, Bytes({0xFF, 0x04, 0x81, 0, 0, 0, 0, 0xA0})},
  };
  for (const FrameCase& c : cases) {
    const CommandFrame frame = MakeFrame(c.opcode, c.p1, 0, 0, 0, c.lead);
    EXPECT_EQ(FrameBytes(frame), c.expected) << int(c.opcode);
    // WireFrame puts the lead 1B in place of FF. The accessory frame passes without a new sum
    // because its sum was taken with 1B from the start: 1B + 04 + 81 = A0.
    EXPECT_EQ(IsCommandFrame(FrameBytes(WireFrame(frame))), true) << int(c.opcode);
  }
  EXPECT_EQ(FrameBytes(WireFrame(MakeFrame(0x81, 0, 0, 0, 0, kAccessoryLead))),
            Bytes({0x1B, 0x04, 0x81, 0, 0, 0, 0, 0xA0}));
}

TEST(RobotFrame, RefusesWhatIsNoCommand) {
  const std::string good = Bytes({0x1B, 0x04, 0x09, 0, 0, 0, 0, 0x28});
  EXPECT_TRUE(IsCommandFrame(good));
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    // Flipping one bit in any position must be noticed, whether it hits the lead, the second byte,
    // a parameter or the sum itself.
    bad[i] = static_cast<char>(bad[i] ^ 0x40);
    EXPECT_FALSE(IsCommandFrame(bad)) << "byte " << i;
  }
  // The length must be exactly eight, so one byte less and one byte more are both refused.
  EXPECT_FALSE(IsCommandFrame(good.substr(0, 7)));
  EXPECT_FALSE(IsCommandFrame(good + '\0'));
}

TEST(RobotFrame, TellsCarriageHomeAndPrintEngineMessagesApart) {
  const std::string home = CarriageHomeSequence();
  // The fifth byte of the frame tells how many bytes follow it, here 8. The carriage home sequence
  // and a print engine message share this first frame and differ only in what follows: 1B 33 for
  // home, A5 for the message.
  EXPECT_EQ(home, Bytes({0x1B, 0x04, 0x01, 0x00, 0x08, 0, 0, 0x28, 0x1B, 0x33, 0, 0, 0, 0, 0, 0x33}));
  EXPECT_TRUE(IsCarriageHomeSequence(home));
  const std::string request =
      Bytes({0x1B, 0x04, 0x01, 0x00, 0x08, 0, 0, 0x28, 0xA5, 0, 0x05, 0x50, 0xE0, 0x81, 0, 0xFF});
  EXPECT_FALSE(IsCarriageHomeSequence(request));
  ASSERT_TRUE(PrintEngineMessage(request).has_value());
  EXPECT_EQ(PrintEngineMessage(request)->size(), 8u);
  const std::string aligned = Bytes({0x1B, 0x04, 0x01, 0x00, 0x0E, 0x00, 0x00, 0x2E, 0xA5, 0x00, 0x0B,
                                     0x40, 0xE0, 0x81, 0x00, 0x01, 0x00, 0x01, 0x01, 0x02, 0x01, 0x00});
  // The fifth byte is 0E, so 14 bytes follow the frame and the whole is 22 long. Cut to 20, only
  // 12 of them are left and no message is returned.
  EXPECT_EQ(PrintEngineMessage(aligned)->size(), 14u);
  EXPECT_FALSE(PrintEngineMessage(aligned.substr(0, 20)).has_value());  // n bytes must follow
  EXPECT_FALSE(PrintEngineMessage(FrameBytes(MakeFrame(kOpReset))).has_value());
}

// Some opcodes depend on the model: 9C is TO_SHIP with two recorders and unknown otherwise.
// Unknown opcodes are shown in decimal, so 0x89 gives 137.
TEST(RobotCommandName, NamesOpcodesByFamily) {
  struct Case {
    int opcode;
    bool twoRecorders;
    const char* name;
  };
  const Case cases[] = {
      {0, true, "NULL"},
      {0x80, true, "MOVE_LEFT_BIN_TO_RECORDER"},
      {0x8C, false, "MOVE_PRINTER_TO_REJECT"},
      {0x89, true, "UNKNOWN (137)"},
      {0x9A, false, "QUICK_PICK"},
      {0x9B, false, "DO_HOVER"},
      {0x9C, false, "UNKNOWN (156)"},
      {0x9C, true, "TO_SHIP"},
      {0xA7, true, "RIGHT_BIN_TO_REC_B_SPECIAL"},
      {0xA8, true, "UNKNOWN (168)"},
      {0x05, true, "UNKNOWN (5)"},
      {0x1A0, true, "BOTTOMRECORDER_TO_RIGHTBIN"},  // the low byte names it
  };
  for (const Case& c : cases) EXPECT_EQ(CommandName(c.opcode, c.twoRecorders), c.name) << c.opcode;
}

// An opcode that is not a move between two known places gives no value, so callers must test the
// result before using it.
TEST(RobotCommandName, KnowsThePlacesOfMoves) {
  EXPECT_EQ(PlacesOfMove(0x83), (MovePlaces{kPlaceRightBin, kPlaceRecorder}));
  EXPECT_EQ(PlacesOfMove(0x8C), (MovePlaces{kPlacePrinter, kPlaceReject}));
  EXPECT_EQ(PlacesOfMove(0x98), (MovePlaces{kPlacePrinter, kPlaceRecorder}));
  EXPECT_FALSE(PlacesOfMove(0x8D).has_value());
  EXPECT_FALSE(PlacesOfMove(0x9D).has_value());
}

// A block of a size with recognisable fields, sealed.
std::string SampleBlock(std::size_t size, char status = kUnitIdle) {
  // The layout gives the offset of each field for this block size. It is used unchecked, so size
  // must be one of the three known ones.
  const StatusLayout* layout = LayoutForSize(size);
  std::string block(size, '\0');
  block[layout->cartridge] = 3;
  block[layout->inkLow] = static_cast<char>(0x82);
  // Counters are four bytes with the highest first. Counter i gets i + 1 in its last byte, so
  // counter 5 reads as 6, and the 0x12 set next makes counter 0 read as 0x12000001.
  for (int i = 0; i < kStatusCounters; ++i) block[layout->counters + 4 * i + 3] = static_cast<char>(i + 1);
  block[layout->counters] = 0x12;  // high byte of the first counter
  block[layout->firmwareSub] = 7;
  std::string text = "FW 1.23";
  // No end mark is copied; the zero bytes the block was filled with end the text.
  block.replace(layout->firmwareText, text.size(), text);
  block[layout->configuration] = 'C';
  block[layout->lastOpcode] = static_cast<char>(0x83);
  block[layout->error] = 0x24;
  block[layout->status] = status;
  block[layout->printerTray] = kTrayInDisc;
  block[layout->picker] = kPickerEmpty;
  // A negative offset means that this block size has no such field.
  if (layout->rMark >= 0) block[layout->rMark] = 'R';
  if (layout->alignment >= 0)
    for (int i = 0; i < kAlignmentBytes; ++i) block[layout->alignment + i] = static_cast<char>(40 + i);
  if (layout->engineFirmware >= 0) block[layout->engineFirmware] = 1;
  // Must come last, because the checksum covers the fields filled in above.
  SealStatusBlock(block);
  return block;
}

TEST(RobotStatusBlock, ThreeSizesCheckAndDecode) {
  struct Case {
    std::size_t size;
    int statusAt, checksumAt, kind;
  };
  const Case cases[] = {{77, 64, 75, kStatusKindPlain},
                        {90, 70, 88, kStatusKindDuo},
                        {100, 65, 98, kStatusKindPlusR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string block = SampleBlock(c.size);
    ASSERT_TRUE(IsValidStatusBlock(block));
    EXPECT_EQ(block[c.statusAt], kUnitIdle);
    // Byte 1 holds the block size less 2, which is 75 for a block of 77 bytes.
    EXPECT_EQ(static_cast<std::uint8_t>(block[1]), c.size - 2);
    // The error byte, last opcode and configuration stand just before the status.
    EXPECT_EQ(block[c.statusAt - 1], 0x24);
    EXPECT_EQ(static_cast<std::uint8_t>(block[c.statusAt - 2]), 0x83);
    EXPECT_EQ(block[c.statusAt - 3], 'C');

    const RoboStatus status = DecodeRoboStatus(block);
    EXPECT_EQ(status[kRsKind], c.kind);
    EXPECT_EQ(status[kRsCartridge], 3);
    EXPECT_EQ(status[kRsInkLow], 0x82);
    EXPECT_EQ(RoboStatusCounter(status, 0), 0x12000001u);
    EXPECT_EQ(RoboStatusCounter(status, 5), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&status[kRsFirmwareText])), "FW 1.23");
    EXPECT_EQ(status[kRsFirmwareSub], 7);
    EXPECT_EQ(status[kRsConfiguration], 'C');
    EXPECT_EQ(status[kRsLastOpcode], 0x83);
    EXPECT_EQ(status[kRsError], 0x24);
    EXPECT_EQ(status[kRsStatus], kUnitIdle);
    EXPECT_EQ(status[kRsPrinterTray], kTrayInDisc);
    EXPECT_EQ(status[kRsPicker], kPickerEmpty);
    // Only the 100-byte block carries alignment and engine firmware; decoding the smaller ones
    // leaves these entries 0.
    EXPECT_EQ(status[kRsAlignment], c.size == 100 ? 40 : 0);
    EXPECT_EQ(status[kRsEngineFirmware], c.size == 100 ? 1 : 0);
  }
}

// Each refusal has a single cause: one flipped bit in the sum, an end mark of 05 instead of 04, a
// status letter outside the known ones, or a missing last byte.
TEST(RobotStatusBlock, RefusesBadSumsMarkersSizesAndStatus) {
  for (std::size_t size : {77u, 90u, 100u}) {
    SCOPED_TRACE(size);
    const std::string good = SampleBlock(size);
    std::string badSum = good;
    badSum[LayoutForSize(size)->checksum] ^= 1;
    EXPECT_FALSE(IsValidStatusBlock(badSum));
    std::string badEnd = good;
    badEnd.back() = 0x05;
    EXPECT_FALSE(IsValidStatusBlock(badEnd));
    // SampleBlock seals this block too, so its sum is right and only the unknown status makes it
    // fail.
    EXPECT_FALSE(IsValidStatusBlock(SampleBlock(size, 'X')));
    EXPECT_TRUE(IsValidStatusBlock(SampleBlock(size, kUnitBusy)));
    EXPECT_TRUE(IsValidStatusBlock(SampleBlock(size, kUnitCoverOpen)));
    EXPECT_FALSE(IsValidStatusBlock(good.substr(0, size - 1)));
  }
  // Far too short for any layout, so it must be refused before the fields are looked up.
  EXPECT_FALSE(IsValidStatusBlock(std::string(1, '\0')));
}

TEST(RobotStatusBlock, TheSumOfAPlainBlockSkipsNothingButItsFrame) {
  // A 77-byte block sums bytes 1 to 74; byte 66 (the picker) is inside the
  // sum like any other, and no byte past 74 counts.
  std::string block = SampleBlock(77);
  // Changing the picker without sealing leaves the old sum, which proves that byte 66 is counted.
  // Sealing again makes the block valid.
  block[66] = kPickerHolds;
  EXPECT_FALSE(IsValidStatusBlock(block));
  SealStatusBlock(block);
  EXPECT_TRUE(IsValidStatusBlock(block));
}

// Fields move to their duo offsets, the status for example from 64 to 70, so code written for the
// duo layout can read a plain block.
TEST(RobotStatusBlock, WidensAPlainBlockIntoTheDuoLayout) {
  const std::string plain = SampleBlock(77);
  const std::string wide = WidenToDuoLayout(plain);
  ASSERT_EQ(wide.size(), 90u);
  const StatusLayout* duo = LayoutForSize(90);
  EXPECT_EQ(wide[duo->status], kUnitIdle);
  EXPECT_EQ(wide[duo->error], 0x24);
  EXPECT_EQ(wide[duo->configuration], 'C');
  EXPECT_EQ(wide.substr(duo->firmwareText, 7), "FW 1.23");
  EXPECT_EQ(wide[41], 0);
  // The checksum byte is carried over from the plain block as it was.
  EXPECT_EQ(wide[88], plain[75]);
  EXPECT_EQ(wide[89], 0x04);
  // A block already in the duo size comes back unchanged, while a 100-byte block cannot be widened
  // and gives an empty string.
  EXPECT_EQ(WidenToDuoLayout(SampleBlock(90)), SampleBlock(90));
  EXPECT_TRUE(WidenToDuoLayout(SampleBlock(100)).empty());
}

TEST(RobotExtendedBlock, CarriesTheIdentity) {
  const std::string block = MakeExtendedBlock({"2026-03-09", "MCP0417731", "REV-B"});
  ASSERT_EQ(block.size(), kExtendedBlockSize);
  // Bytes 1 and 2 hold the length L, highest byte first: 01 0D is 256 + 13 = 269. The sum runs
  // over bytes 1 to L - 1, its result is in byte 269 and the end mark in byte 270.
  EXPECT_EQ(static_cast<std::uint8_t>(block[1]) * 256 + static_cast<std::uint8_t>(block[2]), 269);
  EXPECT_TRUE(IsValidExtendedBlock(block));
  const auto identity = ReadUnitIdentity(block);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->date, "2026-03-09");
  EXPECT_EQ(identity->serial, "MCP0417731");
  EXPECT_EQ(identity->third, "REV-B");
}

TEST(RobotExtendedBlock, RefusesWhatItMustRefuse) {
  const std::string good = MakeExtendedBlock({"2026-03-09", "MCP0417731", ""});
  // L = 270 would sum the checksum byte itself: refused whatever byte 269 says.
  for (int length : {270, 271}) {
    std::string longer = good;
    longer[1] = static_cast<char>(length >> 8);
    longer[2] = static_cast<char>(length & 0xFF);
    unsigned sum = 0;
    // Stops before byte 269 for both lengths, so the checksum's own place is never added to the
    // sum it will hold.
    for (int i = 1; i < length && i < 269; ++i) sum += static_cast<std::uint8_t>(longer[i]);
    longer[269] = static_cast<char>(sum);
    EXPECT_FALSE(IsValidExtendedBlock(longer)) << length;
  }
  std::string badSum = good;
  badSum[269] ^= 1;
  EXPECT_FALSE(IsValidExtendedBlock(badSum));
  std::string badEnd = good;
  badEnd[270] = 0;
  EXPECT_FALSE(IsValidExtendedBlock(badEnd));
  EXPECT_FALSE(IsValidExtendedBlock(good.substr(0, 270)));
  // A shorter L sums fewer bytes.
  std::string shorter(kExtendedBlockSize, '\0');
  // Byte 0 is outside the sum, so its 1 is missing from the 17. The length 10 is in byte 2 and
  // counts itself.
  shorter[0] = 1;
  shorter[2] = 10;
  shorter[5] = 7;
  shorter[269] = 17;  // bytes 1..9: 10 + 7
  shorter[270] = 4;
  EXPECT_TRUE(IsValidExtendedBlock(shorter));
  // A broken inner region leaves the identity absent, though the block is good.
  std::string inner = good;
  // Both flips must move the sum the same way for the outer check to pass, which holds only while
  // byte 20 and byte 269 have equal lowest bits. Changing the sample identity can upset that.
  inner[20] ^= 1;
  inner[269] ^= 1;
  EXPECT_TRUE(IsValidExtendedBlock(inner));
  EXPECT_FALSE(ReadUnitIdentity(inner).has_value());
}

// Cartridge and ink use come back from all three formats. The capacities come back only from the
// two duo formats and read as 0 from the two-recorder one.
TEST(RobotPrintImage, InkDataRoundTripsInEachFormat) {
  const PrintInk ink{3, {1200, 3400, 560000, 70000}, 400000000, 310000000};
  struct Case {
    PrnFormat format;
    bool capacities;
  };
  for (const Case& c : {Case{PrnFormat::kTwoRecorder, false}, Case{PrnFormat::kDuo, true},
                        Case{PrnFormat::kDuoShort, true}}) {
    const std::string image = MakePrintImage(c.format, ink, 100);
    const auto read = ReadPrintInk(image);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->cartridge, 3);
    EXPECT_EQ(read->use, ink.use);
    EXPECT_EQ(read->colourCapacity, c.capacities ? ink.colourCapacity : 0u);
  }
  const std::string image = MakePrintImage(PrnFormat::kTwoRecorder, ink);
  EXPECT_EQ(image.substr(0, 3), Bytes({0x1B, 0x08, 0x0E}));
  // The trailer begins 24 bytes before the end and repeats the first two bytes of the image.
  EXPECT_EQ(image.substr(image.size() - 24, 2), Bytes({0x1B, 0x08}));
  std::string noTrailer = image;
  // Wiping the first byte of that mark makes the ink unreadable, although the header is still
  // whole.
  noTrailer[noTrailer.size() - 24] = 0;
  EXPECT_FALSE(ReadPrintInk(noTrailer).has_value());
  EXPECT_FALSE(ReadPrintInk("not a print image at all, just text").has_value());
}

}  // namespace
}  // namespace velto::robot
