/*
 * Supplies live sound at the pace of a clock, taken from a wave file that stands in for the sound
 * input. Each Receive call appends the frames that have fallen due since the last one.
 */
#include "SoundInput.h"

#include <algorithm>

#include "AudioFiles.h"

namespace velto::qz {
namespace {

class WaveSoundInput : public SoundInput {
public:
  WaveSoundInput(std::shared_ptr<SourceStream> stream, std::int64_t frames)
      : stream_(std::move(stream)), frames_(frames) {}

  bool Receive(std::int64_t elapsedMs, std::vector<std::uint8_t>& pcm) override {
    // 44.1 frames a millisecond: a whole second is exactly 75 sectors.
    const std::int64_t due = std::min(frames_, std::max<std::int64_t>(0, elapsedMs) * 441 / 10);
    // Frames are counted from the total time, so rounding doesn't add up: 15 ms gives 661 frames,
    // 30 ms gives 1323. Once the file is used up, calls succeed and add nothing.
    if (due <= given_) return true;
    const std::size_t bytes = static_cast<std::size_t>(due - given_) * kLiveBytesPerFrame;
    const std::size_t at = pcm.size();
    pcm.resize(at + bytes);
    if (!stream_->Read(pcm.data() + at, bytes)) return false;
    // Moved on only after a successful read.
    given_ = due;
    return true;
  }

private:
  std::shared_ptr<SourceStream> stream_;
  std::int64_t frames_;
  std::int64_t given_ = 0;
};

}  // namespace

std::unique_ptr<SoundInput> OpenWaveSoundInput(const std::string& path) {
  const AudioFacts facts = ProbeAudioFile(path);
  if (facts.format == kFormatUnknown || facts.length <= 0) return nullptr;
  std::shared_ptr<SourceStream> stream = OpenAudioStream(path, facts.length);
  if (!stream) return nullptr;
  return std::make_unique<WaveSoundInput>(std::move(stream),
                                          std::int64_t{facts.length} * kSamplesPerSector);
}

std::unique_ptr<SoundInput> OpenSoundInput(const std::string& benchWaveFile) {
  if (!benchWaveFile.empty()) return OpenWaveSoundInput(benchWaveFile);
  return OpenDeviceSoundInput();
}

}  // namespace velto::qz
