// The engine start and the bus scan on a bench of simulated drives, through
// the engine stand-in exactly as the program reaches it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedAnswers.h"
#include "ShellTestApp.h"
#include "TempFolder.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/EngineResult.h"
#include "app/shell/EngineStart.h"
#include "app/shell/LogEventCodes.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

constexpr double kTimeScale = 0.01;

// Stand-ins for single engine calls, to make one of them fail.
decltype(&::QzUnitName) gRealUnitName = nullptr;
// The replacements are stored in plain function pointers, so their lambdas cannot capture
// anything. The real functions and the call counter have to be globals for that reason.
decltype(&::VeltoSDK_End) gRealSdkEnd = nullptr;
int gSdkEnds = 0;

// Each test gets its own folder, and with it its own bench, engine, table and host. The host's
// hooks write to vectors, which lets a test check splash lines, pauses and log entries after the
// start.
class EngineStartOnTheBench : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("VELTODVD_BENCH", folder.File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    host.showSplashLine = [this](const std::string& text) { splashLines.push_back(text); };
    // Notes the length of the pause instead of waiting it out.
    host.letEventsRun = [this](int ms) { pauses.push_back(ms); };
    SetEngineErrorLog([this](int job, int code, const std::string& message) {
      // Job, code and message become one text. The message itself begins with three blanks, which
      // is why four stand after the code in the expected entry.
      logged.push_back(std::to_string(job) + " " + std::to_string(code) + " " + message);
    });
  }
  void TearDown() override {
    // Runs first, while the log hook and the environment that the engine was started with are
    // still in place. It also runs after tests whose start failed, so it has to cope with an
    // engine that was never loaded.
    EndEngine(engine, table);
    SetEngineErrorLog({});
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  void Change(const std::function<void(bench::BenchState&)>& change) {
    // A failed ASSERT leaves only this function; the calling test is marked as failed but goes on.
    ASSERT_TRUE(bench::Bench(folder.File("bench")).Update(change));
  }
  // The bench's disc drives: its tape unit is no drive of the program's.
  std::vector<bench::Unit> BenchUnits() {
    std::vector<bench::Unit> units;
    // An update that changes nothing serves here as a way to read the bench's state.
    Change([&](bench::BenchState& state) {
      for (const bench::Unit& unit : state.units)
        if (unit.kind != "tape") units.push_back(unit);
    });
    return units;
  }
  // Loading ahead of Start lets a test exchange single calls in the client. Start has to keep an
  // engine that is already loaded, or the exchanged calls would be lost.
  void LoadEngine() {
    std::string error;
    ASSERT_TRUE(engine.Load(std::string(), &error)) << error;
  }
  // The false marks a first start, with splash lines; the rescan test passes true.
  bool Start() { return InitEngineAndScanBuses(engine, table, false, host); }

  // Declared before the engine and so destroyed after it, which keeps the bench's folder in place
  // for as long as the engine client exists.
  testing::TempFolder folder;
  qz::QzEngineClient engine;
  DriveTable table;
  EngineStartHost host;
  std::vector<std::string> splashLines;
  std::vector<int> pauses;
  std::vector<std::string> logged;
};

