/*
 * Makes MPEG-1 material for tests: a multiplexed VCD stream with moving picture and two-channel
 * tone, a RIFF CDXA wrapping of such a stream, single pack and sequence headers, and a decoding
 * check that counts pictures. WriteVcdStream opens both encoders, writes the header, feeds frames
 * by time through Encode, flushes and then writes the trailer. Its pack size is what
 * WrapAsRiffCdxa relies on, since that function cuts the stream into pieces of kPackBytes and puts
 * one in each raw sector. Codec and Output release the libav objects on every return path.
 */
#include "MpegFixtures.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace velto::testing {
namespace {

constexpr int kBitRate = 1150000;
constexpr int kBufferBits = 327680;
constexpr int kAudioRate = 44100;
constexpr int kAudioBitRate = 224000;
// The share of a raw 2352-byte sector left for the stream: 12 sync, 4 address and mode, 8
// subheader and 4 closing bytes take the rest. The muxer and the wrapper must use the same figure.
constexpr int kPackBytes = 2324;
constexpr int kMuxRate = 1411200;  // bit/s of a CD's 75 raw sectors a second

// Owns the encoder context and the reusable frame. The stream belongs to the format context, so it
// is not freed here.
struct Codec {
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  ~Codec() {
    av_frame_free(&frame);
    avcodec_free_context(&context);
  }
};

// Closes the file before freeing the context that holds its handle. It copes with a failed
// allocation, when format is still null.
struct Output {
  AVFormatContext* format = nullptr;
  ~Output() {
    if (format && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

// Returns false so that a caller can report and leave in one statement; error may be null when no
// text is wanted.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool OpenVideo(AVFormatContext* format, const MpegPicture& picture, Codec& video) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  if (!codec) return false;
  AVCodecContext* c = video.context = avcodec_alloc_context3(codec);
  c->width = picture.width;
  c->height = picture.height;
  c->framerate = {picture.rateNumerator, picture.rateDenominator};
  // The inverse of the frame rate, so a timestamp is simply the picture's index.
  c->time_base = {picture.rateDenominator, picture.rateNumerator};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->bit_rate = kBitRate;
  // Equal minimum, maximum and target rates ask for a constant bit rate within the given buffer.
  c->rc_min_rate = kBitRate;
  c->rc_max_rate = kBitRate;
  c->rc_buffer_size = kBufferBits;
  // The division is in whole numbers: 25/1 gives 25 and a group of 15 pictures, while 30000/1001
  // gives 29 and so 18.
  c->gop_size = picture.rateNumerator / picture.rateDenominator == 25 ? 15 : 18;
  c->max_b_frames = 2;
  if (avcodec_open2(c, codec, nullptr) < 0) return false;
  video.stream = avformat_new_stream(format, nullptr);
  avcodec_parameters_from_context(video.stream->codecpar, c);
  video.stream->time_base = c->time_base;
  // The muxer sizes its packs by the decoder buffer the stream declares.
  std::size_t size = 0;
  AVCPBProperties* buffer = av_cpb_properties_alloc(&size);
  buffer->buffer_size = kBufferBits;
  buffer->max_bitrate = kBitRate;
  buffer->min_bitrate = kBitRate;
  buffer->avg_bitrate = kBitRate;
  // The stream takes over the buffer description once it is added, so there is no matching free
  // here.
  av_stream_add_side_data(video.stream, AV_PKT_DATA_CPB_PROPERTIES,
                          reinterpret_cast<std::uint8_t*>(buffer), size);
  video.frame = av_frame_alloc();
  video.frame->format = c->pix_fmt;
  video.frame->width = c->width;
  video.frame->height = c->height;
  // Format and dimensions must be set before this call, which sizes the planes from them.
  return av_frame_get_buffer(video.frame, 0) >= 0;
}

bool OpenAudio(AVFormatContext* format, Codec& audio) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
  if (!codec) return false;
  AVCodecContext* c = audio.context = avcodec_alloc_context3(codec);
  c->sample_rate = kAudioRate;
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&c->ch_layout, 2);
  c->bit_rate = kAudioBitRate;
  c->time_base = {1, kAudioRate};
  if (avcodec_open2(c, codec, nullptr) < 0) return false;
  audio.stream = avformat_new_stream(format, nullptr);
  avcodec_parameters_from_context(audio.stream->codecpar, c);
  audio.stream->time_base = c->time_base;
  audio.frame = av_frame_alloc();
  audio.frame->format = c->sample_fmt;
  // The encoder fixes its frame size when it is opened, so this can be read only after
  // avcodec_open2.
  audio.frame->nb_samples = c->frame_size;
  av_channel_layout_copy(&audio.frame->ch_layout, &c->ch_layout);
  audio.frame->sample_rate = kAudioRate;
  return av_frame_get_buffer(audio.frame, 0) >= 0;
}

// A picture that changes with every frame: bands that slide and a square that travels.
void DrawPicture(AVFrame* frame, int index) {
  // The encoder may still hold a reference to the previous picture, for instance while it reorders
  // B-frames. This gives the frame a buffer of its own before the pixels are overwritten.
  av_frame_make_writable(frame);
  for (int y = 0; y < frame->height; ++y) {
    for (int x = 0; x < frame->width; ++x) {
      // The square is 47 pixels wide and moves 4 pixels per picture. At a width of 352 its centre
      // is back at 0 on picture 88.
      const bool square = std::abs(x - (index * 4) % frame->width) < 24 && std::abs(y - 100) < 24;
      frame->data[0][y * frame->linesize[0] + x] =
          static_cast<std::uint8_t>(square ? 235 : 16 + ((x + y + index * 3) % 200));
    }
  }
  // The colour planes have half the width and height in YUV420P. Their values stay within 128 to
  // 191 and 65 to 128.
  for (int y = 0; y < frame->height / 2; ++y) {
    for (int x = 0; x < frame->width / 2; ++x) {
      frame->data[1][y * frame->linesize[1] + x] =
          static_cast<std::uint8_t>(128 + (y + index) % 64);
      frame->data[2][y * frame->linesize[2] + x] =
          static_cast<std::uint8_t>(128 - (x + index) % 64);
    }
  }
  frame->pts = index;
}

// Takes the absolute index of the first sample, so the phase runs on across frames without a
// click. The index is also the timestamp, in units of 1/44100 second.
void FillTone(AVFrame* frame, std::int64_t first) {
  av_frame_make_writable(frame);
  auto* samples = reinterpret_cast<std::int16_t*>(frame->data[0]);
  for (int i = 0; i < frame->nb_samples; ++i) {
    const double t = static_cast<double>(first + i) / kAudioRate;
    samples[2 * i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * t));
    samples[2 * i + 1] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 660 * t));
  }
  frame->pts = first;
}

