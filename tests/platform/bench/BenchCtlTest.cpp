/*
 * Runs bench command lines in-process through RunBenchCtl and checks the exit code, the text
 * printed and the bench state left behind. SetUp names a bench folder inside a temporary folder
 * through VELTODVD_BENCH, and a Bench opened on the same folder reads the saved result back.
 * Commands, direct state edits and robot messages thus meet only in that folder, so the variable
 * has to be set before the first of them. Later commands often build on what earlier ones in the
 * same test left, such as a disc id cut from the printed text. The last test also replaces the
 * process-wide clock and time scale.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "TempFolder.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/DiscLayout.h"
#include "platform/bench/ImageFile.h"
#include "platform/bench/RobotPrinter.h"
#include "platform/bench/RobotUnit.h"
#include "common/RobotPrintImage.h"

namespace velto::bench {
namespace {

class BenchCtlTest : public ::testing::Test {
protected:
  void SetUp() override { ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1); }
  void TearDown() override { ::unsetenv("VELTODVD_BENCH"); }

  // Both streams are emptied first, so out_ and err_ hold the text of the latest command only. A
  // disc id or message needed later has to be copied out before the next Run.
  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return RunBenchCtl(args, out_, err_);
  }

  // Copies the state out from inside Update, so the caller gets a snapshot: it has to be taken
  // again after each command. Update also lets moves and prints whose time is up take effect,
  // which the printed picture test relies on.
  BenchState State() {
    BenchState copy;
    Bench(folder_.File("bench")).Update([&](BenchState& state) { copy = state; });
    return copy;
  }

  velto::testing::TempFolder folder_;
  std::ostringstream out_, err_;
};

TEST_F(BenchCtlTest, ListShowsUnitsDiscsAndBins) {
  ASSERT_EQ(Run({"list"}), 0);
  const std::string text = out_.str();
  for (const char* expected : {"1001", "D:", "LUMIRA DVD-ROM LD-1648 1.20", "OPTIVEX DVR-2216A",
                               "robot: Media Courier", "sample data CD", "right: 50 discs"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  ASSERT_EQ(Run({"list", "--all"}), 0);
  EXPECT_NE(out_.str().find("bin Media Courier PLUS/right"), std::string::npos);
}

TEST_F(BenchCtlTest, DiscsMoveBetweenUnitsAndTheShelf) {
  ASSERT_EQ(Run({"blank", "--media", "cd-rw", "--code", "972450"}), 0);
  // The command's output starts with the new disc's id, five characters such as D0001.
  const std::string id = out_.str().substr(0, 5);
  ASSERT_EQ(Run({"insert", "F:", id}), 0);
  BenchState state = State();
  EXPECT_EQ(FindUnit(state, 1003)->tray.disc, id);
  // The six digits are read as three pairs, one to a byte: 97, 24 and 50 give 6356992 + 6144 + 50
  // = 6363186.
  EXPECT_EQ(FindDisc(state, id)->mediaCode, 97 * 65536 + 24 * 256 + 50);
  EXPECT_EQ(FindDisc(state, id)->speedLimit, 10);
  // A unit can be named by letter, by position or by number: F: is 1003, #2 is 1002. Inserting a
  // disc that lies in another tray takes it out there, so it is never in two units at once.
  ASSERT_EQ(Run({"insert", "#2", id}), 0);
  state = State();
  EXPECT_TRUE(FindUnit(state, 1003)->tray.disc.empty());
  EXPECT_EQ(FindUnit(state, 1002)->tray.disc, id);
  ASSERT_EQ(Run({"remove", "1002"}), 0);
  EXPECT_EQ(DiscLocation(State(), id), "shelf");
  ASSERT_EQ(Run({"show", id}), 0);
  EXPECT_NE(out_.str().find("CD-RW blank"), std::string::npos) << out_.str();
}

// The size of the first track file under the bench's folder for new discs.
std::uintmax_t PreparedTrackBytes(const std::string& bench) {
  // With the error code overload a missing incoming folder gives an empty walk instead of an
  // exception, so the function answers 0 before the command has made anything.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(bench + "/incoming", ignored))
    if (entry.path().filename() == "t01.dat") return std::filesystem::file_size(entry.path(), ignored);
  return 0;
}

TEST_F(BenchCtlTest, ANewDiscsDataIsWrittenWithoutHoldingTheBenchsLock) {
  const std::string bench = folder_.File("bench");
  // Makes the default bench while the lock is still free; otherwise the sample command would first
  // have to make it and would wait for the lock before writing any data.
  ASSERT_EQ(Run({"list"}), 0);
  constexpr int kSectors = 3000;
  std::thread shell;
  {
    // Stands in for another process at work on the bench. It is checked before the thread starts,
    // because an assertion that returned with the thread running would destroy a joinable
    // std::thread and end the whole program.
    ScopedFileLock held(Bench(bench).StatePath());
    ASSERT_TRUE(held.Locked());
    shell = std::thread([&] { Run({"sample", "data-dvd", "--sectors", std::to_string(kSectors)}); });
    // The whole disc is written while another process holds the lock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // Waits for all 3000 * 2048 = 6144000 bytes. The two-minute limit turns a command that waits
    // for the lock before writing into a failed check instead of an endless loop.
    while (PreparedTrackBytes(bench) < kSectors * 2048u && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(PreparedTrackBytes(bench), kSectors * 2048u);
    EXPECT_TRUE(out_.str().empty()) << "nothing is registered before the lock is free";
  }
  // The join comes after the block that holds the lock: the command needs the lock to register its
  // disc, so joining inside the block would wait forever.
  shell.join();
  const std::string id = out_.str().substr(0, 5);
  const BenchState state = State();
  ASSERT_NE(FindDisc(state, id), nullptr) << out_.str() << err_.str();
  EXPECT_EQ(FindDisc(state, id)->tracks.at(0).length, kSectors);
  // Once registered, the track lies in the disc's own folder at its full size and no track file is
  // left under incoming.
  EXPECT_EQ(std::filesystem::file_size(bench + "/discs/" + id + "/t01.dat"), kSectors * 2048u);
  EXPECT_EQ(PreparedTrackBytes(bench), 0u);

  // A refused command leaves no data behind.
  EXPECT_EQ(Run({"sample", "data-dvd", "Q:"}), 1);
  // is_empty throws when the folder does not exist, so this also requires incoming itself to be
  // there still.
  EXPECT_TRUE(std::filesystem::is_empty(bench + "/incoming"));
}

TEST_F(BenchCtlTest, SamplesStacksFaultsAndSettings) {
  ASSERT_EQ(Run({"sample", "audio-cd", "F", "--tracks", "100,200,300"}), 0);
  ASSERT_EQ(Run({"stack", "E", "--media", "CD-R", "--count", "3"}), 0);
  // The sense triple is hexadecimal, and its middle part lands in byte 12 of the sense data. No
  // command is given, so byte 0 of the command has to keep 0x2A, the SCSI WRITE(10) opcode.
  ASSERT_EQ(
      Run({"fault", "E", "write-error", "--sector", "1000", "--sense", "03/0C/00", "--times", "0"}),
      0);
  // One set command takes several settings, and each is checked below in the field it belongs to.
  ASSERT_EQ(Run({"set", "E", "maxSpeedMode=1", "battery.present=1", "battery.charge=30",
                 "operator=none"}),
            0);
  const BenchState state = State();
  const Unit& e = *FindUnit(const_cast<BenchState&>(state), 1002);
  EXPECT_EQ(FormatCode(*FindDisc(state, FindUnit(state, 1003)->tray.disc)), 161);
  EXPECT_EQ(e.stack.blankMedia, kCdR);
  EXPECT_EQ(e.stack.blankCount, 3);
  ASSERT_EQ(e.faults.size(), 1u);
  EXPECT_EQ(e.faults[0].sector, 1000);
  EXPECT_EQ(e.faults[0].times, 0);
  EXPECT_EQ(e.faults[0].data.sense[12], 0x0C);
  EXPECT_EQ(e.faults[0].data.command[0], 0x2A) << "the command keeps its default";
  EXPECT_TRUE(e.maxSpeedMode);
  EXPECT_EQ(e.battery.chargePercent, 30);
  EXPECT_EQ(e.operatorMode, "none");
  // Without a unit the command reaches the fault set on E earlier.
  ASSERT_EQ(Run({"clear-faults"}), 0);
  EXPECT_TRUE(FindUnit(State(), 1002)->faults.empty());
}

TEST_F(BenchCtlTest, PackWritesAWholeDiscImage) {
  BenchState state = State();
  const std::string disc = FindUnit(state, 1001)->tray.disc;
  ASSERT_EQ(Run({"pack", disc, folder_.File("sample.dcp")}), 0);
  ImageLayout layout;
  ASSERT_EQ(DescribeImage(folder_.File("sample.dcp"), layout), 1);
  EXPECT_EQ(layout.disc.tracks[0].length, 9000);
  // The track's data is the last thing in the image: it begins at offsets[0] and its 9000 * 2048 =
  // 18432000 bytes run to the end of the file.
  EXPECT_EQ(layout.fileSize, layout.offsets[0] + 9000 * 2048);
}

TEST_F(BenchCtlTest, ExportIsoWritesTheDataTrackAsAnIsoImage) {
  const std::string disc = FindUnit(State(), 1001)->tray.disc;
  ASSERT_EQ(Run({"export-iso", disc, folder_.File("sample.iso")}), 0) << err_.str();
  std::string iso, track;
  ASSERT_TRUE(ReadWholeFile(folder_.File("sample.iso"), iso));
  const BenchState state = State();
  const Disc& sample = *FindDisc(state, disc);
  ASSERT_TRUE(ReadWholeFile(Bench(folder_.File("bench")).TrackPath(disc, sample.tracks[0]), track));
  EXPECT_EQ(iso.size(), 9000u * 2048);
  EXPECT_EQ(iso, track);
  // An ISO 9660 volume descriptor lies in sector 16, at byte 32768. Its first byte is the
  // descriptor's type, so the identifier starts one byte later.
  EXPECT_EQ(iso.substr(16 * 2048 + 1, 5), "CD001");

  ASSERT_EQ(Run({"sample", "audio-cd", "--tracks", "100,200"}), 0);
  const std::string audio = out_.str().substr(0, 5);
  // An audio disc is refused for want of a data track; the data disc below is refused for a track
  // number it does not have.
  EXPECT_EQ(Run({"export-iso", audio, folder_.File("audio.iso")}), 1);
  EXPECT_NE(err_.str().find("no such data track"), std::string::npos) << err_.str();
  EXPECT_EQ(Run({"export-iso", disc, folder_.File("x.iso"), "--track", "2"}), 1);
}

TEST_F(BenchCtlTest, ChangeIsToldOnlyOnceItIsSaved) {
  // The default bench is made and saved here, while writing still works, so the failure below hits
  // the saving of the change and not the making of the bench.
  ASSERT_EQ(Run({"list"}), 0);
  // Fails as write does on a full disk: it returns -1 with errno set to ENOSPC. The lambda
  // captures nothing, so it can be passed as a plain function pointer.
  SetWriteFunctionForTesting([](int, const void*, std::size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  // EXPECT instead of ASSERT, so that the real write function is put back on the next line even
  // when this check fails; later tests in the process need it.
  EXPECT_EQ(Run({"set", "E", "battery.present=1"}), 1);
  SetWriteFunctionForTesting(nullptr);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(err_.str().find("cannot write"), std::string::npos) << err_.str();
  EXPECT_FALSE(FindUnit(State(), 1002)->battery.present);
  ASSERT_EQ(Run({"set", "E", "battery.present=1"}), 0);
  EXPECT_EQ(out_.str(), "unit 1002 changed\n");
}

TEST_F(BenchCtlTest, BadCommandLinesAreRefusedAndChangeNothing) {
  // The full listing serves as the fingerprint of the bench: the same text after all the refused
  // commands means that nothing it shows has changed.
  const std::string before = [&] {
    Run({"list", "--all"});
    return out_.str();
  }();
  // Code 2 mostly answers a command line that cannot be understood, code 1 one that names
  // something the bench does not have; an unknown sample kind also gives 1. The stack case adds
  // the existing D0002 before the missing D9999, so a command that fails at its second disc must
  // not keep the first.
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"frobnicate"}, 2},
      {{}, 2},
      {{"insert", "E"}, 2},
      {{"insert", "Q", "D0001"}, 1},
      {{"insert", "E", "D9999"}, 1},
      {{"fault", "E", "meltdown"}, 2},
      {{"fault", "E", "write-error", "--sector", "ten"}, 2},
      {{"blank", "E", "--media", "LP"}, 2},
      {{"set", "E", "colour=red"}, 2},
      {{"stack", "E", "--add", "D0002", "--add", "D9999"}, 1},
      {{"sample", "vinyl"}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.args), c.code) << (c.args.empty() ? "" : c.args[0]);
  Run({"list", "--all"});
  EXPECT_EQ(out_.str(), before);
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.str().find("unreadable-source"), std::string::npos);
}

TEST_F(BenchCtlTest, ResetBringsBackTheDefaultBench) {
  // Empties the reader first, so that the disc found after the reset can only come from the bench
  // being made anew.
  ASSERT_EQ(Run({"remove", "D"}), 0);
  ASSERT_EQ(Run({"reset"}), 0);
  EXPECT_FALSE(FindUnit(State(), 1001)->tray.disc.empty());
}

}  // namespace
}  // namespace velto::bench

namespace velto::bench {
namespace {

class BenchCtlRobotTest : public ::testing::Test {
protected:
  void SetUp() override { ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1); }
  void TearDown() override { ::unsetenv("VELTODVD_BENCH"); }

  // Puts the robot and its name in front of the words given, so the arguments are taken by value
  // and changed here. Commands that name the robot another way call RunBenchCtl directly, and
  // their text is added to what the streams already hold.
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    args.insert(args.begin(), {"robot", "Media Courier PLUS"});
    return RunBenchCtl(args, out_, err_);
  }
  // Returns a fresh copy from the saved state at each call, so every check sees what the last
  // command left.
  Robot TheRobot() { return State().robots.at(0); }
  BenchState State() {
    BenchState copy;
    Bench(folder_.File("bench")).Update([&](BenchState& state) { copy = state; });
    return copy;
  }

  velto::testing::TempFolder folder_;
  std::ostringstream out_, err_;
};

TEST_F(BenchCtlRobotTest, TheOperatorsHandsOnTheRobot) {
  ASSERT_EQ(Run({"show"}), 0) << err_.str();
  EXPECT_NE(out_.str().find("Media Courier PLUS on USB001"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("right bin: 50 discs"), std::string::npos);

  ASSERT_EQ(Run({"bin", "left", "add", "5"}), 0) << err_.str();
  EXPECT_EQ(TheRobot().bins.at("left").size(), 5u);
  EXPECT_EQ(Run({"bin", "right", "add", "1"}), 2);  // a bin holds 50
  ASSERT_EQ(Run({"bin", "right", "clear"}), 0);
  EXPECT_TRUE(TheRobot().bins.at("right").empty());

  ASSERT_EQ(Run({"fault", "jam", "--times", "2", "--opcode", "0x83"}), 0) << err_.str();
  ASSERT_EQ(TheRobot().faults.size(), 1u);
  // The opcode is accepted in hexadecimal. Below, 0x1FF is 511, more than one byte holds, and is
  // refused like an unknown kind of fault.
  EXPECT_EQ(TheRobot().faults[0], (RobotFault{"jam", 2, 0x83}));
  EXPECT_EQ(Run({"fault", "gremlins"}), 2);
  EXPECT_EQ(Run({"fault", "jam", "--opcode", "0x1FF"}), 2);

  ASSERT_EQ(Run({"cover", "open"}), 0);
  EXPECT_TRUE(TheRobot().coverOpen);
  ASSERT_EQ(Run({"cover", "close"}), 0);
  EXPECT_FALSE(TheRobot().coverOpen);
  ASSERT_EQ(Run({"button", "left"}), 0);
  ASSERT_EQ(Run({"power-cycle"}), 0);
  EXPECT_EQ(RunBenchCtl({"robot", "#1", "show"}, out_, err_), 0);
  EXPECT_EQ(RunBenchCtl({"robot", "Nobody", "show"}, out_, err_), 2);
}

// The operator makes the robot another model: the one-recorder models keep
// the first recorder, the two-recorder models get a second one again, and
// the printer takes the model's name unless one is given.
TEST_F(BenchCtlRobotTest, TheRobotBecomesAnotherModel) {
  struct Case {
    std::vector<std::string> args;
    std::string name, family;
    std::size_t statusSize, recorders;
  };
  // The cases run on one bench in this order, each starting from the model the last one left. The
  // second renames the robot to Courier, so the third can address it by that name; given no name
  // of its own, the third then takes the model's.
  const Case cases[] = {
      {{"robot", "#1", "model", "Media Courier DUO"}, "Media Courier DUO", "ROBO", 90, 1},
      {{"robot", "#1", "model", "Media Courier", "--name", "Courier"}, "Courier", "ROBO", 77, 1},
      {{"robot", "Courier", "model", "Media Courier WIDEPLUS"}, "Media Courier WIDEPLUS", "MCPLUS", 100, 2},
      {{"robot", "#1", "model", "Arkivon"}, "Arkivon", "ROBO", 90, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_.str("");
    ASSERT_EQ(RunBenchCtl(c.args, out_, err_), 0) << err_.str();
    BenchState state = State();
    const Robot& robot = state.robots.at(0);
    EXPECT_EQ(robot.name, c.name);
    EXPECT_EQ(robot.family, c.family);
    EXPECT_EQ(FindRobotModel(robot.model)->statusSize, c.statusSize);
    ASSERT_EQ(robot.recorders.size(), c.recorders);
    EXPECT_EQ(robot.recorders.front(), 1004) << "the first recorder stays";
    // Units refer to their robot by name, so a rename has to reach them too. Counting the units
    // that carry the new name finds both a link left on the old name and a recorder too many.
    std::size_t served = 0;
    for (const Unit& unit : state.units) served += unit.robot == robot.name;
    EXPECT_EQ(served, c.recorders) << "every recorder of the bench inside it is the robot's";
    const auto status = RobotStatusValue(state.robots.at(0), 0);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size(), c.statusSize);
  }
  // The default bench has six units, two of them in the robot. With a one-recorder model five are
  // left, so a removed recorder leaves the bench's unit list as well as the robot's.
  EXPECT_EQ(State().units.size(), 5u) << "the recorder added for the WIDEPLUS left with the Arkivon";

  EXPECT_EQ(RunBenchCtl({"robot", "#1", "model", "Media Courier XL"}, out_, err_), 1);
  ASSERT_EQ(RunBenchCtl({"robot", "#1", "model", "Media Courier PLUS"}, out_, err_), 0) << err_.str();
  const BenchState plus = State();
  ASSERT_EQ(plus.robots.at(0).recorders.size(), 2u);
  // Going from one recorder back to two makes a new unit, which needs a place on the bus, a letter
  // and the robot's name of its own.
  const Unit* second = FindUnit(plus, plus.robots.at(0).recorders[1]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->host, 7);
  EXPECT_EQ(second->target, 1);
  EXPECT_NE(second->letter, 'G');
  EXPECT_EQ(second->robot, "Media Courier PLUS");
}

// A print image with a picture on a disc in the robot's printer: when the
// print ends the disc keeps the picture, benchctl tells its text and size and
// writes it out byte for byte.
TEST_F(BenchCtlTest, APrintedPictureStaysWithTheDiscAndIsExported) {
  std::string disc;
  Bench bench(folder_.File("bench"));
  // Puts a disc into the printer by editing the state instead of moving the arm. The disc is taken
  // off the bin as it is set in the printer, so that it keeps a single place.
  ASSERT_TRUE(bench.Update([&](BenchState& state) {
    Robot& robot = state.robots.at(0);
    disc = robot.bins["right"].front();
    robot.bins["right"].erase(robot.bins["right"].begin());
    robot.printerDisc = disc;
    robot.printerTrayOut = false;
  }));
  // A 2 x 1 picture as a PNG file lays it out; the bench reads only its header chunk.
  const std::string png = robot::WithPictureText(
      std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x01\x08\x06\0\0\0\0\0\0\0"
                  "\0\0\0\0IEND\0\0\0\0", 45),
      "Serie 002\r\nKopie 2");
  const std::string image = robot::WritePrintImage(robot::PrnFormat::kTwoRecorder, {3, {10, 10, 10, 10}}, png);
  // No bench is passed here: the message reaches the one named by the environment variable from
  // SetUp.
  ASSERT_EQ(SendToRobot("Media Courier PLUS", image), RobotReply::kDone);
  EXPECT_TRUE(FindDisc(State(), disc)->label.empty()) << "labelled before the print ended";
  // Moves the end of the print far into the past, so the next look at the state finds the print
  // finished and the test need not wait.
  ASSERT_TRUE(bench.Update([](BenchState& state) { state.robots.at(0).printEndsMs = 1; }));

  const BenchState after = State();
  EXPECT_EQ(FindDisc(after, disc)->label, "Serie 002\r\nKopie 2");
  ASSERT_EQ(Run({"label", disc}), 0) << err_.str();
  // The line break inside the label is shown as a slash, which keeps the text on one line.
  EXPECT_NE(out_.str().find("label: Serie 002 / Kopie 2"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("picture 2 x 1"), std::string::npos) << out_.str();
  ASSERT_EQ(Run({"show", disc}), 0);
  EXPECT_NE(out_.str().find("label picture: label-1.png"), std::string::npos) << out_.str();
  ASSERT_EQ(Run({"label", disc, "export", folder_.File("face.png")}), 0) << err_.str();
  std::string exported;
  ASSERT_TRUE(ReadWholeFile(folder_.File("face.png"), exported));
  EXPECT_EQ(exported, png);

  // A disc never printed has nothing to export.
  const std::string blank = after.robots.at(0).bins.at("right").front();
  EXPECT_EQ(Run({"label", blank, "export", folder_.File("none.png")}), 1);
  ASSERT_EQ(Run({"label", blank}), 0);
  EXPECT_NE(out_.str().find("label: none"), std::string::npos);
}

}  // namespace
}  // namespace velto::bench

namespace velto::bench {
namespace {

// A clock that moves on a millisecond at every reading.
class TickingClock : public Clock {
public:
  // fetch_add returns the value before the step: the first reading is 1000000, the next 1000001.
  // The counter is mutable because NowMs is const.
  std::int64_t NowMs() const override { return now.fetch_add(1); }
  mutable std::atomic<std::int64_t> now{1'000'000};
};

// A status read takes the time once: a move that ends between two readings
// of the clock inside one read must not show the robot idle before the
// move's outcome is in it (the module would take an empty quick pick for a
// disc found). Each phase shifts where the move's end falls in the reads.
TEST_F(BenchCtlTest, AStatusReadShowsAnEndedMoveOnlyWithItsOutcome) {
  // The robot's top recorder, open and empty.
  ASSERT_TRUE(Bench(folder_.File("bench")).Update([](BenchState& state) {
    FindUnit(state, state.robots.at(0).recorders.at(0))->tray = Tray{};
    FindUnit(state, state.robots.at(0).recorders.at(0))->tray.open = true;
  }));
  TickingClock clock;
  Clock::Install(&clock);
  // Shortens the robot's moves to a hundredth, so that a clock moving one millisecond per reading
  // reaches their end within the reads allowed below.
  SetTimeScaleForTesting(0.01);
  const std::string printer = "Media Courier PLUS";
  auto send = [&](std::uint8_t opcode) {
    const robot::CommandFrame frame = robot::MakeFrame(opcode);
    return SendToRobot(printer, std::string(frame.begin(), frame.end()));
  };
  // Reads the status until the robot is idle; the status then.
  auto idle = [&] {
    std::string value;
    robot::RoboStatus status{};
    for (int read = 0; read < 1000; ++read) {
      if (ReadRobotValue(printer, value) != RobotReply::kDone) break;
      status = robot::DecodeRoboStatus(value);
      if (status[robot::kRsStatus] == robot::kUnitIdle) break;
    }
    return status;
  };
  for (int phase = 0; phase < 12; ++phase) {
    SCOPED_TRACE(phase);
    ASSERT_EQ(send(robot::kMoveToRecorder), RobotReply::kDone);
    idle();
    ASSERT_EQ(send(robot::kQuickPick), RobotReply::kDone);
    // Uses up as many readings as the phase number, from 0 to 11, so each phase starts polling one
    // millisecond later than the last and the move's end falls at another point of a read.
    for (int i = 0; i < phase; ++i) clock.NowMs();
    const robot::RoboStatus status = idle();
    ASSERT_EQ(status[robot::kRsStatus], robot::kUnitIdle);
    EXPECT_EQ(status[robot::kRsLastOpcode], robot::kQuickPick);
    EXPECT_EQ(status[robot::kRsError] & kRobotErrorNotPicked, kRobotErrorNotPicked)
        << "the recorder is empty";
    // Clears the error of this pick, so that the next phase cannot pass on an error left from the
    // one before.
    EXPECT_EQ(send(robot::kOpClearError), RobotReply::kDone);
  }
  SetTimeScaleForTesting(-1);
  // The clock lives in this function, so the process-wide pointer to it must be dropped before the
  // function returns.
  Clock::Install(nullptr);
}

}  // namespace
}  // namespace velto::bench
