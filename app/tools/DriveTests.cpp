// The disc explorer's drive tests: the read speed on a data track, the read
// speed and accuracy on an audio track, and a recorder's self test (a test
// recording of a generated image; nothing is written to the disc). Each runs
// inside its button's click and lets messages run, so that Stop works.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <vector>

#include "DiscExplorer.h"
#include "ExplorerTexts.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/EngineErrorText.h"
#include "app/engine/JobHooks.h"
#include "app/engine/SpeedCombo.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/EngineResult.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PathText.h"
#include "app/shell/Progress.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "common/Clock.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// 7500 is not a multiple of the block size of 16, so the loops over it run 469 times and the last
// block begins at sector 7488.
constexpr int kTestSectors = 7500;
constexpr int kBlockSectors = 16;
constexpr int kRawSector = 2352;
// A multiple of the block size, so that done meets it exactly: a speed reading comes after 20
// blocks, 24 times in a full run.
constexpr int kSpeedEvery = 320;
// The start check refuses at this value too, so its message names one KB more.
constexpr std::int32_t kNeededTempKB = 17225;
constexpr std::int32_t kRecorderBits = 0x1606;
constexpr std::int32_t kRed = 255;
// Red is in the low byte, then green and blue: 255, 192 and 96 here.
constexpr std::int32_t kStartColour = 255 | 192 << 8 | 96 << 16;
constexpr std::int32_t kAccuracyColour = 255 | 128 << 8 | 0 << 16;
constexpr std::int32_t kSelfTestColour = 0 | 255 << 8 | 128 << 16;
constexpr std::int32_t kRunning = 80;
constexpr std::int32_t kSpeedMax = static_cast<std::int32_t>(0x80000000);
constexpr char kTestFailed[] = "Fout tijdens uitvoeren van testbewerking.";
constexpr char kStopped[] = "Afgebroken door gebruiker";

bool IsDvdFormat(std::int32_t format) { return format >= 241 && format <= 250; }

}  // namespace

// Sectors of the read at `done`: whole blocks, but never past the track's end.
int frmDiscDriveExplorer::TestBlockCount(int done) const {
  // At done = 7488 a track of 7500 sectors gives 12 and one of 7504 or more gives 16. The length
  // comes from DriveTestStartChecks, which must have accepted a track first.
  return std::min(kBlockSectors, std::max(testTrackLength_ - done, 0));
}

// Tells the user what is lacking for the test: "1" reads data, "2" reads audio, "3" is the self
// test. For the first two, success leaves the track to read in track, start and testTrackLength_;
// "3" does not touch them.
bool frmDiscDriveExplorer::DriveTestStartChecks(const std::string& kind, int& track, int& start) {
  if (UtilityLibrary::Instance().VolumeFreeKB(Settings().TempFolder) <= kNeededTempKB) {
    ShowMessage(FormatText("Als u het station wilt testen, moet u minimaal %1 vrije ruimte hebben "
                           "in de tijdelijke map.",
                           FormatKB(kNeededTempKB + 1)),
                MbIconInformation);
    return false;
  }
  // The results are written only after the last check, so a refused track changes nothing. The
  // index counts from 0, so the first track is 0.
  const auto trackFits = [&](int index, bool audio) {
    int session = 0, mode = -1, pregap = 0, trackStart = 0, length = 0;
    if (discState_ != kDiscAnalysed ||
        Engine().QzTrackInfo(handle_, index, &session, &mode, &pregap, &trackStart, &length) < 0)
      return false;
    const bool kindFits = audio ? mode == kModeAudio : (mode == kModeData1 || mode == kModeData2);
    if (!kindFits || length < kTestSectors) return false;
    track = index;
    start = trackStart;
    testTrackLength_ = length;
    return true;
  };
  if (kind == "1" && !trackFits(0, false)) {
    ShowMessage(FormatText("Als u de gegevensextractie wilt testen, plaatst u een schijf waarvan de "
                           "eerste track gegevens bevat. Deze track moet minimaal %1 lang zijn.",
                           FormatSectorsAsSize(kTestSectors, false, false)),
                MbIconInformation);
    return false;
  }
  // The third track is tried only when the second does not fit. One of them is enough, and the
  // first that fits is the one read.
  if (kind == "2" && !trackFits(1, true) && !trackFits(2, true)) {
    ShowMessage(FormatText("Als u de audio-extractie wilt testen, plaatst u een schijf waarvan de "
                           "tweede en derde track audiogegevens bevatten en minimaal %1 duren.",
                           FormatSectorsAsTime(kTestSectors, false)),
                MbIconInformation);
    return false;
  }
  if (kind == "3") {
    // One of these bits is enough to count as a recorder.
    if ((Drives()[drive_].Capabilities & kRecorderBits) == 0) {
      ShowMessage("Alleen recorders kunnen deze functie gebruiken.", MbIconInformation);
      return false;
    }
    if (discState_ != kDiscAnalysed || format_ != kFormatBlank) {
      ShowMessage("Plaats een lege schijf in het station. Er worden bij deze test geen gegevens "
                  "weggeschreven naar de schijf.",
                  MbIconInformation);
      return false;
    }
  }
  return true;
}

