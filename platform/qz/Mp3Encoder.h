#pragma once
// CD audio (16-bit stereo at 44.1 kHz) encoded into an MP3 file with LAME at
// a constant bit rate, block by block as an extraction reads the disc. The
// file begins with LAME's information frame, so that a player knows the
// encoder's delay and padding and gives back exactly the samples encoded.

#include <cstddef>
#include <cstdint>
#include <vector>

struct lame_global_struct;

namespace velto::qz {

class Mp3Encoder {
public:
  // Encodes into the open file `fd`, written from its start.
  Mp3Encoder(int kbps, int fd);
  ~Mp3Encoder();
  Mp3Encoder(const Mp3Encoder&) = delete;
  Mp3Encoder& operator=(const Mp3Encoder&) = delete;

  // False when LAME refused the settings.
  bool Ready() const { return lame_ != nullptr; }
  // Whole stereo frames of little-endian samples (4 bytes each); false when
  // the file could not take the encoded bytes.
  bool Encode(const std::uint8_t* pcm, std::size_t bytes);
  // The last frames and the information frame; false on a write error.
  bool Finish();

private:
  bool Write(const unsigned char* bytes, std::size_t size);

  lame_global_struct* lame_ = nullptr;
  int fd_;
  std::vector<unsigned char> out_;
  std::vector<short> frames_;
};

// The bit rate that QzExtractTrack's flags ask for: 96, 128 or 192 kbit/s
// with 0x800000, else 0 (a Wave file).
int Mp3BitRateOfFlags(std::int32_t flags);

}  // namespace velto::qz
