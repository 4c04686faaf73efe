#pragma once
// What tests that record on the bench ask of its discs: an image of random
// sectors to record, and how many good discs hold a given content. Only for
// test programs that link the bench.

#include <random>
#include <string>

#include "common/AtomicFile.h"
#include "platform/bench/Bench.h"

namespace velto::testing {

// The bytes of an image of so many 2,048-byte sectors of random data (the
// same for the same count).
inline std::string RandomImageBytes(int sectors) {
  std::string bytes(static_cast<std::size_t>(sectors) * 2048, '\0');
  std::mt19937 random(static_cast<unsigned>(sectors));
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The good discs the bench holds anywhere whose tracks, one after the other,
// are the bytes.
inline int GoodDiscsHolding(const std::string& benchFolder, const std::string& bytes) {
  int count = 0;
  bench::Bench bench(benchFolder);
  bench.Update([&](bench::BenchState& state) {
    for (const auto& [id, disc] : bench::AllDiscs(state)) {
      if (disc.damaged || disc.tracks.empty()) continue;
      std::string content;
      for (const bench::Track& track : disc.tracks) {
        std::string data;
        ReadWholeFile(bench.TrackPath(id, track), data);
        content += data;
      }
      if (content == bytes) ++count;
    }
  });
  return count;
}

// The good discs whose tracks hold the bytes somewhere (a file of a data disc).
inline int GoodDiscsWith(const std::string& benchFolder, const std::string& bytes) {
  int count = 0;
  bench::Bench bench(benchFolder);
  bench.Update([&](bench::BenchState& state) {
    for (const auto& [id, disc] : bench::AllDiscs(state)) {
      if (disc.damaged) continue;
      for (const bench::Track& track : disc.tracks) {
        std::string data;
        ReadWholeFile(bench.TrackPath(id, track), data);
        if (data.find(bytes) != std::string::npos) {
          ++count;
          break;
        }
      }
    }
  });
  return count;
}

}  // namespace velto::testing