// Runs one test from the checks to the clean-up. A read phase that returns false has already
// called StopRunning with its own text, so it is called here only after success. RunSelfTest calls
// it on each of its ways out.
void frmDiscDriveExplorer::RunDriveTest(const std::string& kind) {
  int track = 0, start = 0;
  if (!DriveTestStartChecks(kind, track, start)) return;
  if (paneMode_ == kNoPane && Edition().OffersJobKind('I')) PaneButton_Click(kImagePane);
  if (!EnterRunningMode()) return;
  operationState_ = kOpTestRunning;
  // The test lets messages run, so a timer left on could get its turn in the middle of it.
  tmrTimer->stop();
  // The drive number in the name keeps tests on different drives apart: drive 3 gets ~QzJ3Dg.tmp.
  testFile_ = AddBackslash(Settings().TempFolder) + FormatText("~QzJ%1Dg.tmp", drive_);
  if (kind == "3") {
    RunSelfTest();
  } else {
    double overall = 0;
    int good = 0;
    if (ReadSpeedPhase(kind, track, start, overall)) {
      if (kind == "1") {
        GoEventsHook(500);
        std::string speed = SpeedText(overall);
        // For DVD formats the factor is divided by 8.5, so 34 becomes 4.
        if (IsDvdFormat(format_)) speed = SpeedText(overall / 8.5) + " (DVD)";
        StopRunning(kStopTestResult,
                    FormatText("Algemene snelheid %1, gegevensextractie geslaagd.", speed));
      } else if (AccuracyPhases(track, start, good)) {
        DrawProgress(*pgrPlus, -1, kAccuracyColour, "Resultaat wordt berekend...");
        DrawProgress(*pgrPlus, kTestSectors, kTestSectors, "Resultaat wordt berekend...");
        GoEventsHook(750);
        // The division truncates and the accuracy is named only above 80: 6064 equal sectors give
        // 80 and no sentence, 6080 give 81. At most 7504 sectors can be counted, which still gives
        // 100.
        const int percent = good * 100 / kTestSectors;
        std::string text = FormatText("Algemene extractiesnelheid %1", SpeedText(overall));
        if (percent > 80)
          text += ". " + FormatText("Audio-extractie %1 correct.", std::to_string(percent) + "%");
        StopRunning(kStopTestResult, text);
      }
    }
  }
  // Every end of a test leaves no temporary file behind.
  std::remove(testFile_.c_str());
}

