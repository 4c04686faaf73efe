/*
 * Checks how drives become a job's recorders or its reader. The rule tests ask RecorderRefusal for
 * its text and then run ToggleRecordersOfJob on the same case, so the rule and the command cannot
 * drift apart. The other tests follow what a toggle changes besides the drive list: copies, speed
 * list, temporary image, captions, remembered drives and the modified mark. The last ones cover
 * the captions and the role offset that picks a drive's picture. State lives in the job record,
 * the run state and the job's window, and most checks compare these after one command.
 */
#include "app/engine/DriveSelection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DriveTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/engine/JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/EditionConfig.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using testing::TestDrive;

constexpr char kStreamText[] =
    "U kunt in deze taak alleen recorders selecteren die worden beheerd met behulp van robotica.";
constexpr char kRobotMixText[] =
    "U kunt geen stations die worden beheerd met behulp van robotica combineren met stations "
    "waarbij dit niet het geval is.";
constexpr char kModelText[] =
    "De CD-recorders die tegelijkertijd werken aan dezelfde taak moeten van hetzelfde type zijn.";
constexpr char kFirmwareText[] =
    "De CD-recorders die tegelijkertijd werken aan dezelfde taak moeten van hetzelfde type zijn "
    "en moeten dezelfde firmwareversie gebruiken.";
// Follows the model or firmware text in the cases with package "1"; those with "0" or "2" expect
// the text alone.
constexpr char kHint[] =
    "\n\nU kunt deze beperking aanpassen op het tabblad Geavanceerd van de opties. Doe dit "
    "echter alleen wanneer u precies op de hoogte bent van de eigenschappen van de stations.";

// Takes the limit that really applies, which can be lower than the edition's setting: with "100"
// configured the message still says 64.
std::string LimitText(int limit) {
  return "Deze versie van deze toepassing biedt ondersteuning voor gelijktijdig opnemen met " +
         std::to_string(limit) + " recorders.";
}

// Starts from this edition's own table and replaces two entries, so every other setting keeps its
// real value.
EditionConfig::Table EditionWith(const char* proPackage, const char* maxDrives) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_PROPACKAGE"] = proPackage;
  table["CONF_MAXDRIVES"] = maxDrives;
  return table;
}

// ---- the refusal rules ------------------------------------------------------

// The job's first `recorders` drives are its recorders; the last drive of the
// table is the one selected.
struct RefusalCase {
  const char* name;
  std::int32_t kind;
  // 0 accepts any mix, 1 asks for the same model, 2 for the same model and firmware.
  std::int32_t mixing;
  const char* proPackage;
  const char* maxDrives;
  std::vector<TestDrive> drives;
  // Also the index of the first drive that is not a recorder, as the recorders are drives 0 up to
  // this number.
  int recorders;
  // Empty when the drive is accepted.
  std::optional<std::string> message;
};

TestDrive Plain(std::int32_t model = 2216, std::string firmware = "2.05") {
  TestDrive drive;
  drive.model = model;
  drive.firmware = std::move(firmware);
  return drive;
}
// A robotIndex of 1 is what makes the rules treat the drive as served by a robot; Plain leaves
// that field at its default.
TestDrive Robot() {
  TestDrive drive;
  drive.robotIndex = 1;
  return drive;
}
std::vector<TestDrive> Same(int count) { return std::vector<TestDrive>(count, Plain()); }

