/*
 * Examines audio files and turns their sound into CD sectors through FFmpeg. Probing and decoding
 * both start at OpenContainer, but each opens the file for itself: ProbeAudioFile only runs
 * through the packets, while AudioDecodeStream decodes them. In the stream, Read calls Decode
 * until enough bytes wait in pending_; each packet goes through the decoder, TakeFrames and the
 * resampler in Append. A stream may be read only after its Open succeeded, which OpenAudioStream
 * sees to.
 */
#include "AudioFiles.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace velto::qz {
namespace {

constexpr int kCdRate = 44100;

// The FFmpeg closers want the address of a pointer so that they can null it; here they null the
// parameter, a copy.
struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatCloser>;

struct CodecCloser {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketCloser {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameCloser {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerCloser {
  void operator()(SwrContext* context) const { swr_free(&context); }
};

// Sets `stream` to the index of the audio stream chosen; it is meaningful only when the result is
// not null.
FormatContext OpenContainer(const std::string& path, int& stream) {
  // This setting holds for the whole process, not just this file.
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* raw = nullptr;
  // A failed open frees its own context, so ownership is taken only afterwards.
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  FormatContext context(raw);
  // Reads ahead for parameters that the container's header may not give; the packets read are kept
  // and still come out of av_read_frame.
  if (avformat_find_stream_info(context.get(), nullptr) < 0) return nullptr;
  stream = av_find_best_stream(context.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream < 0) return nullptr;
  return context;
}

// The ASF object that marks content protected by DRM.
bool HoldsDrm(const std::string& path) {
  static const unsigned char kContentEncryption[16] = {0xFB, 0xB3, 0x11, 0x22, 0x23, 0xBD,
                                                       0xD2, 0x11, 0xB4, 0xB7, 0x00, 0xA0,
                                                       0xC9, 0x55, 0xFC, 0x6E};
  std::ifstream file(path, std::ios::binary);
  std::vector<char> header(64 * 1024);
  file.read(header.data(), static_cast<std::streamsize>(header.size()));
  const auto* begin = reinterpret_cast<const unsigned char*>(header.data());
  // Bounds the search to the bytes really read, as a file may be shorter than the 64 KiB buffer.
  const auto* end = begin + file.gcount();
  return std::search(begin, end, std::begin(kContentEncryption), std::end(kContentEncryption)) !=
         end;
}

// Any codec in a Wave container counts as Wave, and ProbeAudioFile then decides whether it is
// valid. For MP3 and WMA, container and codec must both match.
int FormatOf(const AVFormatContext& context, const AVCodecParameters& codec) {
  const std::string container = context.iformat ? context.iformat->name : "";
  if (container == "wav") return kFormatWave;
  if (container == "mp3" && codec.codec_id == AV_CODEC_ID_MP3) return kFormatMp3;
  if (container == "asf" &&
      (codec.codec_id == AV_CODEC_ID_WMAV1 || codec.codec_id == AV_CODEC_ID_WMAV2))
    return kFormatWma;
  return kFormatUnknown;
}

// Packet durations, summed, as sectors at 44.1 kHz.
int SectorsOf(AVFormatContext& context, int index) {
  const AVStream* stream = context.streams[index];
  std::int64_t duration = 0;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(&context, packet) >= 0) {
    // Packets of other streams, such as cover pictures, must not lengthen the track.
    if (packet->stream_index == index) duration += std::max<std::int64_t>(0, packet->duration);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  // Falls back on the container's own figure when the packets carry no durations.
  if (duration == 0 && stream->duration > 0) duration = stream->duration;
  // Ticks times seconds per tick times 44100, divided by 588. With a time base of 1/44100, 44100
  // ticks give 75 sectors and 44101 give 76.
  const std::int64_t sectors = av_rescale_rnd(
      duration, static_cast<std::int64_t>(stream->time_base.num) * kCdRate,
      static_cast<std::int64_t>(stream->time_base.den) * kSamplesPerSector, AV_ROUND_UP);
  return static_cast<int>(std::clamp<std::int64_t>(sectors, 0, 0x7FFFFFFF));
}

// Holds decoded sound in pending_, of which the first taken_ bytes are already delivered, and
// counts in left_ the bytes the track still needs. Once ended_ is set nothing more is decoded, and
// Read fills what is lacking with zeros.
class AudioDecodeStream : public SourceStream {
public:
  // Call once, before Read. A failure at any step returns false and leaves what was acquired to
  // the members' closers.
  bool Open(const std::string& path, int sectors) {
    int index = -1;
    context_ = OpenContainer(path, index);
    if (!context_) return false;
    index_ = index;
    const AVCodecParameters* parameters = context_->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return false;
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), parameters) < 0 ||
        avcodec_open2(decoder_.get(), codec, nullptr) < 0)
      return false;
    // A mono source stays mono through the resampler and is doubled in Append, so both channels
    // get the same sample value.
    mono_ = decoder_->ch_layout.nb_channels == 1;
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    if (mono_) out = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, kCdRate, &decoder_->ch_layout,
                            decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr) < 0)
      return false;
    resampler_.reset(resampler);
    if (swr_init(resampler_.get()) < 0) return false;
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    // Widened first, since a million sectors already exceed 32 signed bits in bytes.
    left_ = static_cast<std::int64_t>(sectors) * kAudioSectorBytes;
    return packet_ && frame_;
  }

  // Fills the whole buffer every time, with silence after the sound ends.
  bool Read(std::uint8_t* buffer, std::size_t bytes) override {
    while (pending_.size() - taken_ < bytes && !ended_) Decode();
    const std::size_t have = std::min(bytes, pending_.size() - taken_);
    std::memcpy(buffer, pending_.data() + taken_, have);
    std::memset(buffer + have, 0, bytes - have);
    taken_ += have;
    // Delivered bytes are dropped only once they pass 4 MiB, because each erase moves all the
    // bytes behind them.
    if (taken_ > (1u << 22)) {
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken_));
      taken_ = 0;
    }
    // Lowered after the delivery, so that Decode, called above, still counts this request as
    // needed.
    left_ -= static_cast<std::int64_t>(bytes);
    return true;
  }

  // Sound that ends early is made up with silence and is not reported as a failure.
  bool SourceFailed() const override { return false; }