// Entries must come in the order of the bench's units, since both lists are walked with one index.
// The default bench has one reader and four recorders of the same model, so the expected texts
// depend only on whether the unit is the reader.
TEST_F(EngineStartOnTheBench, EveryUnitOfTheDefaultBenchIsEnteredAsTheBenchDescribesIt) {
  testing::ScriptedAnswers answers;  // recorders are present: no message
  ASSERT_TRUE(Start());

  const std::vector<bench::Unit> units = BenchUnits();
  // Stops the test on a difference, because the loop indexes the bench's list by the table's
  // count.
  ASSERT_EQ(table.DriveCount(), static_cast<int>(units.size()));
  for (int i = 0; i < table.DriveCount(); ++i) {
    const DriveInfo& drive = table[i];
    const bench::Unit& unit = units[static_cast<std::size_t>(i)];
    const bool reader = unit.id == bench::kDefaultReader;
    SCOPED_TRACE(unit.id);
    EXPECT_EQ(drive.UnitId, unit.id);
    EXPECT_EQ(drive.Letter, unit.letter);
    EXPECT_EQ(drive.Host, unit.host);
    EXPECT_EQ(drive.Target, unit.target);
    EXPECT_EQ(drive.Lun, unit.lun);
    EXPECT_EQ(drive.Bus, unit.bus);
    EXPECT_EQ(drive.Model, unit.model);
    EXPECT_EQ(drive.UnitType, unit.unitType);
    EXPECT_EQ(drive.Capabilities, unit.capabilities);
    EXPECT_EQ(drive.Name, reader ? "Lumira DVD-ROM LD-1648" : "Optivex DVR-2216A");
    EXPECT_EQ(drive.Firmware, unit.firmware);
    EXPECT_EQ(drive.TypeText, reader ? "DVD-ROM" : "CD-RW/DVD-RW/DVD+RW/DVD+R DL/DVD-R DL");
    EXPECT_EQ(drive.Icon, reader ? kIconReader : kIconDvdRw);
    EXPECT_EQ(drive.CdTextLevel, reader ? 1 : 2);
    EXPECT_EQ(drive.LinkTech, unit.linkTech);
    EXPECT_EQ(drive.Battery, 0);
    EXPECT_EQ(drive.UseState, kDriveFree);
    EXPECT_EQ(drive.RobotIndex, 0);
  }
  EXPECT_EQ(table.KindCount(KindDvdRom), 1);
  EXPECT_EQ(table.KindCount(KindDvdRw), 4);
  EXPECT_EQ(table.RecorderCount(), 4);
  EXPECT_TRUE(table.CdTextWriterPresent);
  EXPECT_TRUE(table.LiveAudioCapable);
  EXPECT_EQ(table.AccessMode, QZ_ACCESS_HELPER);
  ASSERT_GE(table.ProgramHandle, 0);
  // Shows that the handle kept in the table is usable for engine calls once the start is over.
  EXPECT_GE(engine.QzUnitReady(table.ProgramHandle, bench::kDefaultReader), 0);

  EXPECT_EQ(splashLines,
            (std::vector<std::string>{"Bezig met laden Qz Engine...", "Bussen worden gescand..."}));
  EXPECT_EQ(pauses, (std::vector<int>{750, 500}));
  EXPECT_TRUE(logged.empty());
}

// Having no recorder is no failure: the user gets a message, but the reader is entered, the
// program handle is valid and the start answers true.
TEST_F(EngineStartOnTheBench, ABenchWithoutRecordersGivesTheMessageAndStillStarts) {
  Change([](bench::BenchState& state) {
    std::erase_if(state.units, [](const bench::Unit& unit) { return unit.kind != "reader"; });
    state.robots.clear();
  });
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Er zijn geen compatibele recorders gevonden op deze computer.", 0);
  ASSERT_TRUE(Start());
  EXPECT_EQ(table.DriveCount(), 1);
  EXPECT_EQ(table.RecorderCount(), 0);
  EXPECT_FALSE(table.CdTextWriterPresent);
  EXPECT_GE(table.ProgramHandle, 0);
}

// Uses the same bench without recorders as the test before, so the missing message is due to debug
// mode alone. The splash lines still appear.
TEST_F(EngineStartOnTheBench, DebugModeSkipsThePausesAndTheNoRecorderMessage) {
  Change([](bench::BenchState& state) {
    std::erase_if(state.units, [](const bench::Unit& unit) { return unit.kind != "reader"; });
    state.robots.clear();
  });
  host.debugMode = true;
  testing::ScriptedAnswers answers;  // no message
  ASSERT_TRUE(Start());
  EXPECT_TRUE(pauses.empty());
  EXPECT_EQ(splashLines.size(), 2u);
}

// The four recorders are demoted before their kind is looked up, so capabilities 1 gives them the
// "CD-ROM" text and the reader icon. With no recorder left, the message about missing recorders
// follows.
TEST_F(EngineStartOnTheBench, RecordersTheEditionDoesNotListBecomeReaders) {
  EditionConfig::Table edition = EditionConfig::ThisEditionTable();
  edition["CONF_ONLYDRIVES"] = "Plexa PX-12|Tovira TR-4";
  ScopedEditionForTesting onlyOthers(edition);
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Er zijn geen compatibele recorders", 0);
  ASSERT_TRUE(Start());

  ASSERT_EQ(table.DriveCount(), 5);
  // Starts at 1 because entry 0 is the bench's real reader, which the edition's list does not
  // touch and which still counts as KindDvdRom.
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(table[i].UnitType, kReaderUnitType);
    EXPECT_EQ(table[i].Capabilities, 1);
    EXPECT_EQ(table[i].TypeText, "CD-ROM");
    EXPECT_EQ(table[i].Icon, kIconReader);
  }
  EXPECT_EQ(table.KindCount(KindReader), 4);
  EXPECT_EQ(table.KindCount(KindDvdRom), 1);
  EXPECT_EQ(table.RecorderCount(), 0);
}

TEST_F(EngineStartOnTheBench, RecordersTheEditionListsStay) {
  EditionConfig::Table edition = EditionConfig::ThisEditionTable();
  edition["CONF_ONLYDRIVES"] = "Plexa PX-12|Optivex DVR-2216A";
  ScopedEditionForTesting listed(edition);
  testing::ScriptedAnswers answers;
  ASSERT_TRUE(Start());
  EXPECT_EQ(table.RecorderCount(), 4);
}

// Of five units, the one with 0x1001 cannot write and has no row, so it is left out and four
// remain. The one with 0x40000 has no row either but carries a write bit, so it is entered as
// DVD-RW and makes three of that kind with the two untouched recorders.
TEST_F(EngineStartOnTheBench, UnitsOfUnknownKindsAndLinkCodes) {
  Change([](bench::BenchState& state) {
    for (bench::Unit& unit : state.units) unit.linkTech = 0;
    bench::FindUnit(state, bench::kDefaultRecorder1)->capabilities = 0x1001;   // cannot write
    bench::FindUnit(state, bench::kDefaultRecorder2)->capabilities = 0x40000;  // writes BD
    // Set after the loop that clears the link codes, or it would be wiped again. A code of 1
    // counts as no link technology, so the table holds 0 and live audio stays off.
    bench::FindUnit(state, bench::kDefaultRobotTop)->linkTech = 1;
  });
  testing::ScriptedAnswers answers;
  ASSERT_TRUE(Start());

  ASSERT_EQ(table.DriveCount(), 4);
  EXPECT_EQ(table.IndexOfUnit(bench::kDefaultRecorder1), -1);
  const DriveInfo& bd = table[table.IndexOfUnit(bench::kDefaultRecorder2)];
  EXPECT_EQ(bd.TypeText, "DVD-RW");
  EXPECT_EQ(bd.Icon, kIconDvdRw);
  EXPECT_EQ(table.KindCount(KindDvdRw), 3);
  EXPECT_EQ(table[table.IndexOfUnit(bench::kDefaultRobotTop)].LinkTech, 0);
  EXPECT_FALSE(table.LiveAudioCapable);
}

TEST_F(EngineStartOnTheBench, ACdWriteSpeedOfOneMakesLiveAudioPossible) {
  Change([](bench::BenchState& state) {
    // Link technology alone would make live audio possible, so it is cleared on every unit to let
    // the write speed of 1 decide.
    for (bench::Unit& unit : state.units) unit.linkTech = 0;
    bench::FindUnit(state, bench::kDefaultRecorder2)->speedsCdR = {1, 2, 4};
  });
  testing::ScriptedAnswers answers;
  ASSERT_TRUE(Start());
  EXPECT_TRUE(table.LiveAudioCapable);
}