// Several cases break more than one rule to pin down which message wins. In StreamRuleComesFirst
// the candidate is plain, the limit of 1 is reached and the models are compared, yet the stream
// text is expected; the robot rule likewise comes before the model rule. In
// ComparedWithTheFirstRecorder the models are 1, 2 and candidate 2: it matches the second recorder
// but is refused because of the first.
std::vector<RefusalCase> RefusalCases() {
  return {
      {"StreamJobTakesNoPlainDrive", JobKindStream, 0, "1", "64", {Plain()}, 0, kStreamText},
      {"StreamJobTakesARobotDrive", JobKindStream, 0, "1", "64", {Robot()}, 0, std::nullopt},
      {"StreamRuleComesFirst", JobKindStream, 1, "1", "1", {Robot(), Plain(1)}, 1, kStreamText},
      {"EditionLimitReached", JobKindData, 0, "1", "2", Same(3), 2, LimitText(2)},
      {"EditionLimitNotYetReached", JobKindData, 0, "1", "2", Same(2), 1, std::nullopt},
      {"The65thRecorderOfTheEdition", JobKindData, 0, "1", "64", Same(65), 64, LimitText(64)},
      {"The64thRecorderOfTheEdition", JobKindData, 0, "1", "64", Same(64), 63, std::nullopt},
      {"LimitWithinWhatAJobHolds", JobKindData, 0, "1", "100", Same(65), 64, LimitText(64)},
      {"PlainDriveAfterARobotDrive",
       JobKindData,
       0,
       "1",
       "64",
       {Robot(), Plain()},
       1,
       kRobotMixText},
      {"RobotDriveAfterAPlainDrive",
       JobKindCopy,
       0,
       "1",
       "64",
       {Plain(), Robot()},
       1,
       kRobotMixText},
      {"RobotMixingBeforeModels", JobKindData, 1, "1", "64", {Robot(), Plain(1)}, 1, kRobotMixText},
      {"OtherModelAnyMix", JobKindData, 0, "1", "64", {Plain(1), Plain(2)}, 1, std::nullopt},
      {"OtherModelSameModelMix",
       JobKindData,
       1,
       "1",
       "64",
       {Plain(1), Plain(2)},
       1,
       std::string(kModelText) + kHint},
      {"OtherModelBasicPackage", JobKindData, 1, "0", "64", {Plain(1), Plain(2)}, 1, kModelText},
      {"OtherFirmwareSameModelMix",
       JobKindData,
       1,
       "1",
       "64",
       {Plain(1, "a"), Plain(1, "b")},
       1,
       std::nullopt},
      {"OtherFirmwareFirmwareMix",
       JobKindData,
       2,
       "1",
       "64",
       {Plain(1, "a"), Plain(1, "b")},
       1,
       std::string(kFirmwareText) + kHint},
      {"OtherModelFirmwareMix",
       JobKindData,
       2,
       "2",
       "64",
       {Plain(1, "a"), Plain(2, "a")},
       1,
       kFirmwareText},
      {"ComparedWithTheFirstRecorder",
       JobKindData,
       1,
       "0",
       "64",
       {Plain(1), Plain(2), Plain(2)},
       2,
       kModelText},
      {"NoRecorderYetAnyModel", JobKindAudio, 2, "1", "64", {Plain(7, "x")}, 0, std::nullopt},
  };
}

// GoogleTest finds this overload by its name and prints the case name in failures instead of the
// raw bytes of the struct.
void PrintTo(const RefusalCase& rule, std::ostream* out) { *out << rule.name; }

class RecorderRules : public testing::DriveJobsTest,
                      public ::testing::WithParamInterface<RefusalCase> {
protected:
  // Writes the recorders straight into the record instead of toggling them, because some cases
  // start from a mix the rules would refuse, such as models 1 and 2 under mixing 1. It relies on
  // an empty drive table, so that the drives get the indexes 0, 1, 2 and so on.
  int PrepareJob() {
    const RefusalCase& rule = GetParam();
    for (const TestDrive& drive : rule.drives) testing::AddDrive(Drives(), drive);
    Settings().DriveMixing = rule.mixing;
    const int slot = OpenDriveJob(rule.kind);
    for (int drive = 0; drive < rule.recorders; ++drive)
      Jobs().Record(slot).Recorders[drive] = drive;
    Jobs().Record(slot).RecorderCount = rule.recorders;
    return slot;
  }
  int Candidate() const { return static_cast<int>(GetParam().drives.size()) - 1; }
};

TEST_P(RecorderRules, RefusalText) {
  const RefusalCase& rule = GetParam();
  // Must stay in scope until the check is done, because Edition() is read there.
  ScopedEditionForTesting edition(EditionWith(rule.proPackage, rule.maxDrives));
  const int slot = PrepareJob();
  EXPECT_EQ(RecorderRefusal(Jobs().Record(slot), Candidate(), Drives(), rule.mixing, Edition()),
            rule.message);
}