// Times one pass over the test sectors. The overall speed is the average up to the latest reading,
// which in a full run is taken at sector 7360, so the last blocks do not enter it. Once the track
// has been opened, a read error, a stop and the normal end all close it again.
bool frmDiscDriveExplorer::ReadSpeedPhase(const std::string& kind, int track, int start,
                                          double& overall) {
  // With -1 as the position the third argument is the bar's colour, not its total.
  DrawProgress(*pgrPlus, -1, kStartColour, "Bezig met starten test (versnelling motor)...");
  GoEventsHook(100);
  if (!CheckEngineResult(Engine().QzReadOpen(handle_, Unit(), track, GetComboSpeed(cmbSpeed)))) {
    StopRunning(kStopTestResult, kTestFailed);
    return false;
  }
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kBlockSectors) * kRawSector);
  // Reads the first block before the clock starts, so that the motor's start does not count in the
  // speed. The result is not looked at, as the loop reads this block again and checks it.
  Engine().QzReadBlocks(handle_, Unit(), track, start, TestBlockCount(0), buffer.data());
  // One millisecond early, so the reading at done = 0 gets an elapsed time of 1, not 0, when the
  // block arrives within the same millisecond.
  const std::int64_t begin = Clock::Instance().NowMs() - 1;
  std::int64_t previousTick = begin;
  int previousDone = 0;
  const std::string caption =
      (kind == "1" ? "Gegevens worden geëxtraheerd" : "Audiogegevens worden geëxtraheerd") +
      std::string(" (") + cmbSpeed->currentText().toStdString() + ")";
  for (int done = 0; done < kTestSectors; done += kBlockSectors) {
    if (Engine().QzReadBlocks(handle_, Unit(), track, start + done, TestBlockCount(done),
                              buffer.data()) < 0) {
      ShowMessage("Fout tijdens lezen van schijf.", MbIconInformation);
      Engine().QzReadClose(handle_, Unit(), track, kSpeedMax);
      StopRunning(kStopTestResult, kTestFailed);
      return false;
    }
    DrawProgress(*pgrPlus, done, kTestSectors, caption);
    GoEventsHook(0);
    // Stop only leaves the loop; the track is closed below before the stop is reported.
    if (operationState_ == kOpTestStopRequested) break;
    if (done % kSpeedEvery == 0) {
      const std::int64_t now = Clock::Instance().NowMs();
      overall = SpeedFactor(done, now - begin);
      // Counts the sectors since the previous reading, 320 after the first one, whereas the
      // overall speed counts from the start.
      const double current = SpeedFactor(done - previousDone, now - previousTick);
      sbrPanel1->setText(QString::fromStdString(
          FormatText("Momentele snelheid: %1", SpeedText(current))));
      DrawProgress(*pgrSpeed, -1, kRed, "");
      // The bar's full scale is a factor of 32. Adding 0.5 rounds to the nearest whole number:
      // 23.6 draws as 24.
      DrawProgress(*pgrSpeed, static_cast<int>(current + 0.5), 32, "");
      previousTick = now;
      previousDone = done;
    }
  }
  if (!CheckEngineResult(Engine().QzReadClose(handle_, Unit(), track, kSpeedMax))) {
    StopRunning(kStopTestResult, kTestFailed);
    return false;
  }
  sbrPanel1->clear();
  if (operationState_ == kOpTestStopRequested) {
    StopRunning(kStopTestResult, kStopped);
    return false;
  }
  DrawProgress(*pgrSpeed, -1, kRed, "");
  DrawProgress(*pgrPlus, kTestSectors, kTestSectors, "Resultaat wordt berekend...");
  GoEventsHook(250);
  return true;
}

// Reads the same sectors twice. Phase 1 stores them in the temporary file, phase 2 reads them from
// the disc again and compares them with the file; good ends as the number of sectors in blocks
// that were equal.
bool frmDiscDriveExplorer::AccuracyPhases(int track, int start, int& good) {
  DrawProgress(*pgrPlus, -1, kAccuracyColour, "");
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kBlockSectors) * kRawSector);
  std::vector<std::uint8_t> kept(buffer.size());
  // Both phases take their blocks from this loop, so sizes and order agree and the file can be
  // read back in step without seeking. After a stop it still closes the track and returns true:
  // false means failure, and the stop is handled separately at the end.
  const auto phase = [&](const char* number, const std::function<bool(int done, int count)>& each) {
    if (!CheckEngineResult(Engine().QzReadOpen(handle_, Unit(), track, GetComboSpeed(cmbSpeed))))
      return false;
    for (int done = 0; done < kTestSectors; done += kBlockSectors) {
      const int count = TestBlockCount(done);
      Engine().QzReadBlocks(handle_, Unit(), track, start + done, count, buffer.data());
      DrawProgress(*pgrPlus, done, kTestSectors,
                   FormatText("Fase %1 van audio-nauwkeurigheidstest", number));
      GoEventsHook(0);
      if (operationState_ == kOpTestStopRequested) break;
      if (!each(done, count)) return false;
    }
    Engine().QzReadClose(handle_, Unit(), track, kSpeedMax);
    return true;
  };
  bool ok = true;
  {
    // The stream has its own scope, so the file is written out and closed before phase 2 opens it.
    std::ofstream file(testFile_, std::ios::binary | std::ios::trunc);
    ok = file.good() && phase("1", [&](int, int count) {
           file.write(reinterpret_cast<const char*>(buffer.data()),
                      static_cast<std::streamsize>(count) * kRawSector);
           return file.good();
         });
  }
  good = 0;
  if (ok && operationState_ != kOpTestStopRequested) {
    std::ifstream file(testFile_, std::ios::binary);
    ok = file.good() && phase("2", [&](int, int count) {
           const std::size_t bytes = static_cast<std::size_t>(count) * kRawSector;
           file.read(reinterpret_cast<char*>(kept.data()), static_cast<std::streamsize>(bytes));
           if (static_cast<std::size_t>(file.gcount()) != bytes) return false;
           // Compares whole blocks: one different byte among the 37632 of a full block loses all
           // 16 sectors.
           if (std::equal(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(bytes),
                          buffer.begin()))
             good += count;
           return true;
         });
  }
  if (!ok) {
    StopRunning(kStopTestResult, kTestFailed);
    return false;
  }
  if (operationState_ == kOpTestStopRequested) {
    StopRunning(kStopTestResult, kStopped);
    return false;
  }
  return true;
}

