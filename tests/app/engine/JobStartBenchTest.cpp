// Start as the operator meets it: the questions and refusals of each kind of
// job before it runs, the first recorder's disc, the reader's speed, the
// battery and the confirmation window, each answered the way a user would,
// with the job engine on its windows' real timers behind them.

#include "app/engine/JobStart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "JobEngineRun.h"
#include "app/engine/ConfirmationWindow.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/MessageBox.h"
#include "app/shell/SizeFormat.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using namespace testing;  // the engine's test bench

// A recorder model that reports a speed list (not set by class only).
constexpr std::int32_t kListedModel = 2000;
constexpr std::int32_t kReaderUnit = 3001;

// The CD-R speeds of every recorder of these tests.
std::int32_t CdSpeeds(std::int32_t, std::int32_t* speeds) {
  const std::int32_t list[] = {4, 8, 16, 24, 32, 40, 48, 0};
  std::copy(std::begin(list), std::end(list), speeds);
  return 7;
}

// The reader of a direct copy reads at once; the clock times it.
std::int32_t ReadOpen(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return QZ_OK; }
std::int32_t ReadBlocks(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t count,
                        std::uint8_t*) {
  return count;
}
std::int32_t ReadClose(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return QZ_OK; }

// A clock that moves on by a fixed step each time it is read: the timed
// reading of the speed measurement takes exactly one step.
class SteppingClock : public Clock {
public:
  explicit SteppingClock(std::int64_t stepMs) : stepMs_(stepMs) {}
  std::int64_t NowMs() const override { return now_ += stepMs_; }

private:
  std::int64_t stepMs_;
  mutable std::int64_t now_ = 1'000'000;
};

class JobStartRun : public JobEngineRun {
protected:
  void SetUp() override {
    JobEngineRun::SetUp();
    qz::QzEngineClient& client = ScriptedEngine::client;
    client.QzWriteSpeedsCD = &CdSpeeds;
    client.QzReadOpen = &ReadOpen;
    client.QzReadBlocks = &ReadBlocks;
    client.QzReadClose = &ReadClose;
    Settings().CheckReadSpeed = 0;
    Settings().RestrictCopy = 0;
    Settings().RememberLastJob = 0;
    JobExecutionHooks().showOptionsPage = [this](const std::string& page) {
      optionsPages_.push_back(page);
      return true;
    };
    suspensions_ = ProgramPacketWriting().SuspensionCount();
  }
  void TearDown() override {
    Clock::Install(nullptr);
    JobEngineRun::TearDown();
  }

  // A recorder with a speed list, holding a blank CD-R.
  int AddListedRecorder(std::int32_t unit) {
    const int drive = AddRecorder(unit);
    Drives()[drive].Model = kListedModel;
    return drive;
  }
  // A reader holding a written data CD of the sectors.
  int AddReader(std::int32_t sectors = 30000) {
    DriveInfo drive;
    drive.UnitId = kReaderUnit;
    drive.Name = "Optivex CD-ROM";
    Drives().Add(drive, KindReader);
    ScriptedUnit& source = ScriptedEngine::units[kReaderUnit];
    source.format = 209;
    source.discType = 5;
    source.used = sectors;
    source.free = 0;
    return Drives().DriveCount() - 1;
  }
  static void HoldWrittenDisc(std::int32_t unit) {
    ScriptedEngine::units[unit].format = 209;
    ScriptedEngine::units[unit].used = 300000;
    ScriptedEngine::units[unit].free = 0;
  }
  static void HoldBlank(std::int32_t unit) {
    ScriptedEngine::units[unit].format = 187;
    ScriptedEngine::units[unit].used = 0;
    ScriptedEngine::units[unit].free = kCdBlankSectors;
  }
  // The job window's speed list offers the speed too, and asks for it.
  void AskSpeed(int slot, std::int32_t speed) {
    QComboBox* combo = TimedWindowOf(slot).cmbSpeed();
    combo->addItem(QString::number(speed) + "x", speed);
    combo->setCurrentIndex(combo->count() - 1);
    Jobs().Record(slot).WriteSpeed = speed;
  }

  // Answers the questions whose text holds a key with the button index
  // (-1: cancelled); any other question with the first button.
  void AnswerWith(std::vector<std::pair<std::string, int>> script) {
    questions_.respond = [script = std::move(script)](const Question& question) {
      velto::Answer answer;
      answer.button = 0;
      for (const auto& [key, button] : script) {
        if (question.text.find(key) == std::string::npos) continue;
        if (button < 0) return velto::Answer::Cancel();
        answer.button = button;
      }
      return answer;
    };
  }
  // What the operator is asked or told, in order, by a part of each text.
  int TimesAsked(const std::string& part) const {
    int count = 0;
    for (const std::string& text : questions_.texts) count += text.find(part) != std::string::npos;
    return count;
  }