// The command shows the refusal and leaves the job as it was, or adds the drive.
TEST_P(RecorderRules, SelectingTheDrive) {
  const RefusalCase& rule = GetParam();
  ScopedEditionForTesting edition(EditionWith(rule.proPackage, rule.maxDrives));
  const int slot = PrepareJob();
  testing::ScriptedAnswers answers;
  // Announced before the command runs, since the message comes up during the toggle. An accepted
  // drive announces none.
  if (rule.message) answers.ExpectMessage(*rule.message, 0);

  ToggleRecordersOfJob(slot, {Candidate()});

  // A refusal leaves the count alone and an accepted drive adds one: 63 recorders become 64, while
  // 64 at the limit stay 64.
  const int expected = rule.recorders + (rule.message ? 0 : 1);
  EXPECT_EQ(Jobs().Record(slot).RecorderCount, expected);
  if (rule.message) {
    EXPECT_EQ(answers.LastQuestion().text, *rule.message);
    EXPECT_EQ(Jobs().RunState(slot).Modified, FlagOff);
  } else {
    // The candidate has the highest index in the table, so it lands in the last used entry.
    EXPECT_EQ(Jobs().Record(slot).Recorders[expected - 1], Candidate());
  }
}

// GoogleTest builds the test names from the case names, which must therefore be unique and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryRule, RecorderRules, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- adding and removing ----------------------------------------------------

using ToggleRecorders = testing::DriveJobsTest;

// Drives 0 to 3 have models 1, 1, 2, 1. Drive 1 is added and drive 2 refused; drive 3 would match
// but is no longer tried. The addition of drive 1 stands, so the job is marked modified.
TEST_F(ToggleRecorders, ARefusalEndsTheSelectionAndKeepsWhatWasAdded) {
  for (std::int32_t model : {1, 1, 2, 1}) testing::AddDrive(Drives(), Plain(model));
  Settings().DriveMixing = kMixSameModel;
  const int slot = OpenDriveJob(JobKindData);
  SetRecorders(slot, {0});
  testing::ScriptedAnswers answers;
  answers.ExpectMessage(kModelText, 0);

  ToggleRecordersOfJob(slot, {1, 2, 3});

  EXPECT_EQ(RecordersOf(slot), (std::vector<int>{0, 1}));
  EXPECT_EQ(Jobs().RunState(slot).Modified, FlagOn);
  EXPECT_EQ(DriveWindowOf(slot).driveString.text().toStdString(), "2 recorder(s)");
}

TEST_F(ToggleRecorders, SelectedRecordersAreRemovedAndOthersAddedInTableOrder) {
  for (int drive = 0; drive < 5; ++drive) testing::AddDrive(Drives(), Plain());
  const int slot = OpenDriveJob(JobKindData);
  SetRecorders(slot, {1, 3});

  // Drive 3 is already a recorder and goes; 0, 2 and 4 come in. The record stays sorted by table
  // index, not by the order of the selection.
  ToggleRecordersOfJob(slot, {4, 2, 0, 3});

  EXPECT_EQ(RecordersOf(slot), (std::vector<int>{0, 1, 2, 4}));
  // The entry after the last recorder holds -1, the value for no drive.
  EXPECT_EQ(Jobs().Record(slot).Recorders[4], -1);
  EXPECT_EQ(Settings().LastRecorders, DriveDisplayName(Drives()[0]));
  EXPECT_EQ(DriveWindowOf(slot).driveString.text().toStdString(), "4 recorder(s)");
}