// Writes an image of zeros, has the engine record it and polls until the recording ends. The image
// is closed before the engine gets its name, and RunDriveTest deletes it afterwards.
void frmDiscDriveExplorer::RunSelfTest() {
  DrawProgress(*pgrPlus, -1, kSelfTestColour, "");
  GoEventsHook(0);
  {
    std::ofstream file(testFile_, std::ios::binary | std::ios::trunc);
    // 20480 bytes are 10 sectors of 2048, so 750 writes make the 7500 sectors that the bar has as
    // its total.
    const std::vector<char> zeros(20480, 0);
    for (int k = 1; k <= 750 && file.good(); ++k) {
      file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
      DrawProgress(*pgrPlus, 10 * (k - 1), kTestSectors,
                   "Het beeldbestand voor de zelftest wordt gemaakt");
      GoEventsHook(0);
      if (operationState_ == kOpTestStopRequested) break;
    }
    if (!file.good()) {
      StopRunning(kStopTestResult, kTestFailed);
      return;
    }
  }
  GoEventsHook(500);
  if (operationState_ == kOpTestStopRequested) {
    StopRunning(kStopTestResult, kStopped);
    return;
  }
  DrawProgress(*pgrPlus, -1, kSelfTestColour, "");
  const std::int32_t units[] = {Unit()};
  // Gives 33 for writable DVD and BD types and 17 for the rest.
  const std::int32_t flags = 1 + (IsWritableDvdOrBdType(discType_) ? 32 : 16);
  if (!CheckEngineResult(Engine().QzWriteTrackImage(handle_, 1, units, kSpeedMax, flags,
                                                    Settings().CacheBuffers, testFile_.c_str()))) {
    StopRunning(kStopTestResult, kTestFailed);
    return;
  }
  std::int32_t done = 0, total = 0;
  // Stop does not leave this loop: the call then passes -1 instead of 0, and the polling goes on
  // until the engine answers something other than kRunning. Leaving earlier would let RunDriveTest
  // delete the image during the recording.
  while (Engine().QzRunningStatus(handle_, operationState_ == kOpTestStopRequested ? -1 : 0, &done,
                                  &total) == kRunning) {
    Engine().QzUnitStatus(handle_, Unit(), &done, &total);
    DrawProgress(*pgrPlus, done, kTestSectors, "Opname zelftest wordt gemaakt");
    GoEventsHook(1000);
  }
  // Asked once more after the loop, for the outcome. The value -10 must be tested before the other
  // negative ones, as it takes its text from the drive's last error; 81 is reported as a stop, and
  // what remains counts as success.
  const std::int32_t status = Engine().QzUnitStatus(handle_, Unit(), &done, &total);
  std::string text = "Zelftest opname met succes voltooid.";
  if (status == -10)
    text = LastErrorText(handle_, drive_);
  else if (status < 0)
    text = EngineErrorMessage(status);
  else if (status == 81)
    text = kStopped;
  StopRunning(kStopTestResult, text);
  GoEventsHook(1000);
  // DriveTestStartChecks asks for an analysed disc in each kind of test, so no other test can
  // start until the disc has been analysed again. The early returns above leave the state as it
  // was.
  discState_ = kDiscNotReady;
}

}  // namespace velto
