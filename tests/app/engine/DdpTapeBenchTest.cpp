// A DDP master written to the bench's DLT tape unit and read back with
// benchctl: the labels and blocks field by field, the image's bytes, where
// the filemarks lie, and what each refusal leaves on the tape.

#include "app/engine/DdpTape.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/engine/JobHooks.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineStart.h"
#include "common/Clock.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/DefaultBench.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// Writes DDP masters with WriteDdpTape to the bench's tape unit and inspects the result through
// benchctl, so the checks do not rely on the code that wrote the tape. Image makes the source
// file, Write sends it, Blocks gives the order of blocks and filemarks, and TapeFiles gives the
// contents between the filemarks. The tests share the shape of a full tape through TapeLayout.
// Faults and tape settings are also made through benchctl and stay in force until they are cleared
// or set back.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// benchctl takes its arguments as text, so the unit number is kept as a string.
const std::string kTape = std::to_string(bench::kDefaultTapeUnit);

class DdpTapeTest : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1);
    std::string error;
    ASSERT_TRUE(engine_.Load(std::string(), &error)) << error;
    EngineStartHost host;
    host.debugMode = true;
    host.letEventsRun = [](int) {};
    ASSERT_TRUE(InitEngineAndScanBuses(engine_, Drives(), false, host));
    JobExecutionHooks().engine = [this] { return &engine_; };
    // A fixed date makes the labels predictable. The last day of a leap year gives day number 366,
    // the highest there is.
    host_.today = [] { return QDate(2008, 12, 31); };
  }
  void TearDown() override {
    EndEngine(engine_, Drives());
    JobTablesTest::TearDown();
    ::unsetenv("VELTODVD_BENCH");
  }

  // An image whose every sector names itself.
  std::string Image(int sectors, int extraBytes = 0) {
    // The name depends on the sector count alone, so a second call with the same count writes the
    // same file again.
    const std::string path = folder_.File("image-" + std::to_string(sectors) + ".iso");
    std::ofstream file(path, std::ios::binary);
    std::string sector(2048, '\0');
    for (int i = 0; i < sectors; ++i) {
      // Each sector starts 7 further on in a cycle of 251 values: sector 0 with 0, sector 1 with
      // 7. As 251 is prime, the start repeats only after 251 sectors, so sectors that were swapped
      // or dropped show up when the bytes are compared.
      for (int j = 0; j < 2048; ++j) sector[j] = static_cast<char>((i * 7 + j) % 251);
      file.write(sector.data(), sector.size());
    }
    file << std::string(static_cast<std::size_t>(extraBytes), 'x');
    return path;
  }

  // Puts the bench folder in front of the arguments and returns what the command printed. A
  // failing command is reported here with its error text, so callers need not check for it.
  std::string Benchctl(std::vector<std::string> args) {
    std::ostringstream out, err;
    args.insert(args.begin(), {"--bench", folder_.File("bench")});
    EXPECT_EQ(bench::RunBenchCtl(args, out, err), 0) << err.str();
    return out.str();
  }

  // The tape's block list, one letter a record: 'F' filemark, 'B' block.
  std::string Blocks() {
    std::istringstream lines(Benchctl({"tape", kTape, "blocks"}));
    std::string line, kinds;
    while (std::getline(lines, line)) kinds += line.find("filemark") != std::string::npos ? 'F' : 'B';
    return kinds;
  }

  // The export prints the path of one file per line. They are read in that order, so element 0 is
  // the first file on the tape.
  std::vector<std::string> TapeFiles() {
    std::vector<std::string> files;
    std::istringstream lines(Benchctl({"tape", kTape, "export", folder_.File("export")}));
    for (std::string line; std::getline(lines, line);) {
      std::ifstream file(line, std::ios::binary);
      files.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return files;
  }

  bool Write(const std::string& image) {
    return WriteDdpTape(host_, bench::kDefaultTapeUnit, image);
  }

  testing::TempFolder folder_;
  qz::QzEngineClient engine_;
  DdpTapeHost host_;
};

// The blocks of a tape written with `dataBlocks` image blocks.
std::string TapeLayout(int dataBlocks) {
  // Labels, then the identifier block with two map entries, then end labels, followed by header,
  // data and end labels for the control file and the image. The parts before the image blocks add
  // up to 4 + 4 + 3 + 3 + 2 + 3 + 3 = 22 records, the number other tests cut at. The last F is the
  // second closing filemark.
  return "BBBF" "BBBF" "BBF" "BBF" "BF" "BBF" "BBF" + std::string(dataBlocks, 'B') + "F" "BBF" "F";
}