// The copies change only if they equalled the recorder count before the toggle, the new count is
// not zero and the job kind has copies. With 2 copies and recorders 0 and 1, adding drive 2 gives
// 3; with 5 copies the numbers differed, so 5 stays.
TEST_F(ToggleRecorders, CopiesFollowTheRecordersWhileTheyWereEqual) {
  struct Case {
    std::int32_t kind;
    std::int32_t copies;
    std::initializer_list<int> recorders;
    int toggled;
    std::int32_t expectedCopies;
  };
  const Case cases[] = {
      {JobKindData, 2, {0, 1}, 2, 3},     // a third recorder: three copies
      {JobKindData, 5, {0, 1}, 2, 5},     // more copies than recorders stay
      {JobKindCopy, 3, {0, 1, 2}, 2, 2},  // removing one of three
      {JobKindCopy, 1, {0}, 0, 1},        // the last recorder gone: copies stay
      {JobKindStream, 1, {0}, 1, 1},      // stream jobs have no copies
  };
  // Robot-served drives, which every kind of job takes.
  for (int drive = 0; drive < 3; ++drive) testing::AddDrive(Drives(), Robot());
  Settings().DriveMixing = kMixAnyDrives;
  for (const Case& test : cases) {
    const int slot = OpenDriveJob(test.kind);
    Jobs().Record(slot).Copies = test.copies;
    SetRecorders(slot, test.recorders);
    ToggleRecordersOfJob(slot, {test.toggled});
    EXPECT_EQ(Jobs().Record(slot).Copies, test.expectedCopies) << "kind " << test.kind;
    // The test sets the copies in the record only, so the window's field is compared just where
    // the toggle had to write a new number.
    if (test.expectedCopies != test.copies)
      EXPECT_EQ(DriveWindowOf(slot).copies.text().toInt(), test.expectedCopies);
    CloseJob(slot);
  }
}

TEST_F(ToggleRecorders, TheSpeedListFollowsTheOnlyRecorder) {
  testing::AddDrive(Drives(), Plain());
  testing::AddDrive(Drives(), Plain());
  std::vector<std::pair<int, std::int32_t>> speedLists;
  // Each filling adds an entry and the speed hook completes the latest one. The filling has to
  // come first, because back() on an empty vector is undefined.
  DriveListExecutionHooks().fillSpeedCombo = [&](QComboBox*, int drive) {
    speedLists.emplace_back(drive, 0);
  };
  DriveListExecutionHooks().selectComboSpeed = [&](QComboBox*, std::int32_t code) {
    speedLists.back().second = code;
  };
  const int slot = OpenDriveJob(JobKindData);
  Jobs().Record(slot).WriteSpeed = 8;

  ToggleRecordersOfJob(slot, {1});     // the only recorder: its speeds
  ToggleRecordersOfJob(slot, {0});     // a second one: the list stays
  ToggleRecordersOfJob(slot, {0, 1});  // none left: "Max"

  // Just two fillings for three commands. The third removes both recorders and passes through a
  // state with a single one, but the list is updated once, after the whole selection.
  const std::vector<std::pair<int, std::int32_t>> expected{{1, 8}, {-1, SpeedMax}};
  EXPECT_EQ(speedLists, expected);
  EXPECT_EQ(DriveWindowOf(slot).driveString.text().toStdString(), "Geen recorder geselecteerd");
}

// A disc drive cannot read the source and write the copy at once, so the image on hard disk is
// forced on when one drive has both roles. Adding drive 1 leaves the option off; adding drive 0,
// the reader, turns it on.
TEST_F(ToggleRecorders, TheCopysReaderAsRecorderTurnsTheTemporaryImageOn) {
  testing::AddDrive(Drives(), Plain());
  testing::AddDrive(Drives(), Plain());
  const int slot = OpenDriveJob(JobKindCopy);
  Jobs().Record(slot).Reader = 0;
  Jobs().Record(slot).CopyViaHardDisk = 0;

  ToggleRecordersOfJob(slot, {1});
  EXPECT_FALSE(DriveWindowOf(slot).viaHardDisk.isChecked());
  ToggleRecordersOfJob(slot, {0});

  EXPECT_EQ(RecordersOf(slot), (std::vector<int>{0, 1}));
  EXPECT_TRUE(DriveWindowOf(slot).viaHardDisk.isChecked());
  // The record stores the checked option as -1, not 1.
  EXPECT_EQ(Jobs().Record(slot).CopyViaHardDisk, -1);
}

