#include "Mp3Encoder.h"

#include <lame/lame.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velto::qz {
namespace {

constexpr int kCdRate = 44100;
constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = 4;  // one stereo sample of 16 bits a channel
// LAME's own bound for the bytes a call may give: 1.25 × samples + 7200.
std::size_t OutputBound(std::size_t samples) { return samples + samples / 4 + 7200; }

constexpr std::int32_t kMp3 = 0x800000;
constexpr std::int32_t kMp3At96 = 0x400000;
constexpr std::int32_t kMp3At128 = 0x200000;
constexpr std::int32_t kMp3At192 = 0x100000;

}  // namespace

int Mp3BitRateOfFlags(std::int32_t flags) {
  if ((flags & kMp3) == 0) return 0;
  if (flags & kMp3At96) return 96;
  if (flags & kMp3At192) return 192;
  static_cast<void>(kMp3At128);  // 128 kbit/s is also what a bare MP3 flag gets
  return 128;
}

Mp3Encoder::Mp3Encoder(int kbps, int fd) : fd_(fd) {
  lame_ = lame_init();
  if (!lame_) return;
  lame_set_in_samplerate(lame_, kCdRate);
  lame_set_out_samplerate(lame_, kCdRate);
  lame_set_num_channels(lame_, kChannels);
  lame_set_mode(lame_, JOINT_STEREO);
  lame_set_brate(lame_, kbps);
  lame_set_VBR(lame_, vbr_off);
  // The information frame carries the delay and padding the decoder trims.
  lame_set_bWriteVbrTag(lame_, 1);
  if (lame_init_params(lame_) < 0) {
    lame_close(lame_);
    lame_ = nullptr;
  }
}

Mp3Encoder::~Mp3Encoder() {
  if (lame_) lame_close(lame_);
}

bool Mp3Encoder::Write(const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd_, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool Mp3Encoder::Encode(const std::uint8_t* pcm, std::size_t bytes) {
  if (!lame_) return false;
  const std::size_t samples = bytes / kFrameBytes;
  if (samples == 0) return true;
  out_.resize(OutputBound(samples));
  // The samples of the disc are little-endian, as this machine's are.
  frames_.resize(samples * kChannels);
  std::memcpy(frames_.data(), pcm, samples * kFrameBytes);
  const int made = lame_encode_buffer_interleaved(lame_, frames_.data(), static_cast<int>(samples),
                                                  out_.data(), static_cast<int>(out_.size()));
  return made >= 0 && Write(out_.data(), static_cast<std::size_t>(made));
}

bool Mp3Encoder::Finish() {
  if (!lame_) return false;
  out_.resize(OutputBound(0));
  const int made = lame_encode_flush(lame_, out_.data(), static_cast<int>(out_.size()));
  if (made < 0 || !Write(out_.data(), static_cast<std::size_t>(made))) return false;
  // The information frame goes over the empty one LAME put first.
  unsigned char tag[2880];
  const std::size_t size = lame_get_lametag_frame(lame_, tag, sizeof tag);
  if (size == 0) return true;
  if (size > sizeof tag) return false;
  return ::pwrite(fd_, tag, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace velto::qz
