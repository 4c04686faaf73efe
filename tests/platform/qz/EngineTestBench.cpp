/*
 * Carries out the work that engine tests share: making image files with known sectors, stopping
 * and stepping the clock, waiting for the engine, and reading tracks back. The waits poll the
 * bench or the engine and measure their deadlines with the steady clock, so they still run out
 * while the bench clock stands still. StopClock has to come before StepClockMs, which counts on
 * from the time it recorded.
 */
#include "EngineTestBench.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "common/AtomicFile.h"
#include "platform/bench/Advance.h"

namespace velto::testing {

// Fills the sector with a pattern from its number and the byte's position, then writes a readable
// label over the start. Byte 100 of sector 3 is (21 + 1300) & 0xFF = 41.
std::string EngineTest::SectorBytes(int sector) {
  std::string bytes(2048, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((sector * 7 + static_cast<int>(i) * 13) & 0xFF);
  std::snprintf(bytes.data(), 24, "sector %d", sector);
  return bytes;
}

std::string EngineTest::MakeImage(const std::string& name, int sectors,
                                  std::size_t trailingBytes) const {
  const std::string path = folder_.File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int sector = 0; sector < sectors; ++sector) out << SectorBytes(sector);
  // Trailing bytes make a file whose size need not be a whole number of sectors.
  out << std::string(trailingBytes, 'T');
  return path;
}

void EngineTest::StopClock() {
  stoppedNowMs_ = Clock::Instance().NowMs();
  StepClockMs(0);
}

void EngineTest::StepClockMs(std::int64_t ms) {
  stoppedNowMs_ += ms;
  std::string error;
  // Written in one piece, so a process reading the time cannot meet half a number. The check after
  // it proves that this process follows the file.
  ASSERT_TRUE(WriteFileAtomically(folder_.File("now"), std::to_string(stoppedNowMs_), &error))
      << error;
  ASSERT_EQ(Clock::Instance().NowMs(), stoppedNowMs_);
}

bench::Activity EngineTest::WaitForData(int unit, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bench::Activity pass;
  for (;;) {
    Change([&](bench::BenchState& state) { pass = bench::FindUnit(state, unit)->activity; });
    // A pass set to fail stops moving data at failAt, so waiting for its total would never end.
    const int last = pass.failAt >= 0 ? pass.failAt : pass.total;
    if (pass.status != bench::kRunning || pass.copied >= last) return pass;
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the engine did not move the data of unit " << unit;
      return pass;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int EngineTest::WaitForEnd(int handle, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = QZ_RUNNING;
  while (std::chrono::steady_clock::now() < deadline) {
    status = QzRunningStatus(handle, 0, nullptr, nullptr);
    if (status != QZ_RUNNING) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "the operation did not end in time";
  return status;
}

void EngineTest::WaitUntilReady(int unit, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (QzUnitReady(handle_, unit) != QZ_READY) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "unit " << unit << " did not become ready";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int EngineTest::UnitStatus(int unit, int* done) {
  int total = 0;
  return QzUnitStatus(handle_, unit, done, &total);
}

// Failures come back as short texts, so a comparison with the expected bytes shows which step
// failed.
std::string EngineTest::ReadTrack(int unit, int track, int sectorSize) {
  int format = 0, type = 0, tracks = 0;
  // QzTrackInfo takes the handle but no unit, so this query about the unit's disc comes before it.
  if (QzDiscInfo(handle_, unit, 0, &format, &type, &tracks, nullptr, nullptr, nullptr, nullptr,
                 nullptr) != QZ_OK)
    return "no disc";
  int session = 0, mode = 0, pregap = 0, start = 0, length = 0;
  if (QzTrackInfo(handle_, track, &session, &mode, &pregap, &start, &length) != QZ_OK)
    return "no track";
  if (QzReadOpen(handle_, unit, track, QZ_SPEED_MAX) != QZ_OK) return "cannot open";
  std::string data;
  // Room for 64 sectors of up to 2352 bytes, which is the largest sectorSize a caller may pass.
  std::vector<std::uint8_t> buffer(64 * 2352);
  for (int sector = start; sector < start + length; sector += 64) {
    // The last block is cut to what is left: a track of 100 sectors is read as 64 and then 36.
    const int count = std::min(64, start + length - sector);
    if (QzReadBlocks(handle_, unit, track, sector, count, buffer.data()) != count)
      return "read error";
    data.append(reinterpret_cast<const char*>(buffer.data()),
                static_cast<std::size_t>(count) * static_cast<std::size_t>(sectorSize));
  }
  QzReadClose(handle_, unit, track, QZ_SPEED_MAX);
  return data;
}

}  // namespace velto::testing