  // A job that Start stopped or gave up on stands idle, holds nothing and
  // leaves its window enabled.
  void ExpectIdleAndHoldingNothing(int slot) {
    EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Idle);
    EXPECT_EQ(ProgramPacketWriting().SuspensionCount(), suspensions_) << "packet writing resumed";
    EXPECT_EQ(PhaseEngine::Reservations(-1), PhaseEngine::Reservations(0));
    EXPECT_FALSE(TimedWindowOf(slot).Timer().isActive());
  }
  bool Started(int slot) const {
    return Jobs().RunState(slot).RunState == JobRunStateCode::Starting;
  }
  // Checks whether Start started the job; a started job is stopped and run
  // to its end, one that did not start must hold nothing. The job closes.
  void ExpectStartedThenClose(int slot, bool starts) {
    EXPECT_EQ(Started(slot), starts);
    if (starts) {
      StopJob(slot);
      RunToEnd(slot);
    } else {
      ExpectIdleAndHoldingNothing(slot);
    }
    CloseTimedJob(slot);
  }

  std::vector<std::string> optionsPages_;
  std::uint32_t suspensions_ = 0;
};

// --- The copy job's questions and refusals ---

TEST_F(JobStartRun, ACopyJobAsksAndRefusesAsItsDrivesAndCopiesNeed) {
  struct Case {
    const char* what;
    bool readerRecords;  // the reader is the job's second recorder
    bool sameBus;        // reader and first recorder share a non-SCSI bus
    int copies;
    std::int32_t sourceSectors;
    std::vector<std::pair<std::string, int>> answers;
    // What was asked (each once), and what not at all.
    std::vector<std::string> asked;
    std::vector<std::string> notAsked;
    bool starts;
    bool viaHardDisk;
  };
  const std::string readerRecords = "Het leesstation wordt tevens gebruikt als recorder";
  const std::string sameBus = "dezelfde niet-SCSI-bus";
  const std::string rounds = "in verschillende ronden te lezen";
  const std::string space = "Er is onvoldoende vrije ruimte";
  // More than any temporary folder holds: 4 TB of data.
  const std::int32_t huge = 2'000'000'000;
  const Case cases[] = {
      {"a reader that records, image refused",
       true,
       false,
       2,
       30000,
       {{readerRecords, 1}},
       {readerRecords},
       {sameBus, rounds},
       false,
       false},
      {"a reader that records, image accepted",
       true,
       false,
       2,
       30000,
       {},
       {readerRecords},
       {sameBus, rounds},
       true,
       true},
      {"same bus, direct copy kept",
       false,
       true,
       2,
       30000,
       {{sameBus, 1}},
       {sameBus},
       {readerRecords, rounds},
       true,
       false},
      {"same bus, image chosen",
       false,
       true,
       2,
       30000,
       {{sameBus, 0}},
       {sameBus},
       {rounds},
       true,
       true},
      {"same bus, cancelled",
       false,
       true,
       2,
       30000,
       {{sameBus, 2}},
       {sameBus},
       {rounds},
       false,
       false},
      {"five rounds on 2 recorders",
       false,
       false,
       10,
       30000,
       {{rounds, 1}},
       {rounds},
       {},
       true,
       false},
      {"four and a half rounds are not asked about",
       false,
       false,
       9,
       30000,
       {},
       {},
       {rounds},
       true,
       false},
      {"five rounds, image chosen",
       false,
       false,
       10,
       30000,
       {{rounds, 0}},
       {rounds},
       {space},
       true,
       true},
      {"five rounds, cancelled",
       false,
       false,
       10,
       30000,
       {{rounds, 2}},
       {rounds},
       {},
       false,
       false},
      {"no room for the image, cancelled",
       false,
       false,
       10,
       huge,
       {{rounds, 0}, {space, -1}},
       {rounds, space},
       {},
       false,
       true},
  };
  const int first = AddListedRecorder(5001);
  const int second = AddListedRecorder(5002);
  const int reader = AddReader();
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    questions_.texts.clear();
    PhaseEngine::reservations.clear();
    ScriptedEngine::units[kReaderUnit].used = entry.sourceSectors;
    Drives()[reader].Bus = entry.sameBus ? 25 : 0;
    Drives()[reader].Host = 0;
    Drives()[first].Host = entry.sameBus ? 0 : 1;
    AnswerWith(entry.answers);
    const int slot =
        OpenTimedJob(JobKindCopy, {first, entry.readerRecords ? reader : second}, entry.copies, 2);
    Jobs().Record(slot).Reader = reader;
    Jobs().Record(slot).CopyViaHardDisk = FlagOff;

    StartJob(slot);
    for (const std::string& question : entry.asked) EXPECT_EQ(TimesAsked(question), 1) << question;
    for (const std::string& question : entry.notAsked)
      EXPECT_EQ(TimesAsked(question), 0) << question;
    EXPECT_EQ(IsFlagSet(Jobs().Record(slot).CopyViaHardDisk), entry.viaHardDisk);
    ExpectStartedThenClose(slot, entry.starts);
  }
  EXPECT_TRUE(optionsPages_.empty());
}