// Selection does not reserve a drive: the same index may stand in several job records, and adding
// it to one leaves the other as it was.
TEST_F(ToggleRecorders, ADriveAnotherJobUsesMayBeSelectedToo) {
  testing::AddDrive(Drives(), Plain());
  const int other = OpenDriveJob(JobKindData);
  SetRecorders(other, {0});
  const int slot = OpenDriveJob(JobKindAudio);

  ToggleRecordersOfJob(slot, {0});

  EXPECT_EQ(RecordersOf(slot), (std::vector<int>{0}));
  EXPECT_EQ(RecordersOf(other), (std::vector<int>{0}));
}

// Queued and Recording lock the drives and the toggle returns without a change. A job that has
// succeeded can be edited again.
TEST_F(ToggleRecorders, AQueuedOrRunningJobKeepsItsDrives) {
  testing::AddDrive(Drives(), Plain());
  const int slot = OpenDriveJob(JobKindData);
  for (JobRunStateCode code : {JobRunStateCode::Queued, JobRunStateCode::Recording}) {
    SetRunState(slot, code);
    ToggleRecordersOfJob(slot, {0});
    EXPECT_EQ(Jobs().Record(slot).RecorderCount, 0);
  }
  SetRunState(slot, JobRunStateCode::Succeeded);
  ToggleRecordersOfJob(slot, {0});
  EXPECT_EQ(Jobs().Record(slot).RecorderCount, 1);
}

TEST_F(ToggleRecorders, AMarkedJobIsMarkedOnceAndTheHookIsUsedWhenSet) {
  testing::AddDrive(Drives(), Plain());
  testing::AddDrive(Drives(), Plain());
  const int slot = OpenDriveJob(JobKindData);
  ToggleRecordersOfJob(slot, {0, 1});
  EXPECT_EQ(Jobs().RunState(slot).Modified, FlagOn);
  // Two drives were added, but the caption changes only when the mark is first set.
  EXPECT_EQ(DriveWindowOf(slot).captionUpdates, 1);

  std::vector<int> marked;
  // With the hook set, each changed drive reports the job, even though it is already marked:
  // removing two drives gives the slot twice.
  DriveListExecutionHooks().markJobModified = [&](int job) { marked.push_back(job); };
  ToggleRecordersOfJob(slot, {0, 1});
  EXPECT_EQ(marked, (std::vector<int>{slot, slot}));
}

// A count read from a record is held between 0 and MaxJobRecorders before use. 500 thus acts as a
// full list: inserting fails, and removing the last entry leaves one less than the maximum. With
// -4 the list counts as empty, so drive 3 is not found although the array still holds it.
TEST(RecorderList, DamagedCountsStayWithinTheRecord) {
  JobRecord job;
  job.RecorderCount = 500;
  job.Recorders.fill(3);
  EXPECT_EQ(RecordedRecorderCount(job), MaxJobRecorders);
  EXPECT_FALSE(InsertRecorder(job, 1));
  RemoveRecorderAt(job, MaxJobRecorders - 1);
  EXPECT_EQ(job.RecorderCount, MaxJobRecorders - 1);
  EXPECT_EQ(job.Recorders[MaxJobRecorders - 1], -1);
  job.RecorderCount = -4;
  EXPECT_EQ(RecorderPosition(job, 3), -1);
  EXPECT_TRUE(InsertRecorder(job, 1));
  EXPECT_EQ(job.RecorderCount, 1);
}

// ---- the reader -------------------------------------------------------------

using ToggleReader = testing::DriveJobsTest;

