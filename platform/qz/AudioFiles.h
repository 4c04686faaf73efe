#pragma once
// Audio sources of a track recording: what a file holds (QzAudioFileInfo),
// and its sound as CD audio (16-bit stereo at 44.1 kHz, 2352 bytes a
// sector) while a pass reads it. Wave, MP3 and WMA are read with FFmpeg.

#include <cstdint>
#include <memory>
#include <string>

#include "Operation.h"

namespace velto::qz {

constexpr int kAudioSectorBytes = 2352;
// Samples of 44.1 kHz in one sector (1/75 second).
constexpr int kSamplesPerSector = 588;

enum AudioFormat { kFormatUnknown = 0, kFormatMp3 = 3, kFormatWave = 4, kFormatWma = 5 };

struct AudioFacts {
  int format = kFormatUnknown;
  bool valid = false;
  int channels = 0;
  int rate = 0;
  int length = 0;  // sectors: the playing time at 44.1 kHz in whole sectors, rounded up
};

// Looks at the file's container and packets without decoding the sound.
// Wave is valid only as PCM at 44.1 kHz, 16 bits, stereo; MP3 always; WMA
// (wmav1, wmav2) unless it is DRM-protected.
AudioFacts ProbeAudioFile(const std::string& path);

// The file's sound as exactly `sectors` sectors of CD audio: decoded,
// resampled, a mono source doubled, cut or padded with silence. Null when
// the file cannot be opened or holds no sound it can decode.
std::shared_ptr<SourceStream> OpenAudioStream(const std::string& path, int sectors);

// The 44-byte header of a Wave file of CD audio holding `sectors` sectors.
std::string CdWaveHeader(int sectors);

}  // namespace velto::qz
