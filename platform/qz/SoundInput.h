#pragma once
// The live sound input of a live track (kind 256): 16-bit stereo PCM at
// 44.1 kHz, received while the recording runs. On the bench the input is a
// Wave file that starts playing when the track begins (benchctl soundin);
// without one it is the machine's default audio input.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velto::qz {

constexpr int kLiveBytesPerFrame = 4;  // 16-bit stereo

class SoundInput {
public:
  virtual ~SoundInput() = default;
  // Appends to `pcm` what was received since the previous call, up to
  // `elapsedMs` nominal milliseconds after the track began; false when the
  // input failed.
  virtual bool Receive(std::int64_t elapsedMs, std::vector<std::uint8_t>& pcm) = 0;
};

// The Wave file as the input: what plays from its start until the moment
// asked for, then nothing once it has ended. Null when it cannot be read.
std::unique_ptr<SoundInput> OpenWaveSoundInput(const std::string& path);

// The machine's default audio input; null when there is none.
std::unique_ptr<SoundInput> OpenDeviceSoundInput();

// The input of the bench: its Wave file when it names one, else the device.
std::unique_ptr<SoundInput> OpenSoundInput(const std::string& benchWaveFile);

}  // namespace velto::qz