// Sends a frame (or the end, for nullptr) and writes every packet that comes out.
bool Encode(AVFormatContext* format, Codec& codec, AVFrame* frame) {
  if (avcodec_send_frame(codec.context, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  bool ok = true;
  while (ok) {
    const int got = avcodec_receive_packet(codec.context, packet);
    // Neither is a failure: EAGAIN means the encoder wants more input, and EOF that a flush is
    // complete.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
    if (got < 0) {
      ok = false;
      break;
    }
    // The encoder counts in its own units and the muxer in those of the stream. With a 1/90000
    // stream base, picture 1 at 25 per second becomes 3600.
    av_packet_rescale_ts(packet, codec.context->time_base, codec.stream->time_base);
    packet->stream_index = codec.stream->index;
    // The muxer takes over the packet's contents and leaves it blank, so the same packet can
    // receive the next output.
    ok = av_interleaved_write_frame(format, packet) >= 0;
  }
  av_packet_free(&packet);
  return ok;
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Packs two decimal digits into one byte, for values from 0 to 99: 59 becomes 0x59.
char Bcd(int value) { return static_cast<char>((value / 10) << 4 | value % 10); }

}  // namespace

bool WriteVcdStream(const std::string& path, const MpegPicture& picture, std::string* error) {
  // This setting holds for the whole process, not just for this call.
  av_log_set_level(AV_LOG_ERROR);
  // Declared before the codecs and therefore destroyed after them.
  Output output;
  if (avformat_alloc_output_context2(&output.format, nullptr, "vcd", path.c_str()) < 0)
    return Fail(error, "no vcd muxer");
  AVFormatContext* format = output.format;
  format->packet_size = kPackBytes;
  av_opt_set_int(format->priv_data, "muxrate", kMuxRate, 0);
  Codec video;
  Codec audio;
  if (!OpenVideo(format, picture, video)) return Fail(error, "no MPEG-1 video encoder");
  if (!OpenAudio(format, audio)) return Fail(error, "no MP2 encoder");
  if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail(error, "cannot open");
  if (avformat_write_header(format, nullptr) < 0) return Fail(error, "header refused");

  // Rounded, since NTSC rates give fractions: 2 seconds at 30000/1001 is 59.94 and becomes 60
  // pictures.
  const auto frames = static_cast<int>(
      std::lround(picture.seconds * picture.rateNumerator / picture.rateDenominator));
  const auto samples = static_cast<std::int64_t>(picture.seconds * kAudioRate);
  int frame = 0;
  std::int64_t sample = 0;
  // Audio and video go in side by side, in the order of their times.
  while (frame < frames || sample < samples) {
    const double videoTime =
        static_cast<double>(frame) * picture.rateDenominator / picture.rateNumerator;
    const double audioTime = static_cast<double>(sample) / kAudioRate;
    // Video goes first on a tie, and whichever stream is left continues alone. At 25 pictures a
    // second with 1152-sample audio frames the order starts video 0, audio at 0 and 0.026 s, then
    // video at 0.04 s. The last audio frame may run past the requested length.
    if (frame < frames && (sample >= samples || videoTime <= audioTime)) {
      DrawPicture(video.frame, frame++);
      if (!Encode(format, video, video.frame)) return Fail(error, "video encoding failed");
    } else {
      FillTone(audio.frame, sample);
      sample += audio.frame->nb_samples;
      if (!Encode(format, audio, audio.frame)) return Fail(error, "audio encoding failed");
    }
  }
  // Both encoders must hand over their delayed packets before the trailer closes the file.
  if (!Encode(format, video, nullptr) || !Encode(format, audio, nullptr))
    return Fail(error, "flushing failed");
  if (av_write_trailer(format) < 0) return Fail(error, "trailer refused");
  return true;
}

std::string RiffCdxaHeader(std::uint32_t sectors) {
  // The size counts raw sectors of 2352 bytes, not stream bytes. The 36 added next covers the form
  // type, the fmt chunk and the data chunk's head, making a 44-byte header in all.
  const std::uint32_t data = sectors * 2352;
  std::string header = "RIFF";
  PutLe(header, data + 36, 4);
  header += "CDXAfmt ";
  PutLe(header, 16, 4);
  // The XA attributes of a form 2 file: owner, group, attributes, "XA", file number.
  header += std::string("\0\0\0\0\x11\x11XA\x01\0\0\0\0\0\0\0", 16);
  header += "data";
  PutLe(header, data, 4);
  return header;
}

bool WrapAsRiffCdxa(const std::string& streamPath, const std::string& riffPath) {
  const std::string stream = ReadWholeFile(streamPath);
  // An unreadable file arrives here as an empty string and is refused too. A length that is no
  // multiple of 2324 could not be split into one pack per sector.
  if (stream.empty() || stream.size() % kPackBytes != 0) return false;
  const auto sectors = static_cast<std::uint32_t>(stream.size() / kPackBytes);
  std::string riff = RiffCdxaHeader(sectors);
  const std::string sync("\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0", 12);
  for (std::uint32_t i = 0; i < sectors; ++i) {
    // Disc addresses start 150 sectors in, which is two seconds at 75 a second. Sector 0 is thus
    // stamped 00:02:00 and sector 4350 is stamped 01:00:00.
    const std::uint32_t address = i + 150;
    const char* pack = stream.data() + static_cast<std::size_t>(i) * kPackBytes;
    // The MPEG-1 pack header takes 12 bytes, so the first packet's start code follows it. 0xC0
    // marks the first audio stream; a pack beginning with anything else gets the video subheader.
    const bool audio = std::memcmp(pack + 12, "\0\0\x01\xC0", 4) == 0;
    const std::string subheader = {1, 1, static_cast<char>(audio ? 0x64 : 0x62),
                                   static_cast<char>(audio ? 0x7F : 0x0F)};
    riff += sync;
    riff += {Bcd(static_cast<int>(address / 4500)), Bcd(static_cast<int>(address / 75 % 60)),
             Bcd(static_cast<int>(address % 75)), 2};
    // Mode 2 sectors carry the subheader twice in a row, 8 bytes in total.
    riff += subheader + subheader;
    riff.append(pack, kPackBytes);
    riff += std::string(4, '\0');
  }
  return WriteWholeFile(riffPath, riff);
}

std::string PackHeader(std::uint32_t clock) {
  const std::uint64_t scr = clock;
  std::string header("\0\0\x01\xBA", 4);
  // The 33-bit clock is split into 3, 15 and 15 bits, with a marker bit after each part. A clock
  // of 90000 gives the bytes 21 00 05 BF 21. The top bit stays zero because the argument has 32
  // bits.
  header += static_cast<char>(0x21 | ((scr >> 29) & 0x0E));
  header += static_cast<char>((scr >> 22) & 0xFF);
  header += static_cast<char>(((scr >> 14) & 0xFE) | 1);
  header += static_cast<char>((scr >> 7) & 0xFF);
  header += static_cast<char>(((scr << 1) & 0xFE) | 1);
  // Mux rate 3528 (50 bytes/s units) with its markers.
  header += "\x80\x1B\x91";
  return header;
}

std::string SequenceHeader(int width, int height, int aspect, int rateCode, int bitRate) {
  // The header states the rate in units of 400 bit/s, spread over 18 bits. 1150000 gives 2875,
  // written as 02, CE and the top two bits of the next byte.
  const int field = bitRate / 400;
  std::string header("\0\0\x01\xB3", 4);
  // Width and height take 12 bits each and share the middle byte: 352 by 288 becomes 16 01 20.
  header += static_cast<char>(width >> 4);
  header += static_cast<char>(((width & 0x0F) << 4) | (height >> 8));
  header += static_cast<char>(height & 0xFF);
  header += static_cast<char>((aspect << 4) | rateCode);
  header += static_cast<char>(field >> 10);
  header += static_cast<char>((field >> 2) & 0xFF);
  header += static_cast<char>(((field & 3) << 6) | 0x20);  // marker, then the buffer size
  header += '\x50';
  return header;
}

bool ReadVideoFacts(const std::string& path, VideoFacts& facts) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
  // Closes the input on every return below. The decoder context is not covered and is freed by
  // hand on each path after its allocation.
  std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closer(&format,
                                                                        avformat_close_input);
  if (avformat_find_stream_info(format, nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0 || !codec) return false;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, format->streams[index]->codecpar);
  if (avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return false;
  }
  facts.width = context->width;
  facts.height = context->height;
  facts.codec = codec->name;
  facts.frames = 0;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto drain = [&] {
    while (avcodec_receive_frame(context, frame) >= 0) ++facts.frames;
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0) drain();
    av_packet_unref(packet);
  }
  // Without this end signal the pictures the decoder holds back for reordering would be missing
  // from the count.
  avcodec_send_packet(context, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return true;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace velto::testing
