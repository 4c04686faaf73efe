// Track recordings (audio and mixed-mode CDs), audio files, extraction of
// audio tracks, and the UPC, ISRCs and CD-Text of discs.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AudioFixtures.h"
#include "EngineTestBench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/CdText.h"
#include "platform/bench/MountFolders.h"
#include "platform/bench/SampleDiscs.h"

namespace velto::testing {
namespace {

constexpr int kReader = 1001;
const int kRecorders[] = {1002, 1003};
// One sector of CD audio: 588 stereo samples of 16 bits. At 75 sectors a second that makes 44,100
// samples.
constexpr int kSectorBytes = 2352;

// Setup calls look at the result alone; a caller that passes output gets the normal text followed
// by the error text.
int Benchctl(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::ostringstream out, err;
  const int result = bench::RunBenchCtl(args, out, err);
  if (output) *output = out.str() + err.str();
  return result;
}

// A missing file reads as an empty string, so a comparison with expected data fails without a
// separate check.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Builds what a sample track must contain from the generator that bench offers, so nothing has to
// be read from a disc for it. The track number counts from 1, while the engine's index counts from
// 0: index 1 is compared with SampleTrack(2, 450).
std::string SampleTrack(int track, int sectors) {
  std::string data(static_cast<std::size_t>(sectors) * kSectorBytes, '\0');
  for (int s = 0; s < sectors; ++s)
    bench::SampleAudioSector(
        track, s,
        reinterpret_cast<std::uint8_t*>(&data[static_cast<std::size_t>(s) * kSectorBytes]));
  return data;
}

struct TrackFacts {
  // The -1 values stay when the disc cannot be read, and no test expects them, so a failed
  // question shows up as a mismatch.
  int mode = -1, pregap = -1, start = -1, length = -1;
};

class TrackCallsTest : public EngineTest {
protected:
  // The lengths 300, 450 and 600 are sectors, or 4, 6 and 8 seconds. Many tests count on the 450
  // of the second track.
  void SetUp() override {
    EngineTest::SetUp();
    // An audio CD of three short tracks in the reader, CD-R blanks in the recorders.
    ASSERT_EQ(Benchctl({"sample", "audio-cd", "D", "--tracks", "300,450,600", "--upc", "--isrc",
                        "--cdtext", "--title", "Sample"}),
              0);
    for (const char* unit : {"E", "F"}) ASSERT_EQ(Benchctl({"blank", unit, "--media", "CD-R"}), 0);
    WaitUntilReady(kReader);
    for (int unit : kRecorders) WaitUntilReady(unit);
  }

  // Also chooses the disc for QzTrackInfo, which takes no unit number; that is why Track begins
  // with it.
  int Info(int unit, int* format = nullptr, int* tracks = nullptr, int* serial = nullptr) {
    return QzDiscInfo(handle_, unit, 0, format, nullptr, tracks, nullptr, nullptr, serial, nullptr,
                      nullptr);
  }

  TrackFacts Track(int unit, int index) {
    TrackFacts facts;
    int session = 0;
    // Asked anew for every track, because a question about another unit in between would have
    // changed which disc the next line describes.
    if (Info(unit) != QZ_OK) return facts;
    QzTrackInfo(handle_, index, &session, &facts.mode, &facts.pregap, &facts.start, &facts.length);
    return facts;
  }

  std::string File(const std::string& name) const { return folder_.File(name); }

  // Begins a recording on both recorders without writing anything: the tracks are added next, and
  // RunTracks starts the pass. Any refusal comes back as -100, whatever the engine's own code was.
  int Record(int flags, const std::string& upc = "") {
    if (QzNewAudioDisc(handle_, 2, kRecorders, QZ_SPEED_MAX, flags, upc.c_str()) != QZ_OK)
      return -100;
    return QZ_OK;
  }

  // A negative result may come from the start or from the end of the recording; callers treat both
  // alike.
  int RunTracks() {
    const int started = QzWriteTracks(handle_, 0);
    if (started < 0) return started;
    return WaitForEnd(handle_);
  }