private:
  // Converts one frame's samples and queues them as 16-bit stereo. Null input with 0 samples draws
  // out what the resampler still holds.
  void Append(const std::uint8_t** input, int samples) {
    // An upper limit that includes samples held back earlier; swr_convert may make fewer.
    const int room = swr_get_out_samples(resampler_.get(), samples);
    if (room <= 0) return;
    const int channels = mono_ ? 1 : 2;
    converted_.resize(static_cast<std::size_t>(room) * channels * 2);
    // Packed 16-bit output has a single plane, so one pointer is enough.
    std::uint8_t* out = converted_.data();
    const int made = swr_convert(resampler_.get(), &out, room, input, samples);
    if (made <= 0) return;
    if (mono_) {
      // Each 2-byte sample is queued twice, for left and right: 1152 samples become 4608 bytes.
      for (int i = 0; i < made; ++i) {
        const std::uint8_t* sample = converted_.data() + i * 2;
        pending_.insert(pending_.end(), sample, sample + 2);
        pending_.insert(pending_.end(), sample, sample + 2);
      }
    } else {
      // Takes only the `made` frames of 4 bytes, as converted_ is sized for the upper limit.
      pending_.insert(pending_.end(), converted_.begin(), converted_.begin() + made * 4);
    }
  }

  void TakeFrames() {
    // One packet may give several frames or none; a negative result means the decoder wants more
    // input, has finished or failed.
    while (avcodec_receive_frame(decoder_.get(), frame_.get()) >= 0) {
      Append(const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
      av_frame_unref(frame_.get());
    }
  }

  // Takes one step: a single packet, or the final flush.
  void Decode() {
    // Enough is held for what the track still needs: stop decoding.
    if (static_cast<std::int64_t>(pending_.size() - taken_) >= left_) {
      ended_ = true;
      return;
    }
    const int got = av_read_frame(context_.get(), packet_.get());
    if (got < 0) {
      // The null packet makes the decoder release its delayed frames. They must pass through the
      // resampler before its own remainder is drawn, or the end of the sound would be lost or out
      // of order.
      avcodec_send_packet(decoder_.get(), nullptr);
      TakeFrames();
      Append(nullptr, 0);
      ended_ = true;
      return;
    }
    // A packet the decoder refuses is skipped, and decoding goes on with the next.
    if (packet_->stream_index == index_ && avcodec_send_packet(decoder_.get(), packet_.get()) >= 0)
      TakeFrames();
    // Needed for packets of other streams too, as av_read_frame hands over a reference each time.
    av_packet_unref(packet_.get());
  }

  FormatContext context_;
  int index_ = -1;
  std::unique_ptr<AVCodecContext, CodecCloser> decoder_;
  std::unique_ptr<SwrContext, ResamplerCloser> resampler_;
  std::unique_ptr<AVPacket, PacketCloser> packet_;
  std::unique_ptr<AVFrame, FrameCloser> frame_;
  bool mono_ = false;
  bool ended_ = false;
  std::int64_t left_ = 0;
  std::vector<std::uint8_t> pending_, converted_;
  std::size_t taken_ = 0;
};

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// A file that cannot be opened gives the default facts, and one of unknown format leaves the other
// facts at their defaults as well.
AudioFacts ProbeAudioFile(const std::string& path) {
  AudioFacts facts;
  int index = -1;
  FormatContext context = OpenContainer(path, index);
  if (!context) return facts;
  const AVCodecParameters& codec = *context->streams[index]->codecpar;
  facts.format = FormatOf(*context, codec);
  if (facts.format == kFormatUnknown) return facts;
  facts.channels = codec.ch_layout.nb_channels;
  facts.rate = codec.sample_rate;
  switch (facts.format) {
    case kFormatWave:
      facts.valid =
          codec.codec_id == AV_CODEC_ID_PCM_S16LE && facts.rate == kCdRate && facts.channels == 2;
      break;
    case kFormatWma:
      facts.valid = !HoldsDrm(path);
      break;
    default:
      facts.valid = true;
  }
  // Comes last because it uses up the packets; files found invalid get a length too.
  facts.length = SectorsOf(*context, index);
  return facts;
}

std::shared_ptr<SourceStream> OpenAudioStream(const std::string& path, int sectors) {
  auto stream = std::make_shared<AudioDecodeStream>();
  if (!stream->Open(path, sectors)) return nullptr;
  return stream;
}

std::string CdWaveHeader(int sectors) {
  const auto data =
      static_cast<std::uint32_t>(static_cast<std::int64_t>(sectors) * kAudioSectorBytes);
  std::string header = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 more than the sound. For 75
  // sectors the sound is 176400 bytes and this field 176436.
  PutLe(header, data + 36, 4);
  header += "WAVEfmt ";
  PutLe(header, 16, 4);
  PutLe(header, 1, 2);            // PCM
  PutLe(header, 2, 2);            // stereo
  PutLe(header, kCdRate, 4);      // samples a second
  // 44100 frames of 4 bytes are 176400, the same as 75 sectors of 2352 bytes.
  PutLe(header, kCdRate * 4, 4);  // bytes a second
  PutLe(header, 4, 2);            // bytes a sample frame
  PutLe(header, 16, 2);           // bits a sample
  header += "data";
  PutLe(header, data, 4);
  return header;
}

}  // namespace velto::qz
