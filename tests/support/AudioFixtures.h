#pragma once
// Audio files made at test time: a Wave of a sine tone, an MP3 encoded with
// LAME, a WMA encoded with libavcodec into an ASF file, and a reference
// decode of any of them to CD audio (16-bit stereo at 44.1 kHz) made
// independently of the engine.

#include <cstdint>
#include <string>

namespace velto::testing {

// Interleaved 16-bit samples of a sine tone (each channel its own pitch).
std::string SinePcm(int rate, int channels, double seconds);

// A Wave file of 16-bit PCM.
bool WriteWave(const std::string& path, int rate, int channels, double seconds);
bool WriteMp3(const std::string& path, int rate, int channels, double seconds);
bool WriteWma(const std::string& path, int rate, int channels, double seconds);

// The file's sound as CD audio bytes (mono doubled); empty when it cannot be decoded.
std::string ReferenceDecode(const std::string& path);

}  // namespace velto::testing