  // Returns the bytes of the file, or a short text such as "not started" in their place. Callers
  // check the size or the first bytes, so a failure prints its reason.
  std::string Extract(int start, int length, int flags = 0, int unit = kReader,
                      const std::string& name = "extract.wav") {
    const std::string path = File(name);
    if (QzExtractTrack(handle_, unit, start, length, 0, 0, QZ_SPEED_MAX, path.c_str(), flags) < 0)
      return "not started";
    const int status = WaitForEnd(handle_);
    if (status != QZ_OK) return "status " + std::to_string(status);
    return ReadFile(path);
  }
};

TEST_F(TrackCallsTest, SampleAudioCdCarriesItsCodesTextsAndTrackFiles) {
  char upc[QZ_CODE_SIZE] = {}, isrc[QZ_CODE_SIZE] = {};
  EXPECT_EQ(QzDiscUPC(handle_, kReader, upc), QZ_OK);
  EXPECT_STREQ(upc, "8712345678906");
  // Index 1 is the second track, whose code the generator calls number 2.
  EXPECT_EQ(QzTrackISRC(handle_, kReader, 1, isrc), QZ_OK);
  EXPECT_EQ(std::string(isrc), bench::SampleIsrc(2));
  // Reading takes the text from the disc and QzCDTextGet then hands it out, so the read must come
  // first.
  ASSERT_EQ(QzCDTextRead(handle_, kReader), QZ_OK);
  std::vector<char> titles(QZ_CD_TEXT_SIZE), performers(QZ_CD_TEXT_SIZE),
      composers(QZ_CD_TEXT_SIZE);
  ASSERT_EQ(QzCDTextGet(handle_, kReader, titles.data(), performers.data(), composers.data()),
            QZ_OK);
  // The first row belongs to the disc and one row follows for each track, all ended by CR LF. An
  // empty entry keeps its row, as the composer of the disc shows below.
  EXPECT_EQ(std::string(titles.data()), "Sample\r\nStuk 1\r\nStuk 2\r\nStuk 3\r\n");
  EXPECT_EQ(std::string(composers.data()), "\r\nComponist 1\r\nComponist 2\r\nComponist 3\r\n");

  // The drive letter's root shows one track file per audio track.
  int serial = 0;
  ASSERT_EQ(Info(kReader, nullptr, nullptr, &serial), QZ_OK);
  const std::string cda = ReadFile(bench::MountFolder(Bench().Folder(), 'D') + "Track02.cda");
  ASSERT_EQ(cda.size(), 44u);
  EXPECT_EQ(cda.substr(0, 4), "RIFF");
  EXPECT_EQ(cda.substr(8, 4), "CDDA");
  // Copies four bytes into a number, since the position in the string need not be aligned for an
  // integer.
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, cda.data() + at, 4);
    return value;
  };
  EXPECT_EQ(cda[22], 2);                                    // track number
  EXPECT_EQ(word(24), static_cast<std::uint32_t>(serial));  // disc identifier
  // The start and the length are both in sectors and must agree with what the engine says of the
  // same track.
  EXPECT_EQ(word(28), static_cast<std::uint32_t>(Track(kReader, 1).start));
  EXPECT_EQ(word(32), 450u);
}

TEST_F(TrackCallsTest, ExtractionWritesAWaveOfTheTrackAndHandlesBadSectors) {
  const TrackFacts second = Track(kReader, 1);
  const std::string wave = Extract(second.start, second.length);
  // A 44-byte header and 450 sectors of 2352 bytes, 1,058,444 bytes together.
  ASSERT_EQ(wave.size(), 44u + 450u * kSectorBytes) << wave.substr(0, 40);
  EXPECT_EQ(wave.substr(0, 4), "RIFF");
  EXPECT_EQ(wave.substr(44), SampleTrack(2, 450));

  // An unreadable sector ends the extraction, and the half-made file goes.
  ASSERT_EQ(Benchctl({"fault", "D", "read-error", "--sector", std::to_string(second.start + 10)}),
            0);
  // The fault is placed by its sector on the disc, hence the track's start plus 10; the extraction
  // has ten good sectors in the file when it breaks off.
  EXPECT_EQ(Extract(second.start, second.length),
            "status " + std::to_string(QZ_ERR_SOURCE_UNREADABLE));
  EXPECT_EQ(UnitStatus(kReader), QZ_ERR_DRIVE);
  EXPECT_FALSE(std::ifstream(File("extract.wav")).good());

  // With silence for bad sectors it goes on, that sector silent.
  ASSERT_EQ(Benchctl({"fault", "D", "read-error", "--sector", std::to_string(second.start + 10)}),
            0);
  // The fault had to be set again for this run, since the failed extraction had used it up.
  const std::string silenced = Extract(second.start, second.length, QZ_EXTRACT_SILENCE);
  ASSERT_EQ(silenced.size(), wave.size());
  std::string expected = wave;
  // In the file the sector is counted from the track's start: 44 + 10 x 2352 puts the silence at
  // byte 23,564. Everything around it must be unchanged.
  std::fill_n(expected.begin() + 44 + 10 * kSectorBytes, kSectorBytes, '\0');
  EXPECT_TRUE(silenced == expected);

  // An empty path and a missing folder are both refused before anything is read.
  EXPECT_EQ(QzExtractTrack(handle_, kReader, 0, 10, 0, 0, QZ_SPEED_MAX, "", 0), QZ_ERR_FILE);
  EXPECT_EQ(QzExtractTrack(handle_, kReader, 0, 10, 0, 0, QZ_SPEED_MAX, "/no/such/folder/x.wav", 0),
            QZ_ERR_FILE);
}