TEST_F(JobStartRun, OKOnTheTemporarySpaceQuestionOpensTheOptionsAndChecksAgain) {
  const int recorder = AddListedRecorder(5001);
  const int reader = AddReader(2'000'000'000);
  AnswerWith({{"Er is onvoldoende vrije ruimte", 0}});
  // The operator frees no space: the second question is cancelled.
  JobExecutionHooks().showOptionsPage = [this](const std::string& page) {
    optionsPages_.push_back(page);
    AnswerWith({{"Er is onvoldoende vrije ruimte", -1}});
    return true;  // closed with OK
  };
  const int slot = OpenTimedJob(JobKindCopy, {recorder}, 1, 2);
  Jobs().Record(slot).Reader = reader;
  Jobs().Record(slot).CopyViaHardDisk = FlagOn;

  StartJob(slot);
  EXPECT_EQ(optionsPages_, (std::vector<std::string>{"Tijdelijk"}));
  EXPECT_EQ(TimesAsked("Er is onvoldoende vrije ruimte beschikbaar in map '" +
                       Settings().TempFolder + "' voor de tijdelijke bestanden; "),
            2);
  ExpectIdleAndHoldingNothing(slot);
}

TEST_F(JobStartRun, ACopyJobIsRefusedWithoutAReaderASourceOrPermission) {
  struct Case {
    const char* what;
    bool reader;
    bool restricted;
    bool blankSource;
    std::string told;
  };
  const Case cases[] = {
      {"no reader", false, false, false, "U moet een leesstation selecteren als kopieerbron."},
      {"copying restricted", true, true, false,
       "Aan deze functie zijn beperkingen opgelegd.\r\n\r\nGa naar het tabblad Beperkingen"},
      {"a blank source, prompt cancelled", true, false, true,
       "Plaats een geldige schijf die u wilt kopiëren in het station:\r\n\r\n"},
  };
  const int recorder = AddListedRecorder(5001);
  const int reader = AddReader();
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    questions_.texts.clear();
    AnswerWith({{"Plaats een geldige schijf", -1}});
    Settings().RestrictCopy = entry.restricted ? FlagOn : FlagOff;
    ScriptedEngine::units[kReaderUnit].format = entry.blankSource ? 187 : 209;
    const int slot = OpenTimedJob(JobKindCopy, {recorder}, 1, 2);
    Jobs().Record(slot).Reader = entry.reader ? reader : -1;

    StartJob(slot);
    ASSERT_EQ(questions_.texts.size(), 1u);
    EXPECT_NE(questions_.texts[0].find(entry.told), std::string::npos) << questions_.texts[0];
    ExpectIdleAndHoldingNothing(slot);
    CloseTimedJob(slot);
  }
}

// --- The first recorder's disc ---

