/*
 * Checks the plain functions that decide what a job window offers and shows: its actions, the
 * entry selected at load, the copies typed, its captions and some layout sizes. They take values
 * and return values, so no window, application or fixture is needed. Editions with and without
 * verifying are made by building a config from an altered table.
 */
#include "app/editors/JobFrameRules.h"

#include <gtest/gtest.h>

#include "app/shell/EditionConfig.h"
#include "app/shell/JobRecord.h"

namespace velto {
namespace {

// Copies this edition's table and changes CONF_VERIFY alone, so the cases differ in nothing else.
EditionConfig EditionWithVerify(const char* verify) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_VERIFY"] = verify;
  return EditionConfig(table);
}

TEST(ActionList, HoldsTheActionsOfTheKindAndEdition) {
  const EditionConfig verifying = EditionWithVerify("1");
  const EditionConfig plain = EditionWithVerify("0");
  const struct {
    std::int32_t kind;
    const EditionConfig* edition;
    std::size_t count;
  } cases[] = {
      {JobKindCopy, &verifying, 6},   {JobKindStream, &verifying, 6},
      {JobKindImage, &verifying, 6},  {JobKindData, &verifying, 5},
      {JobKindAudio, &verifying, 3},  {JobKindVideoCd, &verifying, 6},
      {JobKindServer, &verifying, 6}, {JobKindCopy, &plain, 3},
      {JobKindData, &plain, 3},       {JobKindAudio, &plain, 3},
  };
  // Without verifying, three actions remain. With it, a data job still lacks verifying alone,
  // hence 5 against 6, and an audio job keeps its three.
  for (const auto& c : cases) {
    const std::vector<std::string> actions = ActionListTexts(c.kind, *c.edition);
    EXPECT_EQ(actions.size(), c.count) << c.kind;
    EXPECT_EQ(actions[1], "Testen en, indien OK, opnemen");
  }
  EXPECT_EQ(ActionListTexts(JobKindData, verifying).back(), "Opnemen en verifiëren");
  EXPECT_EQ(ActionListTexts(JobKindImage, verifying).back(), "Alleen verifiëren");
  EXPECT_EQ(VerifyListTexts().size(), 5u);
}

TEST(ActionList, AStoredActionTheListLacksFallsBackToTestAndRecord) {
  // The arguments are the stored index and the list's length: 5 of 5 is one past the end, so it
  // falls back to 1.
  EXPECT_EQ(ActionIndexAtLoad(5, 5), 1);  // verify alone in a data job
  EXPECT_EQ(ActionIndexAtLoad(3, 3), 1);  // an audio job offers three actions
  EXPECT_EQ(ActionIndexAtLoad(-1, 6), 1);
  EXPECT_EQ(ActionIndexAtLoad(4, 6), 4);
  EXPECT_EQ(ActionIndexAtLoad(0, 3), 0);
  EXPECT_EQ(ListIndexAtLoad(7, 5), 0);
  EXPECT_EQ(ListIndexAtLoad(4, 5), 4);
  for (int action = 0; action < 6; ++action) EXPECT_EQ(ActionVerifies(action), action >= 3);
}

TEST(Copies, EveryTextThatIsNoPositiveNumberCountsAsOne) {
  const struct {
    const char* text;
    std::int32_t copies;
  } cases[] = {{"", 1},      {"0", 1},       {"-4", 1},   {"abc", 1}, {"7", 7},
               {"12ab", 12}, {"9999", 9999}, {" 25", 25}, {"0.4", 1}, {"2.6", 3}};
  // A leading number is enough, and fractions are rounded: 2.6 gives 3, while 0.4 comes to 0 and
  // so counts as 1.
  for (const auto& c : cases) EXPECT_EQ(CopiesFromText(c.text), c.copies) << c.text;
}

TEST(Caption, ShowsTheSlotThePathAndTheModifiedMark) {
  EXPECT_EQ(JobCaption(3, "/jobs/backup.qzj", false), "Taak 3 - /jobs/backup.qzj");
  EXPECT_EQ(JobCaption(3, "/jobs/backup.qzj", true), "Taak 3 - /jobs/backup.qzj *");
  // The list drops the folder, where the caption keeps it.
  EXPECT_EQ(JobListText(12, "/jobs/backup.qzj"), "Taak 12 - backup.qzj");
  EXPECT_EQ(JobListText(1, "Beeldtaak Naamloos1"), "Taak 1 - Beeldtaak Naamloos1");
}

TEST(Layout, CombosAndToolbars) {
  // The value comes first, then the lower and the upper bound.
  EXPECT_EQ(HeldWithin(100, 525, 2505), 525);
  EXPECT_EQ(HeldWithin(4000, 525, 2505), 2505);
  EXPECT_EQ(HeldWithin(1000, 525, 2505), 1000);
  EXPECT_EQ(ToolbarTopTwips(true), 75);
  EXPECT_EQ(ToolbarTopTwips(false), 45);
}

}  // namespace
}  // namespace velto