// Signal to noise of the decoded samples against the original, in decibels.
double SignalToNoise(const std::string& original, const std::string& decoded) {
  double signal = 0, noise = 0;
  // Counts 16-bit samples of both channels together, over the shorter of the two strings.
  const std::size_t samples = std::min(original.size(), decoded.size()) / 2;
  for (std::size_t i = 0; i < samples; ++i) {
    std::int16_t a = 0, b = 0;
    std::memcpy(&a, original.data() + 2 * i, 2);
    std::memcpy(&b, decoded.data() + 2 * i, 2);
    signal += double(a) * a;
    noise += (double(a) - b) * (double(a) - b);
  }
  // The floor of 1 avoids a division by zero when the two are identical. A result of 20 means the
  // signal has 100 times the energy of the noise.
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

// An MP3 extraction gives the track's sound back at the asked bit rate: as
// many samples as the track holds (the file's information frame tells the
// decoder the encoder's delay and padding), each within the codec's
// tolerance.
TEST_F(TrackCallsTest, ExtractionToMp3DecodesToTheTracksSoundAtTheAskedRate) {
  // Four seconds at 75 sectors a second give the 300 sectors checked below.
  ASSERT_TRUE(WriteWave(File("tone.wav"), 44100, 2, 4.0));
  ASSERT_EQ(Record(QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE), QZ_OK);
  ASSERT_EQ(QzAddTrack(handle_, File("tone.wav").c_str(), QZ_TRACK_WAVE, 150, ""), 1);
  ASSERT_EQ(RunTracks(), QZ_OK);
  const TrackFacts track = Track(kRecorders[0], 0);
  ASSERT_EQ(track.length, 300);
  // The comparison uses what the disc holds, read back from the recorder, and not the Wave file it
  // was made from.
  const std::string pcm = ReadTrack(kRecorders[0], 0, kSectorBytes);
  struct Case {
    int flags, kbps;
  } cases[] = {{0x800000 + 0x400000, 96}, {0x800000 + 0x200000, 128}, {0x800000 + 0x100000, 192}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kbps);
    const std::string mp3 = Extract(track.start, track.length, c.flags, kRecorders[0], "x.mp3");
    ASSERT_GT(mp3.size(), 4u) << mp3;
    // A failed extraction also returns more than four bytes, namely its text, so this check is the
    // one that tells them apart.
    EXPECT_EQ(static_cast<unsigned char>(mp3[0]), 0xFF) << "an MP3 frame, not a Wave header";
    const double seconds = 4.0;
    // At 128 kbit/s four seconds take 64,000 bytes. The tolerance is a tenth of a second of sound,
    // 1600 bytes at that rate.
    EXPECT_NEAR(double(mp3.size()), c.kbps * 1000 / 8 * seconds, c.kbps * 1000 / 8 * 0.1);
    const std::string decoded = ReferenceDecode(File("x.mp3"));
    // The decoded sound must have exactly the 705,600 bytes of the 300 sectors, with no padding
    // left at either end.
    EXPECT_EQ(decoded.size(), pcm.size());
    EXPECT_GT(SignalToNoise(pcm, decoded), 20.0);
  }
}

TEST_F(TrackCallsTest, AudioFileInfoJudgesFilesByContent) {
  ASSERT_TRUE(WriteWave(File("cd.wav"), 44100, 2, 1.0));
  ASSERT_TRUE(WriteWave(File("mono.wav"), 44100, 1, 1.0));
  ASSERT_TRUE(WriteWave(File("low.wav"), 22050, 2, 1.0));
  ASSERT_TRUE(WriteMp3(File("half.mp3"), 22050, 2, 2.0));
  ASSERT_TRUE(WriteMp3(File("mono.mp3"), 44100, 1, 1.0));
  ASSERT_TRUE(WriteWma(File("song.wma"), 44100, 2, 2.0));
  // The name says MP3 but the contents do not, and the answers must all be 0. The temporary stream
  // is closed at the end of the statement, so the text is in the file when it is examined.
  std::ofstream(File("text.mp3")) << "not audio at all";
  struct Case {
    const char* file;
    // Lengths are in sectors, 75 for a second. The compressed files get a range, because encoding
    // may make them slightly longer: 2 seconds may give 150 to 160.
    int format, valid, channels, rate, minLength, maxLength;
  } cases[] = {
      {"cd.wav", QZ_AUDIO_WAVE, 1, 2, 44100, 75, 75},
      {"mono.wav", QZ_AUDIO_WAVE, 0, 1, 44100, 75, 75},
      {"low.wav", QZ_AUDIO_WAVE, 0, 2, 22050, 75, 75},
      {"half.mp3", QZ_AUDIO_MP3, 1, 2, 22050, 150, 160},
      {"mono.mp3", QZ_AUDIO_MP3, 1, 1, 44100, 75, 85},
      {"song.wma", QZ_AUDIO_WMA, 1, 2, 44100, 150, 160},
      {"text.mp3", 0, 0, 0, 0, 0, 0},
  };
  // A Wave counts as valid in these rows only at 44,100 Hz in stereo, while MP3 files pass with a
  // lower rate or a single channel.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The outputs start at -1, so the zeros expected for the text file must really have been
    // written by the call.
    int format = -1, valid = -1, channels = -1, rate = -1, length = -1;
    QzAudioFileInfo(File(c.file).c_str(), &format, &valid, &channels, &rate, &length);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(rate, c.rate);
    EXPECT_GE(length, c.minLength);
    EXPECT_LE(length, c.maxLength);
  }
}