TEST_F(JobStartRun, TheFirstRecordersDiscIsAskedForByWhatTheJobWrites) {
  struct Case {
    const char* what;
    std::int32_t kind;
    int action;
    std::int32_t cdRecordType;
    std::int32_t format;  // of the disc in the recorder
    std::string prompt;   // "" none
  };
  const Case cases[] = {
      {"a written disc for a recording", JobKindImage, 2, 3, 209,
       "Plaats een lege schijf in de recorder: \r\n\r\n"},
      {"a blank for a recording", JobKindImage, 2, 3, 187, ""},
      {"a closed disc for a data job at track", JobKindData, 2, 1, 209,
       "Plaats een lege of aanpasbare schijf in de recorder: \r\n\r\n"},
      {"an open disc for a data job at track", JobKindData, 2, 1, 216, ""},
      {"a blank to verify", JobKindImage, 5, 3, 187,
       "Plaats een geldige schijf die u wilt verifiëren in het station:\r\n\r\n"},
      {"a written disc to verify", JobKindImage, 5, 3, 209, ""},
  };
  ScopedEditionForTesting basic(EditionConfig::Table{{"CONF_PROPACKAGE", "0"}});
  const int recorder = AddListedRecorder(5001);
  JobExecutionHooks().scanJobFiles = [](int, int) { return true; };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    questions_.texts.clear();
    AnswerWith({{"Plaats een", -1}});
    ScriptedEngine::units[5001].format = entry.format;
    const int slot = OpenTimedJob(entry.kind, {recorder}, 1, entry.action);
    Jobs().Record(slot).CdRecordType = entry.cdRecordType;
    Jobs().Record(slot).EntryCount = 1;

    StartJob(slot);
    if (entry.prompt.empty()) {
      EXPECT_TRUE(questions_.texts.empty());
      EXPECT_TRUE(Started(slot));
      StopJob(slot);
      RunToEnd(slot);
    } else {
      ASSERT_EQ(questions_.texts.size(), 1u);
      EXPECT_EQ(questions_.texts[0], entry.prompt + DriveDisplayName(Drives()[recorder]));
      ExpectIdleAndHoldingNothing(slot);
    }
    CloseTimedJob(slot);
  }
}

TEST_F(JobStartRun, ABlankPutInForARefusedDiscRecordsAtTheSpeedTheJobAsks) {
  // The written disc has no free space, for which the recorder's pick is 4x;
  // the blank put in its place is recorded at the 16x the window asks.
  ScopedEditionForTesting basic(EditionConfig::Table{{"CONF_PROPACKAGE", "0"}});
  Settings().ShowConfirmation = FlagOn;
  const int recorder = AddListedRecorder(5001);
  HoldWrittenDisc(5001);
  questions_.respond = [](const Question& question) {
    if (question.text.find("Plaats een lege schijf") != std::string::npos) HoldBlank(5001);
    velto::Answer answer;
    answer.button = 0;
    return answer;
  };
  const int slot = OpenTimedJob(JobKindImage, {recorder}, 1, 2);
  std::string usedSpeed;
  std::string time;
  ModalWatch<frmShowSpeed> confirmation([&](frmShowSpeed& window) {
    usedSpeed = window.lblSelSpeed->text().toStdString();
    time = window.lblTimeToComplete->text().toStdString();
  });

  StartJob(slot);
  EXPECT_EQ(TimesAsked("Plaats een lege schijf"), 1);
  EXPECT_EQ(Jobs().RunState(slot).Speed, 16);
  EXPECT_EQ(confirmation.count, 1);
  EXPECT_EQ(usedSpeed, "16x");
  // One record pass of the image's nought sectors at 16x: 150 / 16 + 12 +
  // 10 seconds, rounded to 30.
  EXPECT_EQ(Jobs().RunState(slot).EstimateSeconds, 30);
  EXPECT_EQ(time, FormatSectorsAsMinSec(30 * 75));
  EXPECT_EQ(RunToEnd(slot), JobRunStateCode::Succeeded);
  ASSERT_EQ(PhaseEngine::starts.size(), 1u);
  EXPECT_EQ(PhaseEngine::starts[0].speed, 16);
}

// --- The reader's speed, the battery and the confirmation at Start ---

TEST_F(JobStartRun, ADirectCopyIsConfirmedAtTheSpeedItsReaderFeedsAndRunsToItsEnd) {
  // Both checks on, as an operator has them: the reader reads 7,504 sectors
  // in 4 seconds (25x), which feeds 16x of the recorder's 48x.
  ScopedEditionForTesting basic(EditionConfig::Table{{"CONF_PROPACKAGE", "0"}});
  Settings().ShowConfirmation = FlagOn;
  Settings().CheckReadSpeed = 1;
  const int recorder = AddListedRecorder(5001);
  const int reader = AddReader();
  const int slot = OpenTimedJob(JobKindCopy, {recorder}, 1, 2);
  Jobs().Record(slot).Reader = reader;
  Jobs().Record(slot).CopyViaHardDisk = FlagOff;
  AskSpeed(slot, 48);
  SteppingClock clock(ScaledMs(4000));
  Clock::Install(&clock);
  std::string speedText;
  std::string usedSpeed;
  ModalWatch<frmShowSpeed> confirmation([&](frmShowSpeed& window) {
    Clock::Install(nullptr);
    speedText = window.lblSpeed->text().toStdString();
    usedSpeed = window.lblSelSpeed->text().toStdString();
  });

  StartJob(slot);
  EXPECT_EQ(confirmation.count, 1) << "the window counted down and started the job";
  EXPECT_EQ(speedText, "48x");
  EXPECT_EQ(usedSpeed, "16x");
  EXPECT_TRUE(questions_.texts.empty());
  EXPECT_EQ(RunToEnd(slot), JobRunStateCode::Succeeded);
  ASSERT_EQ(PhaseEngine::starts.size(), 1u);
  EXPECT_EQ(PhaseEngine::starts[0].speed, 16);
}