TEST_F(ToggleReader, TheDriveBecomesAndStopsBeingTheReader) {
  TestDrive reader;
  reader.letter = 'E';
  testing::AddDrive(Drives(), reader);
  testing::AddDrive(Drives(), Plain());
  const int slot = OpenDriveJob(JobKindCopy);
  // Leftover texts, so that the checks below show the toggle itself replaced the reader and
  // cleared the status.
  DriveWindowOf(slot).reader.setText(QStringLiteral("oud"));
  static_cast<QLabel*>(DriveWindowOf(slot).lblStatus())->setText(QStringLiteral("schijf"));
  int pumped = 0;
  JobExecutionHooks().goEvents = [&](int) { ++pumped; };

  ToggleReaderOfJob(slot, 0);
  EXPECT_EQ(Jobs().Record(slot).Reader, 0);
  EXPECT_EQ(DriveWindowOf(slot).reader.text().toStdString(),
            "Host:1 ID:0 (E:) - Optivex DVR-2216A");
  EXPECT_EQ(DriveWindowOf(slot).StatusText(), "");
  EXPECT_EQ(Settings().LastReader, "Host:1 ID:0 (E:) - Optivex DVR-2216A");
  EXPECT_EQ(Jobs().RunState(slot).Modified, FlagOn);
  EXPECT_EQ(pumped, 1);

  // Emptied to show that giving up the reader also writes the setting, with the name of the drive
  // just removed.
  Settings().LastReader.clear();
  ToggleReaderOfJob(slot, 0);
  EXPECT_EQ(Jobs().Record(slot).Reader, -1);
  EXPECT_EQ(DriveWindowOf(slot).reader.text().toStdString(),
            "(Geen leesstation geselecteerd. Selecteer een station aan de linkerkant)");
  EXPECT_EQ(Settings().LastReader, "Host:1 ID:0 (E:) - Optivex DVR-2216A");
}

// The same rule as for adding the reader as a recorder, reached from the other side.
TEST_F(ToggleReader, ARecorderAsReaderTurnsTheTemporaryImageOn) {
  testing::AddDrive(Drives(), Plain());
  testing::AddDrive(Drives(), Plain());
  const int slot = OpenDriveJob(JobKindCopy);
  SetRecorders(slot, {1});
  Jobs().Record(slot).CopyViaHardDisk = 0;

  ToggleReaderOfJob(slot, 1);

  EXPECT_EQ(Jobs().Record(slot).Reader, 1);
  EXPECT_TRUE(DriveWindowOf(slot).viaHardDisk.isChecked());
  EXPECT_EQ(Jobs().Record(slot).CopyViaHardDisk, -1);
}

// Both refusals are silent: the reader stays -1, and the queued copy job is not marked modified
// either.
TEST_F(ToggleReader, OnlyAnEditableCopyJobHasAReader) {
  testing::AddDrive(Drives(), Plain());
  const int data = OpenDriveJob(JobKindData);
  ToggleReaderOfJob(data, 0);
  EXPECT_EQ(Jobs().Record(data).Reader, -1);

  const int copy = OpenDriveJob(JobKindCopy);
  SetRunState(copy, JobRunStateCode::Queued);
  ToggleReaderOfJob(copy, 0);
  EXPECT_EQ(Jobs().Record(copy).Reader, -1);
  EXPECT_EQ(Jobs().RunState(copy).Modified, FlagOff);
}

// ---- captions and roles -----------------------------------------------------

TEST(JobCaptions, RecorderCountAndReader) {
  DriveTable drives;
  TestDrive plain;
  plain.letter = 'F';
  plain.target = 1;
  TestDrive robot = Robot();
  DriveInfo robotInfo = robot.Info();
  // The padding at the end must not reach the caption, which shows "Media Courier - " and the
  // drive name.
  robotInfo.RobotName = "Media Courier   ";
  drives.Add(plain.Info(), KindDvdRw);
  drives.Add(robotInfo, KindDvdRw);

  JobRecord job;
  EXPECT_EQ(RecorderCountCaption(job), "Geen recorder geselecteerd");
  // Only the count is set and no drive is entered, as the caption is made from the number alone.
  job.RecorderCount = 3;
  EXPECT_EQ(RecorderCountCaption(job), "3 recorder(s)");

  EXPECT_EQ(ReaderCaption(job, drives),
            "(Geen leesstation geselecteerd. Selecteer een station aan de linkerkant)");
  job.Reader = 0;
  EXPECT_EQ(ReaderCaption(job, drives), "Host:1 ID:1 (F:) - Optivex DVR-2216A");
  job.Reader = 1;
  EXPECT_EQ(ReaderCaption(job, drives), "Media Courier - Optivex DVR-2216A");
  job.Reader = 2;  // a drive the table no longer has
  EXPECT_EQ(ReaderCaption(job, drives),
            "(Geen leesstation geselecteerd. Selecteer een station aan de linkerkant)");
}

