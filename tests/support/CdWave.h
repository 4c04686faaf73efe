#pragma once
// The bytes of a Wave file of CD audio (16-bit stereo at 44.1 kHz) holding
// so many sectors of silence: a source any audio route accepts, made
// without an encoder.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace velto::testing {

inline std::string SilentCdWave(int sectors) {
  const std::uint32_t data = static_cast<std::uint32_t>(sectors) * 2352;
  std::string wave = "RIFF";
  const auto put = [&wave](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wave.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(36 + data, 4);
  wave += "WAVEfmt ";
  for (const auto& [value, bytes] : std::initializer_list<std::pair<std::uint32_t, int>>{
           {16, 4}, {1, 2}, {2, 2}, {44100, 4}, {44100 * 4, 4}, {4, 2}, {16, 2}})
    put(value, bytes);
  wave += "data";
  put(data, 4);
  return wave + std::string(data, '\0');
}

}  // namespace velto::testing