TEST_F(JobStartRun, TheReadersSpeedCapsTheJobOrRefusesIt) {
  struct Case {
    const char* what;
    std::int64_t readMs;  // the timed reading of 7,504 sectors
    std::int32_t asked;
    bool starts;
    std::int32_t speed;
  };
  const Case cases[] = {
      {"25x feeds 16x of the 48x asked", 4000, 48, true, 16},
      {"25x feeds more than the 8x asked", 4000, 8, true, 8},
      {"below 1.5x feeds nothing", 100000, 48, false, 0},
  };
  Settings().CheckReadSpeed = 1;
  const int recorder = AddListedRecorder(5001);
  const int reader = AddReader();
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    questions_.texts.clear();
    const int slot = OpenTimedJob(JobKindCopy, {recorder}, 1, 2);
    Jobs().Record(slot).Reader = reader;
    Jobs().Record(slot).CopyViaHardDisk = FlagOff;
    AskSpeed(slot, entry.asked);
    SteppingClock clock(ScaledMs(static_cast<double>(entry.readMs)));
    Clock::Install(&clock);
    StartJob(slot);
    Clock::Install(nullptr);
    EXPECT_EQ(Started(slot), entry.starts);
    if (entry.starts) {
      EXPECT_EQ(Jobs().RunState(slot).Speed, entry.speed);
      EXPECT_TRUE(questions_.texts.empty());
      StopJob(slot);
      RunToEnd(slot);
    } else {
      ASSERT_EQ(questions_.texts.size(), 1u);
      EXPECT_EQ(questions_.texts[0],
                "U kunt niet direct van de bronschijf kopiëren omdat de leessnelheid te laag is. "
                "U moet de optie voor het maken van een tijdelijk beeldbestand op de vaste schijf "
                "inschakelen.");
      ExpectIdleAndHoldingNothing(slot);
    }
    CloseTimedJob(slot);
  }
}

TEST_F(JobStartRun, ABatteryOrAConfirmationRefusedAtStartLeavesTheJobIdle) {
  struct Case {
    const char* what;
    std::int32_t source;
    std::int32_t remainingSeconds;
    int batteryAnswer;  // Yes 0, No 1
    bool cancelConfirmation;
    std::string told;  // "" nothing
    bool starts;
  };
  const std::string enough = "De recorder werkt op batterijen. De resterende tijd lijkt voldoende";
  const std::string tooWeak = "De recorder werkt op batterijen en de geschatte resterende";
  const Case cases[] = {
      {"on mains", 1, 0, 0, false, "", true},
      {"on battery, going on", 2, 3600, 0, false, enough, true},
      {"on battery, declined", 2, 3600, 1, false, enough, false},
      {"a battery too weak", 2, 20, 0, false, tooWeak, false},
      {"the confirmation cancelled", 1, 0, 0, true, "", false},
  };
  ScopedEditionForTesting basic(EditionConfig::Table{{"CONF_PROPACKAGE", "0"}});
  Settings().ShowConfirmation = FlagOn;
  const int recorder = AddListedRecorder(5001);
  Drives()[recorder].Battery = 1;
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    questions_.texts.clear();
    PhaseEngine::batterySource = entry.source;
    PhaseEngine::batterySeconds = entry.remainingSeconds;
    AnswerWith({{enough, entry.batteryAnswer}});
    const int slot = OpenTimedJob(JobKindImage, {recorder}, 1, 2);
    ModalWatch<frmShowSpeed> confirmation([&](frmShowSpeed& window) {
      if (entry.cancelConfirmation) window.btnCancel->click();
    });
    StartJob(slot);
    if (entry.told.empty()) {
      EXPECT_TRUE(questions_.texts.empty());
    } else {
      ASSERT_EQ(questions_.texts.size(), 1u);
      EXPECT_EQ(questions_.texts[0].rfind(entry.told, 0), 0u) << questions_.texts[0];
    }
    ExpectStartedThenClose(slot, entry.starts);
  }
}

}  // namespace
}  // namespace velto
