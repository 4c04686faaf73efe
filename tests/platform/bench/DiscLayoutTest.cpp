/*
 * Checks how a disc's tracks and state turn into a format code, a list of reported tracks and
 * counts of used and free sectors. Two helpers build discs as plain values, so no bench folder or
 * file is needed. The table drives FormatCode alone; the later tests feed one disc to both the
 * track list and the sector counts, whose answers have to agree.
 */
#include <gtest/gtest.h>

#include "platform/bench/DiscLayout.h"

namespace velto::bench {
namespace {

Track T(int session, int kind, int start, int length) {
  Track track;
  track.session = session;
  track.kind = kind;
  track.start = start;
  track.length = length;
  return track;
}

// DVD types get this capacity too, and the free counts and the blank's track length below are
// worked out from it.
Disc D(int media, DiscState state, std::vector<Track> tracks) {
  Disc disc;
  disc.mediaType = media;
  disc.capacity = 359849;
  disc.state = state;
  disc.tracks = std::move(tracks);
  return disc;
}

// Neighbouring rows differ in little, to show what decides: one data track gives 209 closed but
// 216 appendable, and audio with data gives 164 across two sessions but 177 within one.
TEST(DiscLayoutTest, FormatCodesByContentAndState) {
  const auto closed = DiscState::kClosed;
  const auto open = DiscState::kAppendable;
  struct Case {
    const char* name;
    Disc disc;
    int format;
  } cases[] = {
      {"blank", D(kCdR, DiscState::kBlank, {}), 187},
      {"data, one session", D(kCdR, closed, {T(1, 1, 0, 100)}), 209},
      {"data, two sessions", D(kCdR, closed, {T(1, 1, 0, 100), T(2, 1, 100, 50)}), 211},
      {"data, open", D(kCdR, open, {T(1, 1, 0, 100)}), 216},
      {"mode 2, disc at once", D(kCdR, closed, {T(1, 2, 0, 100)}), 213},
      {"mode 2, two sessions", D(kCdR, closed, {T(1, 2, 0, 100), T(2, 2, 100, 9)}), 212},
      {"mode 2, open", D(kCdR, open, {T(1, 2, 0, 100)}), 217},
      {"audio", D(kPressedCd, closed, {T(1, 0, 0, 100), T(1, 0, 250, 100)}), 161},
      {"audio, open", D(kCdR, open, {T(1, 0, 0, 100)}), 165},
      {"audio, open, two sessions", D(kCdR, open, {T(1, 0, 0, 100), T(2, 0, 100, 9)}), 162},
      {"audio then data session", D(kCdR, closed, {T(1, 0, 0, 100), T(2, 1, 100, 9)}), 164},
      {"mixed mode", D(kCdR, closed, {T(1, 1, 0, 100), T(1, 0, 100, 9)}), 177},
      {"mixed mode, open", D(kCdR, open, {T(1, 1, 0, 100), T(1, 0, 100, 9)}), 178},
      {"DVD", D(kDvdR, closed, {T(1, 1, 0, 100)}), 241},
      {"DVD, two borders", D(kDvdPlusR, closed, {T(1, 1, 0, 100), T(2, 1, 100, 9)}), 243},
      {"DVD, open", D(kDvdPlusRw, open, {T(1, 1, 0, 100)}), 248},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatCode(c.disc), c.format) << c.name;
}

TEST(DiscLayoutTest, BlankAndAppendableDiscsEndWithTheEmptyTrack) {
  const Disc blank = D(kCdR, DiscState::kBlank, {});
  ASSERT_EQ(ReportedTracks(blank).size(), 1u);
  EXPECT_EQ(ReportedTracks(blank)[0].kind, kTrackEmpty);
  EXPECT_EQ(ReportedTracks(blank)[0].session, 1);
  EXPECT_EQ(ReportedTracks(blank)[0].length, 359849);

  // Sectors 0 to 999 are recorded, so the empty track begins at 1000, in the session after the
  // last.
  const Disc open = D(kCdR, DiscState::kAppendable, {T(1, 1, 0, 1000)});
  const std::vector<Track> tracks = ReportedTracks(open);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[1].kind, kTrackEmpty);
  EXPECT_EQ(tracks[1].session, 2);
  EXPECT_EQ(tracks[1].start, 1000);
  EXPECT_EQ(UsedSectors(open), 1000);
  EXPECT_EQ(FreeSectors(open), 359849 - 1000);

  const Disc closed = D(kCdR, DiscState::kClosed, {T(1, 1, 0, 1000)});
  EXPECT_EQ(ReportedTracks(closed).size(), 1u);
  // A closed disc takes no more data, so the 358849 unrecorded sectors don't count as free.
  EXPECT_EQ(FreeSectors(closed), 0);
}

TEST(DiscLayoutTest, UsedSectorsStopAtTheLargestDisc) {
  // Start plus length is 2147483657, beyond a 32-bit int: the sum has to stop at the maximum, and
  // the free count at 0 instead of going negative.
  const Disc disc = D(kDvdR, DiscState::kAppendable, {T(1, kTrackMode1, 2147483647, 10)});
  EXPECT_EQ(UsedSectors(disc), 2147483647);
  EXPECT_EQ(FreeSectors(disc), 0);
}

}  // namespace
}  // namespace velto::bench