struct RoleCase {
  const char* name;
  // Per slot 1..3: kind (0 free), reader, recorders.
  struct Job {
    std::int32_t kind;
    // -1 stands for no reader, as 0 is a valid drive index.
    int reader;
    std::vector<int> recorders;
  };
  std::vector<Job> jobs;
  // The active job's slot, or -1 for none. It may also name a slot without a job, as 2 does in
  // RecorderOfAnotherJob.
  int active;
  int expected;  // offset of drive 0
};

void PrintTo(const RoleCase& role, std::ostream* out) { *out << role.name; }

// Needs neither window nor shared job tables, as each test builds its own JobTables.
class DriveRoles : public ::testing::TestWithParam<RoleCase> {};

TEST_P(DriveRoles, OffsetOfTheDrive) {
  JobTables jobs;
  int slot = 0;
  for (const RoleCase::Job& job : GetParam().jobs) {
    // Raised before use, so the first job lands in slot 1, where the slots begin.
    JobRecord& record = jobs.Record(++slot);
    record.Kind = job.kind;
    record.Reader = job.reader;
    // Fills the entries from 0 and counts them in one step, which relies on a new record having a
    // count of 0.
    for (int drive : job.recorders) record.Recorders[record.RecorderCount++] = drive;
  }
  EXPECT_EQ(DriveRoleOffset(jobs, GetParam().active, 0), GetParam().expected);
}

using J = RoleCase::Job;
// Slots are weighed together, and their order can matter. The active job's recorder wins over
// another job's reader on either side of it, and the active reader wins over an earlier recorder.
// An earlier job's reader, however, stays over the active reader. A free slot is skipped by its
// kind, even with drive 0 still entered as reader and recorder.
INSTANTIATE_TEST_SUITE_P(
    EveryRole, DriveRoles,
    ::testing::Values(
        RoleCase{"UsedByNoJob", {J{JobKindData, -1, {1}}}, 1, kRoleNone},
        RoleCase{"RecorderOfTheActiveJob", {J{JobKindData, -1, {1, 0}}}, 1, kRoleActiveRecorder},
        RoleCase{"ReaderOfTheActiveJob", {J{JobKindCopy, 0, {1}}}, 1, kRoleActiveReader},
        RoleCase{"BothOfTheActiveJob", {J{JobKindCopy, 0, {0}}}, 1, kRoleActiveReaderAndRecorder},
        RoleCase{"ReaderOfAnotherJob", {J{JobKindCopy, 0, {1}}}, -1, kRoleOtherReader},
        RoleCase{"RecorderOfAnotherJob", {J{JobKindData, -1, {0}}}, 2, kRoleOtherRecorder},
        RoleCase{"BothOfAnotherJob", {J{JobKindCopy, 0, {0}}}, -1, kRoleOtherReaderAndRecorder},
        RoleCase{"ActiveRecorderOverAnEarlierReader",
                 {J{JobKindCopy, 0, {}}, J{JobKindData, -1, {0}}},
                 2,
                 kRoleActiveRecorder},
        RoleCase{"ActiveRecorderOverALaterReader",
                 {J{JobKindData, -1, {0}}, J{JobKindCopy, 0, {}}},
                 1,
                 kRoleActiveRecorder},
        RoleCase{"ActiveReaderOverAnEarlierRecorder",
                 {J{JobKindData, -1, {0}}, J{JobKindCopy, 0, {}}},
                 2,
                 kRoleActiveReader},
        RoleCase{"EarlierReaderStaysOverTheActiveReader",
                 {J{JobKindCopy, 0, {}}, J{JobKindCopy, 0, {}}},
                 2,
                 kRoleOtherReader},
        RoleCase{"FreeSlotsCountForNothing", {J{JobKindFree, 0, {0}}}, -1, kRoleNone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto
