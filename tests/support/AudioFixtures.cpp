/*
 * Synthesises a sine tone and stores it as Wave, MP3 or WMA, and decodes audio files back to
 * 16-bit stereo at 44.1 kHz. The three writers start from the same SinePcm bytes, so their files
 * differ in container and coding but not in source sound. The Wave writer appends those bytes to a
 * hand-built header, while the MP3 and WMA writers turn them into 16-bit samples first.
 * ReferenceDecode goes the other way through demuxer, decoder and resampler. Both libavcodec paths
 * must drain the codec after the last input, or the end of the sound would be lost.
 */
#include "AudioFixtures.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include <lame/lame.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace velto::testing {
namespace {

// Appends the lowest bytes of the value, least significant first: 44100 (0xAC44) in 4 bytes
// becomes 44 AC 00 00.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Copies the bytes as they lie, so the values come out right on a little-endian host, matching the
// low-byte-first order of SinePcm.
std::vector<std::int16_t> Samples(const std::string& pcm) {
  std::vector<std::int16_t> samples(pcm.size() / 2);
  std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
  return samples;
}

}  // namespace

std::string SinePcm(int rate, int channels, double seconds) {
  // A fraction of a frame is cut off. The frame count, not the byte count, follows from the
  // duration: one second of stereo at 44100 gives 44100 frames and 176400 bytes.
  const auto frames = static_cast<int>(rate * seconds);
  std::string pcm;
  pcm.reserve(static_cast<std::size_t>(frames) * channels * 2);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      // The first channel sounds at 440 Hz and the second at 880 Hz, so swapped or merged channels
      // can be told apart.
      const double pitch = 440.0 * (c + 1);
      const auto value = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * pitch * i / rate));
      PutLe(pcm, static_cast<std::uint16_t>(value), 2);
    }
  }
  return pcm;
}

bool WriteWave(const std::string& path, int rate, int channels, double seconds) {
  const std::string pcm = SinePcm(rate, channels, seconds);
  std::string file = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the
  // data chunk's head make the 36.
  PutLe(file, static_cast<std::uint32_t>(pcm.size() + 36), 4);
  file += "WAVEfmt ";
  PutLe(file, 16, 4);
  PutLe(file, 1, 2);
  PutLe(file, static_cast<std::uint32_t>(channels), 2);
  PutLe(file, static_cast<std::uint32_t>(rate), 4);
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4. Both must agree
  // with the 16 bits per sample written below.
  PutLe(file, static_cast<std::uint32_t>(rate * channels * 2), 4);
  PutLe(file, static_cast<std::uint32_t>(channels * 2), 2);
  PutLe(file, 16, 2);
  file += "data";
  PutLe(file, static_cast<std::uint32_t>(pcm.size()), 4);
  file += pcm;
  std::ofstream out(path, std::ios::binary);
  out << file;
  return static_cast<bool>(out);
}

bool WriteMp3(const std::string& path, int rate, int channels, double seconds) {
  std::vector<std::int16_t> samples = Samples(SinePcm(rate, channels, seconds));
  lame_t lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, 128);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return false;
  }
  const int frames = static_cast<int>(samples.size()) / channels;
  // LAME's worst case for one encode call is 1.25 times the samples per channel plus 7200 bytes;
  // the further 16384 leave room for the flush. One second at 44100 Hz reserves 55125 + 7200 +
  // 16384 = 78709 bytes.
  std::vector<unsigned char> mp3(static_cast<std::size_t>(frames) * 5 / 4 + 7200 + 16384);
  int size = channels == 1
                 ? lame_encode_buffer(lame, samples.data(), samples.data(), frames, mp3.data(),
                                      static_cast<int>(mp3.size()))
                 : lame_encode_buffer_interleaved(lame, samples.data(), frames, mp3.data(),
                                                  static_cast<int>(mp3.size()));
  if (size < 0) {
    lame_close(lame);
    return false;
  }
  // LAME holds back samples until it has whole frames, so the flush has to follow the encode call
  // and writes directly behind its output.
  size += lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
  lame_close(lame);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(mp3.data()), size);
  return static_cast<bool>(out);
}

bool WriteWma(const std::string& path, int rate, int channels, double seconds) {
  std::vector<std::int16_t> samples = Samples(SinePcm(rate, channels, seconds));
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
  AVFormatContext* format = nullptr;
  if (!codec || avformat_alloc_output_context2(&format, nullptr, "asf", path.c_str()) < 0)
    return false;
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->sample_rate = rate;
  // The encoder takes planar floats, one plane per channel, which is why the interleaved samples
  // are split and scaled further down.
  encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&encoder->ch_layout, channels);
  encoder->bit_rate = 128000;
  AVStream* stream = avformat_new_stream(format, nullptr);
  // From here on a failure just clears ok, so that the later steps are skipped and control still
  // reaches the common release at the end.
  bool ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
            avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
  stream->time_base = AVRational{1, rate};
  ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
       avformat_write_header(format, nullptr) >= 0;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  const int total = static_cast<int>(samples.size()) / channels;
  auto drain = [&] {
    while (avcodec_receive_packet(encoder, packet) >= 0) {
      // Writing the header may replace the stream's time base with the muxer's own, so timestamps
      // are converted from the encoder's units for each packet.
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(format, packet);
    }
  };
  for (int at = 0; ok && at < total; at += encoder->frame_size) {
    // The last frame is sent at full length with zeros after the real samples. With a frame of
    // 2048, 44100 samples take 22 frames, the last holding 1092 samples and 956 zeros.
    const int count = std::min(encoder->frame_size, total - at);
    frame->nb_samples = encoder->frame_size;
    frame->format = encoder->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    ok = av_frame_get_buffer(frame, 0) >= 0;
    for (int c = 0; ok && c < channels; ++c) {
      auto* plane = reinterpret_cast<float*>(frame->data[c]);
      for (int i = 0; i < encoder->frame_size; ++i)
        plane[i] =
            i < count ? samples[static_cast<std::size_t>((at + i) * channels + c)] / 32768.0f : 0;
    }
    // Counted in samples per channel, so the timestamp advances by one frame size per turn.
    frame->pts = at;
    ok = ok && avcodec_send_frame(encoder, frame) >= 0;
    drain();
    av_frame_unref(frame);
  }
  // A null frame tells the encoder that the input has ended. The packets it still holds must be
  // written before the trailer.
  avcodec_send_frame(encoder, nullptr);
  drain();
  ok = ok && av_write_trailer(format) >= 0;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&encoder);
  avio_closep(&format->pb);
  avformat_free_context(format);
  return ok;
}

std::string ReferenceDecode(const std::string& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return {};
  std::string out;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* codec =
        index >= 0 ? avcodec_find_decoder(format->streams[index]->codecpar->codec_id) : nullptr;
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    SwrContext* swr = nullptr;
    if (decoder && avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
      const int channels = decoder->ch_layout.nb_channels;
      AVChannelLayout layout = AV_CHANNEL_LAYOUT_STEREO;
      // Mono stays mono through the resampler and is doubled afterwards, so left and right are
      // identical. Any other channel count is converted to stereo.
      if (channels == 1) layout = AV_CHANNEL_LAYOUT_MONO;
      swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, 44100, &decoder->ch_layout,
                          decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
      swr_init(swr);
      AVPacket* packet = av_packet_alloc();
      AVFrame* frame = av_frame_alloc();
      auto take = [&](const std::uint8_t** input, int count) {
        // Room for two channels is reserved even for mono, plus a margin of 16 samples. The
        // capacity passed to swr_convert is per channel, hence half the buffer's length.
        std::vector<std::int16_t> buffer(
            static_cast<std::size_t>(swr_get_out_samples(swr, count) + 16) * 2);
        auto* target = reinterpret_cast<std::uint8_t*>(buffer.data());
        const int made =
            swr_convert(swr, &target, static_cast<int>(buffer.size() / 2), input, count);
        for (int i = 0; i < made; ++i) {
          const int step = channels == 1 ? 1 : 2;
          const std::int16_t left = buffer[static_cast<std::size_t>(i * step)];
          const std::int16_t right =
              channels == 1 ? left : buffer[static_cast<std::size_t>(i * 2 + 1)];
          PutLe(out, static_cast<std::uint16_t>(left), 2);
          PutLe(out, static_cast<std::uint16_t>(right), 2);
        }
      };
      auto frames = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
          take(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
          av_frame_unref(frame);
        }
      };
      while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) frames();
        av_packet_unref(packet);
      }
      // The null packet makes the decoder release its delayed frames; after those, take with no
      // input empties the resampler. The reverse order would leave out the tail of the sound.
      avcodec_send_packet(decoder, nullptr);
      frames();
      take(nullptr, 0);
      av_frame_free(&frame);
      av_packet_free(&packet);
    }
    swr_free(&swr);
    avcodec_free_context(&decoder);
  }
  avformat_close_input(&format);
  return out;
}

}  // namespace velto::testing