TEST_F(TrackCallsTest, DiscAtOnceAudioCdReadsBackAsSet) {
  ASSERT_TRUE(WriteWave(File("a.wav"), 44100, 2, 1.5));
  ASSERT_TRUE(WriteMp3(File("b.mp3"), 22050, 2, 2.0));
  ASSERT_TRUE(WriteWma(File("c.wma"), 44100, 2, 2.0));
  // A track taken from the reader becomes the fourth track of the new disc, so extraction and
  // recording together must give back the same samples.
  const TrackFacts source = Track(kReader, 1);
  const std::string extracted = Extract(source.start, source.length);
  ASSERT_EQ(extracted.size(), 44u + 450u * kSectorBytes);
  std::ofstream(File("d.wav"), std::ios::binary) << extracted;

  ASSERT_EQ(Record(QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE, "1234567890123"), QZ_OK);
  ASSERT_EQ(QzAddTrack(handle_, File("a.wav").c_str(), QZ_TRACK_WAVE, 150, "NLABC2600001"), 1);
  // Pre-emphasis is added to the kind of the track. This track also has no pregap and no ISRC, so
  // each has to stay absent on the disc.
  ASSERT_EQ(QzAddTrack(handle_, File("b.mp3").c_str(), QZ_TRACK_MP3 + QZ_TRACK_PRE_EMPHASIS, 0, ""),
            2);
  ASSERT_EQ(QzAddTrack(handle_, File("c.wma").c_str(), QZ_TRACK_WMA, 300, "12ABC2600002"), 3);
  ASSERT_EQ(QzAddTrack(handle_, File("d.wav").c_str(), QZ_TRACK_WAVE, 75, ""), 4);
  // The text is set for the first recorder, yet both discs are expected to carry it. Each text has
  // five rows, one for the disc and four for its tracks.
  ASSERT_EQ(QzSetCDText(handle_, kRecorders[0], "Schijf\r\nEén\r\nTwee\r\nDrie\r\nVier\r\n",
                        "Zanger\r\nA\r\nB\r\nC\r\nD\r\n", "\r\n\r\n\r\n\r\nX\r\n"),
            QZ_OK);
  ASSERT_EQ(RunTracks(), QZ_OK);

  // The lengths come from the engine's own examination of the files, as the compressed ones cannot
  // be worked out from their seconds.
  int lengths[4] = {};
  for (int i = 0; i < 4; ++i) {
    const char* files[] = {"a.wav", "b.mp3", "c.wma", "d.wav"};
    QzAudioFileInfo(File(files[i]).c_str(), nullptr, nullptr, nullptr, nullptr, &lengths[i]);
  }
  const int pregaps[] = {150, 0, 300, 75};
  for (int unit : kRecorders) {
    SCOPED_TRACE(unit);
    int format = 0, tracks = 0;
    ASSERT_EQ(Info(unit, &format, &tracks), QZ_OK);
    EXPECT_EQ(format, 161);
    EXPECT_EQ(tracks, 4);
    int end = 0;
    for (int i = 0; i < 4; ++i) {
      const TrackFacts t = Track(unit, i);
      EXPECT_EQ(t.mode, 0);
      EXPECT_EQ(t.pregap, pregaps[i]);
      // The first track starts at 0 in spite of its pregap of 150; each later one starts its own
      // pregap after the end of the track before. The third begins 300 sectors after the second
      // ends.
      EXPECT_EQ(t.start, i == 0 ? 0 : end + pregaps[i]);
      EXPECT_EQ(t.length, lengths[i]);
      end = t.start + t.length;
    }
    // The Wave's PCM as it is, the CD track as it was, MP3 and WMA as decoded.
    const std::string first = ReadTrack(unit, 0, kSectorBytes);
    const std::string pcm = SinePcm(44100, 2, 1.5);
    EXPECT_TRUE(first.substr(0, pcm.size()) == pcm);
    // A second and a half fills 112.5 sectors, so the last sector is half sound. What follows the
    // sound must be zeros to the sector's end.
    EXPECT_EQ(first.find_first_not_of('\0', pcm.size()), std::string::npos);
    EXPECT_TRUE(ReadTrack(unit, 3, kSectorBytes) == SampleTrack(2, 450));
    for (int i : {1, 2}) {
      std::string reference = ReferenceDecode(File(i == 1 ? "b.mp3" : "c.wma"));
      // The decoder's output need not end on a sector, so it is brought to the track's length,
      // with zeros where it is short.
      reference.resize(static_cast<std::size_t>(lengths[i]) * kSectorBytes, '\0');
      EXPECT_TRUE(ReadTrack(unit, i, kSectorBytes) == reference) << "track " << i + 1;
    }
    char code[QZ_CODE_SIZE] = {};
    EXPECT_EQ(QzDiscUPC(handle_, unit, code), QZ_OK);
    EXPECT_STREQ(code, "1234567890123");
    EXPECT_EQ(QzTrackISRC(handle_, unit, 0, code), QZ_OK);
    EXPECT_STREQ(code, "NLABC2600001");
    // The second track was given no code. The buffer still holds the first track's, so the empty
    // string below shows that the call clears it.
    EXPECT_EQ(QzTrackISRC(handle_, unit, 1, code), 0);
    EXPECT_STREQ(code, "");
    EXPECT_EQ(QzTrackISRC(handle_, unit, 2, code), QZ_OK);
    EXPECT_STREQ(code, "12ABC2600002");
    ASSERT_EQ(QzCDTextRead(handle_, unit), QZ_OK);
    std::vector<char> titles(QZ_CD_TEXT_SIZE), performers(QZ_CD_TEXT_SIZE),
        composers(QZ_CD_TEXT_SIZE);
    ASSERT_EQ(QzCDTextGet(handle_, unit, titles.data(), performers.data(), composers.data()),
              QZ_OK);
    EXPECT_EQ(std::string(titles.data()), "Schijf\r\nEén\r\nTwee\r\nDrie\r\nVier\r\n");
    EXPECT_EQ(std::string(performers.data()), "Zanger\r\nA\r\nB\r\nC\r\nD\r\n");
    EXPECT_EQ(std::string(composers.data()), "\r\n\r\n\r\n\r\nX\r\n");
  }
  // Pre-emphasis is looked up in the bench's stored state, since none of the helpers here reports
  // it. The state is copied out of the callback, and the disc pointer below points into that copy.
  bench::BenchState state;
  ASSERT_TRUE(Bench().Read([&](const bench::BenchState& s) { state = s; }));
  const bench::Disc* disc =
      bench::FindDisc(state, bench::FindUnit(state, kRecorders[0])->tray.disc);
  ASSERT_NE(disc, nullptr);
  EXPECT_FALSE(disc->tracks[0].preEmphasis);
  EXPECT_TRUE(disc->tracks[1].preEmphasis);
}