// Without Caps Lock the helper is chosen whatever the system number. With it, numbers up to 1000
// give ASPI and 1001 onward SPTI, so 2600 below ends in SPTI.
TEST_F(EngineStartOnTheBench, CapsLockAsksForADirectLayer) {
  EXPECT_EQ(ChooseAccessMode(false, 500), QZ_ACCESS_HELPER);
  EXPECT_EQ(ChooseAccessMode(true, 1000), QZ_ACCESS_ASPI);
  EXPECT_EQ(ChooseAccessMode(true, 1001), QZ_ACCESS_SPTI);

  host.capsLockHeld = [] { return true; };
  host.osType = [] { return 2600; };
  testing::ScriptedAnswers answers;
  ASSERT_TRUE(Start());
  EXPECT_EQ(table.AccessMode, QZ_ACCESS_SPTI);  // the layer the engine settled on
}

TEST_F(EngineStartOnTheBench, AMissingEngineLibraryIsReported) {
  host.engineFolder = folder.Path();  // no libraries here
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("De Qz-engine is niet correct geladen.", 0);
  EXPECT_FALSE(Start());
  EXPECT_FALSE(engine.Loaded());
  EXPECT_EQ(table.ProgramHandle, -1);
}

// The engine library loads here, but its bench state cannot be parsed. The message differs from
// the one for a missing library, and nothing reaches the error log.
TEST_F(EngineStartOnTheBench, AnEngineThatDoesNotStartIsReported) {
  folder.Write("bench/state.json", "{ not a bench");
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("De QzHelper-service en WinASPI zijn niet correct geladen.", 0);
  EXPECT_FALSE(Start());
  EXPECT_EQ(table.ProgramHandle, -1);
  EXPECT_TRUE(logged.empty());
}

TEST_F(EngineStartOnTheBench, AFailingBusScanEndsTheEngineAgain) {
  LoadEngine();
  // Fetched before the exchange below; afterwards it would be the replacement, which would then
  // call itself without end.
  gRealSdkEnd = engine.VeltoSDK_End;
  gSdkEnds = 0;
  // Only the scan fails, after the engine itself has started, so the start has to end the engine
  // before it answers false.
  engine.QzScanBuses = []() -> std::int32_t { return QZ_ERR_BENCH; };
  engine.VeltoSDK_End = []() -> std::int32_t {
    ++gSdkEnds;
    return gRealSdkEnd();
  };
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Fout -7 in Qz-engine.", 0);
  EXPECT_FALSE(Start());
  // Checked before TearDown, which ends the engine once more by its own call.
  EXPECT_EQ(gSdkEnds, 1);
  EXPECT_EQ(table.ProgramHandle, -1);
  EXPECT_EQ(logged, std::vector<std::string>{"0 888    Taak 0 - Fout: Fout -7 in Qz-engine."});
}

// Units are entered one at a time: the reader and the first recorder are in the table when the
// second recorder fails, and the units after it are not tried. The error is shown and logged once,
// yet the start succeeds, and the one recorder found keeps the missing-recorder message away.
TEST_F(EngineStartOnTheBench, AFailingUnitEndsTheScanAndKeepsTheDrivesBeforeIt) {
  LoadEngine();
  gRealUnitName = engine.QzUnitName;
  engine.QzUnitName = [](std::int32_t unit, char* name) -> std::int32_t {
    return unit == bench::kDefaultRecorder2 ? QZ_ERR_NOT_READY : gRealUnitName(unit, name);
  };
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Fout -11 in Qz-engine.", 0);
  ASSERT_TRUE(Start());
  ASSERT_EQ(table.DriveCount(), 2);
  EXPECT_EQ(table[0].UnitId, bench::kDefaultReader);
  EXPECT_EQ(table[1].UnitId, bench::kDefaultRecorder1);
  EXPECT_EQ(table.RecorderCount(), 1);
  EXPECT_EQ(logged.size(), 1u);
}

// A rescan leaves out the splash lines only; both pauses still take place.
TEST_F(EngineStartOnTheBench, ARescanShowsNoSplash) {
  testing::ScriptedAnswers answers;
  ASSERT_TRUE(InitEngineAndScanBuses(engine, table, true, host));
  EXPECT_TRUE(splashLines.empty());
  EXPECT_EQ(pauses.size(), 2u);
}

}  // namespace
}  // namespace velto
