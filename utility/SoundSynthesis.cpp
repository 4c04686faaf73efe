// Makes the library's three wave sounds at build time: short tones in
// 16-bit mono PCM at 22,050 samples a second, each note shaped with a quick
// rise and a gentle decay so that it does not click.
//   1001  a single bell-like note
//   1012  a rising chord: a job ended well
//   1014  two falling low notes: a job ended with errors
// Usage: qzsub_make_sounds <folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
  double frequency;
  double seconds;
};

void AppendNote(std::vector<std::int16_t>& samples, const Note& note, double volume) {
  const int count = static_cast<int>(note.seconds * kRate);
  const int rise = kRate / 200;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double envelope = std::min(1.0, static_cast<double>(i) / rise) *
                            std::exp(-3.0 * t / note.seconds) *
                            std::min(1.0, static_cast<double>(count - i) / rise);
    const double wave =
        std::sin(2 * kPi * note.frequency * t) + 0.3 * std::sin(4 * kPi * note.frequency * t);
    samples.push_back(static_cast<std::int16_t>(volume * envelope * wave / 1.3 * 32767));
  }
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string WaveFile(const std::vector<std::int16_t>& samples) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  PutLittleEndian(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLittleEndian(out, 16, 4);         // format block size
  PutLittleEndian(out, 1, 2);          // PCM
  PutLittleEndian(out, 1, 2);          // mono
  PutLittleEndian(out, kRate, 4);      // samples a second
  PutLittleEndian(out, kRate * 2, 4);  // bytes a second
  PutLittleEndian(out, 2, 2);          // bytes a frame
  PutLittleEndian(out, 16, 2);         // bits a sample
  out += "data";
  PutLittleEndian(out, dataBytes, 4);
  for (std::int16_t sample : samples) PutLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
  return out;
}

bool Write(const std::string& path, const std::vector<Note>& notes) {
  std::vector<std::int16_t> samples;
  for (const Note& note : notes) AppendNote(samples, note, 0.6);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = WaveFile(samples);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const bool written = Write(folder + "/1001.wav", {{1046.5, 0.25}}) &&
                       Write(folder + "/1012.wav",
                             {{523.25, 0.12}, {659.25, 0.12}, {783.99, 0.12}, {1046.5, 0.35}}) &&
                       Write(folder + "/1014.wav", {{392.0, 0.25}, {261.63, 0.45}});
  if (!written) std::fprintf(stderr, "%s: cannot write the sounds into %s\n", argv[0], argv[1]);
  return written ? 0 : 1;
}