TEST_F(TrackCallsTest, TrackAtOnceLaysTracksOutWithRunOutAndFixedPregaps) {
  ASSERT_TRUE(WriteWave(File("a.wav"), 44100, 2, 1.0));
  struct Case {
    int flags, format;
  } cases[] = {{QZ_FLAG_TRACK_AT_ONCE | QZ_FLAG_CLOSE, 161},
               {QZ_FLAG_TRACK_AT_ONCE | QZ_FLAG_LEAVE_OPEN, 165}};
  for (const Case& c : cases) {
    // Each case needs fresh blanks, because the case before has written on both discs.
    for (const char* unit : {"E", "F"}) ASSERT_EQ(Benchctl({"blank", unit, "--media", "CD-R"}), 0);
    for (int unit : kRecorders) WaitUntilReady(unit);
    ASSERT_EQ(Record(c.flags), QZ_OK);
    // Three different pregaps are asked for, and all three tracks must come out with 150: in this
    // mode the request has no effect on the layout.
    for (int pregap : {150, 0, 300})
      ASSERT_GT(QzAddTrack(handle_, File("a.wav").c_str(), 1, pregap, ""), 0);
    ASSERT_EQ(RunTracks(), QZ_OK);
    int format = 0;
    ASSERT_EQ(Info(kRecorders[0], &format), QZ_OK);
    EXPECT_EQ(format, c.format);
    for (int i = 0; i < 3; ++i) {
      const TrackFacts t = Track(kRecorders[0], i);
      EXPECT_EQ(t.pregap, 150);
      // One second is 75 sectors, and 152 lie between tracks: the pregap of 150 and 2 of run-out.
      // The tracks thus start at 0, 227 and 454.
      EXPECT_EQ(t.start, i == 0 ? 0 : i * 75 + (i - 1) * 152 + 152);
    }
  }
}

