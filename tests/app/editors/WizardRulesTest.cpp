// The wizard's rules without its window: Mixdeck's guidance by disc, the
// speed list for a disc, the 99-track rule, the engine kinds and flags of a
// recording and its time estimate.

#include "app/editors/WizardRules.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// Calls the rule functions with plain numbers and compares the structs, lists and strings they
// return, so neither a window nor a recorder is needed. Most tests walk a local table in which a
// row holds one input and its expected answer, and a failing row names itself through SCOPED_TRACE
// or a streamed message. The tests share no state and can run in any order.
TEST(WizardRules, PagesOfferTheirCommands) {
  struct Case {
    int page;
    bool goVisible, goEnabled, stopVisible, mixdeck, settings;
  } cases[] = {
      {kPageStart, false, false, false, false, false},
      {kPageCopy, true, true, true, false, true},
      {kPageData, true, true, true, false, true},
      {kPageAudio, true, true, true, false, true},
      {kPageMixdeck, false, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const WizardCommands commands = CommandsForPage(c.page);
    EXPECT_EQ(commands.goVisible, c.goVisible);
    EXPECT_EQ(commands.goEnabled, c.goEnabled);
    EXPECT_EQ(commands.stopVisible, c.stopVisible);
    EXPECT_EQ(commands.mixdeckButtonsVisible, c.mixdeck);
    EXPECT_EQ(commands.settingsUsable, c.settings);
  }
}

// The state is decided before the disc: format 165 offers adding and finalising once analysed, yet
// gives no text and no buttons while the recorder is busy. An analysed disc that does not fit
// still gets a text, with both buttons off.
TEST(WizardRules, MixdeckGuidesByTheRecordersDisc) {
  struct Case {
    int state;
    std::int32_t format, type;
    const char* textPart;
    bool add, finalize, window;
  } cases[] = {
      {kDiscAnalysed, 187, 5, "is een lege CD.", true, false, true},
      {kDiscAnalysed, 187, 6, "is een lege CD.", true, false, true},
      {kDiscAnalysed, 165, 5, "niet-afgesloten audio-CD. U kunt", true, true, true},
      {kDiscAnalysed, 161, 5, "is ongeldig voor Mixdeck", false, false, false},
      {kDiscAnalysed, 187, 8, "is ongeldig voor Mixdeck", false, false, false},  // a blank DVD
      {kDiscNotReady, 0, 0, "Er is geen schijf geladen", false, false, false},
      {kDiscBusy, 165, 5, "", false, false, false},
      {kDiscNotLookedAt, 187, 5, "", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.format));
    const MixdeckGuidance guidance = GuidanceFor(c.state, c.format, c.type);
    // find locates an empty part in any text, so such a row compares the whole text instead;
    // otherwise an unwanted message would pass.
    if (*c.textPart)
      EXPECT_NE(guidance.text.find(c.textPart), std::string::npos) << guidance.text;
    else
      EXPECT_EQ(guidance.text, "");
    EXPECT_EQ(guidance.addEnabled, c.add);
    EXPECT_EQ(guidance.finalizeEnabled, c.finalize);
    EXPECT_EQ(guidance.windowColour, c.window);
  }
}

// The type picks the list, which comes back fastest first. For type 6 a maximum of 2, 4, 5 or 10
// gives a short list of its own: 5 yields 5 and 4, though lists.cdrw has no 5, while 3 falls back
// to the whole list. Type 94 offers 1, which lists.dvdrw lacks.
TEST(WizardRules, SpeedsFollowTheDiscInTheRecorder) {
  WizardSpeedLists lists;
  lists.cd = {4, 8, 16, 24};
  lists.cdrw = {2, 4, 10};
  lists.dvdr = {4, 8};
  lists.dvdrw = {2, 4};
  using Speeds = std::vector<std::int32_t>;
  struct Case {
    std::int32_t type, max;
    Speeds expected;
  } cases[] = {
      {5, 0, {24, 16, 8, 4}},  {88, 0, {24, 16, 8, 4}}, {6, 2, {2}},    {6, 4, {4, 2}},
      {6, 3, {10, 4, 2}},      {89, 0, {10, 4, 2}},     {6, 10, {10, 4}}, {6, 5, {5, 4}},
      {8, 0, {8, 4}},          {77, 0, {8, 4}},         {9, 0, {4, 2}},  {94, 0, {2, 1}},
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.max));
    EXPECT_EQ(WizardSpeedsForDisc(c.type, c.max, lists), c.expected);
  }
}

// The question comes when the sum passes 99: 97 + 5 = 102 asks and leaves 99 - 97 = 2 to take,
// while 97 + 2 = 99 still fits.
TEST(WizardRules, AnAudioCdHoldsAtMost99Tracks) {
  struct Case {
    int count, discTracks;
    bool ask;
    int takeAfterYes;
  } cases[] = {{5, 97, true, 2}, {5, 99, true, 0}, {2, 97, false, 2}, {1, 0, false, 99}};
  for (const Case& c : cases) {
    const TrackLimit limit = TrackLimitFor(c.count, c.discTracks);
    EXPECT_EQ(limit.ask, c.ask) << c.count << " " << c.discTracks;
    if (c.ask) EXPECT_EQ(limit.takeAfterYes, c.takeAfterYes);
  }
}

TEST(WizardRules, RecordingsNameTheirSourcesAsTheEngineKnowsThem) {
  EXPECT_EQ(MixdeckEngineKind(21), 1);
  EXPECT_EQ(MixdeckEngineKind(31), 2);
  EXPECT_EQ(MixdeckEngineKind(41), 4);
  EXPECT_EQ(MixdeckEngineKind(91), 512);
  EXPECT_EQ(MixdeckEngineKind(11), 0);  // an ISO track is no Mixdeck source
  // The third number is the end, 13000 + 450 = 13450, and the closing comma is part of the text.
  EXPECT_EQ(TrackLocator(1001, 13000, 450), "1001,13000,13450,");
  EXPECT_EQ(MixdeckWriteFlags(0, 3), 80);
  EXPECT_EQ(MixdeckWriteFlags(1, 0), 80);
  EXPECT_EQ(MixdeckWriteFlags(2, 3), 80 + 8192);
}

TEST(WizardRules, TheEstimateIsRoundedToAQuarterMinute) {
  // 225000 sectors at 75 a second last 3000 s, or 375 s at speed 8; 10 s fixed and 5 s for each of
  // the two files make 395. That is 26 quarters of 15 s and 5 over, and a remainder up to 7 is
  // dropped.
  EXPECT_EQ(MixdeckEstimateSeconds(225000, 8, 2), 390);  // 395 rounds down
  // 10 + 383 + 5 = 398 rounds up.
  EXPECT_EQ(MixdeckEstimateSeconds(383 * 75, 1, 1), 405);
  EXPECT_EQ(MixdeckEstimateSeconds(0, 1, 0), 15);  // 10: a remainder above 7
  // Three files of 10,000 sectors need 30,456 sectors.
  EXPECT_EQ(3 * (10000 + kTrackOverheadSectors), 30456);
}

}  // namespace
}  // namespace velto
