// The CD-Text rows of an audio job, the check of its CD-Text and the pregap
// each track is recorded with.

#include <gtest/gtest.h>

#include "app/engine/AudioTracks.h"
#include "app/shell/JobRecord.h"

namespace velto {
namespace {

// Builds job records in memory and checks what is derived from them: CD-Text rows are packed,
// unpacked and gathered into one list per field, and a track's stored pregap is replaced where a
// rule demands it. The record made here holds wave tracks and a record type; each test then fills
// in the texts or pregaps it needs before it calls the code under test.
JobRecord JobOfTracks(int count, int recordType = 3) {
  JobRecord record;
  record.Kind = JobKindAudio;
  record.TrackCount = count;
  record.CdRecordType = recordType;
  for (int i = 0; i < count; ++i) record.Tracks[i].TrackKind = kTrackWave;
  return record;
}

TEST(AudioCdText, RowsKeepThreeLinesWhateverTheTextsHold) {
  EXPECT_EQ(PackCDText("", "", ""), "\r\n\r\n\r\n");
  EXPECT_EQ(PackCDText("Lied", "Zanger", "Maker"), "Lied\r\nZanger\r\nMaker\r\n");
  // A line break inside a text would shift the performer into the title.
  const std::string row = PackCDText("Twee\r\nregels", "Zanger\n", "");
  // CR and LF are each replaced by one space, so the pair inside the title leaves two spaces and
  // the single LF after the performer leaves one. The only line ends left are the three that
  // separate the fields, which is what lets UnpackCDText split the row again.
  EXPECT_EQ(row, "Twee  regels\r\nZanger \r\n\r\n");
  const CdTextFields fields = UnpackCDText(row);
  EXPECT_EQ(fields.title, "Twee  regels");
  EXPECT_EQ(fields.performer, "Zanger ");
  EXPECT_EQ(fields.composer, "");
  const CdTextFields empty = UnpackCDText("");
  EXPECT_EQ(empty.title + empty.performer + empty.composer, "");
}

// A result of 1 needs a disc title, a disc performer and a title on each track; composers and
// track performers may be missing. Any text short of that gives -1, and no text at all gives 0.
TEST(AudioCdText, CollectTellsNoneIncompleteOrComplete) {
  struct Case {
    const char* name;
    std::string disc;
    std::vector<std::string> tracks;
    int result;
  } cases[] = {
      {"no text at all", "", {"", ""}, 0},
      {"disc title and performer only",
       PackCDText("Album", "Zanger", ""),
       {PackCDText("", "", ""), PackCDText("", "", "")},
       -1},
      {"disc without performer",
       PackCDText("Album", "", ""),
       {PackCDText("Een", "", ""), PackCDText("Twee", "", "")},
       -1},
      {"a track without title",
       PackCDText("Album", "Zanger", ""),
       {PackCDText("Een", "", ""), PackCDText("", "B", "")},
       -1},
      {"every title, no composers",
       PackCDText("Album", "Zanger", ""),
       {PackCDText("Een", "", ""), PackCDText("Twee", "B", "")},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobRecord record = JobOfTracks(2);
    record.DiscCdText = c.disc;
    for (std::size_t i = 0; i < c.tracks.size(); ++i) record.Tracks[i].CdText = c.tracks[i];
    CdTextLists lists;
    EXPECT_EQ(CollectCdText(record, lists), c.result);
    if (c.result == 1) {
      EXPECT_EQ(lists.titles, "Album\r\nEen\r\nTwee\r\n");
      // The disc's line comes first, then one line per track. The first track has no performer but
      // keeps its empty line, or B would move up to the wrong track.
      EXPECT_EQ(lists.performers, "Zanger\r\n\r\nB\r\n");
      EXPECT_EQ(lists.composers, "\r\n\r\n\r\n");
    } else {
      // The list stays empty unless the text is complete, so a half-filled one is not passed on.
      EXPECT_EQ(lists.titles, "");
    }
  }
}

TEST(AudioPregaps, FirstTrackTrackAfterIsoAndTrackAtOnceGet150) {
  struct Case {
    int recordType;
    bool isoFirst;
    std::vector<int> expected;
  } cases[] = {
      {3, false, {150, 0, 300}},   {4, false, {150, 0, 300}},  {1, false, {150, 150, 150}},
      {2, false, {150, 150, 150}}, {3, true, {150, 150, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recordType);
    JobRecord record = JobOfTracks(3, c.recordType);
    // The stored 75 has to become 150 on the first track in every case. The 0 of the second track
    // survives under types 3 and 4 unless an ISO track precedes it, and the 300 is replaced only
    // under types 1 and 2.
    const int stored[] = {75, 0, 300};
    for (int i = 0; i < 3; ++i) record.Tracks[i].Pregap = stored[i];
    if (c.isoFirst) record.Tracks[0].TrackKind = kTrackIso;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PregapInEffect(record, i), c.expected[i]) << i;
  }
}

}  // namespace
}  // namespace velto
