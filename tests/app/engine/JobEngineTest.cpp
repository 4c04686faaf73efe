// The job engine's rules that need no engine: the time estimate of a run,
// the temporary files of a slot, the names of the job kinds, which blanks a
// job refuses, and how a run's outcome and counts are judged at its end.

#include "app/engine/JobEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "TempFolder.h"
#include "app/engine/JobResults.h"

namespace velto {
namespace {

// The initializer runs before main starts the tests, which is why the registration sits at
// namespace scope; nothing reads the pointer afterwards.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using JobEngineRules = testing::JobTablesTest;

// A run is rounds times (phases times p, plus 10 when something is recorded). Rounds are copies
// divided by recorders, rounded up: 3 copies on 2 recorders take 2. For CDs, p uses sectors / 75,
// so 300000 gives 4000, and adds 12 per session; for DVDs the 2962 equals 2000000 / 675 with the
// fraction dropped, and the 3 sessions still add a single 12. The divisions drop fractions before
// the final rounding, where a remainder of 7 goes down and 8 goes up.
TEST_F(JobEngineRules, TheEstimateCountsPhasesRoundsAndRoundsToFifteenSeconds) {
  struct Case {
    const char* what;
    std::int32_t discType;
    std::int32_t sectors;
    std::int32_t sessions;
    std::int32_t speed;
    std::int32_t action;
    std::int32_t copies;
    std::int32_t recorders;
    std::int32_t seconds;
  };
  const Case cases[] = {
      // (150 + 4000) / 16 + 12 = 271; + 10 = 281; 2 rounds = 562; 562 mod 15 = 7, down.
      {"CD, record, 3 copies on 2 recorders", 6, 300000, 1, 16, 2, 3, 2, 555},
      // (60 + 2962) / 4 + 12 = 767; + 10 = 777; 2 rounds = 1554; mod 15 = 9, up.
      {"DVD, record", 8, 2000000, 3, 4, 2, 3, 2, 1560},
      {"DVD+RW counts as DVD", 79, 2000000, 3, 4, 2, 3, 2, 1560},
      // A BD is reckoned as a CD: (150 + 4000) / 16 + 12 * 2 = 283; + 10 = 293; 1 round; up.
      {"BD as CD", 93, 300000, 2, 16, 2, 2, 2, 300},
      // (150 + 2000) / 8 + 24 = 292; 10 + 3 * 292 = 886; mod 15 = 1, down.
      {"CD, 2 sessions, test, record and verify", 6, 150000, 2, 8, 3, 2, 2, 885},
      // p = 150 / 1 + 12 = 162 (speed 0 counts as 1); test only: p; mod 15 = 12, up.
      {"test only at speed 0", 6, 0, 1, 0, 0, 1, 1, 165},
      // p = 2150 / 8 + 12 = 280; 10 + 2 * 280 = 570.
      {"test and record", 6, 150000, 1, 8, 1, 1, 1, 570},
      {"record and verify", 6, 150000, 1, 8, 4, 1, 1, 570},
      // verify only: p = 280; 5 rounds of 1 = 1400; mod 15 = 5, down.
      {"verify only, 5 rounds", 6, 150000, 1, 8, 5, 5, 1, 1395},
  };
  // One slot serves all cases. That works because every pass overwrites all seven inputs, so no
  // value from the previous case can leak into the next estimate.
  const int slot = OpenJob(JobKindImage);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    JobRecord& record = Jobs().Record(slot);
    JobRunState& state = Jobs().RunState(slot);
    state.DiscType = entry.discType;
    state.SizeSectors = entry.sectors;
    state.SourceSessions = entry.sessions;
    state.Speed = entry.speed;
    record.Action = entry.action;
    record.Copies = entry.copies;
    record.RecorderCount = entry.recorders;
    EXPECT_EQ(EstimateRecordTime(slot), entry.seconds);
  }
}

// A file belongs to a slot only when the slot number is followed by more name and the extension is
// one of the temporary ones. The number must be matched whole: a plain prefix test on "~QzJ1"
// would also take the files of slots 10 and 12 while their jobs may be running.
TEST_F(JobEngineRules, DeletingASlotsTemporaryFilesLeavesOtherSlotsAndOtherFiles) {
  testing::TempFolder temp;
  // DeleteJobTempFiles is given only a slot number, so the folder has to be in the settings before
  // the call.
  Settings().TempFolder = temp.Path();
  // The last name differs from the first only in letter case, which shows that matching ignores
  // case.
  const std::vector<std::string> ownFiles = {"~QzJ1DB.tmp", "~QzJ1Cp.dcp", "~QzJ1T2.tmp",
                                             "~qzj1db.TMP"};
  // The first three belong to other slots whose numbers begin with 1. The next has a foreign
  // extension, "~QzJ1.tmp" has nothing after the number, and the last lacks the prefix.
  const std::vector<std::string> kept = {"~QzJ12DB.tmp", "~QzJ12Cp.dcp", "~QzJ10T1.tmp",
                                         "~QzJ1DB.txt",  "~QzJ1.tmp",    "other.tmp"};
  for (const std::string& name : ownFiles) temp.Write(name, "x");
  for (const std::string& name : kept) temp.Write(name, "x");

  DeleteJobTempFiles(1);
  for (const std::string& name : ownFiles)
    EXPECT_FALSE(std::filesystem::exists(temp.File(name))) << name;
  for (const std::string& name : kept)
    EXPECT_TRUE(std::filesystem::exists(temp.File(name))) << name;

  // A temporary folder that is gone is no error.
  Settings().TempFolder = temp.File("missing");
  // Slot 12 still has files in the real folder. They survive because the setting now points
  // elsewhere, and the call must return normally instead of throwing for the missing directory.
  DeleteJobTempFiles(12);
  EXPECT_TRUE(std::filesystem::exists(temp.File("~QzJ12DB.tmp")));
}

// The name follows the Kind stored in the slot at the time of the call, so the loop can change the
// kind of one open job in place. The legacy data kind has no name and yields an empty string.
TEST_F(JobEngineRules, JobKindsHaveTheirDisplayNames) {
  const std::vector<std::pair<std::int32_t, std::string>> names = {
      {JobKindCopy, "Directe kopieertaak"}, {JobKindStream, "Stream-taak"},
      {JobKindImage, "Beeldtaak"},          {JobKindData, "Gegevenstaak"},
      {JobKindAudio, "Audiotaak"},          {JobKindVideoCd, "Video CD-taak"},
      {JobKindServer, "Servertaak"},        {JobKindLegacyData, ""},
  };
  const int slot = OpenJob(JobKindCopy);
  for (const auto& [kind, name] : names) {
    Jobs().Record(slot).Kind = kind;
    EXPECT_EQ(JobTypeName(slot), name) << kind;
  }
  // The prefix is made from the number alone: slot 12 is not open here. The leading blanks are
  // part of the text.
  EXPECT_EQ(JobPrefix(12), "   Taak 12");
}

// The function decides from its arguments alone, so no slot is opened. It returns 0 when the blank
// is acceptable and otherwise the number of the event to report, 349 for the DDCD and CD refusals
// and 350 for those on DVD and BD.
TEST(IncompatibleBlank, RefusesTheBlanksAJobCannotBeRecordedOn) {
  struct Case {
    const char* what;
    std::int32_t kind;
    std::int32_t action;
    std::int32_t discType;
    std::int32_t sourceFormat;
    std::int32_t sessions;
    std::int32_t sourceDiscType;
    int event;
  };
  // The same code as in the estimate cases: 0 tests only, 1 tests and records, 2 records, 3 tests,
  // records and verifies, 4 records and verifies.
  constexpr std::int32_t record = 2;
  // Neighbouring rows isolate one condition each. Format 211 with two sessions is refused on a
  // DDCD blank when the source disc is type 6 but accepted when it is 88; format 217 on a CD-R is
  // refused only for a DDCD source with two sessions, not with one. A test phase is accepted on
  // DVD-R but refused on DVD+RW and DVD-RW. Jobs without a source disc pass zeros in the last
  // three inputs.
  const Case cases[] = {
      // DDCD blanks.
      {"DDCD: copy of a data disc", JobKindCopy, record, 88, 209, 1, 5, 0},
      {"DDCD: image of an audio disc", JobKindImage, record, 89, 161, 1, 5, 349},
      {"DDCD: one-session CD-R multisession source", JobKindServer, record, 88, 216, 1, 5, 0},
      {"DDCD: CD-RW source of several sessions", JobKindCopy, record, 89, 211, 2, 6, 349},
      {"DDCD: DDCD source of several sessions", JobKindCopy, record, 89, 211, 2, 88, 0},
      {"DDCD: audio job", JobKindAudio, record, 88, 0, 0, 0, 349},
      {"DDCD: Video CD job", JobKindVideoCd, record, 89, 0, 0, 0, 349},
      {"DDCD: data job", JobKindData, record, 88, 0, 0, 0, 0},
      // DVD and BD blanks.
      {"DVD-R: copy of a DVD", JobKindCopy, record, 8, 241, 1, 8, 0},
      {"DVD-R: image of an audio CD", JobKindImage, record, 8, 161, 1, 5, 350},
      {"BD: audio job", JobKindAudio, record, 93, 0, 0, 0, 350},
      {"DVD-R: Video CD job", JobKindVideoCd, record, 9, 0, 0, 0, 350},
      {"DVD-R: data job tested", JobKindData, 1, 8, 0, 0, 0, 0},
      {"DVD+RW: data job with a test", JobKindData, 1, 79, 0, 0, 0, 350},
      {"DVD+RW: image tested, recorded and verified", JobKindImage, 3, 79, 209, 1, 5, 350},
      {"DVD-RW: server job test only", JobKindServer, 0, 10, 248, 1, 8, 350},
      {"DVD-RAM: image record and verify", JobKindImage, 4, 77, 209, 1, 5, 0},
      {"DVD+RW: data job recorded", JobKindData, record, 79, 0, 0, 0, 0},
      // CD blanks.
      {"CD-R: copy of a DDCD of several sessions", JobKindCopy, record, 5, 217, 2, 89, 349},
      {"CD-R: copy of a DDCD of one session", JobKindCopy, record, 5, 217, 1, 89, 0},
      {"CD-R: copy of a CD of several sessions", JobKindCopy, record, 5, 217, 2, 5, 0},
      {"CD-RW: audio job", JobKindAudio, 1, 6, 0, 0, 0, 0},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(IncompatibleBlankEvent(entry.kind, entry.action, entry.discType, entry.sourceFormat,
                                     entry.sessions, entry.sourceDiscType),
              entry.event)
        << entry.what;
  }
}

// The outcome is judged before the counts. Anything but a completed outcome decides the result
// alone, so the engine failure with 2 good discs still gives event 312. Only a completed run looks
// at the counts: copies left or no good disc give 311, damaged discs beside good ones give 202,
// and the rest is success.
TEST(JobOutcome, TheOutcomeAndTheCountsGiveTheResult) {
  struct Case {
    const char* what;
    std::int32_t outcome;
    std::int32_t good;
    std::int32_t damaged;
    std::int32_t copiesLeft;
    std::string text;
    int event;
    int runState;
  };
  const Case cases[] = {
      {"all good", kOutcomeCompleted, 3, 0, 0, "Met succes voltooid", 109, 1},
      {"some damaged", kOutcomeCompleted, 3, 1, 0, "Voltooid, maar met fouten", 202, 2},
      {"nothing good", kOutcomeCompleted, 0, 2, 0, "Afgebroken met fouten", 311, 3},
      {"refused before any phase", kOutcomeCompleted, 0, 0, 3, "Afgebroken met fouten", 311, 3},
      // A run that ended with copies still to make did not succeed, whatever
      // the earlier rounds made.
      {"ended with copies left", kOutcomeCompleted, 2, 0, 2, "Afgebroken met fouten", 311, 3},
      {"stopped by the user", kOutcomeAbortedByUser, 2, 0, 1, "Afgebroken door gebruiker", 201, 4},
      {"engine failure", -10, 2, 0, 0, "Afgebroken met fouten", 312, 3},
      {"no outcome", kNoOutcome, 0, 0, 1, "Afgebroken met fouten", 312, 3},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    const JobResult result =
        JudgeOutcome(entry.outcome, entry.good, entry.damaged, entry.copiesLeft);
    EXPECT_EQ(result.text, entry.text);
    EXPECT_EQ(result.event, entry.event);
    EXPECT_EQ(result.runState, entry.runState);
  }
}

// The good count is printed even when it is 0, while the damaged and remaining counts appear only
// when they are above 0. Thus (0, 0, 2) names the good and the remaining discs and skips the
// damaged ones.
TEST(JobOutcome, TheSummaryNamesOnlyTheCountsThatMatter) {
  EXPECT_EQ(RunSummary(3, 0, 0), "  <<<<<<< 3 goede schijf/schijven >>>>>>>");
  EXPECT_EQ(RunSummary(3, 1, 0),
            "  <<<<<<< 3 goede schijf/schijven, 1 beschadigde schijf/schijven >>>>>>>");
  EXPECT_EQ(RunSummary(0, 0, 2),
            "  <<<<<<< 0 goede schijf/schijven, 2 nog te bewerken schijf/schijven >>>>>>>");
}

}  // namespace
}  // namespace velto