TEST_F(TrackCallsTest, MixedModeDiscBeginsWithTheImage) {
  const std::string image = MakeImage("data.iso", 400);
  ASSERT_TRUE(WriteWave(File("a.wav"), 44100, 2, 1.0));
  ASSERT_EQ(Record(QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE), QZ_OK);
  // The data track is added first and so becomes track 1, with mode 1 where audio tracks have 0.
  ASSERT_EQ(QzAddTrack(handle_, image.c_str(), QZ_TRACK_DATA, 150, ""), 1);
  ASSERT_EQ(QzAddTrack(handle_, File("a.wav").c_str(), QZ_TRACK_WAVE, 150, ""), 2);
  ASSERT_EQ(RunTracks(), QZ_OK);
  int format = 0;
  ASSERT_EQ(Info(kRecorders[0], &format), QZ_OK);
  EXPECT_EQ(format, 177);
  EXPECT_EQ(Track(kRecorders[0], 0).mode, 1);
  // The image takes sectors 0 to 399 and the pregap the next 150, so the music starts at 550.
  EXPECT_EQ(Track(kRecorders[0], 1).start, 400 + 150);
  EXPECT_TRUE(ReadTrack(kRecorders[0], 0) == ReadFile(image));
}

TEST_F(TrackCallsTest, CdTextGoesOnlyOnUnitsThatWriteIt) {
  // Makes recorder 1003 one that does not write CD-Text, before the recording begins.
  Change([](bench::BenchState& state) { bench::FindUnit(state, 1003)->cdText = 'S'; });
  ASSERT_TRUE(WriteWave(File("a.wav"), 44100, 2, 1.0));
  ASSERT_EQ(Record(QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE), QZ_OK);
  ASSERT_EQ(QzAddTrack(handle_, File("a.wav").c_str(), 1, 0, ""), 1);
  ASSERT_EQ(QzSetCDText(handle_, 1002, "D\r\nT\r\n", "P\r\n\r\n", ""), QZ_OK);
  ASSERT_EQ(RunTracks(), QZ_OK);
  // The recording succeeds on both units. The one without the ability leaves the text out, and
  // reading it there gives 0, not an error.
  EXPECT_EQ(QzCDTextRead(handle_, 1002), QZ_OK);
  EXPECT_EQ(QzCDTextRead(handle_, 1003), 0);
}

TEST_F(TrackCallsTest, BadArgumentsAreRefused) {
  ASSERT_TRUE(WriteWave(File("a.wav"), 44100, 2, 1.0));
  const std::string wave = File("a.wav");
  // A UPC needs 13 digits: the first code has 12, and the second has the right length but a letter
  // in the twelfth place.
  EXPECT_EQ(QzNewAudioDisc(handle_, 2, kRecorders, QZ_SPEED_MAX, 0, "123456789012"),
            QZ_ERR_ARGUMENT);
  EXPECT_EQ(QzNewAudioDisc(handle_, 2, kRecorders, QZ_SPEED_MAX, 0, "12345678901a3"),
            QZ_ERR_ARGUMENT);
  // Tracks are added to a recording that has begun, so this must come before the table.
  ASSERT_EQ(Record(QZ_FLAG_DISC_AT_ONCE), QZ_OK);
  struct Case {
    std::string path;
    int kind, pregap;
    const char* isrc;
    // A pregap may run from 0 to 4500 sectors, one minute at 75 a second; 4501 and -1 lie just
    // outside. The last row gets number 1, which shows that the eight refused ones left no track
    // behind.
    int result;
  } cases[] = {
      {wave, 1, 0, "NLABC260000", QZ_ERR_ARGUMENT},   // 11 characters
      {wave, 1, 0, "NLABCD600001", QZ_ERR_ARGUMENT},  // a letter in the sixth place
      {wave, 1, 0, "nlabc2600001", QZ_ERR_ARGUMENT},  // lower case
      {wave, 1, 4501, "", QZ_ERR_ARGUMENT},
      {wave, 1, -1, "", QZ_ERR_ARGUMENT},
      {wave, 3, 0, "", QZ_ERR_ARGUMENT},
      {File("none.wav"), 1, 0, "", QZ_ERR_NO_FILE},
      {wave, 1, 4500, "12345", QZ_ERR_ARGUMENT},
      {wave, 1, 4500, "12ABC2600001", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.kind) + " " + c.isrc);
    EXPECT_EQ(QzAddTrack(handle_, c.path.c_str(), c.kind, c.pregap, c.isrc), c.result);
  }
  // CD-Text beyond one block is refused and none is kept.
  std::string titles;
  // A hundred rows of 40 letters with CR LF make 4200 bytes, and the same text is passed three
  // times, 12,600 bytes in all.
  for (int i = 0; i < 100; ++i) titles += std::string(40, 'a' + i % 26) + "\r\n";
  EXPECT_LT(QzSetCDText(handle_, 1002, titles.c_str(), titles.c_str(), titles.c_str()), 0);
  // An undecodable audio file does not start.
  std::ofstream(File("bad.wav")) << "RIFF nonsense";
  // The file is accepted as track 2, after the good one from the table. Its contents are judged
  // only when the recording is to start, and the next call refuses the whole of it.
  ASSERT_EQ(QzAddTrack(handle_, File("bad.wav").c_str(), 1, 0, ""), 2);
  EXPECT_EQ(QzWriteTracks(handle_, 0), QZ_ERR_SOURCE_UNREADABLE);
}

