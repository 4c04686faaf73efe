#pragma once
// MPEG files made at test time. Generated streams are drawn pictures that
// move and a sine tone, encoded as a Video CD asks (MPEG-1 video at a
// constant 1,150,000 bit/s, MP2 audio at 224 kbit/s, 44.1 kHz stereo) and
// multiplexed by libavformat's Video CD muxer into 2324-byte packs. Hand-made
// bytes put single headers exactly where a test needs them.

#include <cstdint>
#include <string>

namespace velto::testing {

struct MpegPicture {
  int width = 352;
  int height = 240;
  int rateNumerator = 30000;  // frames a second, as a fraction
  int rateDenominator = 1001;
  double seconds = 1.0;
};

inline MpegPicture NtscPicture(double seconds = 1.0) { return {352, 240, 30000, 1001, seconds}; }
inline MpegPicture PalPicture(double seconds = 1.0) { return {352, 288, 25, 1, seconds}; }
inline MpegPicture FilmPicture(double seconds = 1.0) { return {352, 240, 24000, 1001, seconds}; }

// A Video CD program stream; false (with the reason in *error) when it could not be made.
bool WriteVcdStream(const std::string& path, const MpegPicture& picture,
                    std::string* error = nullptr);

// The stream as a RIFF-CDXA file of raw sectors, as a Video CD track reads
// from a disc: each 2324-byte pack in a form 2 sector behind sync, header
// and subheader. The stream's length must be whole packs.
bool WrapAsRiffCdxa(const std::string& streamPath, const std::string& riffPath);

// The RIFF-CDXA file header for the given number of raw sectors.
std::string RiffCdxaHeader(std::uint32_t sectors);

// Hand-made headers: a 12-byte MPEG-1 pack header with its clock, and a
// 12-byte sequence header with its picture size, aspect and rate codes and
// bit rate (a multiple of 400 bit/s).
std::string PackHeader(std::uint32_t clock);
std::string SequenceHeader(int width, int height, int aspect, int rateCode, int bitRate);

// The size and codec of the file's first video stream as libavformat and
// libavcodec read it; false when there is none.
struct VideoFacts {
  int width = 0;
  int height = 0;
  std::string codec;
  int frames = 0;  // decoded pictures
};
bool ReadVideoFacts(const std::string& path, VideoFacts& facts);

// The whole file as bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace velto::testing