TEST_F(DdpTapeTest, TheTapeUnitIsFoundAndDescribed) {
  std::int32_t unit = -1;
  std::string description;
  ASSERT_TRUE(FindTapeUnit(unit, description));
  EXPECT_EQ(unit, bench::kDefaultTapeUnit);
  EXPECT_EQ(description.substr(0, description.find(" - ")).find("TAPERON"), 0u) << description;
  EXPECT_NE(description.find(" - Host:2 ID:4"), std::string::npos) << description;
}

TEST_F(DdpTapeTest, ATrackImageOf4001SectorsBecomesThreeLabelledTapeFiles) {
  const std::string image = Image(4001);
  ASSERT_TRUE(Write(image));
  // A tape block holds 16 sectors of 2048 bytes, 32768 in all. 4001 / 16 leaves a remainder of 1,
  // so 251 blocks are needed, and the map entry counts 251 * 16 = 4016 sectors.
  EXPECT_EQ(Blocks(), TapeLayout(251));
  const std::vector<std::string> files = TapeFiles();
  // The layout has ten filemarks. The tenth follows the ninth directly, which gives an empty tenth
  // file.
  ASSERT_EQ(files.size(), 10u);

  struct Field {
    int file;  // tape file, from 1
    int at;    // byte, from 1 as the label tables count
    std::string value;
  };
  // A leading 0, the year as 08 and the day of the year as 366.
  const std::string date = "008366";
  const Field fields[] = {
      // VOL1, HDR1 and HDR2 of DDPID
      {1, 1, "VOL1NOTSET "}, {1, 80, "4"}, {1, 12, std::string(68, ' ')},
      {1, 81, "HDR1DDPID            DVD   00010001000101"}, {1, 122, date + date + " 000000"},
      {1, 141, std::string(20, ' ')},
      {1, 161, "HDR2F0012800128"}, {1, 176, std::string(35, ' ') + "00" + std::string(28, ' ')},
      // DDPID and the map stream
      {2, 1, "DDP 2.00" + std::string(30, ' ')}, {2, 39, "UNKNOWN" + std::string(42, ' ')},
      {2, 88, "DV1010IB00" + std::string(31, ' ')},
      {2, 129, "VVVMD2        0000001600193924        DV00"},
      {2, 171, std::string(29, ' ') + "017CONTROL.DAT      " + std::string(37, ' ')},
      {2, 257, "VVVMD0        0000401600196608        DV00"},
      {2, 299, std::string(29, ' ') + "017MAIN.DAT         " + std::string(37, ' ')},
      // EOF1 and EOF2 of DDPID
      {3, 1, "EOF1DDPID            DVD   000100010001"}, {3, 54, " 000003"},
      {3, 81, "EOF2F0012800128"},
      // CONTROL.DAT
      {4, 1, "HDR1CONTROL.DAT      DVD   00010002000101" + date + date + " 000000"},
      {4, 81, "HDR2F3276802048"},
      {6, 1, "EOF1CONTROL.DAT      DVD   00010002000101" + date + date + " 000001"},
      {6, 81, "EOF2F3276802048"},
      // MAIN.DAT
      {7, 1, "HDR1MAIN.DAT         DVD   00010003000101" + date + date + " 000000"},
      {9, 1, "EOF1MAIN.DAT         DVD   00010003000101" + date + date + " 000251"},
      {9, 81, "EOF2F3276802048"},
  };
  for (const Field& field : fields) {
    // File and position both count from 1 in the table, so each is lowered by one here.
    const std::string& file = files[static_cast<std::size_t>(field.file - 1)];
    EXPECT_EQ(file.substr(static_cast<std::size_t>(field.at - 1), field.value.size()), field.value)
        << "tape file " << field.file << " at " << field.at;
  }
  for (const int labels : {1, 3, 4, 6, 7, 9})
    EXPECT_EQ(files[static_cast<std::size_t>(labels - 1)].size() % 80, 0u) << labels;
  EXPECT_EQ(files[1].size(), 3u * 128);

  const std::string& control = files[4];
  ASSERT_EQ(control.size(), 32768u);
  // 196607 + 4001 = 200608, which is 0x030FA0 in hexadecimal. The last four bytes hold it with the
  // highest byte first: 0, 3, 0x0F, 0xA0.
  const unsigned char head[12] = {1, 2, 1, 0, 0, 3, 0, 0, 0, 3, 0x0F, 0xA0};  // 196607 + 4001
  EXPECT_EQ(control.substr(0, 12), std::string(reinterpret_cast<const char*>(head), 12));
  EXPECT_EQ(control.find_first_not_of('\0', 12), std::string::npos);

  std::ifstream source(image, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  // The last block holds one sector of the image, so 15 sectors of zeros fill it up: 15 * 2048 =
  // 30720 bytes.
  EXPECT_EQ(files[7], bytes + std::string(30720, '\0')) << "the image and the last block's fill";
  EXPECT_TRUE(files[9].empty()) << "the two closing filemarks";
}

TEST_F(DdpTapeTest, TheBlockFieldsFollowTheImagesSize) {
  // The exact fit: 4000 / 16 = 250 without a remainder, so no block is added and the map entry
  // gives 4000 sectors.
  EXPECT_EQ(DdpImageBlocks(4000), 250);
  EXPECT_EQ(DdpMapEntry(2, 250).substr(14, 8), "00004000");
  EXPECT_EQ(DdpControlBlock(4000)[10], 0x0F);
  EXPECT_EQ(DdpControlBlock(4000)[11], 0x9F);  // 200607
  EXPECT_EQ(DdpLabelDate(QDate(2008, 12, 31)), "008366");
  // A day number below 100 is filled up with zeros, so the field keeps its six characters.
  EXPECT_EQ(DdpLabelDate(QDate(2026, 1, 5)), "026005");
  for (const std::string& block : {Vol1Label(), Label1(false, MainFile, "000001", 0),
                                   Label1(true, DdpIdFile, "000001", 3), Label2(true, ControlFile)})
    EXPECT_EQ(block.size(), 80u) << block;
  EXPECT_EQ(DdpIdBlock().size(), 128u);
  EXPECT_EQ(DdpMapEntry(1, 9).size(), 128u);
}

// The first write gives the tape contents that could be lost. After the refusal the block list
// must be unchanged, and with the density set back the same unit takes the image again.
TEST_F(DdpTapeTest, ATapeOfTheWrongTypeIsRefusedAndKeepsItsContents) {
  ASSERT_TRUE(Write(Image(40)));
  const std::string before = Blocks();
  Benchctl({"set", kTape, "tape.density=26"});
  {
    testing::ScriptedAnswers answers;
    answers.ExpectMessage("Ongeldig type tape.", 0);
    EXPECT_FALSE(Write(Image(40)));
  }
  EXPECT_EQ(Blocks(), before);
  Benchctl({"set", kTape, "tape.density=25"});
  EXPECT_TRUE(Write(Image(40)));
}

TEST_F(DdpTapeTest, RefusalsAndFailuresTable) {
  struct Case {
    const char* what;
    std::vector<std::string> fault;  // benchctl fault arguments after the unit
    std::vector<std::string> messages;
    std::string tapeAfter;  // the block list; "*" for any
  };
  const Case cases[] = {
      {"missing tape", {"no-tape"}, {"Het station DLT is niet gereed."}, ""},
      {"write-protected tape",
       {"write-protected"},
       {"Fout -10 in Qz-engine.", "Fout tijdens schrijven naar tape."},
       ""},
      {"end of the medium in the image",
       {"end-of-medium", "--sector", "100"},
       {"Fout -10 in Qz-engine.", "Fout tijdens schrijven naar tape."},
       TapeLayout(0).substr(0, 22) + std::string(78, 'B')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts on a new tape, so the block list afterwards shows what this case alone
    // wrote.
    Benchctl({"tape", kTape, "new"});
    std::vector<std::string> fault = {"fault", kTape};
    fault.insert(fault.end(), c.fault.begin(), c.fault.end());
    Benchctl(fault);
    {
      testing::ScriptedAnswers answers;
      // The unit that is not ready is asked about once more, then given up.
      for (const std::string& message : c.messages) answers.ExpectMessage(message, 1);
      EXPECT_FALSE(Write(Image(4001)));
    }
    // For the end of the medium, 22 records come before the image and 78 image blocks follow, 100
    // in all, the position the fault was set to. No filemark or end label is written after the
    // failure.
    EXPECT_EQ(Blocks(), c.tapeAfter);
    // Faults stay on the unit, so they are cleared before the next case sets its own.
    Benchctl({"clear-faults", kTape});
  }
}

TEST_F(DdpTapeTest, AnImageThatIsNoWholeNumberOfSectorsIsRefusedBeforeAnyTapeCommand) {
  Benchctl({"fault", kTape, "no-tape"});  // a command would be answered "not ready"
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Het bestand '" + folder_.File("image-1464.iso") + "' is ongeldig", 0);
  // 1464 * 2048 + 1728 = 3,000,000 bytes, which leaves a part of a sector at the end.
  EXPECT_FALSE(Write(Image(1464, 1728)));  // 3,000,000 bytes
}

TEST_F(DdpTapeTest, CancellingStopsAfterTheCurrentBlockWithoutAMessage) {
  int asked = 0;
  // The first five questions are answered with no and the sixth with yes, which leaves five image
  // blocks after the 22 leading records. No filemark follows them.
  host_.cancelled = [&asked] { return ++asked > 5; };
  EXPECT_FALSE(Write(Image(4001)));
  EXPECT_EQ(Blocks(), TapeLayout(0).substr(0, 22) + "BBBBB");
}

}  // namespace
}  // namespace velto