// Tracks recorded one recording at a time on a disc whose session stays
// open (track at once, 64 + 16), as a cassette deck would: files, a track of
// another CD, then the live input until Stop; closing the session at last.
class OpenSessionTracksTest : public TrackCallsTest {
protected:
  static constexpr int kRecorder = 1002;
  static constexpr int kOpenSession = QZ_FLAG_SESSION_OPEN | QZ_FLAG_TRACK_AT_ONCE;

  // Begins one more recording on the same disc; a single unit is passed as an array of one. Each
  // test calls it again before the next tracks, and the session stays open in between.
  int BeginOnRecorder(int speed = QZ_SPEED_MAX) {
    return QzNewVideoCD(handle_, 1, &kRecorder, speed, kOpenSession);
  }
};

TEST_F(OpenSessionTracksTest, EachRecordingAddsItsTracksAfterTheLastAndTheDiscStaysOpen) {
  ASSERT_TRUE(WriteWave(File("a.wav"), 44100, 2, 1.0));
  ASSERT_TRUE(WriteWave(File("b.wav"), 44100, 2, 2.0));
  ASSERT_EQ(BeginOnRecorder(), QZ_OK);
  ASSERT_EQ(QzAddTrack(handle_, File("a.wav").c_str(), QZ_TRACK_WAVE, 150, ""), 1);
  ASSERT_EQ(RunTracks(), QZ_OK);
  int format = 0, tracks = 0;
  ASSERT_EQ(Info(kRecorder, &format, &tracks), QZ_OK);
  EXPECT_EQ(format, 165);  // an open audio CD
  EXPECT_EQ(tracks, 2);    // with the empty track that ends it

  // The second recording: a file and track 2 of the reader's CD ("unit,first,end,").
  const TrackFacts cdTrack = Track(kReader, 1);
  // The end in the locator is the sector after the last one: the start plus the length, not the
  // start plus the length less one.
  const std::string locator = std::to_string(kReader) + "," + std::to_string(cdTrack.start) +
                              "," + std::to_string(cdTrack.start + cdTrack.length) + ",";
  ASSERT_EQ(BeginOnRecorder(), QZ_OK);
  // The numbers begin at 1 again, as they count the tracks of this recording and not those of the
  // disc.
  ASSERT_EQ(QzAddTrack(handle_, File("b.wav").c_str(), QZ_TRACK_WAVE, 150, ""), 1);
  ASSERT_EQ(QzAddTrack(handle_, locator.c_str(), 512, 150, ""), 2);
  ASSERT_EQ(RunTracks(), QZ_OK);
  ASSERT_EQ(Info(kRecorder, &format, &tracks), QZ_OK);
  EXPECT_EQ(format, 165);
  // One track from the first recording, two from the second, and the empty one at the end.
  EXPECT_EQ(tracks, 4);
  const int lengths[] = {75, 150, 450};
  int end = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TrackFacts t = Track(kRecorder, i);
    EXPECT_EQ(t.mode, 0);
    EXPECT_EQ(t.length, lengths[i]);
    // Tracks from different recordings are spaced like those of one: starts at 0, 227 and 529,
    // where 529 is 227 + 150 + 152.
    EXPECT_EQ(t.start, i == 0 ? 0 : end + 152);
    end = t.start + t.length;
  }
  EXPECT_TRUE(ReadTrack(kRecorder, 0, kSectorBytes) == SinePcm(44100, 2, 1.0));
  EXPECT_TRUE(ReadTrack(kRecorder, 1, kSectorBytes) == SinePcm(44100, 2, 2.0));
  EXPECT_TRUE(ReadTrack(kRecorder, 2, kSectorBytes) == SampleTrack(2, 450));

  // Closing the session makes it a closed audio CD with the same tracks.
  ASSERT_GE(QzCloseSession(handle_, kRecorder, 8, 8), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  ASSERT_EQ(Info(kRecorder, &format, &tracks), QZ_OK);
  EXPECT_EQ(format, 161);
  // The empty track is gone once the session is closed, so the count drops from 4 to 3.
  EXPECT_EQ(tracks, 3);
}

