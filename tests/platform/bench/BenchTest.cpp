/*
 * Checks how a bench is kept on disk: the state file, the catalogue with its journal, the lock
 * file and the arrival count. Changes go through a callback given to Update, Read or Inspect.
 * Between calls a bench works from a cache that belongs to its folder's name, so a second Bench on
 * the same folder spelled differently plays another process and has to read the files. Most tests
 * change the bench through one and look through the other, or compare file sizes and times to see
 * what was written. The tests of advancing, of flushing and of the JSON reader and writer call
 * those functions directly on state copies.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "TempFolder.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/RobotProtocol.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchJson.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/MediaArrivals.h"
#include "platform/bench/Advance.h"
#include "platform/bench/RobotUnit.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/StateCache.h"
#include "platform/bench/Trays.h"

namespace velto::bench {
namespace {

class BenchTest : public ::testing::Test {
protected:
  velto::testing::TempFolder folder_;
  // Declared after folder_, because its initializer uses the folder, and destroyed before it for
  // the same reason.
  Bench bench_{folder_.File("bench")};
};

TEST_F(BenchTest, DefaultBenchIsMadeOnFirstUse) {
  BenchState state;
  ASSERT_TRUE(bench_.Update([&](BenchState& s) { state = s; }));
  ASSERT_EQ(state.units.size(), 6u);
  const Unit* reader = FindUnit(state, kDefaultReader);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->kind, "reader");
  const Disc* data = FindDisc(state, reader->tray.disc);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->state, DiscState::kClosed);
  for (int id : {kDefaultRecorder1, kDefaultRecorder2}) {
    const Unit* recorder = FindUnit(state, id);
    EXPECT_EQ(FindDisc(state, recorder->tray.disc)->state, DiscState::kBlank);
    EXPECT_EQ(recorder->operatorMode, "swap");
    EXPECT_TRUE(recorder->robot.empty());
  }
  ASSERT_EQ(state.robots.size(), 1u);
  // The order counts: the robot's first recorder is the top one, and tests that need the top
  // recorder take recorders.at(0).
  EXPECT_EQ(state.robots[0].recorders, (std::vector<int>{kDefaultRobotTop, kDefaultRobotBottom}));
  EXPECT_EQ(state.robots[0].bins.at("right").size(), 50u);
  EXPECT_EQ(FindUnit(state, kDefaultRobotTop)->robot, state.robots[0].name);
  EXPECT_EQ(FindUnit(state, kDefaultRobotTop)->host, 7);

  // The sample disc is a real ISO 9660 volume.
  std::ifstream track(bench_.TrackPath(data->id, data->tracks[0]), std::ios::binary);
  char descriptor[6] = {};
  // Sector 16 starts at byte 32768. The first of the six bytes read is the descriptor's type, so
  // the identifier is compared from the second.
  track.seekg(16 * 2048);
  track.read(descriptor, 6);
  EXPECT_EQ(std::string(descriptor + 1, 5), "CD001");
}

TEST_F(BenchTest, StateSurvivesSavingAndReading) {
  ASSERT_TRUE(bench_.Update([](BenchState& state) {
    // Fills nested parts that a default unit leaves empty: a fault with sense data, a battery and
    // a pass with a new track.
    Unit& unit = state.units[1];
    unit.faults.push_back(Fault{"write-error", 1000, 2, true, {}});
    unit.faults.back().data.sense[2] = 3;
    unit.battery.present = true;
    unit.activity.operation = "1-2";
    unit.activity.newTracks.push_back(Track{});
  }));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(bench_.StatePath(), text));
  BenchState state;
  ASSERT_TRUE(StateFromJson(text, state));
  // Writing what was read has to give the file's text again, so nothing in it may be dropped or
  // reordered. A field that both the writer and the reader forget would still pass, hence the
  // separate look at one sense byte.
  EXPECT_EQ(StateToJson(state), text);
  EXPECT_EQ(state.units[1].faults[0].data.sense[2], 3);
}

// Each unit's, disc's and robot's text is kept between saves: one that
// changed is written anew, and the file stays what the whole document would
// have been.
TEST_F(BenchTest, StateTextFollowsEveryChangeOfAUnitADiscAndARobot) {
  BenchState base;
  ASSERT_TRUE(bench_.Update([&](BenchState& state) {
    base = state;
    AllDiscs(base);  // every disc at hand, as a save may hold them
  }));
  // The copies are cut off from the bench's catalogue, so that each stands for exactly the discs
  // it holds and comparing them depends on nothing outside.
  base.catalogue = nullptr;
  ASSERT_GE(base.discs.size(), 3u);
  ASSERT_FALSE(base.robots.empty());
  BenchState moved = base;
  moved.units[2].tray.open = !moved.units[2].tray.open;
  moved.units[2].activity.operation = "3-1";
  BenchState fewer = moved;
  fewer.units.pop_back();
  BenchState none = base;
  none.units.clear();
  BenchState recorded = base;
  // Changes the second disc, because discGone erases the first: the changed disc then still has to
  // come out right after the one before it is gone.
  Disc& disc = std::next(recorded.discs.begin())->second;
  disc.tracks.push_back(Track{});
  disc.state = DiscState::kClosed;
  BenchState discGone = recorded;
  discGone.discs.erase(discGone.discs.begin());
  BenchState noDiscs = base;
  noDiscs.discs.clear();
  BenchState robotMoved = recorded;
  robotMoved.robots[0].bins["left"].push_back("X1");
  BenchState noRobots = robotMoved;
  noRobots.robots.clear();
  // The order is the test: single items change, change back, disappear and return, so text kept
  // from an earlier save would show up as soon as it was used for an item that no longer matches
  // it. The moved state comes again after a save without units.
  const struct {
    const char* what;
    const BenchState* state;
  } saves[] = {{"the bench", &base},          {"one unit changed", &moved},
               {"back as it was", &base},     {"one unit fewer", &fewer},
               {"no units", &none},           {"all units again", &moved},
               {"a disc recorded", &recorded}, {"a disc fewer", &discGone},
               {"no discs", &noDiscs},        {"a robot's bin changed", &robotMoved},
               {"no robots", &noRobots},      {"all again", &robotMoved}};
  // One writer and one reader follow the saves, as a bench's cache does.
  StateWriter writer;
  StateReader reader;
  for (const auto& save : saves) {
    const std::string text = writer.Write(*save.state);
    EXPECT_EQ(text, StateToJson(*save.state)) << save.what;
    BenchState read;
    ASSERT_TRUE(reader.Read(text, read)) << save.what;
    // The catalogue pointer and the shelf flag are not taken from the text, so they are made equal
    // before the states are compared as a whole.
    read.catalogue = nullptr;
    read.shelfFetched = save.state->shelfFetched;
    EXPECT_TRUE(read == *save.state) << save.what;
    // Parses the text and lets Qt print it again: the pieces the writer puts together must give,
    // byte for byte, what QJsonDocument makes of the whole document.
    const QByteArray whole =
        QJsonDocument::fromJson(QByteArray::fromStdString(text)).toJson(QJsonDocument::Indented);
    EXPECT_EQ(text, whole.toStdString()) << save.what;
  }
}

// A reader that kept the items of earlier reads reads any text as a first
// read would: shaped by hand, or damaged in an item it kept.
TEST_F(BenchTest, StateReaderKeepsNothingThatTheTextNoLongerSays) {
  ASSERT_TRUE(bench_.Update([&](BenchState& state) {
    // Gives one disc a serial whose text can be found and replaced below.
    FindDisc(state, state.units[0].tray.disc)->serial = 7;
  }));
  BenchState base;
  ASSERT_TRUE(bench_.Read([&](const BenchState& state) { base = state; }));
  std::string good;
  ASSERT_TRUE(ReadWholeFile(bench_.StatePath(), good));
  // Replaces the first match only. It reports a missing pattern with EXPECT, since ASSERT returns
  // without a value and cannot be used in a lambda that returns a string.
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const std::string compact =
      QJsonDocument::fromJson(QByteArray::fromStdString(good)).toJson(QJsonDocument::Compact).toStdString();
  // The first three texts say the same thing in other layouts and must be read as the same bench.
  // The others are damaged in one place each; 8589934592 is two to the power of 33, more than a
  // 32-bit number holds.
  const struct {
    const char* what;
    std::string text;
    const char* refusal;  // nullptr: read as the bench
  } cases[] = {
      {"as written", good, nullptr},
      {"compact", compact, nullptr},
      {"blanks around the items", replaced("\"units\": [\n", "\"units\" :[ \n\n"), nullptr},
      {"a kept item out of range", replaced("\"serial\": 7", "\"serial\": 8589934592"),
       "disc serial out of range"},
      {"a comma too many", replaced("\"units\": [\n", "\"units\": [\n,"), "not a VeltoDVD bench file"},
      {"no comma between items", replaced("        },\n        {\n", "        }\n        {\n"),
       "not a VeltoDVD bench file"},
      {"cut short", good.substr(0, good.size() / 2), "not a VeltoDVD bench file"},
  };
  StateReader reader;
  // The second round repeats every case after all the damaged texts have been read, so anything a
  // refused read left among the kept items would show.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Every case follows a good read, whose items the reader keeps.
      BenchState read;
      ASSERT_TRUE(reader.Read(good, read));
      std::string error;
      const bool accepted = reader.Read(c.text, read, &error);
      if (!c.refusal) {
        ASSERT_TRUE(accepted) << error;
        read.catalogue = base.catalogue;
        read.shelfFetched = base.shelfFetched;
        EXPECT_TRUE(read == base);
      } else {
        EXPECT_FALSE(accepted);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
      }
    }
  }
  // An item that is not an object reads as an empty one, as it always did.
  BenchState read, empty;
  ASSERT_TRUE(reader.Read(good, read));
  // Both texts put one extra item in front of the units, an empty object here and a number in the
  // next line. The two must give the same first unit, and the bench's own units must move up by
  // one place unharmed.
  ASSERT_TRUE(reader.Read(replaced("\"units\": [\n", "\"units\": [\n {},\n"), empty));
  ASSERT_TRUE(reader.Read(replaced("\"units\": [\n", "\"units\": [\n 1,\n"), read));
  ASSERT_EQ(read.units.size(), base.units.size() + 1);
  EXPECT_TRUE(read.units[0] == empty.units[0]);
  EXPECT_TRUE(read.units[1] == base.units[0]);
}

TEST_F(BenchTest, DamagedStateFileIsLeftAsItIs) {
  // Nothing has used the bench yet, so its folder does not exist and has to be made by hand.
  std::filesystem::create_directories(bench_.Folder());
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before the bench looks for it.
  std::ofstream(bench_.StatePath()) << "{ not a bench";
  std::string error;
  bool changed = false;
  // The callback must not run on a state that could not be read: a change made to an empty state
  // would then be saved over the damaged file.
  EXPECT_FALSE(bench_.Update([&](BenchState&) { changed = true; }, &error));
  EXPECT_FALSE(changed);
  EXPECT_NE(error.find("state.json"), std::string::npos);
  std::string text;
  ReadWholeFile(bench_.StatePath(), text);
  EXPECT_EQ(text, "{ not a bench");
  // Reset is the way out of a damaged file: it works without a readable state, and updates are
  // accepted again afterwards.
  ASSERT_TRUE(bench_.Reset(&error)) << error;
  EXPECT_TRUE(bench_.Update([](BenchState&) {}));
}

// A state file damaged or made by hand: numbers out of range are refused by
// name before anything works with them, and the file is left as it is.
TEST_F(BenchTest, StateWithNumbersOutOfRangeIsRefused) {
  ASSERT_TRUE(bench_.Update([](BenchState& state) {
    // Sets the numbers to known values, so that their exact text can be found in the saved file
    // and exchanged below.
    Activity& a = state.units[1].activity;
    a.operation = "1-1";
    a.startMs = 1000;
    a.sectorsPerMs = 2;
    a.status = 1;
    state.units[1].tray.readyAtMs = 5;
    FindDisc(state, state.units[0].tray.disc)->serial = 7;
  }));
  std::string good;
  ASSERT_TRUE(ReadWholeFile(bench_.StatePath(), good));
  // Some of the values would still fit their type: 2147483647 is the largest 32-bit integer, and
  // 9.2e18 lies just below the 64-bit limit, so adding a length or a duration could overflow. The
  // last case puts its number in front of the old one, which becomes the value of a key x, because
  // the old serial is not known here.
  const struct {
    const char* from;
    const char* to;
    const char* reason;
  } cases[] = {
      {"\"serial\": 7", "\"serial\": 8589934592", "disc serial out of range"},
      {"\"start\": 0", "\"start\": 2147483647", "track beyond the largest disc"},
      {"\"startMs\": 1000", "\"startMs\": 9.2e18", "pass start out of range"},
      {"\"sectorsPerMs\": 2", "\"sectorsPerMs\": -1", "pass speed out of range"},
      {"\"sectorsPerMs\": 2", "\"sectorsPerMs\": 1e300", "pass speed out of range"},
      {"\"readyAtMs\": 5", "\"readyAtMs\": -1e30", "tray settling time out of range"},
      {"\"nextSerial\": ", "\"nextSerial\": 1e10, \"x\": ", "next serial out of range"},
  };
  for (const auto& c : cases) {
    std::string text = good;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::strlen(c.from), c.to);
    std::ofstream(bench_.StatePath(), std::ios::trunc) << text;
    std::string error;
    // A callback that does nothing is enough: the refusal comes from reading the file, before any
    // change.
    EXPECT_FALSE(bench_.Update([](BenchState&) {}, &error)) << c.to;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    std::string after;
    ReadWholeFile(bench_.StatePath(), after);
    EXPECT_EQ(after, text);
  }
  // With the good text back the same bench works again, so a refusal is not remembered.
  std::ofstream(bench_.StatePath(), std::ios::trunc) << good;
  EXPECT_TRUE(bench_.Update([](BenchState&) {}));
}

// The same folder named another way has a cache of its own: it stands for
// another process.
Bench OtherProcessOf(const Bench& bench) { return Bench(bench.Folder() + "/."); }

TEST_F(BenchTest, CallThatChangesNothingReadsNothing) {
  ASSERT_TRUE(bench_.Update([](BenchState&) {}));
  // Garbage of the file's own size, and its time put back: only a reader
  // that reads the file again sees it.
  const std::string path = bench_.StatePath();
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    // Opening for reading and writing does not truncate, so the same file keeps its size while
    // every byte in it is replaced.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file << std::string(static_cast<std::size_t>(before.st_size), '#');
  }
  // utimensat takes the access time first and the modification time second.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  // Passes only because the file looks unchanged and the cached state is used. The other process
  // below has nothing cached, reads the garbage and refuses it.
  EXPECT_TRUE(bench_.Update([](BenchState& state) { EXPECT_EQ(state.units.size(), 6u); }));
  std::string error;
  EXPECT_FALSE(OtherProcessOf(bench_).Update([](BenchState&) {}, &error));
  EXPECT_NE(error.find("not a VeltoDVD bench file"), std::string::npos) << error;
}

TEST_F(BenchTest, DiscsNoUnitHoldsLiveInTheCatalogue) {
  std::string binDisc, shelfDisc;
  ASSERT_TRUE(bench_.Update([&](BenchState& state) {
    binDisc = state.robots[0].bins.at("right").front();
    shelfDisc = AddBlank(state, kCdR);
  }));
  // Looks for the disc's id with and without a blank after the colon, so the check holds for
  // indented and for compact JSON alike.
  const auto described = [](const std::string& path, const std::string& disc) {
    std::string text;
    ReadWholeFile(path, text);
    return text.find("\"id\": \"" + disc + "\"") != std::string::npos ||
           text.find("\"id\":\"" + disc + "\"") != std::string::npos;
  };
  for (const std::string& disc : {binDisc, shelfDisc}) {
    EXPECT_FALSE(described(bench_.StatePath(), disc)) << disc;
    EXPECT_TRUE(described(bench_.CataloguePath(), disc)) << disc;
  }
  ASSERT_TRUE(bench_.Update([&](BenchState& state) {
    EXPECT_EQ(DiscLocation(state, shelfDisc), "shelf");
    // Putting the disc into a tray moves its description into the state file; taking it out
    // further down removes it from there again.
    InsertDisc(state, *FindUnit(state, kDefaultRecorder1), shelfDisc, 0);
  }));
  EXPECT_TRUE(described(bench_.StatePath(), shelfDisc)) << "a disc in a tray is hot";
  ASSERT_TRUE(OtherProcessOf(bench_).Update([&](BenchState& state) {
    EXPECT_EQ(FindUnit(state, kDefaultRecorder1)->tray.disc, shelfDisc);
    EXPECT_EQ(FindDisc(state, binDisc)->mediaType, kDvdR);
    // The default bench has 53 discs, and the blank added above makes 54. AllDiscs counts those
    // described in the catalogue too, not just the ones in the state file.
    EXPECT_EQ(AllDiscs(state).size(), 54u);
    RemoveDisc(state, *FindUnit(state, kDefaultRecorder1));
  }));
  // The removal was saved by the other bench object, so this one has to notice that its cached
  // state is out of date.
  ASSERT_TRUE(bench_.Read([&](const BenchState& state) {
    EXPECT_EQ(DiscLocation(state, shelfDisc), "shelf");
    EXPECT_EQ(FindDisc(state, shelfDisc)->mediaType, kCdR);
  }));
  EXPECT_FALSE(described(bench_.StatePath(), shelfDisc));
}

// Moves a disc from the shelf into a tray and back out, in one process's
// calls, and tells where another process then finds it.
std::string MoveThroughATray(Bench& bench, const std::string& disc) {
  // EXPECT is used because the function returns a string, which ASSERT does not allow.
  EXPECT_TRUE(bench.Update([&](BenchState& state) {
    InsertDisc(state, *FindUnit(state, kDefaultRecorder1), disc, 0);
  }));
  EXPECT_TRUE(bench.Update([&](BenchState& state) {
    RemoveDisc(state, *FindUnit(state, kDefaultRecorder1));
  }));
  std::string where;
  // Spelled differently from the names used elsewhere, so the answer comes from the files and not
  // from the cache of the bench that made the move.
  Bench(bench.Folder() + "/./.").Read([&](const BenchState& state) {
    where = DiscLocation(state, disc);
  });
  return where;
}

TEST_F(BenchTest, AMoveAppendsWhatItChangesToTheCatalogue) {
  std::vector<std::string> shelf;
  ASSERT_TRUE(bench_.Update([&](BenchState& state) {
    // 300 discs make the catalogue large beside the few lines a move adds, so appending and
    // writing it whole can be told apart and the journal is not folded at once.
    for (int i = 0; i < 300; ++i) shelf.push_back(AddBlank(state, kCdR));
  }));
  const std::string journal = bench_.Folder() + "/catalogue.journal";
  // The inode is part of the stamp, so a file replaced by a new one is noticed even when size and
  // time happen to agree.
  const auto stamp = [](const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return std::make_tuple(info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  };
  const auto catalogueBefore = stamp(bench_.CataloguePath());
  EXPECT_EQ(MoveThroughATray(bench_, shelf[5]), "shelf");
  EXPECT_EQ(stamp(bench_.CataloguePath()), catalogueBefore) << "the whole catalogue was written";
  const auto grown = std::filesystem::file_size(journal);
  EXPECT_GT(grown, 0u);
  EXPECT_LT(grown, 2048u) << "a move costs what it changes";

  // A save cut short leaves half a line: it never happened, and the next
  // save writes behind the last whole line.
  { std::ofstream(journal, std::ios::app) << "{\"shelfRemove\":\"" << shelf[7]; }
  EXPECT_EQ(MoveThroughATray(bench_, shelf[9]), "shelf");
  ASSERT_TRUE(Bench(bench_.Folder() + "/./././").Read([&](const BenchState& state) {
    // The 300 blanks plus one disc that the default bench already keeps on the shelf.
    EXPECT_EQ(ShelfOf(state).size(), 301u);
    EXPECT_EQ(DiscLocation(state, shelf[7]), "shelf");
    EXPECT_EQ(ShelfOf(state).back(), shelf[9]) << "taken off and put back on the end";
  }));

  // Once the journal outgrows the catalogue it is folded into it.
  for (int i = 0; i < 100 && std::filesystem::file_size(journal) > 0; ++i) {
    ASSERT_TRUE(bench_.Update([&](BenchState& state) {
      FindDisc(state, shelf[299])->title = std::string(4000, static_cast<char>('a' + i % 26));
    }));
  }
  EXPECT_EQ(std::filesystem::file_size(journal), 0u);
  EXPECT_NE(stamp(bench_.CataloguePath()), catalogueBefore);
  ASSERT_TRUE(Bench(bench_.Folder() + "/./././.").Read([&](const BenchState& state) {
    EXPECT_EQ(ShelfOf(state).size(), 301u);
    EXPECT_EQ(FindDisc(state, shelf[9])->mediaType, kCdR);
    EXPECT_EQ(FindDisc(state, shelf[299])->title.size(), 4000u);
  }));
}

// A disc recorded in its tray is described in the catalogue by the
// recording's flushed save, so that taking it out saves no catalogue (and
// flushes nothing): after a crash it is in the tray or on the pile, recorded.
TEST_F(BenchTest, ARecordedDiscLeavesItsTrayWithoutAnotherCatalogueSave) {
  std::string disc;
  ASSERT_TRUE(bench_.Update([&](BenchState& state) {
    disc = AddBlank(state, kCdR);
    InsertDisc(state, *FindUnit(state, kDefaultRecorder1), disc, 0);
  }));
  // The recording is saved in an update of its own, because the sizes noted afterwards must
  // already include what this save wrote to the catalogue.
  ASSERT_TRUE(bench_.Update([&](BenchState& state) {
    Track track;
    track.length = 300;
    track.file = "t01.dat";
    FindDisc(state, disc)->tracks.push_back(track);
    FindDisc(state, disc)->state = DiscState::kClosed;
  }));
  const std::string journal = bench_.Folder() + "/catalogue.journal";
  const auto journalSize = std::filesystem::file_size(journal);
  const FileStamp catalogue = StampOf(bench_.CataloguePath());
  ASSERT_TRUE(bench_.Update([&](BenchState& state) {
    Unit& unit = *FindUnit(state, kDefaultRecorder1);
    // Moves the disc from the tray to the pile within one update, so no saved state shows it in
    // neither place.
    unit.pile.push_back(disc);
    unit.tray.disc.clear();
  }));
  EXPECT_EQ(std::filesystem::file_size(journal), journalSize);
  EXPECT_TRUE(StampOf(bench_.CataloguePath()) == catalogue);
  ASSERT_TRUE(OtherProcessOf(bench_).Read([&](const BenchState& state) {
    const Disc* recorded = FindDisc(state, disc);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->tracks.size(), 1u);
    // rfind with position 0 asks whether the text begins with pile; the location may say more
    // after that word.
    EXPECT_EQ(DiscLocation(state, disc).rfind("pile", 0), 0u) << DiscLocation(state, disc);
  }));
}

TEST_F(BenchTest, ChangeThatFailsHalfWayLeavesTheStateAsItWas) {
  // The callback changes a unit and adds a disc before it throws. The exception must reach the
  // caller, and both changes must be gone from the cached state as well as from the files.
  EXPECT_THROW(bench_.Update([](BenchState& state) {
    state.units[1].faults.push_back(Fault{"tray", 0, 0, false, {}});
    AddBlank(state, kCdR);
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  ASSERT_TRUE(bench_.Update([](BenchState& state) {
    EXPECT_TRUE(state.units[1].faults.empty());
    // The default bench's 53 discs: the blank added before the exception is not among them.
    EXPECT_EQ(AllDiscs(state).size(), 53u);
  }));
}

TEST_F(BenchTest, UnchangedStateIsNotWrittenAgain) {
  ASSERT_TRUE(bench_.Update([](BenchState&) {}));
  // The first update has made and saved the bench, so any later file time could only come from the
  // second one.
  const auto before = std::filesystem::last_write_time(bench_.StatePath());
  ASSERT_TRUE(bench_.Update([](BenchState&) {}));
  EXPECT_EQ(std::filesystem::last_write_time(bench_.StatePath()), before);
}

// A desktop learns of discs arriving from the bench's arrival count, which
// only a disc coming to lie in a closed tray moves on.
TEST_F(BenchTest, ADiscArrivingInAClosedTrayIsCountedBesideTheState) {
  const std::int64_t now = Clock::Instance().NowMs();
  struct Step {
    const char* what;
    std::function<void(BenchState&)> change;
    std::uint64_t count;
  };
  std::string takenOut;
  // The steps build on each other and the counts run on: 0, 0, 1, 2, 2, 2. Opening the tray sends
  // its disc to the pile, where the step picks up the id that the fourth step inserts elsewhere.
  // Opening a tray and taking a disc out leave the count alone; it never goes down.
  const Step steps[] = {
      {"the default bench is made", [](BenchState&) {}, 0},
      {"a tray opens and the operator takes its disc",
       [&](BenchState& s) {
         OpenTray(s, *FindUnit(s, kDefaultRecorder1), now);
         takenOut = FindUnit(s, kDefaultRecorder1)->pile.back();
       },
       0},
      {"the tray closes on the next blank of the stack",
       [&](BenchState& s) { CloseTray(s, *FindUnit(s, kDefaultRecorder1), now); }, 1},
      {"a disc is put into an empty unit",
       [&](BenchState& s) { InsertDisc(s, *FindUnit(s, kDefaultRobotTop), takenOut, now); }, 2},
      {"nothing changes", [](BenchState&) {}, 2},
      {"a disc is taken out", [](BenchState& s) { RemoveDisc(s, *FindUnit(s, kDefaultRobotTop)); },
       2},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(bench_.Update(step.change)) << step.what;
    EXPECT_EQ(ArrivalCount(bench_.Folder()), step.count) << step.what;
  }
}

// Advancing reports a change exactly when the state changed: a status
// question that finds nothing changed saves and compares nothing on its word.
TEST_F(BenchTest, AdvancingTellsWhetherItChangedTheBench) {
  // Durations count at full length here, because the cases below are worked out in real
  // milliseconds around kAt.
  SetTimeScaleForTesting(1);
  BenchState bench;
  ASSERT_TRUE(bench_.Update([&](BenchState& state) { bench = state; }));
  constexpr std::int64_t kAt = 10'000'000;
  constexpr int kEnded = 0x7FFFFFF0;  // no such process
  // The test's own process is certainly alive, so a pass or lock that carries its id must not be
  // cleared as left behind.
  const int self = static_cast<int>(::getpid());
  const auto recorder = [](BenchState& s) -> Unit& { return *FindUnit(s, kDefaultRecorder1); };
  // Describes a pass over 100 sectors of which some are copied. With 40 it goes on while its
  // process lives; with 100 it is over at kAt.
  const auto running = [&](BenchState& s, int copied, std::int64_t startMs) {
    Activity& a = recorder(s).activity;
    a.operation = "1-1";
    a.pid = self;
    a.pass = "verify";
    a.startMs = startMs;
    a.total = 100;
    a.copied = copied;
    a.status = kRunning;
  };
  // Each pair of cases differs in one respect. A tray opened at kAt - 1000 closes at kAt + 59000
  // with a delay of 60000, which is still to come, but at kAt - 500 with a delay of 500, which has
  // passed. The robot's move is either taken at kAt or ten minutes earlier.
  const struct {
    const char* what;
    std::function<void(BenchState&)> setUp;
    bool changes;
  } cases[] = {
      {"nothing pending", [](BenchState&) {}, false},
      {"a pass whose data is still coming", [&](BenchState& s) { running(s, 40, kAt); }, false},
      {"a pass whose data and time are done", [&](BenchState& s) { running(s, 100, kAt); }, true},
      {"a pass of an ended process",
       [&](BenchState& s) {
         running(s, 40, kAt);
         recorder(s).activity.pid = kEnded;
       },
       true},
      {"a lock of this process", [&](BenchState& s) { recorder(s).lock.pid = self; }, false},
      {"a lock of an ended process", [&](BenchState& s) { recorder(s).lock.pid = kEnded; }, true},
      {"a reservation of an ended process",
       [&](BenchState& s) { recorder(s).reservation.pid = kEnded; }, true},
      {"a tray the operator closes later",
       [&](BenchState& s) {
         recorder(s).autoCloseMs = 60'000;
         OpenTray(s, recorder(s), kAt - 1000);
       },
       false},
      {"a tray the operator closes now",
       [&](BenchState& s) {
         recorder(s).autoCloseMs = 500;
         OpenTray(s, recorder(s), kAt - 1000);
       },
       true},
      {"a robot move still under way",
       [&](BenchState& s) {
         const robot::CommandFrame frame = robot::MakeFrame(robot::kMoveToLeftBin, 0);
         TakeRobotDocument(s, s.robots.at(0), std::string(frame.begin(), frame.end()), kAt);
       },
       false},
      {"a robot move whose time is up",
       [&](BenchState& s) {
         const robot::CommandFrame frame = robot::MakeFrame(robot::kMoveToLeftBin, 0);
         TakeRobotDocument(s, s.robots.at(0), std::string(frame.begin(), frame.end()),
                           kAt - 600'000);
       },
       true},
  };
  for (const auto& c : cases) {
    BenchState state = bench;
    c.setUp(state);
    const BenchState before = state;
    // The answer and the real difference are checked separately. A wrong no would lose a change,
    // since the caller saves on this word; a wrong yes would cost a needless save.
    EXPECT_EQ(AdvanceToNow(state, kAt), c.changes) << c.what;
    EXPECT_EQ(!(state == before), c.changes) << c.what;
  }
}

// The status questions of one tick: one that changes nothing writes
// nothing, yet each still sees what the clock and other processes changed.
TEST_F(BenchTest, InspectionSavesWhatChangedAndSeesOtherProcesses) {
  ASSERT_TRUE(bench_.Update([](BenchState&) {}));
  const int self = static_cast<int>(::getpid());
  const auto recorder = [](BenchState& s) -> Unit& { return *FindUnit(s, kDefaultRecorder1); };
  const auto recorderOf = [](const BenchState& s) -> const Unit& {
    return *FindUnit(s, kDefaultRecorder1);
  };
  Bench other = OtherProcessOf(bench_);
  // The steps share one bench and run in order: the pass started in the second is the one the
  // clock ends in the third. There the question itself answers false, yet the file is written,
  // because the clock changed the state before the question was asked.
  const struct {
    const char* what;
    std::function<void()> before;            // another process's change, or the test's
    std::function<bool(BenchState&)> act;    // the question
    bool written;
    std::function<void(const BenchState&)> seen;  // then, by another process
  } steps[] = {
      {"a question that changes nothing", [] {},
       [&](BenchState& s) { return recorder(s).activity.status == kRunning; }, false,
       [&](const BenchState& s) { EXPECT_NE(recorderOf(s).activity.status, kRunning); }},
      {"another process starts a pass",
       [&] {
         ASSERT_TRUE(other.Update([&](BenchState& s) {
           Activity& a = recorder(s).activity;
           a.operation = "1-1";
           a.pid = self;
           a.pass = "verify";
           a.startMs = Clock::Instance().NowMs();
           a.total = 100;
           a.copied = 40;
           a.status = kRunning;
         }));
       },
       [&](BenchState& s) {
         EXPECT_EQ(recorder(s).activity.status, kRunning) << "the other process's pass";
         return false;
       },
       false, [](const BenchState&) {}},
      {"its data ends and the clock ends the pass at the next question",
       [&] {
         ASSERT_TRUE(other.Update([&](BenchState& s) { recorder(s).activity.copied = 100; }));
       },
       [&](BenchState& s) {
         EXPECT_EQ(recorder(s).activity.status, 1);
         return false;
       },
       true, [&](const BenchState& s) { EXPECT_EQ(recorderOf(s).activity.status, 1); }},
      {"a question that changes the unit says so",
       [] {},
       [&](BenchState& s) {
         recorder(s).autoCloseMs = 12'345;
         return true;
       },
       true, [&](const BenchState& s) { EXPECT_EQ(recorderOf(s).autoCloseMs, 12'345); }},
  };
  for (const auto& step : steps) {
    step.before();
    // Taken after the other process has made its change, so that a difference afterwards can only
    // come from the question.
    const FileStamp stamp = StampOf(bench_.StatePath());
    ASSERT_TRUE(bench_.Inspect(step.act)) << step.what;
    EXPECT_EQ(!(StampOf(bench_.StatePath()) == stamp), step.written) << step.what;
    ASSERT_TRUE(Bench(bench_.Folder() + "/./.").Read(step.seen)) << step.what;
  }
}

// The lock file stays open between calls; one deleted meanwhile is made anew,
// so that the next process to lock it waits for this one.
TEST_F(BenchTest, ADeletedLockFileIsMadeAnew) {
  ASSERT_TRUE(bench_.Update([](BenchState&) {}));
  const std::string lockPath = bench_.StatePath() + ".lock";
  // remove answers false for a file that does not exist, so this also shows that the lock file
  // stays after a call.
  ASSERT_TRUE(std::filesystem::remove(lockPath));
  ASSERT_TRUE(bench_.Update([](BenchState& state) { state.units[0].autoCloseMs = 4'321; }));
  EXPECT_TRUE(std::filesystem::exists(lockPath));
  ASSERT_TRUE(OtherProcessOf(bench_).Read([](const BenchState& state) {
    EXPECT_EQ(state.units[0].autoCloseMs, 4'321);
  }));
}


// Which saves of the state must reach the disk before the call returns: a
// crash may undo a move or a new blank, never a disc's contents.
struct FlushCase {
  const char* name;
  std::function<void(BenchState&)> change;
  // Whether the same save also changed the shelf in the catalogue. It is handed to
  // StateNeedsFlush, which cannot see it from the two states.
  bool shelfChanged;
  bool flushed;
};

TEST(StateFlush, OnlyWhatACrashMustNotUndoIsFlushed) {
  BenchState saved;
  Unit recorder = MakeDvdRecorder(2001, 'E', 1, 0);
  // The tray is filled before the unit is pushed, because the bench keeps a copy of it.
  recorder.tray.disc = AddBlank(saved, kDvdR);
  saved.units.push_back(recorder);
  const std::string inTray = recorder.tray.disc;
  Track track;
  track.length = 1000;
  track.file = "t01.dat";
  // The two cases that put a new blank into the tray make the same change and differ only in the
  // shelf flag, which alone turns the answer from false to true. Contents matter too: a recorded
  // disc is flushed where a blank is not.
  const FlushCase cases[] = {
      {"a pass's progress", [](BenchState& s) { s.units[0].activity.copied += 500; }, false, false},
      {"a recording ended in the tray",
       [&](BenchState& s) {
         s.discs[inTray].tracks.push_back(track);
         s.discs[inTray].state = DiscState::kClosed;
       },
       false, true},
      {"a label printed on the blank", [&](BenchState& s) { s.discs[inTray].label = "A"; }, false,
       true},
      {"the disc left the tray for the catalogue",
       [&](BenchState& s) {
         s.units[0].tray.disc.clear();
         s.discs.erase(inTray);
       },
       false, false},
      {"a new blank in the tray",
       [](BenchState& s) { s.units[0].tray.disc = AddBlank(s, kDvdR); }, false, false},
      {"a recorded disc from elsewhere in the tray",
       [&](BenchState& s) {
         const std::string disc = AddBlank(s, kDvdR);
         s.discs[disc].tracks.push_back(track);
         s.units[0].tray.disc = disc;
       },
       false, true},
      {"a blank taken off the shelf into the tray",
       [](BenchState& s) { s.units[0].tray.disc = AddBlank(s, kDvdR); }, true, true},
  };
  for (const FlushCase& c : cases) {
    // Each case starts from its own copy of the saved state, so none sees the change of another.
    BenchState live = saved;
    c.change(live);
    EXPECT_EQ(StateNeedsFlush(saved, live, c.shelfChanged), c.flushed) << c.name;
  }
}


// What a save changed in the catalogue decides the state's flush: a disc
// taken in is the catalogue's own (flushed), a shelf changed is the state's too.
TEST(StateFlush, SettlingTellsADiscTakenInFromAShelfChanged) {
  velto::testing::TempFolder folder;
  Catalogue catalogue(folder.File("catalogue.json"));
  catalogue.Begin(0);
  BenchState state;
  state.catalogue = &catalogue;
  Unit recorder = MakeDvdRecorder(2001, 'E', 1, 0);
  recorder.tray.disc = AddBlank(state, kDvdR);
  state.units.push_back(recorder);
  const std::string onShelf = AddBlank(state, kDvdR);
  // Puts the second disc on the shelf by hand, while the first lies in the tray. The first
  // settling therefore has both a disc to describe in the catalogue and a changed shelf to report.
  ShelfOf(state).push_back(onShelf);
  CatalogueChanges first = Settle(state, catalogue);
  EXPECT_TRUE(first.discs);
  EXPECT_TRUE(first.shelf);

  // The disc leaves the tray and is put nowhere else, so the catalogue takes in its description
  // while the shelf stays as it was.
  state.units[0].tray.disc.clear();
  CatalogueChanges left = Settle(state, catalogue);
  EXPECT_TRUE(left.discs) << "the disc that left the tray";
  EXPECT_FALSE(left.shelf);

  ShelfOf(state).clear();
  state.units[0].tray.disc = onShelf;
  // Called for its effect, since the result is dropped: it brings the disc's description back from
  // the catalogue into the state, where a disc in a tray belongs.
  FindDisc(state, onShelf);
  CatalogueChanges taken = Settle(state, catalogue);
  // The catalogue already has this disc's description from the first settling, so only the shelf's
  // list is reported as changed.
  EXPECT_FALSE(taken.discs);
  EXPECT_TRUE(taken.shelf) << "the disc taken off the shelf";
}

}  // namespace
}  // namespace velto::bench