TEST_F(OpenSessionTracksTest, ALiveTrackHoldsWhatTheInputGaveUntilStop) {
  ASSERT_TRUE(WriteWave(File("a.wav"), 44100, 2, 1.0));
  ASSERT_TRUE(WriteWave(File("input.wav"), 44100, 2, 6.0));
  // Makes the six-second file the bench's live input, longer than the three seconds the test will
  // record.
  ASSERT_EQ(Benchctl({"soundin", File("input.wav")}), 0);
  ASSERT_EQ(BeginOnRecorder(), QZ_OK);
  ASSERT_EQ(QzAddTrack(handle_, File("a.wav").c_str(), QZ_TRACK_WAVE, 150, ""), 1);
  ASSERT_EQ(RunTracks(), QZ_OK);

  // A live track is the only track of its recording.
  ASSERT_EQ(BeginOnRecorder(1), QZ_OK);
  ASSERT_EQ(QzAddTrack(handle_, File("a.wav").c_str(), QZ_TRACK_WAVE, 150, ""), 1);
  EXPECT_EQ(QzAddTrack(handle_, "", 256, 150, ""), QZ_ERR_ARGUMENT);
  // Beginning again drops the file added above, so the live track can be the first and only one.
  ASSERT_EQ(BeginOnRecorder(1), QZ_OK);
  ASSERT_EQ(QzAddTrack(handle_, "", 256, 150, ""), 1);

  // Stopped only now, as the first recording had to run to its end by itself.
  StopClock();
  ASSERT_GE(QzWriteTracks(handle_, 32), 0);
  // The lead-in (2 s), then 3 s of sound: 3 x 75 sectors at 1x.
  StepClockMs(ScaledMs(2000));
  StepClockMs(ScaledMs(3000));
  int done = 0, total = 0;
  EXPECT_EQ(QzRunningStatus(handle_, 0, &done, &total), QZ_RUNNING);
  // Here the stop answers QZ_RUNNING and not QZ_ABORTED, because a live track is finished by it
  // and kept.
  EXPECT_EQ(QzRunningStatus(handle_, 1, &done, &total), QZ_RUNNING);  // Stop: the track ends
  // What was received goes on the disc while its time passes; more time
  // adds nothing to it.
  StepClockMs(ScaledMs(10000));
  EXPECT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_EQ(UnitStatus(kRecorder), QZ_OK);

  int format = 0, tracks = 0;
  ASSERT_EQ(Info(kRecorder, &format, &tracks), QZ_OK);
  EXPECT_EQ(format, 165);
  EXPECT_EQ(tracks, 3);
  const TrackFacts live = Track(kRecorder, 1);
  // Three seconds of sound are 225 sectors; the lead-in before them and the ten seconds after the
  // stop add nothing.
  EXPECT_EQ(live.length, 225);
  EXPECT_EQ(live.start, 75 + 152);
  const std::string input = SinePcm(44100, 2, 6.0);
  // The first 529,200 bytes of the input must be there unchanged, so the recording began with the
  // very first sample.
  EXPECT_TRUE(ReadTrack(kRecorder, 1, kSectorBytes) == input.substr(0, 225 * kSectorBytes));
}

TEST_F(OpenSessionTracksTest, ALiveTrackWithoutAnInputDoesNotStart) {
  // The path is put straight into the bench's state, and no file of that name exists.
  Change([&](bench::BenchState& state) { state.soundInput = File("missing.wav"); });
  ASSERT_EQ(BeginOnRecorder(1), QZ_OK);
  ASSERT_EQ(QzAddTrack(handle_, "", 256, 150, ""), 1);
  // Adding the live track succeeds, and the missing input is found when the recording should
  // start. The disc has not been touched by then.
  EXPECT_EQ(QzWriteTracks(handle_, 32), QZ_ERR_SOURCE_UNREADABLE);
  int format = 0;
  ASSERT_EQ(Info(kRecorder, &format), QZ_OK);
  EXPECT_EQ(format, 187);  // still blank
}

TEST(CdTextPacks, RoundTripsRowsAndMarksWhatLatin1Lacks) {
  // The first title is longer than the 12 text bytes of one pack and must be joined again on
  // reading. Empty fields stand between filled ones, to show that rows keep their places.
  const std::vector<bench::CdTextRow> rows = {
      {"Schijf met een lange titel die meer packs vraagt", "Zangeres ë", ""},
      {"Eén", "", "Componist"},
      {"Twee €", "B", ""}};
  std::string packs;
  ASSERT_TRUE(bench::BuildCdTextPacks(rows, packs));
  // The result must be whole packs, with no part of one at the end.
  ASSERT_EQ(packs.size() % bench::kCdTextPackBytes, 0u);
  std::vector<bench::CdTextRow> read;
  ASSERT_TRUE(bench::ReadCdTextPacks(packs, read));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], rows[0]);
  EXPECT_EQ(read[1], rows[1]);
  // The euro sign has no place in Latin-1 and becomes a question mark, while the accented letters
  // in the other rows survive.
  EXPECT_EQ(read[2].title, "Twee ?");
  // A damaged pack is noticed.
  packs[20] ^= 1;
  // A single flipped bit must be enough for the reader to refuse the packs.
  EXPECT_FALSE(bench::ReadCdTextPacks(packs, read));
}

}  // namespace
}  // namespace velto::testing
